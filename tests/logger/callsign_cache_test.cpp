// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/lookup/callsign_cache.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_workdir.h"

#include <QFile>
#include <QRegularExpression>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace logger;

namespace {

// Handed to every save in the cache tests below, and to the decoder that reads those saves back; a
// value written with one salt and decoded with another comes out as a dash.
const QString salt = QString::fromLatin1(cache_value_salt);

// Base64 is plain ASCII, so the Latin-1 conversion loses nothing and the result can be compared
// directly with what the encoder returns.
QString base64(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

// The two value columns exactly as stored, still encoded. Tests compare them with _encode_text or
// decode them themselves.
struct StoredRow {
    QString nama_pemilik;
    QString provinsi;
};

// The rows as they sit in the file, read past the cache's own code.
std::vector<std::pair<QString, StoredRow>> stored_rows(const QString& db_file) {
    // Without flags SQLiteCpp opens read-only and throws when the file is missing, so calling this
    // before a save has made the file fails the test instead of creating an empty database.
    SQLite::Database db(QFile::encodeName(db_file).toStdString());
    // The fixed order makes the result independent of the order of insertion.
    SQLite::Statement query(db,
                            "SELECT callsign, nama_pemilik, provinsi FROM data_callsign ORDER BY callsign");
    std::vector<std::pair<QString, StoredRow>> rows;
    while (query.executeStep()) {
        rows.push_back({QString::fromStdString(query.getColumn(0).getString()),
                        {QString::fromStdString(query.getColumn(1).getString()),
                         QString::fromStdString(query.getColumn(2).getString())}});
    }
    return rows;
}

// Puts values into the table without encoding them, to stand for rows that did not come from
// save_to_local_db. It creates file and table when needed, so no save has to come first.
void store_raw(const QString& db_file, const QString& callsign, const QString& name,
               const QString& province) {
    SQLite::Database db(QFile::encodeName(db_file).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // REPLACE finds the old row through the primary key. Without that key a second store of the
    // same callsign would add a row.
    db.exec("CREATE TABLE IF NOT EXISTS data_callsign (callsign TEXT PRIMARY KEY, nama_pemilik TEXT, "
            "provinsi TEXT)");
    SQLite::Statement insert(db, "REPLACE INTO data_callsign VALUES (?, ?, ?)");
    // SQLite numbers bound parameters from 1, while the columns read in stored_rows are numbered
    // from 0.
    insert.bind(1, callsign.toStdString());
    insert.bind(2, name.toStdString());
    insert.bind(3, province.toStdString());
    insert.exec();
}

} // namespace

// The encoder puts two bars between salt and text, so a salt free of bars keeps the place where
// the text begins unambiguous.
TEST(CacheSalt, IsElevenLettersDigitsOrUnderscoresWithoutBar) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_]{11}$")).match(salt).hasMatch())
        << salt.toStdString();
}

// Worked example: 11 bytes of salt, 2 bars and the 4 bytes of "Budi" make 17 bytes, which Base64
// writes as 24 characters ending in one "=".
TEST(CacheEncoding, StoredFormIsBase64OfSaltBarsAndUtf8Text) {
    EXPECT_EQ(_encode_text(QStringLiteral("Budi"), QStringLiteral("ABCDEFGHIJK")),
              base64("ABCDEFGHIJK||Budi")); // QUJDREVGR0hJSkt8fEJ1ZGk=
    // Ñ is U+00D1, two bytes in UTF-8 (C3 91). A Latin-1 conversion would give the single byte D1
    // and another Base64 text.
    EXPECT_EQ(_encode_text(QStringLiteral("Ñ"), QStringLiteral("ABCDEFGHIJK")),
              base64("ABCDEFGHIJK||\xc3\x91"));
    // An empty text and the dash are stored bare, without salt or Base64. The comparison does not
    // tell a null QString from an empty one.
    EXPECT_EQ(_encode_text(QString(), salt), QString());
    EXPECT_EQ(_encode_text(QStringLiteral("-"), salt), QStringLiteral("-"));
}

// The decoder answers a dash for whatever it cannot recognise as its own. An empty result comes
// only from an empty stored value or from a valid prefix with nothing behind it.
TEST(CacheEncoding, DecodesWhatWasEncodedAndReadsForeignValuesAsDash) {
    struct Case {
        const char* what;
        QString stored;
        QString expected;
    };
    // Also eleven characters long, so a decoder that merely skipped a prefix of the right length
    // would wrongly accept it.
    const QString other_salt = QStringLiteral("OTHER_SALT1");
    // Each refused value fails for a different reason. "BUDI" is valid Base64, so decoding alone
    // proves nothing. The stray "*" sits after the first full group of four, where a lenient
    // decoder would skip it and still find the name. Bytes FF FE can never occur in UTF-8. In "A
    // || B||C" only the first pair of bars, the one after the salt, separates.
    const Case cases[] = {
        {"empty stays empty", QString(), QString()},
        {"dash stays dash", QStringLiteral("-"), QStringLiteral("-")},
        {"plain text", QStringLiteral("Budi Santoso"), QStringLiteral("-")},
        {"plain text in the Base64 alphabet", QStringLiteral("BUDI"), QStringLiteral("-")},
        {"Base64 without the salt", base64("Budi Santoso"), QStringLiteral("-")},
        {"Base64 of the salt without the bars", base64(salt.toUtf8() + "Budi"), QStringLiteral("-")},
        {"written with another salt", _encode_text(QStringLiteral("Budi"), other_salt), QStringLiteral("-")},
        {"salt prefix not UTF-8", base64(salt.toUtf8() + "||\xff\xfe"), QStringLiteral("-")},
        {"Base64 with a stray character",
         _encode_text(QStringLiteral("Budi"), salt).insert(4, QLatin1Char('*')), QStringLiteral("-")},
        {"name holding bars", _encode_text(QStringLiteral("A || B||C"), salt), QStringLiteral("A || B||C")},
        {"non-ASCII name", _encode_text(QStringLiteral("Ñoño Šťastný 王 😀"), salt),
         QStringLiteral("Ñoño Šťastný 王 😀")},
        {"empty text after the salt", base64(salt.toUtf8() + "||"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(_decode_text(c.stored, salt), c.expected);
    }
}

class CallsignCacheTest : public test_support::WorkdirTest {
protected:
    // Only a path: nothing creates the file here, which the test of a lookup without a file
    // depends on. googletest builds a new fixture for each test, so no database carries over.
    QString db_file = workdir.file(QStringLiteral("excent.dat"));
};

// A miss is a successful result holding no row; ok() is false only for a real failure. A lookup
// that opened the database with permission to create it would leave an empty file behind, and the
// listing would show it.
TEST_F(CallsignCacheTest, LookupWithoutFileIsAMissAndCreatesNothing) {
    const auto found = find_in_local_db(db_file, QStringLiteral("YB1ABC"));
    ASSERT_TRUE(found.ok()) << found.error().toStdString();
    EXPECT_FALSE(found->has_value());
    EXPECT_TRUE(workdir.list().isEmpty()) << workdir.list().join(QLatin1Char(' ')).toStdString();
}

// The first save finds neither file nor table and has to make both. The second uses the same
// callsign with other values, so one remaining row means it was replaced and not added.
TEST_F(CallsignCacheTest, FirstSaveCreatesTheTableAndASecondReplacesTheRow) {
    save_to_local_db(db_file, QStringLiteral("YB1ABC"), QStringLiteral("BUDI SANTOSO"), QStringLiteral("-"),
                     salt);
    auto rows = stored_rows(db_file);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first, QStringLiteral("YB1ABC"));
    EXPECT_EQ(rows[0].second.nama_pemilik, _encode_text(QStringLiteral("BUDI SANTOSO"), salt));
    // The dash went through the encoder unchanged, so the column holds it bare.
    EXPECT_EQ(rows[0].second.provinsi, QStringLiteral("-"));

    save_to_local_db(db_file, QStringLiteral("YB1ABC"), QStringLiteral("BUDI"), QStringLiteral("JAWA TIMUR"),
                     salt);
    rows = stored_rows(db_file);
    ASSERT_EQ(rows.size(), 1u);
    const auto found = find_in_local_db(db_file, QStringLiteral("YB1ABC"));
    ASSERT_TRUE(found.ok() && found->has_value());
    // The lookup hands back the stored form, and decoding is the caller's step. The outer arrow
    // reaches through the result, the inner one through the optional row.
    EXPECT_EQ(_decode_text((*found)->nama_pemilik, salt), QStringLiteral("BUDI"));
    EXPECT_EQ(_decode_text((*found)->provinsi, salt), QStringLiteral("JAWA TIMUR"));
}

TEST_F(CallsignCacheTest, LookupMatchesTheCallsignExactly) {
    save_to_local_db(db_file, QStringLiteral("YB1ABC"), QStringLiteral("BUDI"), QStringLiteral("BALI"), salt);
    // Other case, a shorter call, a trailing blank and a piece of SQL. The last would match the
    // stored row if it were pasted into the query text instead of being compared as a value.
    for (const QString& other : {QStringLiteral("yb1abc"), QStringLiteral("YB1AB"), QStringLiteral("YB1ABC "),
                                 QStringLiteral("YB1ABC' OR '1'='1")}) {
        SCOPED_TRACE(other.toStdString());
        const auto found = find_in_local_db(db_file, other);
        ASSERT_TRUE(found.ok()) << found.error().toStdString();
        EXPECT_FALSE(found->has_value());
    }
}

// The lookup succeeds for both foreign values, one plain text and one Base64 without the salt. It
// is the decoder that turns them into dashes, so a row can be found and still carry no usable
// name.
TEST_F(CallsignCacheTest, ValuesStoredByHandReadBackThroughTheDecoder) {
    store_raw(db_file, QStringLiteral("YC2XYZ"), QStringLiteral("Plain Name"), base64("no salt here"));
    const auto found = find_in_local_db(db_file, QStringLiteral("YC2XYZ"));
    ASSERT_TRUE(found.ok() && found->has_value());
    EXPECT_EQ(_decode_text((*found)->nama_pemilik, salt), QStringLiteral("-"));
    EXPECT_EQ(_decode_text((*found)->provinsi, salt), QStringLiteral("-"));
}

TEST_F(CallsignCacheTest, EmptyOrTablelessCacheIsAnEmptyCacheUntilTheFirstSave) {
    for (const bool empty_file : {true, false}) {
        SCOPED_TRACE(empty_file ? "empty file" : "database without the table");
        // Clears the database the previous round left, otherwise the second round would start with
        // the table already there. In the first round there is nothing to remove, and the ignored
        // result does no harm.
        QFile::remove(db_file);
        if (empty_file) {
            // SQLite takes a file of zero length for a valid database without tables, unlike a
            // file holding other text.
            workdir.write(QStringLiteral("excent.dat"), QByteArray());
        } else {
            // The connection lives only in this branch, so it is closed before the lookup opens
            // the file.
            SQLite::Database db(QFile::encodeName(db_file).toStdString(),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec("CREATE TABLE other (x TEXT)");
        }
        const auto without_table = find_in_local_db(db_file, QStringLiteral("YB1ABC"));
        ASSERT_TRUE(without_table.ok()) << without_table.error().toStdString();
        EXPECT_FALSE(without_table->has_value());
        // The file exists this time, so the save must create its table whenever it is absent and
        // not only when it makes a new file.
        save_to_local_db(db_file, QStringLiteral("YB1ABC"), QStringLiteral("BUDI"), QStringLiteral("BALI"), salt);
        const auto found = find_in_local_db(db_file, QStringLiteral("YB1ABC"));
        ASSERT_TRUE(found.ok() && found->has_value());
        EXPECT_EQ(_decode_text((*found)->nama_pemilik, salt), QStringLiteral("BUDI"));
    }
}

// SQLite does not read the header on opening, so the failure shows up with the first statement. It
// must come back as an error and not as a miss, which would look like an empty cache.
TEST_F(CallsignCacheTest, FileThatIsNotADatabaseIsAFailureForTheLookup) {
    workdir.write(QStringLiteral("excent.dat"), QByteArray("this is not a database, only text in its place"));
    EXPECT_FALSE(find_in_local_db(db_file, QStringLiteral("YB1ABC")).ok());
}

TEST_F(CallsignCacheTest, WriteCutShortByACrashIsRolledBackAndTheCacheStillAnswers) {
    save_to_local_db(db_file, QStringLiteral("YB1ABC"), QStringLiteral("BUDI"), QStringLiteral("BALI"), salt);
    // The crash is staged on a copy, because the original is rolled back in the orderly way as
    // soon as the block below ends.
    const QString crashed = workdir.file(QStringLiteral("crashed.dat"));
    {
        // The files as a power cut would leave them: the database half written, its journal hot.
        SQLite::Database db(QFile::encodeName(db_file).toStdString(), SQLite::OPEN_READWRITE);
        // With room for a single page SQLite has to spill changed pages into the database file
        // before the commit. With the usual cache they could stay in memory, and the copy would
        // hold the old, whole database.
        db.exec("PRAGMA cache_size = 1");
        // Never committed. It is declared after the connection and so destroyed before it, rolling
        // the original back while the connection is still open.
        SQLite::Transaction transaction(db);
        db.exec("DELETE FROM data_callsign");
        // 2000 rows of 400 hex digits each are some 800 kB, far more than the cache holds, so the
        // file is certain to be rewritten in part.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                "INSERT INTO data_callsign SELECT 'X' || i, hex(randomblob(200)), '-' FROM n");
        // Proves that the rollback journal is in use and on disk. Both copies must be taken while
        // the transaction is open, since its end removes the journal.
        ASSERT_TRUE(QFile::exists(db_file + QStringLiteral("-journal")));
        ASSERT_TRUE(QFile::copy(db_file, crashed));
        // SQLite looks for a journal under the database's name with "-journal" added, so the copy
        // must be renamed to match. Otherwise the damaged file would be opened without its
        // recovery data.
        ASSERT_TRUE(QFile::copy(db_file + QStringLiteral("-journal"), crashed + QStringLiteral("-journal")));
    }
    // The first reader of a database with a hot journal rolls it back, which takes write access to
    // the file. A lookup opened strictly read-only would fail here.
    const auto found = find_in_local_db(crashed, QStringLiteral("YB1ABC"));
    ASSERT_TRUE(found.ok()) << found.error().toStdString();
    ASSERT_TRUE(found->has_value());
    EXPECT_EQ(_decode_text((*found)->nama_pemilik, salt), QStringLiteral("BUDI"));
}

TEST_F(CallsignCacheTest, SaveSwallowsFailures) {
    // SQLite creates a missing file but not a missing folder, so opening fails.
    const QString in_missing_folder = workdir.file(QStringLiteral("missing/excent.dat"));
    EXPECT_NO_THROW(save_to_local_db(in_missing_folder, QStringLiteral("YB1ABC"), QStringLiteral("BUDI"),
                                     QStringLiteral("BALI"), salt));
    workdir.write(QStringLiteral("excent.dat"), QByteArray("not a database"));
    EXPECT_NO_THROW(save_to_local_db(db_file, QStringLiteral("YB1ABC"), QStringLiteral("BUDI"),
                                     QStringLiteral("BALI"), salt));
    // The failed save must leave the foreign file as it was, not replace it with a new database.
    EXPECT_EQ(workdir.read(QStringLiteral("excent.dat")), QByteArray("not a database"));
}

// Four workers with ten saves each use 40 different callsigns, YB0ZZ0 to YB3ZZ9, so no save
// replaces another. A save reports no failure, so one lost to a locked database shows only as a
// count below 40. No table exists at the start, so its creation is contended too.
TEST_F(CallsignCacheTest, ConcurrentSavesFromSeveralWorkersAllLand) {
    constexpr int workers = 4;
    constexpr int saves_each = 10;
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        // The worker's number is captured by value because the loop goes on changing it. The rest
        // may be captured by reference, since the threads are joined before this scope ends.
        threads.emplace_back([&, w] {
            for (int i = 0; i < saves_each; ++i) {
                save_to_local_db(db_file, QStringLiteral("YB%1ZZ%2").arg(w).arg(i),
                                 QStringLiteral("NAMA %1").arg(i), QStringLiteral("PROV"), salt);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(stored_rows(db_file).size(), static_cast<size_t>(workers * saves_each));
}
