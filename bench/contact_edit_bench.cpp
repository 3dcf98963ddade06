// SPDX-License-Identifier: GPL-3.0-or-later
// A correction of one contact of a 100,000-contact event, as the edit window's "Simpan" makes it:
// through a lending of the table's kept rows, the record written in its place behind the log's journal, the
// live ADIF file following from its line, and the table's row changed in place. Of one of the last
// 100 contacts, and of one of the first 100 (the whole log after it moves).
#include "bench/support/bench_data.h"
#include "common/adif_writer.h"
#include "logger/log/contact_edit.h"
#include "logger/ui/contact_table.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// state.range(0): the number of contacts; state.range(1): 1 for the last 100, 0 for the first 100.
void BM_CorrectContact(benchmark::State& state) {
    QTemporaryDir dir;
    const int count = static_cast<int>(state.range(0));
    bench_support::write_event_files(dir.path(), QStringLiteral("EV"), count);
    const QString log_json = dir.path() + QStringLiteral("/EV.json");
    logger::ContactTableModel table;
    table.reload(log_json);
    const common::AdifStation station{QStringLiteral("YB0ZZ"), QString()};
    const bool last = state.range(1) == 1;
    // A mistyped call mended, and the name grown or shrunk by turns, so that everything after the
    // record moves each time.
    const QString names[] = {QStringLiteral("BUDI SANTOSO WIBOWO"), QStringLiteral("BUDI")};
    int n = 0;
    for (auto _ : state) {
        const qsizetype position = last ? count - 1 - n % 100 : n % 100;
        state.PauseTiming();
        // Read when the window opened, not part of its "Simpan".
        const std::optional<common::Json> before = table.record_at(log_json, position);
        state.ResumeTiming();
        if (!before) {
            state.SkipWithError("no record");
            break;
        }
        logger::ContactEdit edit;
        edit.log_json = log_json;
        edit.log_adif = dir.path() + QStringLiteral("/EV.adi");
        edit.station_call = station;
        edit.position = position;
        edit.before = *before;
        edit.values = logger::contact_values(*before);
        edit.values.call = QStringLiteral("YC9Z%1").arg(n);
        edit.values.name = names[n % 2];
        edit.bands = {QStringLiteral("40M")};
        // As the window's runner makes it: written through a lending of the rows, then taken back.
        logger::ContactRowsCache lent = table.lend_rows();
        edit.rows_cache = &lent;
        const logger::EditOutcome outcome = logger::edit_contact(edit);
        const bool taken = table.take_edit(std::move(lent), outcome, log_json);
        if (!taken || outcome.kind != logger::EditOutcome::Kind::saved || !outcome.adif_error.isEmpty()) {
            state.SkipWithError(("correction failed: " + std::to_string(static_cast<int>(outcome.kind)) +
                                 " " + outcome.error.toStdString() + outcome.adif_error.toStdString())
                                    .c_str());
            break;
        }
        ++n;
    }
}
BENCHMARK(BM_CorrectContact)
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

} // namespace
