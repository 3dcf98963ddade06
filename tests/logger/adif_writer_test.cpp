// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/adif_writer.h"
#include "tests/support/temp_workdir.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

using common::Json;

namespace {

// The length is the one the tag declares. The value can be shorter than that when the line ends
// too early, since it is cut from what is left.
struct Field {
    std::string tag;
    int length;
    QString value;
};

// An independent reading of one ADIF record line: "<tag:length>value" fields separated by one
// space, the value exactly `length` characters long, ending with " <EOR>".
std::vector<Field> parse_record_line(const QString& line) {
    std::vector<Field> fields;
    qsizetype pos = 0;
    // Tags must be in lower case and have a bare length: <call:6> matches, while <CALL:6> and
    // <call:6:s> do not.
    static const QRegularExpression tag_re(QStringLiteral("<([a-z_]+):(\\d+)>"));
    while (pos < line.size()) {
        // The end mark is looked for at field boundaries, so the same text inside a value would
        // not end the record. Nothing may follow it, which is why callers take the line feed off
        // first.
        if (line.mid(pos) == QStringLiteral(" <EOR>")) {
            return fields;
        }
        // The first field has no space before it. The position moves on even when the character is
        // wrong, so that reading continues after the reported failure.
        if (!fields.empty()) {
            EXPECT_EQ(line[pos], QChar(u' ')) << "at " << pos;
            ++pos;
        }
        // The match has to begin exactly at pos. An ordinary search would skip stray characters
        // between two fields and hide them.
        const auto m = tag_re.match(line, pos, QRegularExpression::NormalMatch,
                                    QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch()) {
            ADD_FAILURE() << "no tag at " << pos << " in " << line.toStdString();
            return fields;
        }
        const int length = m.captured(2).toInt();
        const qsizetype value_start = m.capturedEnd();
        fields.push_back({m.captured(1).toStdString(), length, line.mid(value_start, length)});
        // The declared length alone decides where the next field begins. In "<call:6>YB1ABC
        // <mode:3>SSB" the value starts at 8 and the next position is 14, the space; a declared
        // length of 5 would land on the C and fail the check for a space. A length past the end of
        // the line leaves the loop and is reported as a missing <EOR>.
        pos = value_start + length;
    }
    ADD_FAILURE() << "no <EOR> in " << line.toStdString();
    return fields;
}

// The two times differ, 102030 and 102042, so a test can tell a time_off of the record's own from
// one that fell back to time. The empty grid keeps gridsquare out of the lines unless a test sets
// it.
Json record(const char* call = "YB1ABC") {
    return Json{{"date", "20260505"}, {"time", "102030"}, {"time_off", "102042"}, {"call", call},
                {"name", "BUDI"},     {"prov", "JABAR"},  {"operator", "YD1OP"},  {"mode", "SSB"},
                {"band", "40M"},      {"freq", "7.135"},  {"rst_s", "59"},        {"rst_r", "57"},
                {"grid", ""}};
}

// The eleven fields of earlier files keep their places; the name and the province follow.
TEST(AdifRecordLine, HasTheElevenFieldsInOrderWithTheirLengthsThenTheNewOnes) {
    Json r = record("YB1ABC/PORTB"); // 12 characters
    // The line feed is cut off because parse_record_line wants the line to end with " <EOR>".
    const QString line =
        QString::fromStdString(common::adif_record_line(r, QStringLiteral("YB0ZZ"))).chopped(1);
    const auto fields = parse_record_line(line);
    // This has to stop the test on a mismatch, because the loop below indexes fields by the places
    // in expected.
    ASSERT_EQ(fields.size(), 13u);
    const std::vector<std::pair<std::string, QString>> expected = {
        {"call", "YB1ABC/PORTB"}, {"mode", "SSB"},
        {"rst_sent", "59"},       {"rst_rcvd", "57"},
        {"qso_date", "20260505"}, {"time_on", "102030"},
        {"time_off", "102042"},   {"band", "40M"},
        {"freq", "7.135"},        {"station_callsign", "YB0ZZ"},
        {"operator", "YD1OP"},    {"name", "BUDI"},
        {"qth", "JABAR"},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(fields[i].tag, expected[i].first);
        EXPECT_EQ(fields[i].value, expected[i].second);
    }
    EXPECT_EQ(fields[0].length, 12);
}

// Whole lines are compared, so these cases also fix the order of the fields, the single spaces,
// the declared lengths and the line feed at the end.
TEST(AdifRecordLine, FallbacksAndFixedLengths) {
    struct Case {
        const char* what;
        Json record;
        const char* expected;
    };
    Json no_time_off = record();
    no_time_off.erase("time_off");
    Json bare = Json{{"call", "PK1ABC"}};
    // The date is written as it stands and its length follows it: "2026-05" has 7 characters,
    // hence <qso_date:7>.
    Json odd_date = record();
    odd_date["date"] = "2026-05";
    // An empty member counts as a missing one: time_off takes the time 102030, the operator
    // becomes the station's call, and rst_rcvd, which has nothing to fall back to, is left out.
    // The frequency also loses its outer spaces, so " 7,135 " becomes 7.135 with length 5.
    Json empty_members = record();
    empty_members["time_off"] = "";
    empty_members["operator"] = "";
    empty_members["rst_r"] = "";
    empty_members["freq"] = " 7,135 ";
    // With time empty too, time_off has nothing to fall back to and becomes 000000, while time_on
    // is left out.
    Json empty_times = Json{{"call", "PK1ABC"}, {"date", ""}, {"time", ""}, {"freq", "abc"}};
    const std::vector<Case> cases = {
        {"time_off falls back to time", no_time_off,
         "<call:6>YB1ABC <mode:3>SSB <rst_sent:2>59 <rst_rcvd:2>57 <qso_date:8>20260505 <time_on:6>102030 "
         "<time_off:6>102030 <band:3>40M <freq:5>7.135 <station_callsign:5>YB0ZZ <operator:5>YD1OP "
         "<name:4>BUDI <qth:5>JABAR <EOR>\n"},
        {"missing values are left out, time_off 000000, operator the station", bare,
         "<call:6>PK1ABC <time_off:6>000000 <station_callsign:5>YB0ZZ <operator:5>YB0ZZ <EOR>\n"},
        {"empty members fall back or are left out; a decimal comma becomes a dot", empty_members,
         "<call:6>YB1ABC <mode:3>SSB <rst_sent:2>59 <qso_date:8>20260505 <time_on:6>102030 "
         "<time_off:6>102030 <band:3>40M <freq:5>7.135 <station_callsign:5>YB0ZZ <operator:5>YB0ZZ "
         "<name:4>BUDI <qth:5>JABAR <EOR>\n"},
        {"empty date and time are left out; a frequency that is no number too", empty_times,
         "<call:6>PK1ABC <time_off:6>000000 <station_callsign:5>YB0ZZ <operator:5>YB0ZZ <EOR>\n"},
        {"qso_date declares the characters it holds", odd_date,
         "<call:6>YB1ABC <mode:3>SSB <rst_sent:2>59 <rst_rcvd:2>57 <qso_date:7>2026-05 <time_on:6>102030 "
         "<time_off:6>102042 <band:3>40M <freq:5>7.135 <station_callsign:5>YB0ZZ <operator:5>YD1OP "
         "<name:4>BUDI <qth:5>JABAR <EOR>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(common::adif_record_line(c.record, QStringLiteral("YB0ZZ")), c.expected);
    }
}

// The fields that other programs need beside the eleven: each written when the record has a value
// that the field can hold, and left out otherwise.
TEST(AdifRecordLine, WritesModesOfTheEnumerationAndTheFieldsOtherProgramsNeed) {
    struct Case {
        const char* what;
        Json members;         // replacing those of record()
        const char* my_grid;  // the station's
        const char* expected; // the fields after operator
    };
    // Most cases set name and province to "-" so that the expected text holds just the field in
    // question. A submode is written when it belongs to the mode: USB under SSB is, FT4 under SSB
    // is not. The contact over midnight starts on 20261231, so its end date has to carry into the
    // next month and year: 20270101.
    const std::vector<Case> cases = {
        {"name and province", Json::object(), "", "<name:4>BUDI <qth:5>JABAR"},
        {"no name, no province", Json{{"name", "-"}, {"prov", "-"}}, "", ""},
        {"a name outside ASCII is left out", Json{{"name", "JOS\u00c9"}, {"prov", "-"}}, "", ""},
        {"FT4 is a submode of MFSK", Json{{"mode", "FT4"}, {"name", "-"}, {"prov", "-"}}, "",
         "<submode:3>FT4"},
        {"JS8 and Q65 too", Json{{"mode", "js8"}, {"name", "-"}, {"prov", "-"}}, "", "<submode:3>JS8"},
        {"the rig's sideband", Json{{"submode", "USB"}, {"name", "-"}, {"prov", "-"}}, "", "<submode:3>USB"},
        {"a submode that is not the mode's", Json{{"submode", "FT4"}, {"name", "-"}, {"prov", "-"}}, "", ""},
        {"grids", Json{{"grid", "pm95"}, {"name", "-"}, {"prov", "-"}}, "oi20lk",
         "<gridsquare:4>PM95 <my_gridsquare:6>OI20LK"},
        {"grids that are no locators", Json{{"grid", "P9"}, {"name", "-"}, {"prov", "-"}}, "XX", ""},
        {"a contact that ends after midnight",
         Json{{"date", "20261231"}, {"time", "235955"}, {"time_off", "000007"}, {"name", "-"}, {"prov", "-"}},
         "", "<qso_date_off:8>20270101"},
        {"the card's sent mark",
         Json{{"qsl_sent", "Y"},
              {"qsl_sdate", "20260506"},
              {"qsl_sent_via", "b"},
              {"name", "-"},
              {"prov", "-"}},
         "", "<qsl_sent:1>Y <qslsdate:8>20260506 <qsl_sent_via:1>B"},
        {"sent marks outside their enumerations",
         Json{
             {"qsl_sent", "yes"}, {"qsl_sdate", "2026"}, {"qsl_sent_via", "X"}, {"name", "-"}, {"prov", "-"}},
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json r = record();
        // Members named by the case replace or extend those of record(); the others stay, so a
        // case that sets the mode still has its band, frequency and operator.
        r.update(c.members);
        const std::string line = common::adif_record_line(
            r, common::AdifStation(QStringLiteral("YB0ZZ"), QString::fromLatin1(c.my_grid)));
        // 17 is the length of "<operator:5>YD1OP", 12 for the tag and 5 for the value. A case that
        // replaced the operator would break this search.
        const std::string after = line.substr(line.find("<operator:5>YD1OP") + 17);
        // Each field brings the space before it, so a case without further fields must not add
        // one: the rest is then exactly " <EOR>" and the line feed.
        const std::string expected = *c.expected ? std::string(" ") + c.expected : std::string();
        EXPECT_EQ(after, expected + " <EOR>\n");
    }
}

TEST(AdifRecordLine, ModeIsAlwaysOneOfTheEnumeration) {
    struct Case {
        const char* logged;
        const char* mode;
        const char* submode;
    };
    // Three outcomes are covered: a name that is itself a mode, such as FT8; a name that becomes a
    // submode under its parent, such as PSK31 under PSK; and a name with no counterpart, such as
    // DATA, which gives two empty strings.
    const Case cases[] = {
        {"SSB", "SSB", ""},
        {"CW", "CW", ""},
        {"FM", "FM", ""},
        {"AM", "AM", ""},
        {"FT8", "FT8", ""},
        {"FT4", "MFSK", "FT4"},
        {"JS8", "MFSK", "JS8"},
        {"Q65", "MFSK", "Q65"},
        {"PSK31", "PSK", "PSK31"},
        {"RTTY", "RTTY", ""},
        {"C4FM", "DIGITALVOICE", "C4FM"},
        {"OLIVIA 8/250", "OLIVIA", "OLIVIA 8/250"},
        {"USB", "SSB", "USB"},
        {"DATA", "", ""},
        {"PKTUSB", "", ""},
        {"FM-D", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        const common::AdifMode mode = common::adif_mode(QString::fromLatin1(c.logged));
        EXPECT_EQ(mode.mode, QString::fromLatin1(c.mode));
        EXPECT_EQ(mode.submode, QString::fromLatin1(c.submode));
        // For a known mode the way back is checked as well: FT4 becomes MFSK with submode FT4, and
        // logged_mode() makes FT4 of it again. USB is the exception here and comes back as SSB. A
        // name without a mode has nothing to turn back.
        if (*c.mode) {
            EXPECT_EQ(common::logged_mode(mode.mode, mode.submode),
                      QString::fromLatin1(std::string_view(c.logged) == "USB" ? "SSB" : c.logged));
        }
    }
}

TEST(AdifRecordLine, LengthCountsCharactersNotBytes) {
    // The literal is split because a hex escape takes in all hex digits that follow: joined, A, B
    // and C would become part of \x91.
    Json r = record("\xc3\x91"
                    "ABC"); // 4 characters, 5 bytes
    // Searching backwards from position 0 can match at the very start alone, so this is a test for
    // a prefix. A count of bytes would give <call:5>.
    EXPECT_EQ(common::adif_record_line(r, QStringLiteral("YB0ZZ")).rfind("<call:4>", 0), 0u);
}

class AdifFileTest : public test_support::WorkdirTest {};

// The log is turned into a file by rebuild_adif and each record line is read with
// parse_record_line, which fails on any length that does not fit its value.
TEST_F(AdifFileTest, LogWithEmptyMembersAndADecimalCommaGivesLinesAStrictReaderTakes) {
    const QByteArray log =
        test_support::test_data(QStringLiteral("log_empty_members_and_decimal_comma.json"));
    const QString target = workdir.file(QStringLiteral("EV.adi"));
    ASSERT_TRUE(common::rebuild_adif(Json::parse(log.toStdString()), target, QStringLiteral("YB0ZZ")).ok());
    const QStringList lines = QString::fromUtf8(workdir.read(QStringLiteral("EV.adi"))).split(u'\n');
    ASSERT_EQ(lines.size(), 6);
    for (const QString& line : lines.mid(3, 2)) {
        SCOPED_TRACE(line.toStdString());
        for (const Field& field : parse_record_line(line)) {
            SCOPED_TRACE(field.tag);
            // An empty member must be left out, not written as a field of length 0.
            EXPECT_GT(field.length, 0);
            // A '<' in a value would mean that its declared length ran on into the next tag.
            EXPECT_FALSE(field.value.contains(u'<'));
            if (field.tag == "freq") {
                EXPECT_EQ(field.value, QStringLiteral("7.135"));
            }
            if (field.tag == "qso_date") {
                EXPECT_EQ(field.length, 8);
            }
        }
    }
    // The loop above says nothing about a field that is absent, so the two records are also
    // checked directly: the first must have its time_off, the second must have no date at all.
    EXPECT_TRUE(lines[3].contains(QStringLiteral("<time_off:6>101500 ")));
    EXPECT_FALSE(lines[4].contains(QStringLiteral("qso_date")));
}

// The second export must add its line to the file the first one made, with no second header
// between the records.
TEST_F(AdifFileTest, HeaderOnlyWhenTheFileIsCreated) {
    const QString target = workdir.file(QStringLiteral("EV.adi"));
    ASSERT_TRUE(common::export_to_adif(record("YB1ABC"), target, QStringLiteral("YB0ZZ")).ok());
    ASSERT_TRUE(common::export_to_adif(record("YB2XYZ"), target, QStringLiteral("YB0ZZ")).ok());
    const QStringList lines = QString::fromUtf8(workdir.read(QStringLiteral("EV.adi"))).split(u'\n');
    // header text, header fields, <EOH>, two records, and the empty piece after the last line end
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("ADIF Export 7ZQK Logger"));
    // The version and the time of writing vary, so they are matched by shape. The length 15 of the
    // timestamp is fixed: 8 digits, a space and 6 digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^<adif_ver:5>3\\.1\\.4 <programid:11>7ZQK logger "
                                                  "<programversion:\\d+>[0-9.]+ "
                                                  "<created_timestamp:15>\\d{8} \\d{6}$"))
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("<EOH>"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("<call:6>YB1ABC ")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("<call:6>YB2XYZ ")));
    EXPECT_EQ(lines[5], QString());
    // A given time makes the stamp predictable: 1:02:03 UTC must appear as 010203, with its zeros,
    // and end the line.
    EXPECT_NE(common::adif_header(QDateTime(QDate(2026, 5, 5), QTime(1, 2, 3), QTimeZone::utc()))
                  .find("<created_timestamp:15>20260505 010203\n"),
              std::string::npos);
}

TEST_F(AdifFileTest, RebuildWritesTheCurrentStationCallAndAnEmptyLogLeavesNoFile) {
    const QString target = workdir.file(QStringLiteral("EV.adi"));
    // The file begins with a record under another station call, so the checks below can tell a
    // replaced file from one that was added to.
    ASSERT_TRUE(common::export_to_adif(record(), target, QStringLiteral("OLD")).ok());
    const Json records = Json::array({record("YB1ABC"), record("YB2XYZ")});
    ASSERT_TRUE(common::rebuild_adif(records, target, QStringLiteral("YB0NEW")).ok());
    const QString text = QString::fromUtf8(workdir.read(QStringLiteral("EV.adi")));
    // One match for each of the two records. Their operator is YD1OP, so the new call appears just
    // as the station's.
    EXPECT_EQ(text.count(QStringLiteral("<station_callsign:6>YB0NEW")), 2);
    EXPECT_FALSE(text.contains(QStringLiteral("OLD")));
    EXPECT_EQ(text.count(QStringLiteral("<EOH>")), 1);

    // An empty log is a success, not an error, and it removes the file that the rebuild above left
    // behind.
    ASSERT_TRUE(common::rebuild_adif(Json::array(), target, QStringLiteral("YB0NEW")).ok());
    EXPECT_FALSE(workdir.exists(QStringLiteral("EV.adi")));
}

} // namespace
