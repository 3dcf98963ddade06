// SPDX-License-Identifier: GPL-3.0-or-later
// Card maker core: one card with a photo background, the whole-event batch, and the contact list's
// reading of the ADIF file and the names.
#include "common/adif_writer.h"
#include "common/house_json.h"
#include "tandamo/cards/adif_reader.h"
#include "tandamo/cards/batch_renderer.h"
#include "tandamo/cards/card_renderer.h"
#include "tandamo/cards/default_settings.h"
#include "tandamo/cards/name_lookup.h"
#include "tests/tandamo/card_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

using common::Json;
using namespace tandamo;

namespace {

// A working folder with the two fonts and a 4000 x 2250 photo-like background.
struct CardFolder {
    QTemporaryDir dir;
    CardFolder() {
        card_test::install_card_fonts(dir.path());
        QDir().mkpath(dir.filePath(QStringLiteral("image")));
        card_test::photo_like(4000, 2250).save(dir.filePath(QStringLiteral("image/gambar.jpg")), "JPEG", 90);
        QFile log(dir.filePath(QStringLiteral("logs/DAILY.json")));
        QDir().mkpath(dir.filePath(QStringLiteral("logs")));
        if (log.open(QIODevice::WriteOnly)) {
            log.write(R"([{"call": "YB1ABC", "name": "Budi Santoso"}])");
        }
    }
    CardFolders folders() const {
        return {dir.path(), dir.filePath(QStringLiteral("p")), dir.filePath(QStringLiteral("r"))};
    }
};

CardFolder& folder() {
    static CardFolder instance;
    return instance;
}

AdifContact contact(int i) {
    return {{"CALL", QStringLiteral("YB%1ABC").arg(i).toStdString()},
            {"QSO_DATE", "20260505"},
            {"TIME_ON", "101500"},
            {"MODE", "SSB"},
            {"BAND", "40M"},
            {"FREQ", "7.135"}};
}

void BM_FirstCardWithPhotoBackground(benchmark::State& state) {
    const std::string payload = make_card_payload(contact(1), default_settings());
    for (auto _ : state) {
        CardRenderer renderer(folder().folders()); // nothing cached yet
        benchmark::DoNotOptimize(renderer.create_qsl(payload));
    }
}
BENCHMARK(BM_FirstCardWithPhotoBackground)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FurtherCardWithPhotoBackground(benchmark::State& state) {
    CardRenderer renderer(folder().folders());
    renderer.create_qsl(make_card_payload(contact(0), default_settings()));
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            renderer.create_qsl(make_card_payload(contact(++i % 50), default_settings())));
    }
}
BENCHMARK(BM_FurtherCardWithPhotoBackground)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<AdifContact> thousand_contacts() {
    std::vector<AdifContact> contacts;
    for (int i = 0; i < 1000; ++i) {
        contacts.push_back(contact(i));
    }
    return contacts;
}

// The 1,000 cards one after another on this thread: the base of the batch's speed-up.
void BM_ThousandCardsOneThread(benchmark::State& state) {
    const auto contacts = thousand_contacts();
    for (auto _ : state) {
        CardRenderer renderer(folder().folders());
        for (const AdifContact& c : contacts) {
            benchmark::DoNotOptimize(renderer.create_qsl(make_card_payload(c, default_settings())));
        }
    }
}
BENCHMARK(BM_ThousandCardsOneThread)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_ThousandCardsAllCores(benchmark::State& state) {
    const auto contacts = thousand_contacts();
    const std::atomic_bool cancel = false;
    for (auto _ : state) {
        CardRenderer renderer(folder().folders());
        const BatchResult result = render_all(renderer, contacts, default_settings(), {}, cancel);
        if (result.written != 1000) {
            state.SkipWithError("not every card was written");
        }
    }
    state.counters["threads"] = QThread::idealThreadCount();
}
BENCHMARK(BM_ThousandCardsAllCores)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The whole event's cards as "PDF QSL SEMUA" makes them, with the card files per second: 3,000
// contacts of 1,000 stations, each worked on three bands in one day, so one card per station.
// Into an empty output folder, and again over the cards the first run left. Run it on two cores as
// `taskset -c 0,1 build/bench/cards_bench --benchmark_filter=WholeEvent`.
constexpr int whole_event_stations = 1000;

// The event's log as the logger keeps it: a record per contact.
common::Json whole_event_log() {
    const char* const bands[][2] = {{"40M", "7.135"}, {"20M", "14.250"}, {"15M", "21.300"}};
    common::Json log = common::Json::array();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < whole_event_stations; ++i) {
            log.push_back({{"date", "20260505"},
                           {"time", QStringLiteral("%1%2").arg(10 + round * 2).arg("1500").toStdString()},
                           {"time_off", "101512"},
                           {"call", QStringLiteral("YB%1ABC").arg(i).toStdString()},
                           {"name", "Budi Santoso"},
                           {"prov", "Jawa Barat"},
                           {"operator", "YC2XYZ"},
                           {"mode", "SSB"},
                           {"band", bands[round][0]},
                           {"freq", bands[round][1]},
                           {"rst_s", "59"},
                           {"rst_r", "59"},
                           {"grid", "-"}});
        }
    }
    return log;
}

// "PDF QSL SEMUA" as the card maker runs it: the cards, then the contacts they list marked as sent
// in the event's log (the live ADIF file following it).
BatchResult whole_event_cards(CardRenderer& renderer, const AdifContacts& contacts, const QString& folder) {
    const common::Json settings = {{"event_name", "DAILY"}, {"my_call", "YC2XYZ"}};
    const std::atomic_bool cancel = false;
    BatchResult result = render_all(renderer, contacts, settings, {}, cancel);
    mark_made_sent(result, contacts, event_log_files(folder, settings), QDate(2026, 5, 6));
    return result;
}

void whole_event_run(benchmark::State& state, bool over_existing) {
    const common::Json log = whole_event_log();
    for (auto _ : state) {
        state.PauseTiming();
        CardFolder fresh;
        const QString adif = fresh.dir.filePath(QStringLiteral("logs/DAILY.adi"));
        QFile log_file(fresh.dir.filePath(QStringLiteral("logs/DAILY.json")));
        if (!log_file.open(QIODevice::WriteOnly) || log_file.write(common::to_house_json_bytes(log)) < 0 ||
            !common::rebuild_adif(log, adif, QStringLiteral("YC2XYZ"))) {
            state.SkipWithError("cannot write the event's files");
            return;
        }
        log_file.close();
        const AdifContacts contacts = read_adif_file(adif);
        CardRenderer renderer(fresh.folders());
        if (over_existing && !whole_event_cards(renderer, contacts, fresh.dir.path()).failures.empty()) {
            state.SkipWithError("the first run failed");
        }
        state.ResumeTiming();
        const BatchResult result = whole_event_cards(renderer, contacts, fresh.dir.path());
        if (result.written != whole_event_stations || !result.failures.empty()) {
            state.SkipWithError("not every card was written and marked");
        }
    }
    state.counters["cards_per_s"] = benchmark::Counter(
        double(whole_event_stations) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["threads"] = QThread::idealThreadCount();
}

void BM_WholeEventIntoEmptyFolder(benchmark::State& state) {
    whole_event_run(state, false);
}
BENCHMARK(BM_WholeEventIntoEmptyFolder)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

void BM_WholeEventOverExistingCards(benchmark::State& state) {
    whole_event_run(state, true);
}
BENCHMARK(BM_WholeEventOverExistingCards)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

// The contact list of a 10,000-contact event: the ADIF file and the names of the JSON log.
void BM_ListOfTenThousandContacts(benchmark::State& state) {
    QTemporaryDir dir;
    QByteArray adif = "ADIF Export 7ZQK Logger\n<EOH>\n";
    Json log = Json::array();
    for (int i = 0; i < 10000; ++i) {
        const QByteArray call = "YB" + QByteArray::number(i) + "ABC";
        adif += "<call:" + QByteArray::number(call.size()) + ">" + call +
                " <mode:3>SSB <rst_sent:2>59 <rst_rcvd:2>59 <qso_date:8>20260505 <time_on:6>101500 "
                "<time_off:6>101512 <band:3>40m <freq:5>7.135 <station_callsign:6>YC2XYZ <operator:6>YC2XYZ "
                "<EOR>\n";
        log.push_back({{"call", call.toStdString()}, {"name", "Budi Santoso"}, {"date", "20260505"}});
    }
    QFile adif_file(dir.filePath(QStringLiteral("EVENT.adi")));
    QFile log_file(dir.filePath(QStringLiteral("EVENT.json")));
    if (!adif_file.open(QIODevice::WriteOnly) || !log_file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the event files");
        return;
    }
    adif_file.write(adif);
    log_file.write(QByteArray::fromStdString(log.dump(4)));
    adif_file.close();
    log_file.close();
    for (auto _ : state) {
        const auto contacts = parse_adif_to_list(adif_file.fileName());
        const NameIndex names = NameIndex::load(log_file.fileName());
        for (const AdifContact& c : contacts) {
            benchmark::DoNotOptimize(names.name_for(common::text_member(c, "CALL")));
        }
    }
}
BENCHMARK(BM_ListOfTenThousandContacts)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
