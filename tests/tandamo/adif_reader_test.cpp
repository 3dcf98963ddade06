// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/adif_writer.h"
#include "common/record_update.h"
#include "logger/log/live_adif.h"
#include "tandamo/cards/adif_reader.h"
#include "tests/support/temp_workdir.h"

#include <gtest/gtest.h>

using common::Json;
using tandamo::parse_adif_text;
using tandamo::parse_adif_to_list;

namespace {

class AdifReaderTest : public test_support::WorkdirTest {};

TEST_F(AdifReaderTest, ReadsTheLoggersFileInFileOrderWithTheReports) {
    const auto contacts =
        parse_adif_to_list(test_support::test_data_path(QStringLiteral("adif_logger_two_records.adi")));
    ASSERT_EQ(contacts.size(), 2u);
    // Members in the card's order; values upper case like the whole text.
    EXPECT_EQ(contacts[0].dump(), Json({{"CALL", "YB1ABC"},
                                        {"QSO_DATE", "20260505"},
                                        {"TIME_ON", "101500"},
                                        {"MODE", "SSB"},
                                        {"BAND", "40M"},
                                        {"FREQ", "7.135"},
                                        {"RST_SENT", "59"},
                                        {"RST_RCVD", "57"}})
                                      .dump());
    EXPECT_EQ(contacts[1]["CALL"], "YD3DEF/P");
    EXPECT_EQ(contacts[1]["FREQ"], "145.500");
}

TEST_F(AdifReaderTest, TakesFieldsByTheirDeclaredLength) {
    struct Case {
        const char* what;
        const char* text;
        Json expected; // the record's fields, or null for no record
    };
    const Case cases[] = {
        {"length shorter than the text", "<CALL:3>ABCDEF <EOR>", {{"CALL", "ABC"}}},
        {"blanks around the length", "<CALL: 4 >YB1A <EOR>", {{"CALL", "YB1A"}}},
        {"value stripped", "<CALL:8>  YB1A  <EOR>", {{"CALL", "YB1A"}}},
        {"data-type indicator", "<CALL:6:S>YB1ABC <MODE:2>CW <EOR>", {{"CALL", "YB1ABC"}, {"MODE", "CW"}}},
        {"blanks around a data-type indicator", "<CALL: 6 : s >YB1ABC <EOR>", {{"CALL", "YB1ABC"}}},
        {"data-type indicator of two letters", "<CALL:6:SS>YB1ABC <BAND:3>40M <EOR>", {{"BAND", "40M"}}},
        {"empty data-type indicator", "<CALL:6:>YB1ABC <BAND:3>40M <EOR>", {{"BAND", "40M"}}},
        {"data-type indicator without a length", "<CALL::S>YB1ABC <BAND:3>40M <EOR>", {{"BAND", "40M"}}},
        {"length that is not a number, typed", "<CALL:x:S>YB1ABC <BAND:3>40M <EOR>", {{"BAND", "40M"}}},
        {"length that is not a number", "<CALL:x>YB1ABC <BAND:3>40M <EOR>", {{"BAND", "40M"}}},
        {"length past the end", "<CALL:40>YB1 <EOR>", {{"CALL", "YB1"}}},
        {"length counts characters", "<CALL:3>ÑAB <BAND:2>2M <EOR>", {{"CALL", "ÑAB"}, {"BAND", "2M"}}},
        {"station_callsign is not CALL", "<STATION_CALLSIGN:6>YC2XYZ <MODE:3>SSB <EOR>", {{"MODE", "SSB"}}},
        {"first occurrence wins", "<CALL:4>YB1A <CALL:4>YB9Z <EOR>", {{"CALL", "YB1A"}}},
        {"submode is not mode", "<SUBMODE:3>FT4 <MODE:4>MFSK <EOR>", {{"MODE", "MFSK"}, {"SUBMODE", "FT4"}}},
        {"a value holding a tag",
         "<CALL:12>AB<CALL:3>XYZ <MODE:2>CW <EOR>",
         {{"CALL", "AB<CALL:3>XY"}, {"MODE", "CW"}}},
        {"a value holding an end of record", "<CALL:11>YB1<EOR>ABC <EOR>", {{"CALL", "YB1<EOR>ABC"}}},
        {"a header before the record",
         "Log\n<PROGRAMID:3>ABC <CALL:3>HDR <EOH>\n<MODE:2>CW <EOR>",
         {{"MODE", "CW"}}},
        {"no field the card maker reads", "<TX_PWR:3>100 <COMMENT:2>OK <EOR>", nullptr},
        {"only the piece after the last EOR", "<CALL:4>YB1A <EOR>\r\n  \n", {{"CALL", "YB1A"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto contacts = parse_adif_text(QByteArray(c.text));
        if (c.expected.is_null()) {
            EXPECT_TRUE(contacts.empty());
            continue;
        }
        ASSERT_EQ(contacts.size(), 1u);
        EXPECT_EQ(contacts[0], c.expected);
    }
}

// Records end at "<EOR>" in any case; a length counts the characters as written, and the value is
// then read in upper case, a letter whose upper case is longer (ß is SS) growing it.
TEST_F(AdifReaderTest, CutsAtEveryEndOfRecordInAnyCaseAndReadsItUpperCased) {
    const QByteArray text = "ADIF Export\n<eoh>\n<call:4>yb1a <mode:2>cw <eor>\n"
                            "<Call:3>\xC3\xB1\x61\x62 <BAND:2>2m <eOr>\n"
                            "<call:5>stra\xC3\x9F\x65 <band:3>70cm <EOR><CALL:4>YB4D<eor";
    const std::vector<Json> contacts = parse_adif_text(text);
    const std::vector<Json> expected = {
        {{"CALL", "YB1A"}, {"MODE", "CW"}},
        {{"CALL", "\u00d1AB"}, {"BAND", "2M"}},
        {{"CALL", "STRASS"}, {"BAND", "70C"}},
        {{"CALL", "YB4D"}},
    };
    ASSERT_EQ(contacts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(contacts[i].dump(), expected[i].dump()) << i;
    }
}

// A long file is read in parts on several threads: the contacts are those of its records read one
// by one, in file order, wherever the parts are cut.
TEST_F(AdifReaderTest, LongFileGivesTheContactsOfItsRecordsInOrder) {
    const QByteArray records[] = {
        "<call:6>yb1abc <qso_date:8>20260505 <time_on:6>101500 <mode:3>ssb <band:3>40m <EOR>\n",
        "<CALL:5>YD2XY <MODE:2>CW <FREQ:6>14.025 <eor>\n",
        "<comment:4>none <eoR>\n", // no field of a card: no contact
        "<Call:8>YC3A/QRP <band:2>2M <name:4>Budi <EoR>\n",
    };
    QByteArray text = "ADIF Export\n<EOH>\n";
    std::vector<Json> expected;
    for (int i = 0; text.size() < (qsizetype(3) << 20); ++i) {
        const QByteArray& record = records[size_t(i) % std::size(records)];
        text += record;
        for (const Json& contact : parse_adif_text(record)) {
            expected.push_back(contact);
        }
    }
    const std::vector<Json> contacts = parse_adif_text(text);
    ASSERT_EQ(contacts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(contacts[i].dump(), expected[i].dump()) << i;
    }
}

// A long file is read in pieces that end after an "<EOR>": wherever they end, in a value that holds
// "<EOR>" or a tag, or in a value whose declared length runs past them, the contacts are those of
// the whole text.
TEST_F(AdifReaderTest, AFileReadInPiecesGivesWhatItsWholeTextGives) {
    const QByteArray records[] = {
        "<call:6>yb1abc <qso_date:8>20260505 <time_on:6>101500 <mode:3>ssb <band:3>40m <EOR>\n",
        "<CALL:11>YB1<EOR>ABC <MODE:2>CW <EOR>\n",
        "<COMMENT:30>no <EOR> here, <CALL:3>XYZ <eor> <CALL:4>YC2B <EOR>\n",
        "<CALL:40>YB1 <EOR>\n",
        "<CALL:3>\xC3\xB1\x61\x62 <BAND:2>2m <eOr>\n",
        "<comment:4>none <eoR>\n",
        "<CALL:5>YD2XY<FREQ:6>14.025 <COMMENT:7>ends at<EOR>\n",
        "<CALL:4>YB4D <COMMENT:9><EOR><EOR> <EOR>\n",
    };
    // Records of the logger's kind alone, and with the others among them.
    QByteArray plain = "ADIF Export\n<PROGRAMID:3>ABC <CALL:3>HDR <EOH>\n";
    QByteArray mixed = plain;
    for (int i = 0; i < 40; ++i) {
        plain += records[size_t(i % 3 == 0 ? 0 : 4 + i % 2)];
        mixed += records[size_t(i * 5) % std::size(records)];
    }
    const QByteArray endings[] = {QByteArray(), QByteArray("<CALL:4>CUT1 <MODE:2>CW"),
                                  QByteArray("<CALL:9>YB")};
    for (const QByteArray& bytes :
         {plain, plain + endings[1], plain + endings[2], mixed, mixed + endings[1]}) {
        const std::vector<Json> whole = parse_adif_text(bytes);
        workdir.write(QStringLiteral("pieces.adi"), bytes);
        for (const qsizetype piece : {5, 16, 37, 100}) {
            SCOPED_TRACE(
                QStringLiteral("%1 / %2").arg(piece).arg(QString::fromLatin1(bytes.right(30))).toStdString());
            tandamo::set_adif_piece_size_for_testing(piece);
            const std::vector<Json> read = parse_adif_to_list(workdir.file(QStringLiteral("pieces.adi")));
            tandamo::set_adif_piece_size_for_testing(0);
            ASSERT_EQ(read.size(), whole.size());
            for (size_t i = 0; i < whole.size(); ++i) {
                ASSERT_EQ(read[i].dump(), whole[i].dump()) << i;
            }
        }
    }
}

// Files as other programs write them: typed tags, submodes, signal reports in dB, names.
TEST_F(AdifReaderTest, ReadsTheFilesOfOtherPrograms) {
    struct Case {
        const char* file;
        std::vector<Json> expected;
    };
    const Case cases[] = {
        {"adif_digital_mode_program.adi",
         {Json{{"CALL", "JA1ZZ"},
               {"QSO_DATE", "20260510"},
               {"TIME_ON", "083015"},
               {"MODE", "MFSK"},
               {"BAND", "20M"},
               {"FREQ", "14.081500"},
               {"RST_SENT", "-12"},
               {"RST_RCVD", "-08"},
               {"GRIDSQUARE", "PM95"},
               {"SUBMODE", "FT4"}},
          Json{{"CALL", "VK2ABC"},
               {"QSO_DATE", "20260510"},
               {"TIME_ON", "084500"},
               {"MODE", "FT8"},
               {"BAND", "20M"},
               {"FREQ", "14.075200"},
               {"RST_SENT", "+02"},
               {"RST_RCVD", "-15"},
               {"GRIDSQUARE", "QF56"}}}},
        {"adif_general_logger_with_name.adi",
         {Json{{"CALL", "YB3KLM"},
               {"QSO_DATE", "20260511"},
               {"TIME_ON", "1402"},
               {"MODE", "CW"},
               {"BAND", "80M"},
               {"FREQ", "3.525"},
               {"RST_SENT", "579"},
               {"NAME", "SITI RAHAYU"}}}},
        // Lower-case tags; without reports the contact has no RST_SENT, and the card shows its 59.
        {"adif_lowercase_tags.adi",
         {Json{{"CALL", "YB2QQ"},
               {"QSO_DATE", "20260507"},
               {"TIME_ON", "235959"},
               {"MODE", "FT8"},
               {"BAND", "15M"},
               {"FREQ", "21.074"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto contacts = parse_adif_to_list(test_support::test_data_path(QLatin1String(c.file)));
        ASSERT_EQ(contacts.size(), c.expected.size());
        for (size_t i = 0; i < contacts.size(); ++i) {
            EXPECT_EQ(contacts[i].dump(), c.expected[i].dump()); // member order too
        }
    }
    EXPECT_EQ(tandamo::mode_as_worked(parse_adif_to_list(
                  test_support::test_data_path(QStringLiteral("adif_digital_mode_program.adi")))[0]),
              "FT4");
}

TEST_F(AdifReaderTest, ReadsTheFieldsAStationPutOnItsCards) {
    const auto contacts =
        parse_adif_text("<CALL:4>YB1A <TX_PWR:3>100 <MY_RIG:4>FT-9 <EOR>", {"TX_PWR", "CALL"});
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].dump(), Json({{"CALL", "YB1A"}, {"TX_PWR", "100"}}).dump());
}

// Values a datagram or a typed entry can bring, written by the logger's writer: the card maker and
// the logger's count of its live file read every field back as written, however long the file.
TEST_F(AdifReaderTest, ReadsBackEveryValueTheLoggerWrites) {
    const char* hostile[] = {
        "<EOR>",
        "YB1ABC <EOR><CALL:6>FAKE01<QSO_DATE:8>19990101<EOR>",
        "<CALL:5>FAKE2",
        "<eor>\n<call:4>FAKE",
        "<",
        "YB7\u00dfX<EOH>",
        "<EOR><EOR><EOR>",
    };
    std::string text = common::adif_header();
    std::vector<Json> records;
    for (size_t i = 0; i < std::size(hostile); ++i) {
        const std::string value = QString::fromUtf8(hostile[i]).toStdString();
        Json record{{"date", "20260505"}, {"time", "1015" + std::to_string(10 + i)},
                    {"call", value},      {"mode", "FT8"},
                    {"rst_s", value},     {"rst_r", value},
                    {"name", value},      {"band", "40M"},
                    {"freq", "7.135"}};
        text += common::adif_record_line(record, QStringLiteral("YB0ZZ"));
        records.push_back(record);
    }
    const auto expect_read_back = [&](const QByteArray& adif, size_t copies) {
        const auto contacts = parse_adif_text(adif);
        ASSERT_EQ(contacts.size(), records.size() * copies);
        for (size_t i = 0; i < contacts.size(); ++i) {
            const Json& record = records[i % records.size()];
            const QString upper = QString::fromStdString(record["call"]).toUpper().trimmed();
            ASSERT_EQ(contacts[i].value("CALL", ""), upper.toStdString()) << i;
            ASSERT_EQ(contacts[i].value("RST_SENT", ""), upper.toStdString()) << i;
            ASSERT_EQ(contacts[i].value("RST_RCVD", ""), upper.toStdString()) << i;
            ASSERT_EQ(contacts[i].value("TIME_ON", ""), record["time"]) << i;
        }
        const logger::AdifTally tally = logger::tally_adif_text(adif);
        EXPECT_EQ(tally.records, qsizetype(records.size() * copies));
        EXPECT_TRUE(tally.clean);
        EXPECT_EQ(tally.last_call.toStdString(), records.back()["call"]);
        EXPECT_EQ(tally.last_time.toStdString(), records.back()["time"]);
    };
    expect_read_back(QByteArray::fromStdString(text), 1);

    // A file long enough to be read in parts on several threads, the parts cut at "<EOR>"s that
    // stand inside values.
    QByteArray long_text = QByteArray::fromStdString(common::adif_header());
    const QByteArray lines = QByteArray::fromStdString(text.substr(common::adif_header().size()));
    size_t copies = 0;
    for (; long_text.size() < (qsizetype(3) << 20); ++copies) {
        long_text += lines;
    }
    expect_read_back(long_text, copies);
}

// One record of a megabyte of a letter whose upper case is longer: read whole, in time that follows
// its length (upper-casing the text as one string took seconds).
TEST_F(AdifReaderTest, AMegabyteValueIsReadWhole) {
    const QString value = QString(qsizetype(1) << 19, QChar(0x00df));
    const std::string line = common::adif_record_line(
        Json{{"call", value.toStdString()}, {"date", "20260505"}}, QStringLiteral("YB0ZZ"));
    const auto contacts = parse_adif_text(QByteArray::fromStdString(common::adif_header() + line));
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].value("CALL", "").size(), size_t(1) << 20);
    EXPECT_EQ(contacts[0].value("QSO_DATE", ""), "20260505");
}

// A change of the log cut short before its live file followed leaves a mark beside the file: the
// list is then the log's records, and the file is made again; without the mark, the file as it is.
TEST_F(AdifReaderTest, ALiveFileMarkedBehindItsLogIsReadFromTheLog) {
    const QString adif = workdir.file(QStringLiteral("logs/EV.adi"));
    const QString log = workdir.file(QStringLiteral("logs/EV.json"));
    const Json records =
        Json::array({{{"call", "YB1ABC"}, {"date", "20260505"}, {"time", "101500"}, {"mode", "SSB"}},
                     {{"call", "YB2DEF"}, {"date", "20260505"}, {"time", "101600"}, {"mode", "CW"}},
                     {{"call", "YB3GHI"}, {"date", "20260506"}, {"time", "000100"}, {"mode", "FT8"}}});
    const QByteArray half = "ADIF\n<EOH>\n<call:6>YB1ABC <qso_date:8>20260505 <EOR>\n<call:6>YB9";
    const auto calls = [](const tandamo::AdifContacts& contacts) {
        QStringList list;
        for (size_t i = 0; i < contacts.size(); ++i) {
            list << contacts.value(i, "CALL");
        }
        return list.join(u' ');
    };
    const common::AdifStation station(QStringLiteral("YB0ZZZ"));
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        workdir.write(QStringLiteral("logs/EV.json"), common::to_house_json_bytes(records));
        workdir.write(QStringLiteral("logs/EV.adi"), half);
        if (marked) {
            workdir.write(QStringLiteral("logs/EV.adi.pending"), "");
        }
        const tandamo::AdifContacts read = tandamo::read_live_adif(adif, log, station);
        EXPECT_EQ(calls(read), marked ? "YB1ABC YB2DEF YB3GHI" : "YB1ABC YB9");
        if (marked) {
            EXPECT_EQ(read.value(2, "MODE"), "FT8");
        }
        EXPECT_FALSE(common::adif_pending(adif));
        EXPECT_EQ(parse_adif_to_list(adif).size(), marked ? 3u : 2u);
    }
    // A log that cannot be read leaves the file and its mark.
    workdir.write(QStringLiteral("logs/EV.json"), "[{\"call\": ");
    workdir.write(QStringLiteral("logs/EV.adi"), half);
    workdir.write(QStringLiteral("logs/EV.adi.pending"), "");
    EXPECT_EQ(calls(tandamo::read_live_adif(adif, log, station)), "YB1ABC YB9");
    EXPECT_TRUE(common::adif_pending(adif));
}

TEST_F(AdifReaderTest, MissingFileGivesNoContacts) {
    EXPECT_TRUE(parse_adif_to_list(workdir.file(QStringLiteral("logs/NONE.adi"))).empty());
    workdir.write(QStringLiteral("logs/EMPTY.adi"), "");
    EXPECT_TRUE(parse_adif_to_list(workdir.file(QStringLiteral("logs/EMPTY.adi"))).empty());
}

} // namespace
