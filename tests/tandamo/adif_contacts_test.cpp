/*
 * Checks that an ADIF contact without BAND gets one from its FREQ, first in the parsed data and
 * then on the drawn card. The table test sends each case through both read_adif_text and
 * parse_adif_text, which must agree. The card test compares only the pixels of the band cell,
 * between cards drawn from contacts that differ in nothing but BAND.
 */
#include "tandamo/cards/adif_reader.h"
#include "tandamo/cards/card_renderer.h"
#include "tandamo/cards/default_settings.h"
#include "tests/support/temp_workdir.h"
#include "tests/tandamo/card_test_support.h"

#include <gtest/gtest.h>

using common::Json;
using namespace tandamo;

namespace {

// Some programs write FREQ without BAND: the contact gets the band of its frequency from the
// logger's band plan, and a BAND of the file is kept as it is.
TEST(AdifContactsBand, AMissingBandComesFromTheFrequency) {
    struct Case {
        const char* what;
        QByteArray fields;
        const char* band; // nullptr: none
    };
    // The number in each tag is the length of its value, so it must change with the value: 7.135
    // has 5 characters, 14.074000 has 9.
    const Case cases[] = {
        {"40 m", "<FREQ:5>7.135", "40M"},
        {"20 m with more decimals", "<FREQ:9>14.074000", "20M"},
        {"2 m", "<FREQ:7>145.500", "2M"},
        {"70 cm", "<FREQ:7>435.000", "70CM"},
        {"decimal comma", "<FREQ:5>7,135", "40M"},
        {"whole megahertz", "<FREQ:2>50", "6M"},
        {"band of the file kept", "<FREQ:5>7.135 <BAND:3>20m", "20M"},
        {"outside every band", "<FREQ:5>9.000", nullptr},
        {"not a number", "<FREQ:3>abc", nullptr},
        {"no frequency", "<MODE:3>SSB", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AdifContacts contacts =
            read_adif_text("<CALL:6>YB1ABC <QSO_DATE:8>20260505 " + c.fields + " <EOR>");
        ASSERT_EQ(contacts.size(), 1u);
        // has() is checked beside value() because an empty value alone would not tell a missing
        // band from one stored as empty text.
        EXPECT_EQ(contacts.has(0, "BAND"), c.band != nullptr);
        EXPECT_EQ(contacts.value(0, "BAND"), c.band != nullptr ? QString::fromLatin1(c.band) : QString());
        const std::vector<AdifContact> listed = parse_adif_text("<CALL:6>YB1ABC " + c.fields + " <EOR>");
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(common::text_member(listed[0], "BAND"),
                  c.band != nullptr ? QString::fromLatin1(c.band) : QString());
    }
}

class AdifContactsCardTest : public test_support::WorkdirTest {};

// The card of such a contact shows the band, not "-".
TEST_F(AdifContactsCardTest, TheCardShowsTheBandOfTheFrequency) {
    ASSERT_TRUE(card_test::install_card_fonts(workdir.path()));
    CardRenderer renderer({workdir.path(), workdir.file("program"), workdir.file("resources")});
    const QByteArray fields =
        "<CALL:6>YB1ABC <QSO_DATE:8>20260505 <TIME_ON:6>101500 <MODE:3>SSB <FREQ:6>14.250 ";
    const auto without_band = parse_adif_text(fields + "<EOR>");
    const auto with_band = parse_adif_text(fields + "<BAND:3>20M <EOR>");
    // BAND is erased from a parsed contact because parsing text without it would fill it in again
    // from the frequency.
    Json dash = with_band[0];
    dash.erase("BAND");
    ASSERT_EQ(without_band.size(), 1u);
    const QRect band_cell(25 + 156, 153 + 17, 63, 18);
    const QImage card = renderer.render_card(without_band[0], default_settings());
    EXPECT_EQ(card.copy(band_cell), renderer.render_card(with_band[0], default_settings()).copy(band_cell));
    // Shows that the rectangle really covers the band: if it lay over blank card, the equality
    // above would hold whatever the band was.
    EXPECT_NE(card.copy(band_cell), renderer.render_card(dash, default_settings()).copy(band_cell));
}

} // namespace
