// The card maker's contact list for a 10,000-contact event: ADIF read, names from the JSON log,
// rows of the model; and the same shown in the list view.
#include "logger/log/adif_writer.h"
#include "logger/log/contact_record.h"
#include "logger/log/event_log.h"
#include "tandamo/cards/adif_reader.h"
#include "tandamo/cards/name_lookup.h"
#include "tandamo/ui/contact_list_model.h"
#include "tandamo/ui/contact_list_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int contact_count = 10000;

struct EventFiles {
    QTemporaryDir dir;
    QString adif;
    QString json;
};

const EventFiles& event_files() {
    static EventFiles* files = [] {
        auto* f = new EventFiles;
        f->adif = f->dir.filePath(QStringLiteral("HUT_RI_81.adi"));
        f->json = f->dir.filePath(QStringLiteral("HUT_RI_81.json"));
        const QStringList names = {QStringLiteral("Budi Santoso"),
                                   QStringLiteral("Muhammad Rizky Pratama Wibowo"),
                                   QStringLiteral("Siti Aminah"), QStringLiteral("-")};
        logger::Json records = logger::Json::array();
        std::string adif = logger::adif_header();
        for (int i = 0; i < contact_count; ++i) {
            logger::ContactRecord record;
            record.date = QStringLiteral("20260505");
            record.time = QStringLiteral("%1").arg(i % 240000, 6, 10, QChar(u'0'));
            record.time_off = record.time;
            record.call = QStringLiteral("YB%1ABC").arg(i);
            record.name = i % 4 == 3 ? names[3] : QStringLiteral("%1 %2").arg(names[i % 4]).arg(i);
            record.mode = QStringLiteral("SSB");
            record.band = QStringLiteral("40M");
            record.freq = QStringLiteral("7.135");
            record.rst_s = record.rst_r = QStringLiteral("59");
            const logger::Json json = record.to_json();
            records.push_back(json);
            adif += logger::adif_record_line(json, QStringLiteral("YB0ZZZ"));
        }
        QFile out(f->adif);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(adif.data(), qint64(adif.size())) != qint64(adif.size())) {
            qFatal("cannot write the ADIF fixture");
        }
        if (!logger::write_event_log(f->json, records)) {
            qFatal("cannot write the event log fixture");
        }
        return f;
    }();
    return *files;
}

void BM_ContactListBuilt(benchmark::State& state) {
    const EventFiles& files = event_files();
    tandamo::ContactListModel model;
    for (auto _ : state) {
        model.set_contacts(tandamo::parse_adif_to_list(files.adif), tandamo::NameIndex::load(files.json),
                           files.dir.filePath(QStringLiteral("qsl_output")));
        benchmark::DoNotOptimize(model.rowCount());
    }
    if (model.rowCount() != contact_count) {
        state.SkipWithError("wrong number of rows");
    }
}
BENCHMARK(BM_ContactListBuilt)->Unit(benchmark::kMillisecond);

// With the view, rebuilt as after a settings save: row heights for the wrapped names are fitted on
// every rebuild (each distinct name is laid out once per run).
void BM_ContactListShown(benchmark::State& state) {
    const EventFiles& files = event_files();
    tandamo::ContactListModel model;
    tandamo::ContactListView view;
    view.set_model(&model);
    view.resize(1110, 560);
    view.show();
    for (auto _ : state) {
        model.set_contacts(tandamo::parse_adif_to_list(files.adif), tandamo::NameIndex::load(files.json),
                           files.dir.filePath(QStringLiteral("qsl_output")));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.rowHeight(1));
    }
}
BENCHMARK(BM_ContactListShown)->Unit(benchmark::kMillisecond);

} // namespace
