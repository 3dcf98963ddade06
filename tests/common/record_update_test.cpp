// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/adif_writer.h"
#include "common/log_journal.h"
#include "common/record_update.h"
#include "tests/support/temp_workdir.h"

#include <QDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using common::Json;
using common::RecordChange;
using common::RecordUpdateOutcome;
using Kind = RecordUpdateOutcome::Kind;

// The live file and the expected one must be made for the same station, or the byte comparisons of
// the ADIF files would fail for that reason alone.
const QString station = QStringLiteral("YB0ZZZ");

// Makes a record of thirteen fields in which the call is what tells one from another: two records
// made with the same call and the default time are equal. The tests use this to state what a
// caller expects to find at an index.
Json record(const std::string& call, const std::string& time = "120000") {
    Json r = Json::object();
    r["date"] = "20240101";
    r["time"] = time;
    r["time_off"] = "120012";
    r["call"] = call;
    r["name"] = "BUDI";
    r["prov"] = "JAWA BARAT";
    r["operator"] = "YB0ZZZ";
    r["mode"] = "SSB";
    r["band"] = "40M";
    r["freq"] = "7.135";
    r["rst_s"] = "59";
    r["rst_r"] = "59";
    r["grid"] = "";
    return r;
}

// Works on its own copy and adds two fields after the thirteen, which gives a record longer than
// its neighbours.
Json sent(Json r) {
    r["qsl_sent"] = "Y";
    r["qsl_sdate"] = "20240105";
    return r;
}

Json log_of(std::initializer_list<const char*> calls) {
    Json records = Json::array();
    for (const char* call : calls) {
        records.push_back(record(call));
    }
    return records;
}

// Each test starts from a log and its ADIF file in step, runs one or more updates and compares
// both files with ones made whole from the expected array. The same relative paths go to the
// workdir helpers and to the code under test, so the working folder has to be the current
// directory.
class RecordUpdateTest : public test_support::WorkdirTest {
protected:
    void SetUp() override { QDir().mkpath(QStringLiteral("logs")); }
    // Clears the fault hook even when a test stopped early at a failed ASSERT; a hook left behind
    // would make log writes fail in the tests that follow.
    void TearDown() override { common::set_log_tail_fault_for_testing({}); }

    // Writes the log and makes its ADIF file from the same array, so an update starts with the two
    // in step. Tests that need them out of step change one of them afterwards or write the log
    // themselves.
    void write_log(const Json& records) {
        workdir.write(log_json, common::to_house_json_bytes(records));
        ASSERT_TRUE(common::rebuild_adif(records, workdir.file(log_adif), station));
    }
    // The expected ADIF text comes from a full rebuild in a second file, so a comparison with it
    // says that an update gives the same bytes as making the file anew. Where the rebuild leaves
    // no file, empty bytes stand for it. EXPECT is used because ASSERT cannot be used in a
    // function that returns a value.
    QByteArray adif_of(const Json& records) {
        const QString other = QStringLiteral("logs/expected.adi");
        EXPECT_TRUE(common::rebuild_adif(records, workdir.file(other), station));
        return workdir.exists(other) ? workdir.read(other) : QByteArray();
    }
    // Runs the changes with the fixture's paths and station. With known set, the request also
    // carries a function that supplies the log's text from memory; without it the update has to
    // read the file itself.
    RecordUpdateOutcome update(std::vector<RecordChange> changes, bool known = false) {
        common::RecordUpdateRequest request;
        request.log_json = log_json;
        request.log_adif = log_adif;
        request.station_call = station;
        request.changes = std::move(changes);
        if (known) {
            // As the logger's kept rows hand it over: the text from the "," before the first
            // changed element on (from the closing "\n]" for one past the last).
            request.known_text = [this](qsizetype first) -> std::optional<common::KnownLogText> {
                const QByteArray bytes = workdir.read(log_json);
                const auto elements = static_cast<qsizetype>(common::parse_json(bytes)->size());
                // A change at the first element, or a log without elements, needs the whole text,
                // so no base is given.
                if (first == 0 || elements == 0) {
                    return common::KnownLogText{bytes, elements};
                }
                // Points at the line break of the closing "\n]", the last two bytes of the house
                // text. This is the right place when first equals the number of elements, that is,
                // for an insertion at the end.
                qsizetype base = bytes.size() - 2;
                if (first < elements) {
                    base = 0;
                    for (qsizetype k = 0; k <= first; ++k) {
                        // An element of the outer array starts on a line indented by exactly four
                        // spaces, so deeper objects do not match. For first = 2 the loop runs for
                        // k = 0, 1 and 2 and stops at the line break before the third element.
                        base = bytes.indexOf("\n    {", base + 1);
                    }
                    // Steps back from the line break to the "," that ends the element before it.
                    --base;
                }
                // The base goes along with the text, as it tells where in the file the cut piece
                // begins.
                return common::KnownLogText{bytes.mid(base), elements, base};
            };
        }
        return common::update_records(request);
    }

    const QString log_json = QStringLiteral("logs/EV.json");
    const QString log_adif = QStringLiteral("logs/EV.adi");
};

// The three helpers differ in which side is filled in: a replacement has both the expected record
// and the new one, a removal lacks the new one and an insertion lacks the expected one.
RecordChange replace(qsizetype index, Json expected, Json now) {
    return RecordChange{index, std::move(expected), std::move(now)};
}
RecordChange removal(qsizetype index, Json expected) {
    return RecordChange{index, std::move(expected), std::nullopt};
}
// The new record goes before the one now at the index; an index equal to the number of records
// puts it at the end.
RecordChange insertion(qsizetype index, Json now) {
    return RecordChange{index, std::nullopt, std::move(now)};
}

TEST_F(RecordUpdateTest, ChangesGiveTheHouseTextOfTheChangedArrayAndTheAdifFollows) {
    struct Case {
        const char* what;
        Json before;
        std::vector<RecordChange> changes;
        Json after;
    };
    const Json five = log_of({"YB1A", "YB1B", "YB1C", "YB1D", "YB1E"});
    // Indexes count in the array as it was before the request, whatever else the request changes.
    // In the last row, removing 1 and inserting at 1 puts YB0B where YB1B stood, before YB1C. The
    // row with many changes lists index 3 before index 1, so the order in the request need not be
    // ascending.
    const std::vector<Case> cases = {
        {"first replaced",
         five,
         {replace(0, record("YB1A"), record("YB9A"))},
         log_of({"YB9A", "YB1B", "YB1C", "YB1D", "YB1E"})},
        {"middle replaced, sent marks kept after the thirteen",
         five,
         {replace(2, record("YB1C"), sent(record("YB1C")))},
         Json::array({record("YB1A"), record("YB1B"), sent(record("YB1C")), record("YB1D"), record("YB1E")})},
        {"last replaced",
         five,
         {replace(4, record("YB1E"), record("YB9E"))},
         log_of({"YB1A", "YB1B", "YB1C", "YB1D", "YB9E"})},
        {"many in one write",
         five,
         {replace(3, record("YB1D"), record("YB9D")), replace(1, record("YB1B"), record("YB9B"))},
         log_of({"YB1A", "YB9B", "YB1C", "YB9D", "YB1E"})},
        {"first removed", five, {removal(0, record("YB1A"))}, log_of({"YB1B", "YB1C", "YB1D", "YB1E"})},
        {"last removed", five, {removal(4, record("YB1E"))}, log_of({"YB1A", "YB1B", "YB1C", "YB1D"})},
        {"only removed", log_of({"YB1A"}), {removal(0, record("YB1A"))}, Json::array()},
        {"inserted first",
         five,
         {insertion(0, record("YB0A"))},
         log_of({"YB0A", "YB1A", "YB1B", "YB1C", "YB1D", "YB1E"})},
        {"inserted in its place",
         five,
         {insertion(2, record("YB0C"))},
         log_of({"YB1A", "YB1B", "YB0C", "YB1C", "YB1D", "YB1E"})},
        {"inserted at the end",
         five,
         {insertion(5, record("YB0F"))},
         log_of({"YB1A", "YB1B", "YB1C", "YB1D", "YB1E", "YB0F"})},
        {"inserted into an empty log", Json::array(), {insertion(0, record("YB0A"))}, log_of({"YB0A"})},
        {"removed and inserted before it",
         five,
         {removal(1, record("YB1B")), insertion(1, record("YB0B"))},
         log_of({"YB1A", "YB0B", "YB1C", "YB1D", "YB1E"})},
    };
    // The rows run once with the text read from the file and once with the text handed over; both
    // ways must give the same bytes.
    for (const bool known : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (known ? " (known text)" : " (file read)"));
            // Both files are written again for each row, so no row builds on the result of the one
            // before.
            write_log(c.before);
            const QByteArray before = workdir.read(log_json);
            const RecordUpdateOutcome outcome = update(c.changes, known);
            ASSERT_EQ(outcome.kind, Kind::updated) << outcome.error.toStdString();
            EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
            const QByteArray after = workdir.read(log_json);
            EXPECT_EQ(after.toStdString(), common::to_house_json(c.after));
            EXPECT_EQ(outcome.elements, static_cast<qsizetype>(c.after.size()));
            // The bytes before the offset were left alone, and the tail is what follows them.
            EXPECT_EQ(before.left(outcome.offset), after.left(outcome.offset));
            EXPECT_EQ(after.mid(outcome.offset), outcome.tail);
            // When the only record is removed there may be no ADIF file left, so a missing file
            // and an empty one count as equal on both sides.
            EXPECT_EQ(workdir.exists(log_adif) ? workdir.read(log_adif) : QByteArray(), adif_of(c.after));
            // No mark may stay behind that says the ADIF file still has to catch up with the log.
            EXPECT_FALSE(common::adif_pending(workdir.file(log_adif)));
        }
    }
}

TEST_F(RecordUpdateTest, AChangeOfOneOfTheLastRecordsWritesOnlyFromThatRecordOn) {
    Json records = Json::array();
    for (int i = 0; i < 200; ++i) {
        records.push_back(record("YB" + std::to_string(i)));
    }
    write_log(records);
    // A file that is made anew and renamed over the old one gets another inode number, while
    // writing into the existing file keeps it. That is how the test tells the two apart.
    const auto inode = [this](const QString& file) {
        struct stat status {};
        return ::stat(QFile::encodeName(workdir.file(file)).constData(), &status) == 0 ? status.st_ino : 0;
    };
    const auto adif_inode = inode(log_adif);
    const RecordUpdateOutcome outcome = update({replace(198, record("YB198"), record("YC198"))}, true);
    ASSERT_EQ(outcome.kind, Kind::updated);
    EXPECT_EQ(outcome.first_index, 198);
    // The tail holds records 198 and 199, a few hundred bytes each, while the whole log has 200 of
    // them. A whole rewrite would go far beyond this limit.
    EXPECT_LT(outcome.tail.size(), 1000);
    records[198] = record("YC198");
    EXPECT_EQ(workdir.read(log_json).toStdString(), common::to_house_json(records));
    EXPECT_EQ(workdir.read(log_adif), adif_of(records));
    // The live file was written in place, not made again.
    EXPECT_EQ(inode(log_adif), adif_inode);
}

// Rewriting most of a big log behind a journal of its old end would write it twice.
TEST_F(RecordUpdateTest, AChangeNearTheStartOfABigLogWritesItWholeAnewWithoutAJournal) {
    Json records = Json::array();
    for (int i = 0; i < 6000; ++i) {
        records.push_back(record("YB" + std::to_string(i)));
    }
    write_log(records);
    // Confirms what the test builds on: the log is larger than 1 MiB, so that a change at index 1
    // leaves almost all of it to be written.
    ASSERT_GT(workdir.read(log_json).size(), 1024 * 1024);
    // The hook turns a write by way of the journal into a failure with this text. An outcome of
    // updated therefore shows that the journal was not used. The hook stays set for both rounds.
    common::set_log_tail_fault_for_testing([](const QString&) { return QStringLiteral("jurnal dipakai"); });
    for (const bool known : {false, true}) {
        SCOPED_TRACE(known);
        // The second round needs another call than the first, otherwise it would replace the
        // record with an equal one.
        const std::string call = known ? "YC1" : "YC10";
        const RecordUpdateOutcome outcome =
            update({replace(1, records[1], record(call)), removal(3, records[3])}, known);
        ASSERT_EQ(outcome.kind, Kind::updated) << outcome.error.toStdString();
        // The smallest index among the changes is reported, here 1 out of 1 and 3.
        EXPECT_EQ(outcome.first_index, 1);
        records[1] = record(call);
        records.erase(3);
        EXPECT_EQ(workdir.read(log_json).toStdString(), common::to_house_json(records));
        EXPECT_EQ(workdir.read(log_adif), adif_of(records));
        EXPECT_FALSE(workdir.exists(common::log_journal_path(log_json)));
        EXPECT_FALSE(common::adif_pending(workdir.file(log_adif)));
    }
}

TEST_F(RecordUpdateTest, ARecordThatIsNoLongerWhatTheCallerReadIsRefusedAndNothingIsWritten) {
    write_log(log_of({"YB1A", "YB1B", "YB1C"}));
    const QByteArray log_before = workdir.read(log_json);
    const QByteArray adif_before = workdir.read(log_adif);
    struct Case {
        const char* what;
        std::vector<RecordChange> changes;
        qsizetype refused;
    };
    // The last column is the index that the outcome must name. In the second row the change at 0
    // fits but the one at 2 does not, and the first must not be written either. With three
    // records, index 3 has nothing to remove, and an insertion is possible up to 3 but not at 4.
    const std::vector<Case> cases = {
        {"other record there", {replace(1, record("YB1C"), record("YB9C"))}, 1},
        {"one of many", {replace(0, record("YB1A"), record("YB9A")), removal(2, record("YB1B"))}, 2},
        {"beyond the end", {removal(3, record("YB1D"))}, 3},
        {"insertion beyond the end", {insertion(4, record("YB1E"))}, 4},
    };
    // The files are not written again between rows, since a refused request must leave them alone;
    // a stray write would show in the rows after it too.
    for (const bool known : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const RecordUpdateOutcome outcome = update(c.changes, known);
            EXPECT_EQ(outcome.kind, Kind::stale);
            EXPECT_EQ(outcome.refused, c.refused);
            EXPECT_EQ(workdir.read(log_json), log_before);
            EXPECT_EQ(workdir.read(log_adif), adif_before);
            EXPECT_FALSE(common::adif_pending(workdir.file(log_adif)));
        }
    }
}

TEST_F(RecordUpdateTest, ALogNotInTheHouseStyleIsWrittenWholeInIt) {
    const Json records = log_of({"YB1A", "YB1B"});
    // The plain dump puts the whole array on one line, so there are no element lines at which a
    // tail could be cut. The ADIF file is made separately because write_log would write the house
    // style.
    workdir.write(log_json, QByteArray::fromStdString(records.dump()));
    ASSERT_TRUE(common::rebuild_adif(records, workdir.file(log_adif), station));
    const RecordUpdateOutcome outcome = update({replace(1, record("YB1B"), record("YB9B"))});
    ASSERT_EQ(outcome.kind, Kind::updated);
    // Offset 0 means that nothing of the old text was kept and the tail is the complete file.
    EXPECT_EQ(outcome.offset, 0);
    const Json after = log_of({"YB1A", "YB9B"});
    EXPECT_EQ(workdir.read(log_json).toStdString(), common::to_house_json(after));
    EXPECT_EQ(workdir.read(log_adif), adif_of(after));
}

TEST_F(RecordUpdateTest, AnAdifFileOutOfStepOrMarkedBehindIsMadeAgainFromTheLog) {
    const Json after = log_of({"YB1A", "YB9B", "YB1C"});
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "marked behind" : "edited by hand");
        write_log(log_of({"YB1A", "YB1B", "YB1C"}));
        if (marked) {
            // The mark is a file beside the ADIF file with ".pending" added to its name. The ADIF
            // lines themselves are still right in this round.
            workdir.write(log_adif + QStringLiteral(".pending"), "");
        } else {
            QByteArray adif = workdir.read(log_adif);
            // The altered call is as long as the real one, so the file keeps its size and number
            // of lines and differs in content alone. It sits in the line of the very record that
            // is replaced next.
            adif.replace("YB1B", "YB7B");
            workdir.write(log_adif, adif);
        }
        ASSERT_EQ(update({replace(1, record("YB1B"), record("YB9B"))}).kind, Kind::updated);
        EXPECT_EQ(workdir.read(log_adif), adif_of(after));
        EXPECT_FALSE(common::adif_pending(workdir.file(log_adif)));
    }
}

// A live file written elsewhere with CRLF keeps it: lines appended and lines written again end as
// the file's first line does, and carry the station's grid as appended lines do.
TEST_F(RecordUpdateTest, LinesAppendedAndWrittenAgainEndAsTheFileDoesAndKeepTheStationGrid) {
    // The grid is given partly in lower case and expected in upper case in the file, as the count
    // at the end of the loop shows.
    const common::AdifStation with_grid(station, QStringLiteral("OI33jr"));
    // A fixed creation time keeps the clock from making a difference between the live file and the
    // expected one, which are written at different moments.
    common::set_adif_created_time_for_testing(QDateTime(QDate(2026, 5, 5), QTime(1, 2, 3), QTimeZone::utc()));
    const Json before = log_of({"YB1A", "YB1B", "YB1C"});
    const Json after = log_of({"YB1A", "YB9B", "YB1C", "YB1D"});
    for (const QByteArray end : {QByteArray("\n"), QByteArray("\r\n")}) {
        SCOPED_TRACE(end == "\n" ? "LF" : "CRLF");
        // Expects text whose lines end in a bare LF; text that already had CRLF would get a second
        // CR. With LF as the ending it changes nothing.
        const auto ending = [&](QByteArray text) { return text.replace("\n", end); };
        ASSERT_TRUE(common::rebuild_adif(before, workdir.file(log_adif), with_grid));
        workdir.write(log_adif, ending(workdir.read(log_adif)));
        // The fourth record is appended after the line endings were changed, so the export has to
        // take the ending from the file. Appended earlier, its line would simply have been
        // converted with the others.
        ASSERT_TRUE(common::export_to_adif(record("YB1D"), workdir.file(log_adif), with_grid));
        Json four = before;
        four.push_back(record("YB1D"));
        // The log gets the fourth record too; without it the ADIF file would hold a line that the
        // log does not know.
        workdir.write(log_json, common::to_house_json_bytes(four));

        // Filled in by hand because the fixture's update() passes the station without a grid.
        common::RecordUpdateRequest request;
        request.log_json = log_json;
        request.log_adif = log_adif;
        request.station_call = with_grid;
        request.changes = {replace(1, record("YB1B"), record("YB9B"))};
        ASSERT_EQ(common::update_records(request).kind, Kind::updated);

        ASSERT_TRUE(common::rebuild_adif(after, workdir.file(QStringLiteral("expected.adi")), with_grid));
        const QByteArray adif = workdir.read(log_adif);
        EXPECT_EQ(adif, ending(workdir.read(QStringLiteral("expected.adi"))));
        // One grid field for each of the four records, so neither the appended line nor the
        // rewritten one has lost it.
        EXPECT_EQ(adif.count("<my_gridsquare:6>OI33JR"), 4);
    }
    common::set_adif_created_time_for_testing(std::nullopt);
}

TEST_F(RecordUpdateTest, AFailedWriteLeavesBothFilesAsTheyWere) {
    write_log(log_of({"YB1A", "YB1B", "YB1C"}));
    const QByteArray log_before = workdir.read(log_json);
    const QByteArray adif_before = workdir.read(log_adif);
    // The text returned by the hook stands for the reason of a failed write and must reach the
    // caller unchanged in the outcome.
    common::set_log_tail_fault_for_testing([](const QString&) { return QStringLiteral("disk penuh"); });
    const RecordUpdateOutcome outcome = update({replace(0, record("YB1A"), record("YB9A"))});
    EXPECT_EQ(outcome.kind, Kind::failed);
    EXPECT_EQ(outcome.error, QStringLiteral("disk penuh"));
    EXPECT_EQ(workdir.read(log_json), log_before);
    EXPECT_EQ(workdir.read(log_adif), adif_before);
    EXPECT_FALSE(common::adif_pending(workdir.file(log_adif)));
    // A failed update leaves no journal and no pending mark, so there is nothing for a later run
    // to finish or undo.
    EXPECT_FALSE(workdir.exists(common::log_journal_path(log_json)));
}

TEST_F(RecordUpdateTest, WhatTheCallerRefusesUnderTheLockWritesNothing) {
    write_log(log_of({"YB1A"}));
    const QByteArray before = workdir.read(log_json);
    common::RecordUpdateRequest request;
    request.log_json = log_json;
    request.log_adif = log_adif;
    request.changes = {replace(0, record("YB1A"), record("YB9A"))};
    // The expected record matches the log, so the refusal can come from this function alone. That
    // is why the outcome is refused and not stale.
    request.accept = [] { return false; };
    EXPECT_EQ(common::update_records(request).kind, Kind::refused);
    EXPECT_EQ(workdir.read(log_json), before);
    EXPECT_FALSE(common::adif_pending(workdir.file(log_adif)));
}

TEST_F(RecordUpdateTest, AMissingLogIsSaidSo) {
    // SetUp makes the folder but no log. Index 0 would be valid in an empty log, yet a missing one
    // is reported and not taken for empty, and the update does not create it.
    EXPECT_EQ(update({insertion(0, record("YB1A"))}).kind, Kind::missing_log);
    EXPECT_FALSE(workdir.exists(log_json));
}

TEST_F(RecordUpdateTest, HouseLogRecordReadsOneElement) {
    // The middle record has two more fields than the others, so elements of different lengths have
    // to be found.
    const Json records = Json::array({record("YB1A"), sent(record("YB1B")), record("YB1C")});
    const QByteArray bytes = common::to_house_json_bytes(records);
    for (qsizetype i = 0; i < 3; ++i) {
        EXPECT_EQ(common::house_log_record(bytes, 3, i), records[static_cast<size_t>(i)]);
    }
    // With three records the last index is 2, so 3 gives no record.
    EXPECT_FALSE(common::house_log_record(bytes, 3, 3));
    // The same records on a single line give no record either, although index 1 exists: the text
    // has to be in the house style.
    EXPECT_FALSE(common::house_log_record(QByteArray::fromStdString(records.dump()), 3, 1));
}

} // namespace
