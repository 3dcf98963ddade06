// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/adif_writer.h"
#include "logger/log/contact_edit.h"
#include "logger/log/contact_rows.h"
#include "tests/support/temp_workdir.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using common::Json;
using logger::ContactEdit;
using logger::ContactRecord;
using logger::EditOutcome;
using Kind = EditOutcome::Kind;

// A complete record with its thirteen members in the log's order. The order counts, because tests
// compare the written file byte by byte. By default two contacts differ only in their call, which
// is enough to keep them from being duplicates.
Json contact(const std::string& call, const std::string& date = "20260505",
             const std::string& time = "080000") {
    return Json{{"date", date},   {"time", time},         {"time_off", "080012"}, {"call", call},
                {"name", "BUDI"}, {"prov", "JAWA BARAT"}, {"operator", "YC1OP"},  {"mode", "SSB"},
                {"band", "40M"},  {"freq", "7.135"},      {"rst_s", "59"},        {"rst_r", "57"},
                {"grid", ""}};
}

// The bands a correction may name. They are compared after the typed text is put in upper case:
// "20m" is accepted as 20M, while "33M" is refused.
const QStringList bands = {"40M", "15M", "80M", "10M", "20M", "2M"};

class ContactEditTest : public test_support::WorkdirTest {
protected:
    // The path is relative, as are the log paths given to edit_contact, so these tests need the
    // work folder to be the current directory.
    void SetUp() override { QDir().mkpath(QStringLiteral("logs")); }

    // Writes both files of the event from the same records, so an edit starts from a JSON log and
    // an ADIF that agree.
    void write_log(const Json& records) {
        workdir.write(log_json, common::to_house_json_bytes(records));
        ASSERT_TRUE(common::rebuild_adif(records, workdir.file(log_adif), QStringLiteral("YB0XYZ")));
    }
    // Parses the file anew each time. Broken text makes the parser throw, which fails the test.
    Json read_log() const {
        const QByteArray bytes = workdir.read(log_json);
        return Json::parse(bytes.begin(), bytes.end());
    }
    // The ADIF that a full rebuild from these records would give, written to a separate file so
    // that the log's own ADIF stays untouched for the comparison. It uses EXPECT because
    // googletest's ASSERT cannot be used in a function that returns a value.
    QByteArray adif_of(const Json& records) const {
        const QString other = QStringLiteral("logs/expected.adi");
        EXPECT_TRUE(common::rebuild_adif(records, workdir.file(other), QStringLiteral("YB0XYZ")));
        return workdir.read(other);
    }
    // Passes on what the user saw (before) and what the user wants (values). The two are separate
    // so that edit_contact can notice a record that changed in between. Without a cache the
    // correction has to work from the file alone.
    EditOutcome edit(qsizetype position, const Json& before, const ContactRecord& values,
                     logger::ContactRowsCache* cache = nullptr) {
        ContactEdit e;
        e.log_json = log_json;
        e.log_adif = log_adif;
        e.station_call = QStringLiteral("YB0XYZ");
        e.position = position;
        e.before = before;
        e.values = values;
        e.bands = bands;
        e.rows_cache = cache;
        return logger::edit_contact(e);
    }

    const QString log_json = QStringLiteral("logs/TEST.json");
    const QString log_adif = QStringLiteral("logs/TEST.adi");
};

TEST_F(ContactEditTest, EachMemberChangedAloneIsWrittenInPlaceAndTheAdifFollows) {
    struct Case {
        const char* member;
        // A pointer to the member lets one loop set a different field in each case.
        QString ContactRecord::*value;
        QString typed;
        std::string stored;
    };
    // Typed and stored text differ where the input is normalised: the call is trimmed and put in
    // upper case, as band, mode, operator and grid are, and "14,250" becomes "14.250". An end time
    // of 000009 is accepted although the start is 080000, so an end before the start is no error.
    const std::vector<Case> cases = {
        {"call", &ContactRecord::call, " yb9zz ", "YB9ZZ"},
        {"name", &ContactRecord::name, "SITI AMINAH", "SITI AMINAH"},
        {"prov", &ContactRecord::prov, "BALI", "BALI"},
        {"date", &ContactRecord::date, "20260506", "20260506"},
        {"time", &ContactRecord::time, "235959", "235959"},
        {"time_off", &ContactRecord::time_off, "000009", "000009"},
        {"band", &ContactRecord::band, "20m", "20M"},
        {"freq", &ContactRecord::freq, "14,250", "14.250"},
        {"mode", &ContactRecord::mode, "cw", "CW"},
        {"rst_s", &ContactRecord::rst_s, "599", "599"},
        {"rst_r", &ContactRecord::rst_r, "339", "339"},
        {"operator", &ContactRecord::operator_, "yc2op", "YC2OP"},
        {"grid", &ContactRecord::grid, "oi33jr", "OI33JR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        Json records = Json::array({contact("YB1AAA"), contact("YB2BBB"), contact("YB3CCC")});
        // The card maker's marks stay, after the thirteen.
        records[1]["qsl_sent"] = "Y";
        records[1]["qsl_sdate"] = "20260601";
        write_log(records);
        // Starting from the record's own values leaves exactly one member different. The record is
        // the middle one, so a write that strayed either way would damage a neighbour.
        ContactRecord values = logger::contact_values(records[1]);
        values.*c.value = c.typed;
        const EditOutcome outcome = edit(1, records[1], values);
        ASSERT_EQ(outcome.kind, Kind::saved) << outcome.error.toStdString();
        // Assigning to an existing member keeps its place, so the expected text has the same order
        // of members as before the edit.
        records[1][c.member] = c.stored;
        EXPECT_EQ(read_log(), records);
        // Comparing the parsed records would not notice a change of layout, so the bytes are
        // compared as well.
        EXPECT_EQ(workdir.read(log_json).toStdString(), common::to_house_json(records));
        EXPECT_EQ(workdir.read(log_adif), adif_of(records));
    }
}

TEST_F(ContactEditTest, AnInvalidValueIsRefusedWithItsMessageAndNothingIsWritten) {
    struct Case {
        QString ContactRecord::*value;
        QString typed;
        QString message;
    };
    // The values fail in different ways: "20260230" has eight digits but names no day, "246000"
    // has six digits but no such hour or minute, "0800" lacks the seconds. Two blanks count as an
    // empty call. The message quotes what was typed, so an empty frequency leaves it ending in a
    // blank.
    const std::vector<Case> cases = {
        {&ContactRecord::call, "  ", "Callsign tidak boleh kosong!"},
        {&ContactRecord::date, "2026055", "Tanggal tidak valid: 2026055 (YYYYMMDD)"},
        {&ContactRecord::date, "20260230", "Tanggal tidak valid: 20260230 (YYYYMMDD)"},
        {&ContactRecord::time, "246000", "Waktu tidak valid: 246000 (HHMMSS)"},
        {&ContactRecord::time, "0800", "Waktu tidak valid: 0800 (HHMMSS)"},
        {&ContactRecord::time_off, "08:00:12", "Waktu selesai tidak valid: 08:00:12 (HHMMSS)"},
        {&ContactRecord::band, "33M", "Band tidak valid: 33M"},
        {&ContactRecord::freq, "-7.1", "Frekuensi tidak valid: -7.1"},
        {&ContactRecord::freq, "", "Frekuensi tidak valid: "},
        {&ContactRecord::mode, "", "Mode tidak boleh kosong!"},
    };
    const Json records = Json::array({contact("YB1AAA")});
    // Written once for all cases. Each case proves the file unchanged, so the next can rely on it.
    write_log(records);
    const QByteArray log_before = workdir.read(log_json);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        ContactRecord values = logger::contact_values(records[0]);
        values.*c.value = c.typed;
        const EditOutcome outcome = edit(0, records[0], values);
        EXPECT_EQ(outcome.kind, Kind::invalid);
        EXPECT_EQ(outcome.error, c.message);
        EXPECT_EQ(workdir.read(log_json), log_before);
    }
}

TEST_F(ContactEditTest, TheDuplicateRuleHoldsAgainstTheOtherRecordsOnly) {
    // The two contacts share date, band and frequency and are an hour apart. Giving the second the
    // call of the first makes it a duplicate in spite of the different time.
    const Json records =
        Json::array({contact("YB1AAA", "20260505", "080000"), contact("YB2BBB", "20260505", "090000")});
    write_log(records);
    const QByteArray log_before = workdir.read(log_json);
    ContactRecord values = logger::contact_values(records[1]);
    values.call = QStringLiteral("YB1AAA");
    EditOutcome outcome = edit(1, records[1], values);
    EXPECT_EQ(outcome.kind, Kind::duplicate);
    EXPECT_EQ(outcome.call, QStringLiteral("YB1AAA"));
    // The outcome names the time of the record already there, 080000, not the time of the one
    // being edited.
    EXPECT_EQ(outcome.duplicate_time, QStringLiteral("080000"));
    EXPECT_EQ(workdir.read(log_json), log_before);

    // The record is no duplicate of itself: only its report changes.
    values = logger::contact_values(records[0]);
    values.rst_r = QStringLiteral("55");
    // Saved, so the file now differs from records in its first element. The edit below still
    // passes the stale check because it concerns the second element, which is as it was.
    EXPECT_EQ(edit(0, records[0], values).kind, Kind::saved);
    // Across midnight the same call is a new day's contact.
    values = logger::contact_values(records[1]);
    values.call = QStringLiteral("YB1AAA");
    // The date is part of the comparison, so the same call, band and frequency on the next day are
    // accepted.
    values.date = QStringLiteral("20260506");
    values.time = QStringLiteral("000005");
    values.time_off = QStringLiteral("000017");
    ASSERT_EQ(edit(1, records[1], values).kind, Kind::saved);
    EXPECT_EQ(read_log()[1]["date"], "20260506");
    EXPECT_EQ(read_log()[1]["call"], "YB1AAA");
}

TEST_F(ContactEditTest, ARecordChangedMeanwhileIsNotOverwritten) {
    const Json records = Json::array({contact("YB1AAA"), contact("YB2BBB")});
    write_log(records);
    logger::ContactRowsCache cache;
    // Loaded before the other program writes, so the cache still holds the old record. A stale
    // check made against the cache instead of the file would let the edit through.
    cache.reload(log_json);
    // Another program corrects it first.
    Json theirs = records;
    theirs[1]["rst_s"] = "44";
    write_log(theirs);
    // The user's edit touches the name and the other program's the report. There is no merging:
    // any difference from the record the user saw makes the edit stale.
    ContactRecord values = logger::contact_values(records[1]);
    values.name = QStringLiteral("SITI");
    EXPECT_EQ(edit(1, records[1], values, &cache).kind, Kind::stale);
    EXPECT_EQ(read_log(), theirs);
}

TEST_F(ContactEditTest, KeptRowsFollowTheCorrection) {
    Json records = Json::array();
    for (int i = 0; i < 50; ++i) {
        // The minute and second come from the index padded to four digits, so record 7 gets the
        // time 080007. Fifty records keep the seconds valid.
        records.push_back(contact("YB" + std::to_string(i), "20260505",
                                  QStringLiteral("08%1").arg(i, 4, 10, QLatin1Char('0')).toStdString()));
    }
    write_log(records);
    logger::ContactRowsCache cache;
    cache.reload(log_json);
    // The last record has nothing behind it to move, the first moves all the others, and the
    // middle one moves half. The rounds build on each other, with the same cache followed
    // throughout.
    for (const qsizetype position : {qsizetype{49}, qsizetype{0}, qsizetype{25}}) {
        SCOPED_TRACE(position);
        // Reads the record through the offsets the cache has kept, so from the second round on it
        // also tests what the previous splice left there.
        const std::optional<Json> before = logger::read_contact_record(log_json, position, &cache);
        ASSERT_TRUE(before);
        EXPECT_EQ(*before, records[static_cast<size_t>(position)]);
        ContactRecord values = logger::contact_values(*before);
        values.call = QStringLiteral("YC%1").arg(position);
        // Longer, so that every record after it moves in the file.
        values.name = QStringLiteral("BUDI SANTOSO %1").arg(position);
        const EditOutcome outcome = edit(position, *before, values, &cache);
        ASSERT_EQ(outcome.kind, Kind::saved);
        // The outcome describes the change to the file as a splice. Applied to the cache, it must
        // bring rows, offsets, size and file stamp up to date without another reading, as the
        // checks below show.
        outcome.splice.apply_to(cache);
        records[static_cast<size_t>(position)]["call"] = values.call.toStdString();
        records[static_cast<size_t>(position)]["name"] = values.name.toStdString();
        // The cache must recognise the file just written as the one it knows; otherwise the next
        // reload would read it all again.
        EXPECT_TRUE(cache.unchanged(log_json));
        EXPECT_EQ(cache.size(), workdir.read(log_json).size());
        // Every record is read alone where the kept rows say it begins.
        for (size_t i = 0; i < records.size(); ++i) {
            // The new name is longer ("BUDI" becomes "BUDI SANTOSO 49", eleven bytes more), so an
            // offset that was not shifted would cut into the wrong text.
            EXPECT_EQ(cache.record(qsizetype(i)), records[i]) << i;
        }
        ASSERT_EQ(cache.rows().rows.size(), 50u);
        EXPECT_EQ(cache.rows().rows[static_cast<size_t>(position)].text(logger::RowField::call), values.call);
        EXPECT_EQ(cache.rows().rows[49].position, 49);
        // A fresh reading gives the same rows.
        logger::ContactRowsCache fresh;
        // The reference points into the fresh cache, which therefore has to live until the
        // comparison is done.
        const std::vector<logger::ContactRow>& read = fresh.reload(log_json).rows;
        ASSERT_EQ(read.size(), 50u);
        for (size_t i = 0; i < read.size(); ++i) {
            const logger::ContactRow& kept = cache.rows().rows[i];
            EXPECT_EQ(kept.position, read[i].position);
            EXPECT_TRUE(kept == read[i]) << i;
        }
        EXPECT_EQ(cache.rows().house_style, fresh.rows().house_style);
        EXPECT_EQ(workdir.read(log_adif), adif_of(records));
    }
}

} // namespace

namespace {

// A log in the house style that holds an element other than a record (left by a hand edit): the
// record of a row and its correction are those of the row's own place, wherever the others stand.
TEST_F(ContactEditTest, ElementsThatAreNoRecordsMoveNoCorrectionOntoAnotherRecord) {
    // A position counts all elements of the array, not just records. With the 5 in front, contact
    // YB0 is the first row but has position 1; using the row's index instead would pick the wrong
    // element.
    const std::vector<std::pair<const char*, Json>> logs = {
        {"before the records", Json::array({5, contact("YB0"), contact("YB1"), contact("YB2")})},
        {"among them", Json::array({contact("YB0"), contact("YB1"), "x", contact("YB2"), contact("YB3")})},
        {"after them", Json::array({contact("YB0"), contact("YB1"), contact("YB2"), contact("YB3"), nullptr})},
    };
    for (const auto& [where, log] : logs) {
        for (size_t position = 0; position < log.size(); ++position) {
            if (!log[position].is_object()) {
                continue;
            }
            SCOPED_TRACE(std::string(where) + " " + std::to_string(position));
            // Every position starts from the unedited log, so corrections do not pile up.
            Json records = log;
            write_log(records);
            logger::ContactRowsCache cache;
            // Elements that are no records do not spoil the house style. This must hold here, or
            // the test would not exercise the reading of single records by offset.
            ASSERT_TRUE(cache.reload(log_json).house_style);
            const std::optional<Json> before = logger::read_contact_record(log_json, qsizetype(position), &cache);
            ASSERT_EQ(before, records[position]);
            ContactRecord values = logger::contact_values(*before);
            // A call found nowhere in the log, so the duplicate rule cannot interfere.
            values.call = QStringLiteral("YC9ZZ");
            ASSERT_EQ(edit(qsizetype(position), *before, values, &cache).kind, Kind::saved);
            records[position]["call"] = "YC9ZZ";
            EXPECT_EQ(read_log(), records);
        }
    }
}

} // namespace
