// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/atomic_file.h"
#include "common/log_journal.h"
#include "logger/log/batch_save.h"
#include "logger/log/contact_rows.h"
#include "logger/log/event_log.h"
#include "logger/log/live_adif.h"
#include "tests/support/temp_workdir.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

using common::Json;
using logger::SaveOutcome;
using logger::SaveRequest;

namespace {

// Fixes the moment in UTC, so the date and time texts the tests expect are the same in whatever
// time zone the machine runs.
QDateTime utc(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// Runs each save against logs/EV.json and logs/EV.adi in a work directory, with `settings` and
// `rows_cache` as the state a test may change before it calls save(). Tests compare the files byte
// for byte where layout matters and go through records() where only the content does.
class SaveContactTest : public test_support::WorkdirTest {
protected:
    void SetUp() override { QDir().mkpath(QStringLiteral("logs")); }
    // The two faults are set through free functions and not held by the fixture, so one left in
    // place would make the saves of later tests fail. An empty function takes a fault away.
    void TearDown() override {
        common::set_atomic_write_fault_for_testing({});
        common::set_log_tail_fault_for_testing({});
    }

    // Saves one contact with fixed reports and a fixed clock. `extra` is the number of seconds
    // from the start of the contact to its end, which the program otherwise draws; with the draw
    // fixed, time_off can be foretold.
    SaveOutcome save(const QString& call, const QDateTime& when, int extra = 12) {
        SaveRequest r;
        r.log_json = QStringLiteral("logs/EV.json");
        r.log_adif = QStringLiteral("logs/EV.adi");
        r.call = call;
        r.rst_s = QStringLiteral("59");
        r.rst_r = QStringLiteral("57");
        r.utc = when;
        r.draw_seconds = [extra] { return extra; };
        r.rows_cache = rows_cache;
        return logger::save_contact(r, settings);
    }

    // Parses the file directly instead of going through read_event_log, so a mistake in the
    // logger's own reader cannot hide one in its writer.
    Json records() { return Json::parse(workdir.read(QStringLiteral("logs/EV.json")).toStdString()); }

    // Mode and band are in lower case on purpose: the records are expected to hold them as SSB and
    // 40M.
    Json settings = Json{{"my_call", "YB0ZZ"}, {"mode", "ssb"}, {"band", "40m"}, {"freq", "7.135"}};
    logger::ContactRowsCache* rows_cache = nullptr; // none: every save reads the log afresh
};

// Compares the whole file, so the order of the members, the indent of four and the missing newline
// at the end are all part of what is checked. The call loses its blanks and becomes upper case,
// and 10:20:30 plus the 15 seconds drawn gives the time_off 102045.
TEST_F(SaveContactTest, WritesTheRecordWithItsMembersInOrder) {
    const auto outcome = save(QStringLiteral("  yb1abc "), utc(2026, 5, 5, 10, 20, 30), 15);
    ASSERT_EQ(outcome.kind, SaveOutcome::Kind::saved) << outcome.error.toStdString();
    EXPECT_EQ(
        workdir.read(QStringLiteral("logs/EV.json")),
        QByteArray(
            "[\n    {\n        \"date\": \"20260505\",\n        \"time\": \"102030\",\n"
            "        \"time_off\": \"102045\",\n        \"call\": \"YB1ABC\",\n"
            "        \"name\": \"-\",\n        \"prov\": \"-\",\n        \"operator\": \"YB0ZZ\",\n"
            "        \"mode\": \"SSB\",\n        \"band\": \"40M\",\n        \"freq\": \"7.135\",\n"
            "        \"rst_s\": \"59\",\n        \"rst_r\": \"57\",\n        \"grid\": \"\"\n    }\n]"));
    EXPECT_TRUE(workdir.exists(QStringLiteral("logs/EV.adi")));
}

// A contact is a duplicate when call, UTC date, band and the text of the frequency all agree with
// a record in the log. Mode does not count, so going from SSB to CW at 11:00 is still refused,
// while 7.1350 is another text than 7.135 and is saved.
TEST_F(SaveContactTest, DuplicateRuleLooksAtCallDateBandAndFrequencyText) {
    ASSERT_EQ(save(QStringLiteral("YB1ABC"), utc(2026, 5, 5, 10, 0, 0)).kind, SaveOutcome::Kind::saved);
    struct Case {
        const char* what;
        const char* key;
        const char* value;
        QDateTime when;
        SaveOutcome::Kind expected;
    };
    // The cases share one log that grows as they run, so each one expected to be saved must differ
    // from all before it. For the other day the frequency is set to the value it already has,
    // which leaves the date as the only difference.
    const std::vector<Case> cases = {
        {"same day, band and frequency after a mode change", "mode", "CW", utc(2026, 5, 5, 11, 0, 0),
         SaveOutcome::Kind::duplicate},
        {"another frequency text", "freq", "7.140", utc(2026, 5, 5, 11, 0, 1), SaveOutcome::Kind::saved},
        {"same frequency written differently", "freq", "7.1350", utc(2026, 5, 5, 11, 0, 2),
         SaveOutcome::Kind::saved},
        {"another UTC day", "freq", "7.135", utc(2026, 5, 6, 0, 0, 1), SaveOutcome::Kind::saved},
        {"another band", "band", "20m", utc(2026, 5, 5, 11, 0, 3), SaveOutcome::Kind::saved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json changed = settings;
        changed[c.key] = c.value;
        // save() reads the member `settings`, so the changed copy is swapped in for this one save
        // and swapped out after it. Otherwise the changes would add up from case to case.
        std::swap(changed, settings);
        const auto outcome = save(QStringLiteral("yb1abc"), c.when);
        std::swap(changed, settings);
        EXPECT_EQ(outcome.kind, c.expected);
        if (c.expected == SaveOutcome::Kind::duplicate) {
            // The time given is that of the contact already in the log, saved at 10:00:00, not
            // that of the refused one.
            EXPECT_EQ(outcome.duplicate_time, QStringLiteral("100000"));
        }
    }
    // The first contact and the four cases expected to be saved; the refused one adds nothing.
    EXPECT_EQ(records().size(), 5u);
}

// The record has what the duplicate rule needs but no "time" member. The save must still be
// refused, with a text for the user in place of the time.
TEST_F(SaveContactTest, DuplicateOfARecordWithoutTimeSaysTheTimeIsUnknown) {
    workdir.write(QStringLiteral("logs/EV.json"),
                  R"([{"date": "20260505", "call": "YB1ABC", "band": "40M", "freq": "7.135"}])");
    const auto outcome = save(QStringLiteral("YB1ABC"), utc(2026, 5, 5, 12, 0, 0));
    EXPECT_EQ(outcome.kind, SaveOutcome::Kind::duplicate);
    EXPECT_EQ(outcome.duplicate_time, QStringLiteral("waktu tidak diketahui"));
}

// Starting at 23:59:55, 10 seconds more end at 00:00:05 and 15 more at 00:00:10, hence `extra - 5`
// padded to two digits. The record has no date for the end, so "date" stays that of the start
// although time_off lies in the next day.
TEST_F(SaveContactTest, TimeOffIsTenToFifteenSecondsLaterAndKeepsTheDateAtMidnight) {
    for (int extra = 10; extra <= 15; ++extra) {
        SCOPED_TRACE(extra);
        // The call carries the number of seconds, because the same call again on this day and band
        // would be refused as a duplicate.
        const auto outcome = save(QStringLiteral("YC%1AA").arg(extra), utc(2026, 5, 5, 23, 59, 55), extra);
        ASSERT_EQ(outcome.kind, SaveOutcome::Kind::saved);
        EXPECT_EQ(outcome.record["date"], "20260505");
        EXPECT_EQ(outcome.record["time"], "235955");
        EXPECT_EQ(outcome.record["time_off"],
                  QStringLiteral("0000%1").arg(extra - 5, 2, 10, QChar(u'0')).toStdString());
    }
}

// The operator comes from "operator", failing that from "my_call", failing that it is the word
// STATION, in upper case each time. None of the cases sets mode or band, so the defaults SSB and
// 40M are checked along the way.
TEST_F(SaveContactTest, OperatorFallsBackToMyCallThenStation) {
    struct Case {
        Json settings;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {Json{{"operator", "yd1op"}, {"my_call", "YB0ZZ"}}, "YD1OP"},
        {Json{{"my_call", "yb0zz"}}, "YB0ZZ"},
        {Json{{"event_name", "EV"}}, "STATION"},
    };
    int minute = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        settings = c.settings;
        const auto outcome = save(QStringLiteral("YB%1X").arg(minute), utc(2026, 5, 5, 9, minute, 0));
        ++minute;
        ASSERT_EQ(outcome.kind, SaveOutcome::Kind::saved);
        EXPECT_EQ(outcome.record["operator"], c.expected);
        EXPECT_EQ(outcome.record["mode"], "SSB");
        EXPECT_EQ(outcome.record["band"], "40M");
    }
}

// A call of blanks only counts as empty once trimmed. The folder must stay empty, so the refusal
// has to come before any file is created.
TEST_F(SaveContactTest, EmptyCallSavesNothing) {
    EXPECT_EQ(save(QStringLiteral("   "), utc(2026, 5, 5, 9, 0, 0)).kind, SaveOutcome::Kind::empty_call);
    EXPECT_EQ(workdir.list(QStringLiteral("logs")), QStringList{});
}

// The array breaks off in the middle, so nothing can be added to it. The bytes are kept under a
// name made from the UTC time of the save, 09:08:07 giving 090807, and the new log starts with the
// new contact alone.
TEST_F(SaveContactTest, UnreadableLogIsMovedAsideWithItsBytesBeforeTheSave) {
    const QByteArray broken = "[{\"call\": \"YB1ABC\", oops";
    workdir.write(QStringLiteral("logs/EV.json"), broken);
    const auto outcome = save(QStringLiteral("YB2XYZ"), utc(2026, 5, 5, 9, 8, 7));
    ASSERT_EQ(outcome.kind, SaveOutcome::Kind::saved);
    EXPECT_EQ(outcome.moved_aside_to, QStringLiteral("logs/EV.json.broken-20260505T090807Z"));
    EXPECT_EQ(workdir.read(outcome.moved_aside_to), broken);
    EXPECT_EQ(records().size(), 1u);
}

// The two readers and the check for the house style must agree on these files. If one of them took
// such a log as good, a save could write into a file that the others cannot read.
TEST_F(SaveContactTest, TooDeepOrTrailingTextLogIsUnreadableAndMovedAside) {
    int second = 0;
    for (const char* fixture : {"log_nested_deeper_than_64.json", "log_nul_then_text.json"}) {
        SCOPED_TRACE(fixture);
        const QByteArray bytes = test_support::test_data(QLatin1String(fixture));
        workdir.write(QStringLiteral("logs/EV.json"), bytes);
        EXPECT_EQ(logger::read_event_log(QStringLiteral("logs/EV.json")).state,
                  logger::EventLog::State::unreadable);
        EXPECT_EQ(logger::parse_contact_rows(bytes).state, logger::EventLog::State::unreadable);
        EXPECT_FALSE(logger::is_house_text(bytes));
        // Each round saves at another second, since that time is part of the name the broken log
        // is moved to; the second file thus gets a name of its own.
        const auto outcome = save(QStringLiteral("YB2XYZ"), utc(2026, 5, 5, 9, 8, second++));
        ASSERT_EQ(outcome.kind, SaveOutcome::Kind::saved) << outcome.error.toStdString();
        EXPECT_EQ(workdir.read(outcome.moved_aside_to), bytes);
        EXPECT_EQ(records().size(), 1u);
        QFile::remove(workdir.file(QStringLiteral("logs/EV.json")));
    }
}

// Covers both ways of writing the log. After a failure the log and the ADIF file must hold the
// same bytes as before, the error must be the text of the fault, and no journal may stay behind.
TEST_F(SaveContactTest, FailedLogWriteKeepsTheOldLogAndAppendsNoAdif) {
    ASSERT_EQ(save(QStringLiteral("YB1ABC"), utc(2026, 5, 5, 9, 0, 0)).kind, SaveOutcome::Kind::saved);
    const QByteArray house_log = workdir.read(QStringLiteral("logs/EV.json"));
    // A log in the house style gets the record written over its end in place; any other is
    // written whole.
    const std::vector<std::pair<const char*, QByteArray>> logs = {
        {"written in place", house_log},
        {"written whole", QByteArray::fromStdString(Json::parse(house_log.toStdString()).dump())},
    };
    // Both faults are set for both rounds, so the save fails whichever way it takes.
    common::set_atomic_write_fault_for_testing([](const QString&) { return QStringLiteral("disk penuh"); });
    common::set_log_tail_fault_for_testing([](const QString&) { return QStringLiteral("disk penuh"); });
    for (const auto& [what, before_log] : logs) {
        SCOPED_TRACE(what);
        workdir.write(QStringLiteral("logs/EV.json"), before_log);
        const QByteArray before_adif = workdir.read(QStringLiteral("logs/EV.adi"));
        const auto outcome = save(QStringLiteral("YB2XYZ"), utc(2026, 5, 5, 9, 1, 0));
        EXPECT_EQ(outcome.kind, SaveOutcome::Kind::failed);
        EXPECT_EQ(outcome.error, QStringLiteral("disk penuh"));
        EXPECT_EQ(workdir.read(QStringLiteral("logs/EV.json")), before_log);
        EXPECT_EQ(workdir.read(QStringLiteral("logs/EV.adi")), before_adif);
        EXPECT_FALSE(workdir.exists(QStringLiteral("logs/EV.json.journal")));
    }
    common::set_log_tail_fault_for_testing({});
}

// The log is written before the ADIF file, so a failed append has to undo a write that already
// succeeded. An event that had no log must end without one again, not with an empty array.
TEST_F(SaveContactTest, FailedAdifAppendTakesTheContactBackOutOfTheLog) {
    struct Case {
        const char* what;
        QByteArray log_before; // empty: no log file
    };
    const std::vector<Case> cases = {
        {"new event", QByteArray()},
        {"event with a contact", QByteArray("[\n    {\n        \"call\": \"YB7AAA\"\n    }\n]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away what the save at the end of the round before left, so that the case of a new
        // event starts with no log.
        QFile::remove(workdir.file(QStringLiteral("logs/EV.json")));
        if (!c.log_before.isEmpty()) {
            workdir.write(QStringLiteral("logs/EV.json"), c.log_before);
        }
        // A folder where the ADIF file should be: the append cannot open it.
        QDir().mkpath(workdir.file(QStringLiteral("logs/EV.adi")));
        const auto outcome = save(QStringLiteral("YB1ABC"), utc(2026, 5, 5, 9, 0, 0));
        EXPECT_EQ(outcome.kind, SaveOutcome::Kind::failed);
        EXPECT_TRUE(outcome.error.contains(QStringLiteral("EV.adi"))) << outcome.error.toStdString();
        EXPECT_EQ(workdir.exists(QStringLiteral("logs/EV.json")), !c.log_before.isEmpty());
        if (!c.log_before.isEmpty()) {
            EXPECT_EQ(workdir.read(QStringLiteral("logs/EV.json")), c.log_before);
        }
        // Makes room for a real ADIF file. A contact left in the log by the failed save would make
        // the next one a duplicate, as call, day, band and frequency are the same.
        QDir(workdir.file(QStringLiteral("logs/EV.adi"))).removeRecursively();
        // Once the ADIF file can be written, the same contact is saved, not refused.
        EXPECT_EQ(save(QStringLiteral("YB1ABC"), utc(2026, 5, 5, 9, 0, 5)).kind, SaveOutcome::Kind::saved);
        // The next round needs this path for its folder, and mkpath cannot create a folder where a
        // file is.
        QFile::remove(workdir.file(QStringLiteral("logs/EV.adi")));
    }
}

// Sends the same six contacts one by one to the event ALONE and together to BATCH, then compares
// outcomes and files. The batch has to notice duplicates of the log and of contacts earlier in the
// batch, which no file holds when the batch begins.
TEST_F(SaveContactTest, SeveralSavesAtOnceGiveTheOutcomesAndFilesOfOneSaveAfterAnother) {
    logger::ContactRowsCache rows;
    logger::LiveAdifCheck check;
    const auto request = [&](const QString& event, const char* call, const QDateTime& when,
                             const char* freq = "7.135") {
        SaveRequest r;
        r.log_json = QStringLiteral("logs/%1.json").arg(event);
        r.log_adif = QStringLiteral("logs/%1.adi").arg(event);
        r.call = QString::fromLatin1(call);
        r.utc = when;
        // An end time given by the caller, 75 seconds after the start and so outside the 10 to 15
        // seconds that are otherwise drawn. It also keeps chance out of the two files that are
        // compared.
        r.utc_off = when.addSecs(75);
        r.freq = QString::fromLatin1(freq);
        // Only the batch gets the kept rows and the ADIF check, so equal files also show that
        // these change nothing in what is written.
        if (event == QStringLiteral("BATCH")) {
            r.rows_cache = &rows;
            r.adif_check = &check;
        }
        return r;
    };
    const auto contacts = [&](const QString& event) {
        return std::vector<SaveRequest>{
            request(event, "YB1NEW", utc(2026, 5, 5, 10, 0, 0)),
            request(event, "YB0OLD", utc(2026, 5, 5, 10, 0, 1)), // the log holds it
            request(event, "YB2NEW", utc(2026, 5, 5, 10, 0, 2)),
            request(event, "yb1new ", utc(2026, 5, 5, 10, 0, 3)),         // came earlier in the same batch
            request(event, "  ", utc(2026, 5, 5, 10, 0, 4)),              // no call
            request(event, "YB1NEW", utc(2026, 5, 5, 10, 0, 5), "7.140"), // another frequency
        };
    };
    // Both events start with YB0OLD in the log, which makes the second contact of the list a
    // duplicate in each.
    for (const QString event : {QStringLiteral("ALONE"), QStringLiteral("BATCH")}) {
        ASSERT_EQ(logger::save_contact(request(event, "YB0OLD", utc(2026, 5, 5, 9, 0, 0)), settings).kind,
                  SaveOutcome::Kind::saved);
    }
    std::vector<SaveOutcome> alone;
    for (const SaveRequest& r : contacts(QStringLiteral("ALONE"))) {
        alone.push_back(logger::save_contact(r, settings));
    }
    const std::vector<SaveOutcome> batch = logger::save_contacts(contacts(QStringLiteral("BATCH")), settings);
    ASSERT_EQ(batch.size(), alone.size());
    for (size_t i = 0; i < batch.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(batch[i].kind, alone[i].kind);
        EXPECT_EQ(batch[i].call, alone[i].call);
        EXPECT_EQ(batch[i].duplicate_time, alone[i].duplicate_time);
        EXPECT_EQ(batch[i].record, alone[i].record);
    }
    EXPECT_EQ(batch[1].kind, SaveOutcome::Kind::duplicate);
    EXPECT_EQ(batch[3].kind, SaveOutcome::Kind::duplicate);
    // The time is that of the first contact in the same batch, saved at 10:00:00.
    EXPECT_EQ(batch[3].duplicate_time, QStringLiteral("100000"));
    EXPECT_EQ(workdir.read(QStringLiteral("logs/BATCH.json")),
              workdir.read(QStringLiteral("logs/ALONE.json")));
    EXPECT_EQ(workdir.read(QStringLiteral("logs/BATCH.adi")), workdir.read(QStringLiteral("logs/ALONE.adi")));
    // The kept rows follow the write.
    EXPECT_EQ(rows.reload(QStringLiteral("logs/BATCH.json")).rows.size(), 4u);
}

// Starts from an empty array that has a blank in it, then checks after every save that the file
// equals its own content written out anew in the house style.
TEST_F(SaveContactTest, SuccessiveSavesStayInTheHouseStyle) {
    workdir.write(QStringLiteral("logs/EV.json"), "[ ]");
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(save(QStringLiteral("YB%1ABC").arg(i), utc(2026, 5, 5, 9, i, 0)).kind,
                  SaveOutcome::Kind::saved);
        EXPECT_EQ(workdir.read(QStringLiteral("logs/EV.json")).toStdString(),
                  common::to_house_json(records()));
    }
    EXPECT_EQ(records().size(), 3u);
}

// With kept rows a save can rely on what it knows of the file, so each step puts other bytes there
// first and expects the whole log in the house style after it. The file goes from one record to 2,
// 3, 5 and 6, the step with the hand-made record adding two.
TEST_F(SaveContactTest, SavesWithKeptRowsWriteAHandEditedLogBackInTheHouseStyle) {
    logger::ContactRowsCache kept;
    rows_cache = &kept;
    const Json first = Json::array({Json{{"call", "YB1AAA"}, {"name", "MU\u00d1OZ"}}});
    const auto log = [this] { return workdir.read(QStringLiteral("logs/EV.json")); };
    // Two blanks after the colon: laid out like the rest but for that.
    const auto hand_append = [&log] {
        // Takes off the newline and the bracket that end the log, adds a record and closes the
        // array again.
        return log().chopped(2) + ",\n    {\n        \"call\":  \"YB7AAA\"\n    }\n]";
    };
    struct Step {
        const char* what;
        // A function and not the bytes themselves, because most steps start from what the save
        // before them wrote, which is not there yet when the list is built.
        std::function<QByteArray()> bytes; // the file before the save
    };
    const std::vector<Step> steps = {
        {"laid out as the house style, the name not escaped",
         [&first] { return QByteArray::fromStdString(first.dump(4, ' ', false)); }},
        {"as the last save left it", log},
        {"a record appended in another style", hand_append},
        {"as the last save left it again", log},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].what);
        workdir.write(QStringLiteral("logs/EV.json"), steps[i].bytes());
        ASSERT_EQ(save(QStringLiteral("YB%1ABC").arg(i), utc(2026, 5, 5, 9, static_cast<int>(i), 0)).kind,
                  SaveOutcome::Kind::saved);
        EXPECT_EQ(log().toStdString(), common::to_house_json(records()));
    }
    EXPECT_EQ(records().size(), 6u);
}

// Reads the log once before the change and again after it, so a reading kept from the first time
// would show up as one record instead of two.
TEST_F(SaveContactTest, AnEditOfTheFileOutsideTheProgramIsSeen) {
    ASSERT_EQ(save(QStringLiteral("YB1ABC"), utc(2026, 5, 5, 9, 0, 0)).kind, SaveOutcome::Kind::saved);
    EXPECT_EQ(logger::read_event_log(QStringLiteral("logs/EV.json")).records.size(), 1u);
    // Rewritten in place by another program: same inode, other size.
    QFile file(workdir.file(QStringLiteral("logs/EV.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"([{"call": "YB7AAA"}, {"call": "YB8BBB"}])");
    file.close();
    const auto log = logger::read_event_log(QStringLiteral("logs/EV.json"));
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[1]["call"], "YB8BBB");
    // The same call, day, band and frequency as the first save, yet no duplicate, since the
    // rewritten log no longer holds that contact. A save that went by the old content would refuse
    // it.
    ASSERT_EQ(save(QStringLiteral("YB1ABC"), utc(2026, 5, 5, 9, 1, 0)).kind, SaveOutcome::Kind::saved);
    EXPECT_EQ(records().size(), 3u);
}

} // namespace
