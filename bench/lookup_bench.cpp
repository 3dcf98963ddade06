// SPDX-License-Identifier: GPL-3.0-or-later
// A cache hit, from the call to the decoded row, with 100,000 callsigns cached.
#include "logger/lookup/callsign_cache.h"

#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

namespace {

constexpr int cached_callsigns = 100000;

QString callsign_number(int i) {
    // Zero-padding to six digits keeps the keys equal in length: 42 gives "YB000042ABC".
    return QStringLiteral("YB%1ABC").arg(i, 6, 10, QLatin1Char('0'));
}

// Fills the cache in one transaction: one save per row would measure the disk, not the lookup.
void fill_cache(const QString& db_file, const QString& salt) {
    SQLite::Database db(QFile::encodeName(db_file).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // There is no IF NOT EXISTS, so the file must not hold this table yet; cache_hit passes a path
    // in a new temporary folder.
    db.exec("CREATE TABLE data_callsign (callsign TEXT PRIMARY KEY, nama_pemilik TEXT, provinsi TEXT)");
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db, "INSERT INTO data_callsign VALUES (?, ?, ?)");
    for (int i = 0; i < cached_callsigns; ++i) {
        insert.bind(1, callsign_number(i).toStdString());
        insert.bind(2,
                    logger::_encode_text(QStringLiteral("NAMA PEMILIK NOMOR %1").arg(i), salt).toStdString());
        insert.bind(3, logger::_encode_text(QStringLiteral("JAWA TIMUR"), salt).toStdString());
        insert.exec();
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        insert.reset();
    }
    // Without the commit the transaction's destructor rolls the rows back, and the first lookup
    // would miss.
    transaction.commit();
}

void cache_hit(benchmark::State& state) {
    QTemporaryDir dir;
    const QString db_file = dir.filePath(QStringLiteral("excent.dat"));
    const QString salt = QString::fromLatin1(logger::cache_value_salt);
    fill_cache(db_file, salt);
    int i = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 100,000, so the first 100,000 lookups hit different rows, far
        // apart: 0, 7919, 15838, and at i = 13, 102947 wraps to 2947.
        const QString call = callsign_number((i++ * 7919) % cached_callsigns);
        const auto row = logger::find_in_local_db(db_file, call);
        // A failed lookup and an absent row both end the run, as the decoding below dereferences
        // the row.
        if (!row.ok() || !row->has_value()) {
            state.SkipWithError("cache miss");
            break;
        }
        QString name = logger::_decode_text((*row)->nama_pemilik, salt);
        QString province = logger::_decode_text((*row)->provinsi, salt);
        // Keeps the compiler from dropping the decoded strings, which nothing else reads.
        benchmark::DoNotOptimize(name);
        benchmark::DoNotOptimize(province);
    }
}
BENCHMARK(cache_hit)->Unit(benchmark::kMillisecond);

} // namespace
