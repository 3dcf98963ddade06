// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/adif_writer.h"
#include "common/event_lock.h"
#include "common/house_json.h"
#include "common/log_journal.h"
#include "logger/log/adif_import.h"
#include "logger/log/event_log.h"
#include "logger/log/live_adif.h"
#include "tests/support/peer_adif.h"
#include "tests/support/temp_workdir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <random>

using common::Json;
using logger::import_adif_file;

namespace {

const QString sample = QStringLiteral("adif_import_lowercase_crlf_submode_duplicates_refusals.adi");
const QDateTime at(QDate(2026, 5, 8), QTime(1, 2, 3), QTimeZone::utc());

Json settings() {
    return Json{{"event_name", "TEST"}, {"my_call", "YB0XYZ"}, {"operator", "YC1OP"}, {"my_grid", "OI33"},
                {"freq", "7.135"},      {"mode", "SSB"},       {"band", "40m"}};
}

Json logged(const char* call, const char* date, const char* band, const char* freq) {
    return Json{{"date", date},   {"time", "100000"},     {"time_off", "100000"}, {"call", call},
                {"name", "BUDI"}, {"prov", "JAWA BARAT"}, {"operator", "YC1OP"},  {"mode", "SSB"},
                {"band", band},   {"freq", freq},         {"rst_s", "59"},        {"rst_r", "57"},
                {"grid", ""}};
}

// The members of an imported contact that the mapping gives.
struct Expected {
    const char *call, *date, *time, *mode, *band, *freq, *name, *prov, *op, *grid;
};

void expect_contact(const Json& r, const Expected& e) {
    SCOPED_TRACE(e.call);
    EXPECT_EQ(r.value("call", ""), e.call);
    EXPECT_EQ(r.value("date", ""), e.date);
    EXPECT_EQ(r.value("time", ""), e.time);
    EXPECT_EQ(r.value("mode", ""), e.mode);
    EXPECT_EQ(r.value("band", ""), e.band);
    EXPECT_EQ(r.value("freq", ""), e.freq);
    EXPECT_EQ(r.value("name", ""), e.name);
    EXPECT_EQ(r.value("prov", ""), e.prov);
    EXPECT_EQ(r.value("operator", ""), e.op);
    EXPECT_EQ(r.value("grid", ""), e.grid);
}

class AdifImportTest : public test_support::WorkdirTest {
protected:
    QString log_json() const { return workdir.file(QStringLiteral("logs/TEST.json")); }
    QString log_adif() const { return workdir.file(QStringLiteral("logs/TEST.adi")); }
    logger::ImportOutcome import(const QString& data = sample) const {
        return import_adif_file(test_support::test_data_path(data), log_json(), log_adif(), settings(), at);
    }
};

// The sample holds, in order: an MFSK/FT4 contact without BAND and with a four-digit time, the same
// contact again, a contact already in the log, a record without CALL, one with 13/32 as its date,
// and an FT8 contact with a six-digit time.
TEST_F(AdifImportTest, MapsTakesAndRefusesTheRecordsOfTheSample) {
    workdir.write(QStringLiteral("logs/TEST.json"),
                  common::to_house_json_bytes(Json::array({logged("YC2DEF", "20260506", "40M", "7.135")})));
    const logger::ImportOutcome outcome = import();
    ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.imported, 2);
    EXPECT_EQ(outcome.duplicates, 2);
    EXPECT_EQ(outcome.refused, 2);
    EXPECT_TRUE(outcome.live_file_error.isEmpty()) << outcome.live_file_error.toStdString();

    // Read back by the log's own reader: the old contact, then the two taken, in file order.
    const logger::EventLog log = logger::read_event_log(log_json());
    ASSERT_EQ(log.state, logger::EventLog::State::ok) << log.error.toStdString();
    ASSERT_EQ(log.records.size(), 3u);
    expect_contact(log.records[1], {"YB1ABC", "20260507", "123000", "FT4", "20M", "14.080", "Budi",
                                    "JAWA BARAT", "YC1OP", ""});
    expect_contact(log.records[2],
                   {"YD3GHI", "20260507", "083015", "FT8", "40M", "7.074", "Sari", "BALI", "YC1OP", ""});
    EXPECT_EQ(log.records[1].value("rst_s", ""), "-05");
    EXPECT_EQ(log.records[1].value("rst_r", ""), "-10");

    // The list beside the log names each record that was not taken, by its place and its reason.
    ASSERT_EQ(outcome.report_file, workdir.file(QStringLiteral("logs/TEST.import-20260508T010203Z.txt")));
    const QString report =
        QString::fromUtf8(workdir.read(QStringLiteral("logs/TEST.import-20260508T010203Z.txt")));
    for (const char* line : {"2\tyb1abc\tduplikat\n", "3\tYC2DEF\tduplikat\n", "4\t-\tditolak: tanpa CALL\n",
                             "5\tYB4JKL\tditolak: tanggal tidak valid: 20261332\n"}) {
        EXPECT_TRUE(report.contains(QString::fromUtf8(line))) << line << "\nin\n" << report.toStdString();
    }
    EXPECT_FALSE(report.contains(QStringLiteral("YD3GHI")));

    // The live file follows the log: one record for each contact it now holds.
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.adi")).toUpper().count("<EOR>"), 3);

    // The same file again takes nothing: each contact is now a duplicate against the log.
    const logger::ImportOutcome again = import();
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.duplicates, 4);
    EXPECT_EQ(again.refused, 2);
    EXPECT_EQ(logger::read_event_log(log_json()).records.size(), 3u);
}

// Files in the other shapes that programs write: no header, typed tags, Latin-1 bytes (an older
// program's NAME); and ADIF's XML form with a program's own fields, lower-case element names, an
// entity that must not be fetched, and a record without CALL.
TEST_F(AdifImportTest, TakesTheOtherShapesThatProgramsWrite) {
    struct Case {
        const char* file;
        std::vector<Expected> records;
        qsizetype refused;
    };
    const Case cases[] = {
        {"adif_import_no_header_typed_tags_latin1.adi",
         {{"YB5MNO", "20260508", "071500", "SSB", "20M", "14.250", "Jos\xc3\xa9", "LAMPUNG", "YC1OP", ""},
          {"JA1ZZ", "20260508", "072000", "FT8", "40M", "7.074", "-", "-", "YC9QQ", "PM95"}},
         0},
        {"adif_import_peer_export_with_app_fields_and_entity.adx",
         {{"YB6PQR", "20260509", "110500", "FT4", "15M", "21.074", "Dewi Lestari", "SULAWESI UTARA", "YC1OP",
           ""},
          {"YC7STU", "20260509", "111500", "CW", "15M", "", "-", "-", "YC1OP", ""}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QFile::remove(log_json());
        QFile::remove(log_adif());
        const logger::ImportOutcome outcome = import(QString::fromLatin1(c.file));
        ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
        EXPECT_EQ(outcome.imported, qsizetype(c.records.size()));
        EXPECT_EQ(outcome.refused, c.refused);
        const logger::EventLog log = logger::read_event_log(log_json());
        ASSERT_EQ(log.records.size(), c.records.size());
        for (size_t i = 0; i < c.records.size(); ++i) {
            expect_contact(log.records[i], c.records[i]);
        }
    }
}

TEST_F(AdifImportTest, AnXmlFileThatIsNoAdxIsRefusedWithoutTouchingTheLog) {
    workdir.write(QStringLiteral("other.adx"), "<?xml version=\"1.0\"?><html><body/></html>");
    workdir.write(QStringLiteral("broken.adx"), "<ADX><RECORDS><RECORD><CALL>YB1");
    for (const char* file : {"other.adx", "broken.adx"}) {
        SCOPED_TRACE(file);
        const logger::ImportOutcome outcome =
            import_adif_file(workdir.file(QString::fromLatin1(file)), log_json(), log_adif(), settings(), at);
        EXPECT_FALSE(outcome.error.isEmpty());
        EXPECT_FALSE(workdir.exists(QStringLiteral("logs/TEST.json")));
    }
}

TEST_F(AdifImportTest, IntoAnEventWithoutALogMakesTheLog) {
    const logger::ImportOutcome outcome = import();
    ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.imported, 3);
    EXPECT_EQ(outcome.duplicates, 1);
    const logger::EventLog log = logger::read_event_log(log_json());
    ASSERT_EQ(log.state, logger::EventLog::State::ok) << log.error.toStdString();
    EXPECT_EQ(log.records.size(), 3u);
}

TEST_F(AdifImportTest, AFileThatCannotBeReadOrALogThatIsNoLogLeavesTheLogAsItWas) {
    const logger::ImportOutcome missing = import(QStringLiteral("no_such_file.adi"));
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_FALSE(workdir.exists(QStringLiteral("logs/TEST.json")));

    workdir.write(QStringLiteral("logs/TEST.json"), "[{");
    const logger::ImportOutcome unreadable = import();
    EXPECT_FALSE(unreadable.error.isEmpty());
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.json")), QByteArray("[{"));
}

// A logger killed at any moment of an import of 100,000 records: after what its next start does
// (the journal rolled back under the lock, the live file brought in step), the log is exactly as
// it was or holds the whole file after its own contacts, never a part of it.
TEST_F(AdifImportTest, KilledWhileImportingTheLogIsAsBeforeOrHoldsTheWholeFile) {
    const int count = 100000;
    workdir.write(QStringLiteral("peer.adi"), test_support::peer_adif_text(count));
    const QString ev_json = QStringLiteral("logs/EV.json");
    const QString ev_adif = QStringLiteral("logs/EV.adi");
    Json own = Json::array();
    for (int i = 0; i < 50; ++i) {
        own.push_back(logged(("YC" + std::to_string(i)).c_str(), "20260506", "40M", "7.135"));
    }
    const QByteArray before = common::to_house_json_bytes(own);
    const auto reset = [&] {
        workdir.write(ev_json, before);
        ASSERT_TRUE(common::rebuild_adif(own, workdir.file(ev_adif), QStringLiteral("YB0ZZ")));
    };
    const QString child_program =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("event_log_child"));
    const auto run = [&](int kill_after_ms) {
        QProcess child;
        child.start(child_program, {QStringLiteral("import"), workdir.file(QStringLiteral("peer.adi"))});
        EXPECT_TRUE(child.waitForReadyRead(20000)) << child.readAllStandardError().toStdString();
        QElapsedTimer took;
        took.start();
        if (kill_after_ms >= 0) {
            QThread::msleep(kill_after_ms);
            child.kill();
        }
        EXPECT_TRUE(child.waitForFinished(60000));
        if (kill_after_ms < 0) {
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        }
        return took.elapsed();
    };

    // A whole import first, for how long one takes here: the kills fall mostly into its writes,
    // which come last.
    reset();
    const qint64 whole_ms = run(-1);
    ASSERT_EQ(logger::read_event_log(ev_json).records.size(), size_t(50 + count));
    std::mt19937 random(22);
    int old = 0, whole = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        reset();
        run(int(whole_ms * (60 + random() % 70) / 100));
        {
            auto lock = common::take_event_lock(ev_json);
            ASSERT_TRUE(lock.ok());
            ASSERT_TRUE(common::roll_back_log_journal(ev_json).ok());
        }
        ASSERT_TRUE(logger::reconcile_live_adif(ev_json, ev_adif, QStringLiteral("YB0ZZ")).ok());
        const QByteArray text = workdir.read(ev_json);
        if (text == before) {
            ++old;
        } else {
            const logger::EventLog log = logger::read_event_log(ev_json);
            ASSERT_EQ(log.state, logger::EventLog::State::ok) << log.error.toStdString();
            ASSERT_EQ(log.records.size(), size_t(50 + count));
            EXPECT_EQ(text.left(before.size() - 2), before.left(before.size() - 2));
            EXPECT_EQ(log.records.back().value("call", ""), "YB" + std::to_string(100000 + count - 1));
            EXPECT_EQ(text, common::to_house_json_bytes(log.records));
            ++whole;
        }
        EXPECT_EQ(workdir.read(ev_adif).count("<EOR>"), text == before ? 50 : 50 + count);
        EXPECT_FALSE(workdir.exists(common::log_journal_path(ev_json)));
    }
    RecordProperty("old", old);
    RecordProperty("whole", whole);
}

} // namespace
