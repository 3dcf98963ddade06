// SPDX-License-Identifier: GPL-3.0-or-later
// The event's web page: a 10,000-contact event published with no card made yet (bound by the card
// renderer; run under `taskset -c 0,1` for the figure on 2 cores), then again after 10 new contacts.
#include "common/house_json.h"
#include "tandamo/web/site_writer.h"
#include "tests/tandamo/card_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using common::Json;

namespace {

// Times publishing an event's web page from a generated contact log, first with no earlier site,
// then after the log has grown. Both benchmarks share one Station, whose temporary folder holds
// fonts, photo, log and sites. Each writes the log there, then gives publish_site a renderer and a
// request pointing into that folder. Order matters, since whatever one publish leaves in the card
// folders is there for the next.
Json record(int i) {
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The second to fifth characters count i in steps of 7, 10, 26 and 26, so calls differ up to i
    // = 47,319 and repeat from 47,320. For i = 75 the call is YG0BAX.
    const QString call = QStringLiteral("Y%1%2%3%4%5")
                             .arg(QChar("BCDEFGH"[i % 7]))
                             .arg((i / 7) % 10)
                             .arg(QChar(letters[(i / 70) % 26]))
                             .arg(QChar(letters[(i / 1820) % 26]))
                             .arg(QChar(letters[i % 26]));
    // The day advances every 4,000 contacts: i = 9,999 gives 20260819 at 103900.
    return Json{{"date", QStringLiteral("202608%1").arg(17 + i / 4000, 2, 10, QChar('0')).toStdString()},
                {"time", QStringLiteral("%1%2%3")
                             .arg((i / 170) % 24, 2, 10, QChar('0'))
                             .arg(i % 60, 2, 10, QChar('0'))
                             .arg(0, 2, 10, QChar('0'))
                             .toStdString()},
                {"call", call.toStdString()},
                {"name", "Budi Santoso"},
                {"prov", "Jawa Barat"},
                {"operator", "YB0OPS"},
                {"mode", i % 3 == 0 ? "FT8" : "SSB"},
                {"band", i % 2 ? "40M" : "20M"},
                {"freq", "7.135"},
                {"rst_s", "59"},
                {"rst_r", "59"}};
}

struct Station {
    QTemporaryDir dir;
    int contacts = 0;
    Station() {
        card_test::install_card_fonts(dir.path());
        QDir().mkpath(dir.filePath(QStringLiteral("image")));
        card_test::photo_like(4000, 2250).save(dir.filePath(QStringLiteral("image/gambar.jpg")), "JPEG", 90);
        QDir().mkpath(dir.filePath(QStringLiteral("logs")));
    }
    // Replaces the whole log. A record depends on i alone, so a longer log starts with the same
    // contacts and only its tail is new.
    void write_log(int count) {
        Json records = Json::array();
        for (int i = 0; i < count; ++i) {
            records.push_back(record(i));
        }
        QFile file(dir.filePath(QStringLiteral("logs/E.json")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(common::to_house_json_bytes(records));
        }
        contacts = count;
    }
    tandamo::PublishRequest request(const QString& site) const {
        return {dir.path(), Json{{"event_name", "E"}}, dir.filePath(site), true};
    }
    tandamo::CardFolders folders() const {
        return {dir.path(), dir.filePath(QStringLiteral("p")), dir.filePath(QStringLiteral("r"))};
    }
};

// Built on the first call, which both benchmarks make before their timed loop.
Station& station() {
    static Station instance;
    return instance;
}

void BM_PublishTenThousandContactsNoCardYet(benchmark::State& state) {
    Station& s = station();
    s.write_log(10000);
    int run = 0;
    int cards = 0;
    for (auto _ : state) {
        tandamo::CardRenderer renderer(s.folders());
        // The run number gives each publish a site folder of its own.
        const auto published =
            tandamo::publish_site(renderer, s.request(QStringLiteral("web/first%1").arg(run++)));
        // A failed publish adds no cards, so it lowers the rate.
        cards += published ? published->cards_made : 0;
    }
    // Divided by the elapsed time when reported: 5,000 cards in 50 s show as 100.
    state.counters["cards_per_s"] = benchmark::Counter(cards, benchmark::Counter::kIsRate);
}
// One iteration only, because a second would reuse the same card folders.
BENCHMARK(BM_PublishTenThousandContactsNoCardYet)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_PublishAgainAfterTenNewContacts(benchmark::State& state) {
    Station& s = station();
    s.write_log(10000);
    tandamo::CardRenderer renderer(s.folders());
    const QString site = QStringLiteral("web/again");
    // This untimed publish creates the site that the loop then updates.
    tandamo::publish_site(renderer, s.request(site));
    for (auto _ : state) {
        // Writing the log is kept out of the measured time.
        state.PauseTiming();
        s.write_log(s.contacts + 10);
        state.ResumeTiming();
        benchmark::DoNotOptimize(tandamo::publish_site(renderer, s.request(site)));
    }
}
// Five rounds take the log from 10,010 to 10,050 contacts.
BENCHMARK(BM_PublishAgainAfterTenNewContacts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
