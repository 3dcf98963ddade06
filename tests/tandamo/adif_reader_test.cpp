#include "tandamo/cards/adif_reader.h"
#include "tests/support/temp_workdir.h"

#include <gtest/gtest.h>

using common::Json;
using tandamo::parse_adif_text;
using tandamo::parse_adif_to_list;

namespace {

class AdifReaderTest : public test_support::WorkdirTest {};

TEST_F(AdifReaderTest, ReadsTheLoggersFileInFileOrderWithTheSixFields) {
    const auto contacts =
        parse_adif_to_list(test_support::test_data_path(QStringLiteral("adif_logger_two_records.adi")));
    ASSERT_EQ(contacts.size(), 2u);
    // Members in the card's order; values upper case like the whole text.
    EXPECT_EQ(contacts[0].dump(), Json({{"CALL", "YB1ABC"},
                                        {"QSO_DATE", "20260505"},
                                        {"TIME_ON", "101500"},
                                        {"MODE", "SSB"},
                                        {"BAND", "40M"},
                                        {"FREQ", "7.135"}})
                                      .dump());
    EXPECT_EQ(contacts[1]["CALL"], "YD3DEF/P");
    EXPECT_EQ(contacts[1]["FREQ"], "145.500");
}

TEST_F(AdifReaderTest, ReadsLowerCaseTagsOfOtherSoftware) {
    const auto contacts =
        parse_adif_to_list(test_support::test_data_path(QStringLiteral("adif_lowercase_tags.adi")));
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].dump(), Json({{"CALL", "YB2QQ"},
                                        {"QSO_DATE", "20260507"},
                                        {"TIME_ON", "235959"},
                                        {"MODE", "FT8"},
                                        {"BAND", "15M"},
                                        {"FREQ", "21.074"}})
                                      .dump());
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
        {"data-type indicator", "<CALL:6:S>YB1ABC <MODE:2>CW <EOR>", {{"MODE", "CW"}}},
        {"length that is not a number", "<CALL:x>YB1ABC <BAND:3>40M <EOR>", {{"BAND", "40M"}}},
        {"length past the end", "<CALL:40>YB1 <EOR>", {{"CALL", "YB1"}}},
        {"length counts characters", "<CALL:3>ÑAB <BAND:2>2M <EOR>", {{"CALL", "ÑAB"}, {"BAND", "2M"}}},
        {"station_callsign is not CALL", "<STATION_CALLSIGN:6>YC2XYZ <MODE:3>SSB <EOR>", {{"MODE", "SSB"}}},
        {"first occurrence wins", "<CALL:4>YB1A <CALL:4>YB9Z <EOR>", {{"CALL", "YB1A"}}},
        {"no card field", "<RST_SENT:2>59 <EOR>", nullptr},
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

TEST_F(AdifReaderTest, MissingFileGivesNoContacts) {
    EXPECT_TRUE(parse_adif_to_list(workdir.file(QStringLiteral("logs/NONE.adi"))).empty());
    workdir.write(QStringLiteral("logs/EMPTY.adi"), "");
    EXPECT_TRUE(parse_adif_to_list(workdir.file(QStringLiteral("logs/EMPTY.adi"))).empty());
}

} // namespace
