// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/adif_writer.h"
#include "common/record_update.h"
#include "logger/log/event_log.h"
#include "logger/log/live_adif.h"
#include "tests/support/temp_workdir.h"

#include <QDir>
#include <QTimeZone>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using common::Json;

namespace {

// Checks that the live ADIF file and the JSON log of an event are kept in agreement. The tally
// tests count records in ADIF text and in files read by pieces; the reconcile tests then use that
// agreement to decide whether a live file holds the log or has to be rebuilt. Contacts built here
// go both into the log and through the ADIF writer, so the expected file can be compared byte for
// byte. The last test saves real contacts one after another, where each save depends on the file
// the one before left.
Json contact(const char* call, const char* time) {
    return Json{{"date", "20260505"}, {"time", time}, {"time_off", time}, {"call", call}};
}

// Builds the text a complete live file should have: the header, then one line per record in log
// order. The station call must be the one the tests pass to the reconcile call, or the byte
// comparisons could differ for records without their own.
std::string adif_of(const Json& records) {
    std::string text = common::adif_header();
    for (const Json& record : records) {
        text += common::adif_record_line(record, QStringLiteral("YB0ZZ"));
    }
    return text;
}

TEST(AdifTally, CountsRecordLinesAndSeesAHalfLine) {
    const Json two = Json::array({contact("YB1ABC", "090000"), contact("YB2XYZ", "091500")});
    const QByteArray whole = QByteArray::fromStdString(adif_of(two));
    const logger::AdifTally tally = logger::tally_adif_text(whole);
    EXPECT_EQ(tally.records, 2);
    EXPECT_TRUE(tally.clean);
    EXPECT_EQ(tally.last_call, QStringLiteral("YB2XYZ"));
    EXPECT_EQ(tally.last_date, QStringLiteral("20260505"));
    EXPECT_EQ(tally.last_time, QStringLiteral("091500"));

    struct Case {
        const char* what;
        QByteArray text;
        qsizetype records;
        bool clean;
    };
    // `records` and `clean` are separate answers: a half line at the end leaves the count at 2 but
    // makes the text unclean. The header is cut off by skipping 6 bytes, the five of "<EOH>" and
    // its line end. In the last case the band claims 40 bytes where only 10 are left ("20M <EOR>"
    // and the line end), so the record is counted as the third and the text is still not clean.
    const std::vector<Case> cases = {
        {"no file content", QByteArray(), 0, true},
        {"header only", "ADIF Export 7ZQK Logger\n<EOH>\n", 0, true},
        {"half a line after the last record", whole + "<call:6>YB3", 2, false},
        {"half the first line", "ADIF Export 7ZQK Logger\n<EOH>\n<call:6>YB", 0, false},
        {"no header", whole.mid(whole.indexOf("<EOH>") + 6), 2, false},
        {"Windows line ends", QByteArray(whole).replace("\n", "\r\n"), 2, true},
        // Not a line that the logger writes: the next line appended would be read into BAND.
        {"a length longer than the rest of the file", whole + "<call:6>YB3ABC <band:40>20M <EOR>\n", 3,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const logger::AdifTally t = logger::tally_adif_text(c.text);
        EXPECT_EQ(t.records, c.records);
        EXPECT_EQ(t.clean, c.clean);
    }
}

// A live file bigger than the pieces it is read in tallies as its whole text does, also where a
// piece ends inside a value that holds "<EOR>" or inside a line cut short.
TEST(AdifTally, AFileReadInPiecesTalliesAsItsText) {
    Json records = Json::array();
    for (int i = 0; i < 80000; ++i) {
        records.push_back(contact(("YB" + std::to_string(i)).c_str(), "090000"));
    }
    // The size check below needs more than 8,388,608 bytes, which for 80,000 records is about 105
    // bytes each. Shortening the records or lowering their number could make the file fit in fewer
    // pieces, and the test would then no longer cross piece borders.
    const QByteArray many = QByteArray::fromStdString(adif_of(records));
    ASSERT_GT(many.size(), 8 << 20) << "more than two pieces";
    // A value of 6 MB holding record ends reaches over a piece's end.
    QByteArray tricky = QByteArray::fromStdString(common::adif_header());
    // The repeated text is 24 bytes, so 250,000 copies make 6,000,000 bytes holding 500,000 record
    // ends. They all belong to one comment value, whose stated length has to be honoured across
    // pieces; a plain search for "<EOR>" would count them as records.
    const QByteArray value = QByteArray("<EOR>\n<call:3>BAD <EOR>\n").repeated(250000);
    tricky += "<call:6>YB1ABC <comment:" + QByteArray::number(value.size()) + ">" + value + " <EOR>\n";
    // Drops the header of `many` and keeps its records, so the text has one header followed by the
    // tricky record and the 80,000 ordinary ones.
    tricky += many.mid(many.indexOf("<EOH>") + 6);
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"many records", many},
        {"a long value holding record ends", tricky},
        {"a half line at the end", many + "<call:6>YB3"},
        {"a length longer than the rest", many + "<call:6>YB3ABC <band:40>20M <EOR>\n"},
        {"no record end at all", "ADIF\n<EOH>\n" + QByteArray(9 << 20, 'x')},
    };
    QTemporaryDir dir;
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        QFile file(dir.filePath(QStringLiteral("live.adi")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        // Closing flushes the written bytes before the file is opened again for reading. Each case
        // truncates the same path, so nothing of a longer earlier case stays behind.
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const logger::AdifTally read = logger::tally_adif_file(file);
        const logger::AdifTally whole = logger::tally_adif_text(text);
        // The text tally is the reference here, as its own results are checked against fixed
        // numbers in the test before. What matters is that piecewise reading gives the same count,
        // cleanliness and last contact.
        EXPECT_EQ(read.records, whole.records);
        EXPECT_EQ(read.clean, whole.clean);
        EXPECT_EQ(read.last_call, whole.last_call);
        EXPECT_EQ(read.last_date, whole.last_date);
        EXPECT_EQ(read.last_time, whole.last_time);
    }
}

// The paths are relative and resolve against the current directory, while the tests reach the same
// files through `workdir`. The folder has to exist before a test writes its log or live file into
// it.
class ReconcileTest : public test_support::WorkdirTest {
protected:
    void SetUp() override { QDir().mkpath(QStringLiteral("logs")); }
    const QString log_json = QStringLiteral("logs/EV.json");
    const QString log_adif = QStringLiteral("logs/EV.adi");
};

// A check kept from save to save agrees with a fresh one after every change of the live file by
// another program: lines appended (tallied alone), a half line, a rebuild, a removal.
TEST_F(ReconcileTest, KeptLiveFileCheckAgreesWithAFreshOneAfterOtherProgramsChanges) {
    const QString& adif = log_adif;
    Json records = Json::array();
    for (int i = 0; i < 200; ++i) {
        records.push_back(contact(("YB" + std::to_string(i)).c_str(), "090000"));
    }
    // Returns a copy of the 200 base records with `more` new ones behind them, leaving the base
    // unchanged. The last record of with(n) is therefore YC(n-1), which is how the steps below get
    // the single line to append.
    const auto with = [&records](int more) {
        Json now = records;
        for (int i = 0; i < more; ++i) {
            now.push_back(contact(("YC" + std::to_string(i)).c_str(), "100000"));
        }
        return now;
    };
    const auto line_of = [](const Json& record) {
        return QByteArray::fromStdString(common::adif_record_line(record, QStringLiteral("YB0ZZ")));
    };
    struct Step {
        const char* what;
        QByteArray adif;
        Json log;
        bool holds;
    };
    const QByteArray whole = QByteArray::fromStdString(adif_of(records));
    const QByteArray one_more = whole + line_of(with(1).back());
    const QByteArray half = one_more + line_of(with(2).back()).left(20);
    Json removed = with(3);
    removed.erase(removed.begin());
    // The order of the steps matters, as the kept check carries its state from one to the next.
    // After the half line it must recover on a rebuilt file. The last step has 202 records after
    // the removal plus 3 appended, so 205 against a log of 204. The file grew, yet its beginning
    // changed, so growth alone must not be taken as proof of an append.
    const std::vector<Step> steps = {
        {"first", whole, records, true},
        {"a line appended", one_more, with(1), true},
        {"a half line appended", half, with(2), false},
        {"rebuilt whole", QByteArray::fromStdString(adif_of(with(2))), with(2), true},
        {"two lines appended", QByteArray::fromStdString(adif_of(with(4))), with(4), true},
        {"the first removed and rebuilt, longer",
         QByteArray::fromStdString(adif_of(removed)) + line_of(with(5).back()) + line_of(with(6).back()) +
             line_of(with(7).back()),
         with(4), false},
    };
    // Lives outside the loop so that it remembers the file from step to step, while `fresh` starts
    // from nothing each time. Moving it inside would make both checks the same and test nothing of
    // the kept state.
    logger::LiveAdifCheck kept;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        workdir.write(adif, step.adif);
        const logger::ContactRows log = logger::parse_contact_rows(common::to_house_json_bytes(step.log));
        logger::LiveAdifCheck fresh;
        EXPECT_EQ(fresh.holds(workdir.file(adif), log), step.holds);
        EXPECT_EQ(kept.holds(workdir.file(adif), log), step.holds);
    }
}

TEST_F(ReconcileTest, TheLiveFileIsRebuiltFromTheLogWhenTheyDisagree) {
    const Json a = contact("YB1ABC", "090000"), b = contact("YB2XYZ", "091500"),
               c = contact("YB3DEF", "093000");
    const Json log = Json::array({a, b});
    struct Case {
        const char* what;
        QByteArray adif; // empty: no file
        bool rebuilt;
    };
    // The log stays at two contacts and the live file varies around it: one short, one over, or a
    // broken end. The case with an equal count shows that counting is not enough, because the last
    // record has to match as well.
    const std::vector<Case> cases = {
        {"in agreement", QByteArray::fromStdString(adif_of(log)), false},
        {"killed before the ADIF line of the last save", QByteArray::fromStdString(adif_of(Json::array({a}))),
         true},
        {"killed before the rebuild of a removal", QByteArray::fromStdString(adif_of(Json::array({a, b, c}))),
         true},
        {"same count, another last record", QByteArray::fromStdString(adif_of(Json::array({a, c}))), true},
        {"half a line", QByteArray::fromStdString(adif_of(log)) + "<call:6>YB", true},
        {"no live file", QByteArray(), true},
    };
    const QByteArray expected = QByteArray::fromStdString(adif_of(log));
    ASSERT_TRUE(logger::write_event_log(log_json, log).ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left, since the last case writes no file and would otherwise
        // start from a live file that is already right.
        QFile::remove(workdir.file(log_adif));
        if (!c.adif.isEmpty()) {
            workdir.write(log_adif, c.adif);
        }
        ASSERT_TRUE(logger::reconcile_live_adif(log_json, log_adif, QStringLiteral("YB0ZZ")).ok());
        EXPECT_EQ(workdir.read(log_adif), expected);
    }
}

// A log of many records is rebuilt into its live file a piece of records at a time: the same file,
// and the mark of a change cut short goes.
TEST_F(ReconcileTest, ABigLogIsRebuiltAPieceAtATime) {
    Json log = Json::array();
    for (int i = 0; i < 25000; ++i) {
        log.push_back(contact(("YB" + std::to_string(i)).c_str(), "090000"));
    }
    ASSERT_TRUE(logger::write_event_log(log_json, log).ok());
    workdir.write(log_adif, QByteArray::fromStdString(adif_of(log)));
    // The live file written above already equals the log, so the pending mark is the one thing out
    // of order. Reconciling must remove it and still leave exactly the same bytes.
    workdir.write(common::adif_pending_path(log_adif), "log changed\n");
    ASSERT_TRUE(logger::reconcile_live_adif(log_json, log_adif, QStringLiteral("YB0ZZ")).ok());
    EXPECT_EQ(workdir.read(log_adif), QByteArray::fromStdString(adif_of(log)));
    EXPECT_FALSE(common::adif_pending(log_adif));
}

// The two situations are handled in opposite ways although both report ok. With no log at all the
// live file is removed, but a log that exists and cannot be parsed may still hold contacts, so
// neither it nor the live file is touched.
TEST_F(ReconcileTest, AMissingLogTakesItsLiveFileAlongAndAnUnreadableOneLeavesBoth) {
    workdir.write(log_adif, QByteArray::fromStdString(adif_of(Json::array({contact("YB1ABC", "090000")}))));
    ASSERT_TRUE(logger::reconcile_live_adif(log_json, log_adif, QStringLiteral("YB0ZZ")).ok());
    EXPECT_FALSE(workdir.exists(log_adif));

    const QByteArray adif = QByteArray::fromStdString(adif_of(Json::array({contact("YB1ABC", "090000")})));
    workdir.write(log_adif, adif);
    workdir.write(log_json, "[{\"call\": ");
    ASSERT_TRUE(logger::reconcile_live_adif(log_json, log_adif, QStringLiteral("YB0ZZ")).ok());
    EXPECT_EQ(workdir.read(log_adif), adif);
    EXPECT_EQ(workdir.read(log_json), "[{\"call\": ");
}

// Contacts whose values hold ADIF structure: the live file is counted by its fields' lengths, so
// that it still holds the log afterwards and every later save appends its line (a rebuild would
// write the header's first line anew).
TEST_F(ReconcileTest, ValuesHoldingEndsOfRecordLeaveLaterSavesAppending) {
    // This first line serves as a marker: if any save rebuilt the file, the header would be
    // replaced and the startsWith check at the end would fail.
    const QByteArray kept_header = "ADIF written before\n<EOH>\n";
    workdir.write(log_adif, kept_header);
    // The values range from a lone record end to text that looks like a whole record. The last
    // call is an ordinary one, so the final tally can be checked by name: a tag inside a value
    // that was read as structure would change the count of 8 or the last call.
    const char* calls[] = {"YB1<EOR>",         "<EOR><CALL:6>FAKE01<QSO_DATE:8>19990101<EOR>",
                           "YB3<CALL:5>FAKE2", "<EOR>",
                           "YB5 <eor>",        "YB6<EOH>",
                           "YB7<EOR><EOR>",    "YB8ABC"};
    int second = 0;
    for (const char* call : calls) {
        // A new check for every save makes it judge the file from its contents, with nothing
        // remembered from the previous save. The values that hold tags are thus read again each
        // time.
        logger::LiveAdifCheck fresh_check;
        logger::SaveRequest request;
        request.log_json = log_json;
        request.log_adif = log_adif;
        request.call = QString::fromLatin1(call);
        request.mode = QStringLiteral("FT8 <EOR>");
        request.rst_s = QStringLiteral("-10<EOR>");
        // Each contact gets its own second, from 10:00:00 to 10:00:07, which keeps the records
        // distinct in time.
        request.utc = QDateTime(QDate(2026, 5, 5), QTime(10, 0, second++), QTimeZone::utc());
        request.draw_seconds = [] { return 12; };
        request.adif_check = &fresh_check;
        ASSERT_EQ(logger::save_contact(request, Json{{"my_call", "YB0ZZ"}}).kind,
                  logger::SaveOutcome::Kind::saved)
            << call;
    }
    const QByteArray adif = workdir.read(log_adif);
    EXPECT_TRUE(adif.startsWith(kept_header));
    const logger::AdifTally tally = logger::tally_adif_text(adif);
    EXPECT_EQ(tally.records, qsizetype(std::size(calls)));
    EXPECT_TRUE(tally.clean);
    EXPECT_EQ(tally.last_call, QStringLiteral("YB8ABC"));
}

} // namespace
