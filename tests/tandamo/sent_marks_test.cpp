#include "common/adif_writer.h"
#include "common/event_lock.h"
#include "common/house_json.h"
#include "common/record_update.h"
#include "logger/log/adif_export.h"
#include "tandamo/cards/adif_reader.h"
#include "tandamo/cards/sent_marks.h"
#include "tests/support/temp_workdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <random>
#include <set>

using common::Json;
using namespace tandamo;

namespace {

Json record(const char* call, const char* time, const char* band, const char* freq) {
    return Json{{"date", "20260505"}, {"time", time},   {"time_off", "101512"}, {"call", call},
                {"name", "Budi"},     {"prov", "Jawa"}, {"operator", "YB0ZZZ"}, {"mode", "SSB"},
                {"band", band},       {"freq", freq},   {"rst_s", "59"},        {"rst_r", "59"},
                {"grid", "OI33"}};
}

// An ADIF text from its end of header on: the header may say when it was written.
QByteArray records_of(const QByteArray& adif) {
    return adif.mid(adif.toUpper().indexOf("<EOH>"));
}

class SentMarksTest : public test_support::WorkdirTest {
protected:
    void SetUp() override {
        records = Json::array(
            {record("YB1ABC", "101500", "40M", "7.135"), record("YC2XYZ", "102000", "40M", "7.135"),
             record("YB1ABC", "110000", "20M", "14.250"), record("YD3QRS", "120000", "15M", "21.300")});
        write_event(records);
    }

    void write_event(const Json& log) {
        workdir.write("logs/HUT.json", common::to_house_json_bytes(log));
        ASSERT_TRUE(common::rebuild_adif(log, files.log_adif, files.station_call).ok());
    }

    Json log() const { return common::parse_json(workdir.read("logs/HUT.json")).value(); }

    // The contacts of the live ADIF file, as the list has them.
    AdifContacts listed() const { return read_adif_file(files.log_adif); }

    EventLogFiles files = event_log_files(
        workdir.path(), Json{{"event_name", "HUT"}, {"my_call", "YB0ZZZ"}, {"my_grid", "OI33jr"}});
    Json records;
};

// The contacts a card confirms get the sent members after their own, in the house style; every
// other record and member stays as it was, and the live ADIF file follows.
TEST_F(SentMarksTest, MarksTheConfirmedRecordsAndNothingElse) {
    const AdifContacts contacts = listed();
    ASSERT_EQ(contacts.size(), 4u);
    const common::Result<SentMarks> marks = mark_sent(files, contacts, {0, 2}, QDate(2026, 5, 6));
    ASSERT_TRUE(marks.ok()) << marks.error().toStdString();
    EXPECT_EQ(marks.value().marked, 2);
    EXPECT_EQ(marks.value().not_in_log, 0);

    Json expected = records;
    for (const size_t i : {0u, 2u}) {
        expected[i]["qsl_sent"] = "Y";
        expected[i]["qsl_sdate"] = "20260506";
        expected[i]["qsl_sent_via"] = "E";
    }
    EXPECT_EQ(workdir.read("logs/HUT.json"), common::to_house_json_bytes(expected));

    // The live ADIF file follows the log.
    const QString rebuilt = workdir.file("rebuilt.adi");
    ASSERT_TRUE(common::rebuild_adif(expected, rebuilt, files.station_call).ok());
    EXPECT_EQ(records_of(workdir.read("logs/HUT.adi")), records_of(workdir.read("rebuilt.adi")));
    EXPECT_EQ(workdir.read("logs/HUT.adi").count("<my_gridsquare:6>OI33JR"), 4);
}

// A card made again leaves the first sent date; a contact without a record in the log is counted,
// and an event without a log has nothing to mark.
TEST_F(SentMarksTest, ACardMadeAgainKeepsTheFirstDate) {
    const AdifContacts contacts = listed();
    ASSERT_TRUE(mark_sent(files, contacts, {0}, QDate(2026, 5, 6)).ok());
    const QByteArray first = workdir.read("logs/HUT.json");
    const common::Result<SentMarks> again = mark_sent(files, contacts, {0, 3}, QDate(2026, 6, 1));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value().marked, 1);
    EXPECT_EQ(again.value().already, 1);
    EXPECT_EQ(common::text_member(log()[0], "qsl_sdate"), "20260506");
    EXPECT_EQ(common::text_member(log()[3], "qsl_sdate"), "20260601");

    // Every contact already marked: the log is not written at all.
    const QByteArray marked = workdir.read("logs/HUT.json");
    ASSERT_TRUE(mark_sent(files, contacts, {0, 3}, QDate(2026, 7, 1)).ok());
    EXPECT_EQ(workdir.read("logs/HUT.json"), marked);
    EXPECT_NE(marked, first);

    const AdifContacts other = read_adif_text("<CALL:6>YE4AAA <QSO_DATE:8>20260505 <TIME_ON:6>090000 <EOR>");
    const common::Result<SentMarks> stranger = mark_sent(files, other, {0}, QDate(2026, 5, 6));
    ASSERT_TRUE(stranger.ok());
    EXPECT_EQ(stranger.value().not_in_log, 1);
    EXPECT_EQ(workdir.read("logs/HUT.json"), marked);

    QFile::remove(files.log_json);
    const common::Result<SentMarks> no_log = mark_sent(files, contacts, {0}, QDate(2026, 5, 6));
    ASSERT_TRUE(no_log.ok());
    EXPECT_EQ(no_log.value().not_in_log, 1);
    EXPECT_FALSE(QFile::exists(files.log_json));
}

TEST_F(SentMarksTest, AnUnreadableLogIsAFailureAndStaysAsItWas) {
    const AdifContacts contacts = listed();
    workdir.write("logs/HUT.json", "[{\"call\": ");
    const common::Result<SentMarks> marks = mark_sent(files, contacts, {0}, QDate(2026, 5, 6));
    EXPECT_FALSE(marks.ok());
    EXPECT_EQ(workdir.read("logs/HUT.json"), "[{\"call\": ");
}

// The card maker killed at any moment while it marks: at the next start (the event's lock taken,
// the ADIF file made again where its mark says so) the log is whole and in the house style, each
// record has all of its sent marks or none, every mark acknowledged is there, and the live ADIF file
// agrees with the log.
TEST_F(SentMarksTest, AKillWhileMarkingLeavesTheLogWholeAndTheFilesInStep) {
    Json many = Json::array();
    for (int i = 0; i < 400; ++i) {
        many.push_back(record(QStringLiteral("YB%1").arg(i, 4, 10, QChar('0')).toLatin1().constData(),
                              "101500", "40M", "7.135"));
    }
    write_event(many);
    const QString child_program = QDir(QCoreApplication::applicationDirPath()).filePath("sent_marks_child");
    std::mt19937 random(21);
    std::set<int> acknowledged;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        child.start(child_program, {workdir.path(), QString::number(round * 30)});
        ASSERT_TRUE(child.waitForReadyRead(20000)) << child.readAllStandardError().toStdString();
        QThread::msleep(random() % 30);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(20000));
        const QByteArray output = child.readAllStandardOutput();
        for (const QByteArray& line : output.left(output.lastIndexOf('\n') + 1).split('\n')) {
            if (line.startsWith("marked ")) {
                acknowledged.insert(line.mid(7).toInt());
            }
        }

        {
            const common::Result<common::FileLock> lock = common::take_event_lock(files.log_json);
            ASSERT_TRUE(lock.ok()) << lock.error().toStdString();
        }
        const QByteArray text = workdir.read("logs/HUT.json");
        const common::Result<Json> parsed = common::parse_json(text);
        ASSERT_TRUE(parsed.ok()) << parsed.error().toStdString();
        EXPECT_EQ(text, common::to_house_json_bytes(parsed.value()));
        const Json& records = parsed.value();
        ASSERT_EQ(records.size(), 400u);
        for (size_t i = 0; i < records.size(); ++i) {
            const bool marked = records[i].contains("qsl_sent");
            EXPECT_EQ(records[i].size(), marked ? 16u : 13u) << i;
            if (marked) {
                EXPECT_EQ(common::text_member(records[i], "qsl_sdate"), "20260506");
                EXPECT_EQ(common::text_member(records[i], "qsl_sent_via"), "E");
            }
            if (acknowledged.count(int(i)) != 0) {
                EXPECT_TRUE(marked) << i;
            }
        }
        if (common::adif_pending(files.log_adif)) {
            ASSERT_TRUE(common::rebuild_pending_adif(records, files.log_adif, files.station_call).ok());
        }
        ASSERT_TRUE(common::rebuild_adif(records, workdir.file("rebuilt.adi"), files.station_call).ok());
        EXPECT_EQ(records_of(workdir.read("logs/HUT.adi")), records_of(workdir.read("rebuilt.adi")));
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_FALSE(acknowledged.empty());
}

// The sent marks as another program reads them: the live ADIF file and the export carry them as
// QSL_SENT, QSLSDATE and QSL_SENT_VIA.
TEST_F(SentMarksTest, AnotherProgramReadsTheSentMarks) {
    const AdifContacts contacts = listed();
    ASSERT_TRUE(mark_sent(files, contacts, {0, 2}, QDate(2026, 5, 6)).ok());
    const logger::AdifExportOutcome exported =
        logger::export_event_adif(files.log_json, workdir.file("adif_exports"), "HUT", files.station_call);
    ASSERT_EQ(exported.kind, logger::AdifExportOutcome::Kind::exported) << exported.error.toStdString();
    for (const QString& adif : {files.log_adif, exported.target}) {
        SCOPED_TRACE(adif.toStdString());
        QProcess reader;
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys\nfrom pyqso.adif import ADIF\n"
                                     "for r in ADIF().read(sys.argv[1]):\n"
                                     "    print(r.get('CALL'), r.get('BAND'), r.get('QSL_SENT', '-'))"),
                      adif});
        ASSERT_TRUE(reader.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()),
                  QStringLiteral("YB1ABC 40m Y\nYC2XYZ 40m -\nYB1ABC 20m Y\nYD3QRS 15m -\n"))
            << reader.readAllStandardError().toStdString();
        const AdifContacts read_back = read_adif_file(
            adif, {QStringLiteral("QSL_SENT"), QStringLiteral("QSLSDATE"), QStringLiteral("QSL_SENT_VIA")});
        EXPECT_EQ(read_back.value(0, "QSLSDATE"), "20260506");
        EXPECT_EQ(read_back.value(0, "QSL_SENT_VIA"), "E");
        EXPECT_FALSE(read_back.has(1, "QSL_SENT"));
    }
}

} // namespace
