// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/atomic_file.h"
#include "tandamo/cards/adif_reader.h"
#include "tandamo/cards/card_fonts.h"
#include "tandamo/cards/card_index.h"
#include "tandamo/cards/card_renderer.h"
#include "tandamo/cards/default_settings.h"
#include "tandamo/cards/resampler.h"
#include "tandamo/cards/station_cards.h"
#include "tests/support/temp_workdir.h"
#include "tests/tandamo/card_test_support.h"

#include <QFontMetricsF>
#include <QProcess>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using common::Json;
using namespace tandamo;
using card_test::ink_box;

namespace {

// White and grey fail on red and blue, the slate background on green. Faint edge pixels of the
// letters are left out too, which is why positions are compared with a tolerance.
bool is_call_green(QRgb p) {
    return qGreen(p) > 128 && qRed(p) < 100 && qBlue(p) < 100;
}
// Also true for pure white, so it is used only where the box's white lines cannot come into the
// area.
bool is_name_white(QRgb p) {
    return qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) > 150;
}
bool is_pure_white(QRgb p) {
    // The mask drops the alpha byte, so 0xffffffff and 0x00ffffff both count as white.
    return (p & 0xffffff) == 0xffffff;
}

// Everything above the data box.
const QRect above_box(0, 0, 800, 150);

double centre_x(const QRect& box) {
    // QRect's right() is the last column inside, hence the + 1: a box from 100 to 219 is 120 wide
    // and has its centre at 160.
    return (box.left() + box.right() + 1) / 2.0;
}

// Carries neither RST_SENT nor NAME, so a test that needs a report or a name has to add it or
// write the event log.
Json contact(const QString& call, const QString& date = QStringLiteral("20260505")) {
    return Json{{"CALL", call.toStdString()},
                {"QSO_DATE", date.toStdString()},
                {"TIME_ON", "101500"},
                {"MODE", "SSB"},
                {"BAND", "40M"},
                {"FREQ", "7.135"}};
}

class CardRendererTest : public test_support::WorkdirTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(card_test::install_card_fonts(workdir.path()));
        // Program and resources folders that do not exist, so that nothing of the build is picked up.
        folders = {workdir.path(), workdir.file(QStringLiteral("program")),
                   workdir.file(QStringLiteral("resources"))};
    }

    void write_names(const Json& records) const {
        // Replaces the whole log, so all the names a test needs at one time go into one call.
        const std::string text = records.dump(4);
        workdir.write(QStringLiteral("logs/DAILY.json"), QByteArray::fromStdString(text));
    }

    void write_background(const QImage& picture) const {
        QDir().mkpath(workdir.file(QStringLiteral("image")));
        // An ASSERT in a helper leaves only the helper: the test is marked as failed but goes on.
        ASSERT_TRUE(picture.save(workdir.file(QStringLiteral("image/gambar.jpg")), "JPEG", 95));
    }

    QString run(const QString& program, const QStringList& arguments) const {
        QProcess process;
        process.start(program, arguments);
        // A program that is not installed also ends here as a failure, and the returned text is
        // then empty. The exit code is not checked, so callers judge the output.
        EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    CardFolders folders;
};

TEST_F(CardRendererTest, PlacesCallsignNameAndDataBoxAsTheLayoutSays) {
    write_names(Json::array({{{"call", "YB1ABC"}, {"name", "Budi Santoso"}}}));
    // Has none of the position keys, so the renderer must fall back to positions of its own, which
    // differ from those of default_settings(): the callsign's centre is at 520 instead of 160.
    Json no_card_keys = {{"event_name", "DAILY"}, {"my_call", "YC1XYZ"}};
    Json moved_name = default_settings();
    // Moves the name's centre by 160, from 163 to 323, while the callsign has to stay where it
    // was.
    moved_name["name_x"] = 200;
    struct Case {
        const char* what;
        Json settings;
        double call_centre;
        double name_centre;
    };
    const Case cases[] = {
        {"card maker's defaults", default_settings(), 160, 163},
        {"settings without card keys", no_card_keys, 520, 523},
        {"name follows name_x", moved_name, 160, 323},
    };
    CardRenderer renderer(folders);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage card = renderer.render_card(contact(QStringLiteral("YB1ABC")), c.settings);
        ASSERT_EQ(card.size(), QSize(800, 450));
        const QRect call = ink_box(card, is_call_green, above_box);
        EXPECT_NEAR(centre_x(call), c.call_centre, 1.0);
        EXPECT_NEAR(call.top(), 55, 1.0);
        const QRect name = ink_box(card, is_name_white, above_box);
        EXPECT_NEAR(centre_x(name), c.name_centre, 1.0);
        EXPECT_NEAR(name.top(), 109, 1.0);
        // Just the box's lines are pure white, since its fill is translucent. They span 153 to
        // 188: a header of 16 and one row of 19 make 35. The search starts at y 140, below the
        // callsign and the name.
        EXPECT_EQ(ink_box(card, is_pure_white, QRect(0, 140, 800, 310)),
                  QRect(QPoint(25, 153), QPoint(445, 188)));
    }
}

TEST_F(CardRendererTest, ShrinksTheNameUntilItFitsButNotBelowEightPixels) {
    const QFont size25 =
        CardFonts{QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Sans")}.bold(25);
    QString wide;
    // Measured with the real font, so the name is too wide whatever the exact letter widths. About
    // 400 px at size 25 has to come down to 300, which needs size 18 or less (25 x 300 / 400 =
    // 18.75).
    while (QFontMetricsF(size25).horizontalAdvance(wide) < 400) {
        wide += QStringLiteral("WIDE NAME ");
    }
    wide = wide.trimmed();
    // 300 characters or so, too many to fit in 300 px even at the smallest size.
    const QString very_long = QString(QStringLiteral("VERY LONG NAME ")).repeated(20).trimmed();
    // Both names go into one log, because a second write would replace the first.
    write_names(Json::array({{{"call", "YB1AAA"}, {"name", wide.toStdString()}},
                             {{"call", "YB1BBB"}, {"name", very_long.toStdString()}}}));
    CardRenderer renderer(folders);

    const QRect fitted = ink_box(renderer.render_card(contact(QStringLiteral("YB1AAA")), default_settings()),
                                 is_name_white, above_box);
    EXPECT_LE(fitted.width(), 300);
    // One size larger would not fit, so the fitted name is not much narrower than the limit.
    EXPECT_GE(fitted.width(), 270);

    // At 8 px the name is drawn even though it is wider than the card; its capitals are 8 px fonts' capitals.
    const QRect smallest =
        ink_box(renderer.render_card(contact(QStringLiteral("YB1BBB")), default_settings()), is_name_white,
                above_box);
    const QRectF capitals =
        QFontMetricsF(CardFonts{QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Sans")}.bold(8))
            .tightBoundingRect(QStringLiteral("VERY LONG NAME"));
    EXPECT_GT(smallest.width(), 300);
    // The width cannot show the size here, as the text runs off the card, so the height of the
    // capitals does. The tolerance covers smoothed edges.
    EXPECT_NEAR(smallest.height(), capitals.height(), 1.5);
}

TEST_F(CardRendererTest, WithoutPictureTheCardIsPlainSlateUnderTheTranslucentBox) {
    // There is no picture in the station's folder and the resources folder does not exist, so
    // neither source of a background is there.
    CardRenderer renderer(folders);
    const QImage card = renderer.render_card(contact(QStringLiteral("YB1ABC")), default_settings());
    EXPECT_EQ(card.pixel(5, 5), qRgb(30, 39, 46));
    EXPECT_EQ(card.pixel(799, 449), qRgb(30, 39, 46));
    // Inside the box, clear of its texts: white at alpha 180 over the slate.
    const QColor tinted = card.pixelColor(29, 157);
    // White mixed in at 180/255: red 30 becomes 30 + 225 x 180 / 255, about 188.8. The tolerance
    // of 1 covers rounding either way.
    const auto blend = [](int under) { return under + (255 - under) * 180.0 / 255.0; };
    EXPECT_NEAR(tinted.red(), blend(30), 1.0);
    EXPECT_NEAR(tinted.green(), blend(39), 1.0);
    EXPECT_NEAR(tinted.blue(), blend(46), 1.0);
}

TEST_F(CardRendererTest, ResizesThePictureToTheCardAndRereadsItWhenItChanges) {
    // A 4:3 picture on a 16:9 card: had it been cropped or given borders instead of stretched, the
    // corners below would differ.
    const QImage first = card_test::photo_like(1600, 1200, 1);
    write_background(first);
    CardRenderer renderer(folders);
    // Reads the saved JPEG back instead of using `first`, because compression has already changed
    // the pixels.
    const QImage expected =
        lanczos3_resize(QImage(workdir.file(QStringLiteral("image/gambar.jpg"))), QSize(800, 450));
    const QImage card = renderer.render_card(contact(QStringLiteral("YB1ABC")), default_settings());
    // Corners hold no text: there the card is the resized picture, stretched to 800 x 450.
    for (const QPoint at :
         {QPoint(3, 3), QPoint(796, 3), QPoint(3, 446), QPoint(796, 446), QPoint(700, 300)}) {
        EXPECT_EQ(card.pixel(at), expected.pixel(at)) << at.x() << "," << at.y();
    }

    // A new picture of another size is taken at the next card.
    QImage red(640, 360, QImage::Format_RGB32);
    red.fill(QColor(200, 20, 20));
    write_background(red);
    QFile picture(workdir.file(QStringLiteral("image/gambar.jpg")));
    ASSERT_TRUE(picture.open(QIODevice::ReadWrite));
    // Both pictures may be written within one tick of the file clock. A time 60 seconds ahead
    // makes the change visible in any case.
    picture.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    picture.close();
    // The renderer that drew the first picture is used again, since a new one would have no
    // earlier picture to hold on to.
    const QColor now =
        renderer.render_card(contact(QStringLiteral("YB1ABC")), default_settings()).pixelColor(700, 300);
    EXPECT_NEAR(now.red(), 200, 3);
    EXPECT_NEAR(now.green(), 20, 3);
}

TEST_F(CardRendererTest, TakesTheNameFromTheEventLogAsItIsNow) {
    CardRenderer renderer(folders);
    // Draws a new card at each call with the same renderer, so a difference between two results
    // comes from the log file alone.
    const auto name_box = [&] {
        return ink_box(renderer.render_card(contact(QStringLiteral("YB1ABC")), default_settings()),
                       is_name_white, above_box);
    };
    const QRect dash = name_box(); // no log yet: "-"
    write_names(Json::array({{{"call", "YB1ABC"}, {"name", "Budi Santoso"}}}));
    const QRect saved = name_box();
    // The factor of 5 tells a real name from the single dash without tying the test to exact
    // letter widths.
    EXPECT_GT(saved.width(), dash.width() * 5);
    // The logger appends contacts while the card maker runs; the next card sees them.
    write_names(Json::array({{{"call", "YB1ABC"}, {"name", "Budi Santoso Wijaya Kusuma"}}}));
    // The second name begins with the first, so it must come out wider. A renderer that kept the
    // log from its earlier reading would give equal widths.
    EXPECT_GT(name_box().width(), saved.width());
}

TEST_F(CardRendererTest, FallsBackToLiberationSansWhenArialIsMissing) {
    QFile::remove(workdir.file(QStringLiteral("arial.ttf")));
    // Checks which font was chosen, since the drawing alone could hardly tell the two apart.
    EXPECT_EQ(load_card_fonts({workdir.path()}).source, CardFonts::Source::liberation);
    CardRenderer renderer(folders);
    const QImage card = renderer.render_card(contact(QStringLiteral("YB1ABC")), default_settings());
    const QRect call = ink_box(card, is_call_green, above_box);
    // The same centre and top as in the layout test: the fallback font must not move the callsign.
    EXPECT_NEAR(centre_x(call), 160, 1.0);
    EXPECT_NEAR(call.top(), 55, 1.0);
}

// Cells of the usual data box at its default place (25, 153), below the header line.
const QRect mode_cell(25 + 221, 153 + 17, 68, 18);
// The RST column runs from 365 to 420 and its row from 16 to 35. The cell starts one pixel inside
// each and stops short of the lines, so just the text and the fill are compared.
const QRect rst_cell(25 + 366, 153 + 17, 53, 18);

// A record as the ADIF file has it: the card shows what was logged, and 59 only without a report.
TEST_F(CardRendererTest, ShowsTheReportAndModeOfTheFile) {
    // Each case compares one cell of two drawings, a card from parsed ADIF text and one from a
    // contact built by hand, so no text has to be recognised in the image.
    struct Case {
        const char* what;
        QByteArray record;
        QRect cell;
        Json expected; // the same cell of a card for this hand-made contact
    };
    // The number after each field name is the length of its value, so it must change with the
    // value: <CALL:6> takes exactly "YB1ABC".
    const QByteArray fields =
        "<CALL:6>YB1ABC <QSO_DATE:8>20260505 <TIME_ON:6>101500 <BAND:3>40M <FREQ:5>7.135 ";
    const Case cases[] = {
        {"report 57", fields + "<MODE:3>SSB <RST_SENT:2>57 <EOR>", rst_cell, {{"RST_SENT", "57"}}},
        {"report in dB",
         fields + "<MODE:4>MFSK <SUBMODE:3>FT4 <RST_SENT:3>-12 <EOR>",
         rst_cell,
         {{"RST_SENT", "-12"}}},
        {"no report", fields + "<MODE:3>SSB <EOR>", rst_cell, {{"RST_SENT", "59"}}},
        {"submode",
         fields + "<MODE:4>MFSK <SUBMODE:3>FT4 <RST_SENT:3>-12 <EOR>",
         mode_cell,
         {{"MODE", "FT4"}}},
        {"mode without submode", fields + "<MODE:3>FT8 <EOR>", mode_cell, {{"MODE", "FT8"}}},
    };
    CardRenderer renderer(folders);
    const QImage card_59 = renderer.render_card(contact(QStringLiteral("YB1ABC")), default_settings());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto contacts = parse_adif_text(c.record);
        ASSERT_EQ(contacts.size(), 1u);
        const QImage card = renderer.render_card(contacts[0], default_settings());
        Json expected = contact(QStringLiteral("YB1ABC"));
        // Puts the case's field over the usual contact. Other cells may still differ, as in the
        // submode case where the report is not set, so only the chosen cell is compared.
        expected.update(c.expected);
        EXPECT_EQ(card.copy(c.cell), renderer.render_card(expected, default_settings()).copy(c.cell));
        // The expected text really is in the cell: a card with other text differs there.
        Json other = expected;
        // A value that none of the cases expects. Without this check two empty cells, or a cell
        // rectangle in the wrong place, would also compare equal.
        other.update(c.cell == rst_cell ? Json{{"RST_SENT", "33"}} : Json{{"MODE", "AM"}});
        EXPECT_NE(card.copy(c.cell), renderer.render_card(other, default_settings()).copy(c.cell));
    }
    // A contact built by hand and a parsed one, both without a report, must show the same default.
    EXPECT_EQ(card_59.copy(rst_cell),
              renderer.render_card(parse_adif_text(fields + "<MODE:3>SSB <EOR>")[0], default_settings())
                  .copy(rst_cell));
}

TEST_F(CardRendererTest, TakesTheNameOfTheFileWhenTheEventLogHasNone) {
    write_names(Json::array({{{"call", "YB1ABC"}, {"name", "Budi Santoso"}}}));
    CardRenderer renderer(folders);
    const auto name_box = [&](const Json& qso) {
        return ink_box(renderer.render_card(qso, default_settings()), is_name_white, above_box);
    };
    Json logged = contact(QStringLiteral("YB1ABC"));
    Json not_logged = contact(QStringLiteral("YB9XYZ"));
    // Taken before NAME is set, so this station has a name neither in the log nor in its record
    // and gets the dash.
    const QRect dash = name_box(not_logged);
    logged["NAME"] = "SOMEONE ELSE WITH A LONG NAME";
    not_logged["NAME"] = "SITI RAHAYU";
    // The event log's name comes first.
    EXPECT_EQ(name_box(logged), name_box(contact(QStringLiteral("YB1ABC"))));
    // The log has no YB9XYZ, so the record's own NAME is used in place of the dash.
    EXPECT_GT(name_box(not_logged).width(), dash.width() * 5);
}

TEST_F(CardRendererTest, CardFieldsChooseTheColumnsOfTheDataBox) {
    struct Case {
        const char* what;
        Json card_fields;
        std::vector<std::tuple<QString, int, int>> columns; // label, from, to
    };
    // Widths 80, 75, 65, 70, 75 and 55 add up to the box's 420, so here the edges need no scaling.
    const std::vector<std::tuple<QString, int, int>> usual = {{"DATE", 0, 80},    {"TIME", 80, 155},
                                                              {"BAND", 155, 220}, {"MODE", 220, 290},
                                                              {"FREQ", 290, 365}, {"RST", 365, 420}};
    // Edges are running sums scaled to 420 and rounded. With seven columns, 80 x 420 / 490 = 68.6
    // gives 69 and 155 x 420 / 490 = 132.9 gives 133. Rounding each edge instead of each width
    // makes the last one land on 420. In the final case the 7 and the empty name are dropped, and
    // widths 80 and 70 share the box: 80 x 420 / 150 = 224.
    const Case cases[] = {
        {"absent", nullptr, usual},
        {"not a list", "QSO_DATE,BAND", usual},
        {"empty list", Json::array(), usual},
        {"the usual six", {"QSO_DATE", "TIME_ON", "BAND", "MODE", "FREQ", "RST_SENT"}, usual},
        // Widths 80 75 65 70 75 55 70 of 490, shared out over 420.
        {"seven with the grid",
         {"QSO_DATE", "TIME_ON", "BAND", "MODE", "FREQ", "RST_SENT", "GRIDSQUARE"},
         {{"DATE", 0, 69},
          {"TIME", 69, 133},
          {"BAND", 133, 189},
          {"MODE", 189, 249},
          {"FREQ", 249, 313},
          {"RST", 313, 360},
          {"GRID", 360, 420}}},
        {"names in lower case, a field of its own, entries that are not names",
         {"qso_date", 7, "", "tx_pwr"},
         {{"DATE", 0, 224}, {"TX_PWR", 224, 420}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json settings = default_settings();
        // A null in the table means that the setting is left as default_settings() has it.
        if (!c.card_fields.is_null()) {
            settings["card_fields"] = c.card_fields;
        }
        std::vector<std::tuple<QString, int, int>> columns;
        for (const CardColumn& column : card_columns(settings)) {
            columns.emplace_back(column.label, column.from, column.to);
        }
        EXPECT_EQ(columns, c.columns);
    }

    // Today's settings give today's card; a station's own list puts its fields in the box.
    CardRenderer renderer(folders);
    Json qso = contact(QStringLiteral("YB1ABC"));
    qso["GRIDSQUARE"] = "OI33";
    Json usual_six = default_settings();
    usual_six["card_fields"] = {"QSO_DATE", "TIME_ON", "BAND", "MODE", "FREQ", "RST_SENT"};
    const QImage today = renderer.render_card(qso, default_settings());
    // Whole images are compared: writing out the usual six must not move a single pixel.
    EXPECT_EQ(renderer.render_card(qso, usual_six), today);
    Json with_grid = default_settings();
    with_grid["card_fields"] = {"QSO_DATE", "TIME_ON", "BAND", "MODE", "FREQ", "RST_SENT", "GRIDSQUARE"};
    const QImage own = renderer.render_card(qso, with_grid);
    // The GRID column runs from 360 to 420, and this rectangle lies inside its lines.
    const QRect grid_cell(25 + 361, 153 + 17, 58, 18);
    Json no_grid = qso;
    no_grid.erase("GRIDSQUARE");
    // The two cards differ in the grid value alone, so a difference in this cell shows that the
    // value is drawn there.
    EXPECT_NE(own.copy(grid_cell), renderer.render_card(no_grid, with_grid).copy(grid_cell));
    // Column lines at the shared-out edges, none at the usual ones.
    EXPECT_EQ(own.pixel(25 + 360, 153 + 30), qRgb(255, 255, 255));
    EXPECT_EQ(today.pixel(25 + 365, 153 + 30), qRgb(255, 255, 255));
    // The seven-column card has its last inner line at 360. A line at 365 as well would mean that
    // the usual edges were drawn along with the new ones.
    EXPECT_NE(own.pixel(25 + 365, 153 + 30), qRgb(255, 255, 255));

    // With a column of its own for the submode, MODE shows the mode as stored.
    Json mode_and_submode = default_settings();
    // Without a SUBMODE column the MODE cell would show FT4 for this contact, as the test of the
    // report and mode requires.
    mode_and_submode["card_fields"] = {"MODE", "SUBMODE"};
    Json ft4 = qso;
    ft4["MODE"] = "MFSK";
    ft4["SUBMODE"] = "FT4";
    Json mfsk = ft4;
    mfsk.erase("SUBMODE");
    // Stays inside the first column, because the SUBMODE column next to it does differ between the
    // two cards.
    const QRect first_cell(25 + 2, 153 + 17, 206, 18);
    EXPECT_EQ(renderer.render_card(ft4, mode_and_submode).copy(first_cell),
              renderer.render_card(mfsk, mode_and_submode).copy(first_cell));
}

TEST_F(CardRendererTest, WritesOnePagePdfHoldingTheJpegAndRemovesTheTemporaryFile) {
    write_background(card_test::photo_like(1200, 675));
    CardRenderer renderer(folders);
    // The slash in the callsign would act as a folder separator in a path, so it becomes a dash,
    // and the dashes in the date are dropped: YB1ABC/P on 2026-05-05 gives
    // QSL_YB1ABC-P_20260505.pdf.
    const common::Result<QString> made = renderer.create_qsl(make_card_payload(
        contact(QStringLiteral("YB1ABC/P"), QStringLiteral("2026-05-05")), default_settings()));
    ASSERT_TRUE(made.ok()) << made.error().toStdString();
    EXPECT_EQ(made.value(), workdir.file(QStringLiteral("qsl_output/QSL_YB1ABC-P_20260505.pdf")));
    // A card made on its own through create_qsl leaves no card index either, unlike a run that
    // makes station-day cards.
    EXPECT_EQ(workdir.list(QStringLiteral("qsl_output")),
              QStringList{QStringLiteral("QSL_YB1ABC-P_20260505.pdf")});

    const QString info = run(QStringLiteral("pdfinfo"), {made.value()});
    EXPECT_THAT(info.toStdString(), testing::ContainsRegex("Pages: +1\n"));
    // One pixel of the drawing is one point on the page.
    EXPECT_THAT(info.toStdString(), testing::ContainsRegex("Page size: +800 x 450 pts"));
    const QStringList images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), made.value()})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(images.size(), 3); // two header lines and one image
    // The columns read page 1, image 0, its size, then RGB with 3 components of 8 bits. The last
    // one, jpeg, shows that the picture is stored as JPEG data and not unpacked. simplified()
    // evens out the padding between columns.
    EXPECT_THAT(images[2].simplified().toStdString(), testing::StartsWith("1 0 image 800 450 rgb 3 8 jpeg"));
}

TEST_F(CardRendererTest, ReportsFailuresWithoutLeavingFiles) {
    CardRenderer renderer(folders);
    const common::Result<QString> no_call =
        renderer.create_qsl(make_card_payload(Json{{"QSO_DATE", "20260505"}}, default_settings()));
    ASSERT_FALSE(no_call.ok());
    EXPECT_THAT(no_call.error().toStdString(), testing::HasSubstr("CALL"));
    // A payload that cannot be parsed has to come back as an error result, not as an exception.
    EXPECT_FALSE(renderer.create_qsl("{not json").ok());

    common::set_atomic_write_fault_for_testing([](const QString&) { return QStringLiteral("disk full"); });
    const common::Result<QString> full =
        renderer.create_qsl(make_card_payload(contact(QStringLiteral("YB1ABC")), {}));
    // Cleared before the checks, because an ASSERT that fails would leave the test at once and
    // this fixture has no TearDown to reset the fault for later tests.
    common::set_atomic_write_fault_for_testing({});
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.error(), QStringLiteral("disk full"));
    EXPECT_EQ(workdir.list(QStringLiteral("qsl_output")), QStringList());

    // A picture that is there but unreadable is an error that names the file. Only a missing one
    // leads to the plain slate card.
    workdir.write(QStringLiteral("image/gambar.jpg"), "not a picture");
    const common::Result<QString> broken =
        renderer.create_qsl(make_card_payload(contact(QStringLiteral("YB1ABC")), {}));
    ASSERT_FALSE(broken.ok());
    EXPECT_THAT(broken.error().toStdString(), testing::HasSubstr("gambar.jpg"));
    EXPECT_EQ(workdir.list(QStringLiteral("qsl_output")), QStringList());
}

} // namespace

namespace {

// Converting a number such as 1e300 straight to int is undefined in C++, so the range has to be
// applied before the conversion. The largest unsigned value is a trap of its own: read as signed
// it would be -1 and end at 0 instead of 450.
TEST(CardPositions, OutOfRangeNumbersAreClampedToTheSliderRanges) {
    struct Case {
        const char* what;
        Json value;
        const char* key;
        int expected;
    };
    const std::vector<Case> cases = {
        {"huge fraction", 1e300, "call_x", 800},
        {"huge negative fraction", -1e300, "name_x", 0},
        {"huge fraction down the card", 1e300, "box_y", 450},
        {"largest whole number", std::numeric_limits<long long>::max(), "call_x", 800},
        {"largest unsigned number", std::numeric_limits<unsigned long long>::max(), "call_y", 450},
        {"smallest whole number", std::numeric_limits<long long>::min(), "call_y", 0},
        {"huge number as text", "1e300", "box_x", 800},
        {"negative text", "-5", "name_y", 0},
        {"fraction cut towards zero", 123.9, "call_x", 123},
        {"in range", 450, "call_y", 450},
        {"not a number", "abc", "call_x", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 7 is the fallback and comes back just for text that holds no number. Numbers out of
        // range go to the nearest limit: "-5" gives 0, and 450 is itself allowed for call_y.
        EXPECT_EQ(tandamo::setting_int(Json{{c.key, c.value}}, c.key, 7), c.expected);
    }
}

} // namespace

namespace {

// The value row of a one-contact card at the default place, inside its lines.
const QRect first_value_row(27, 170, 417, 17);

// Takes the contact by value, so the caller's base contact stays unchanged and can be used for
// further rows.
Json at_time(Json qso, const char* time, const char* band, const char* freq) {
    qso["TIME_ON"] = time;
    qso["BAND"] = band;
    qso["FREQ"] = freq;
    return qso;
}

// A station-day's card lists its contacts one value row each, downwards from the box's place; each
// row shows what a card of that contact alone shows in its one row.
TEST_F(CardRendererTest, AStationDayCardListsEveryContactInARowOfItsOwn) {
    write_names(Json::array({{{"call", "YB1ABC"}, {"name", "Budi Santoso"}}}));
    CardRenderer renderer(folders);
    const Json base = contact(QStringLiteral("YB1ABC"));
    // Already in time order, with time, band and frequency all different, so a row drawn twice or
    // in the wrong place would show.
    const std::vector<Json> day = {at_time(base, "011500", "40M", "7.135"),
                                   at_time(base, "023000", "20M", "14.250"),
                                   at_time(base, "044500", "15M", "21.300")};
    const QImage card = renderer.render_card(day, default_settings());
    ASSERT_FALSE(card.isNull());
    // Header and three rows of today's height: 16 + 3 x 19.
    EXPECT_EQ(ink_box(card, is_pure_white, QRect(0, 140, 800, 310)),
              QRect(QPoint(25, 153), QPoint(445, 226)));
    for (size_t row = 0; row < day.size(); ++row) {
        SCOPED_TRACE(row);
        const QImage alone = renderer.render_card(day[row], default_settings());
        // Rows are 19 apart: row 2 is compared at y 170 + 38 = 208 with the single card's row at
        // 170. The background is plain, so what lies under the rows is the same too.
        EXPECT_EQ(card.copy(first_value_row.translated(0, 19 * int(row))), alone.copy(first_value_row));
        // The rows really differ: the first row of another contact is not this one.
        EXPECT_NE(
            alone.copy(first_value_row),
            renderer.render_card(day[(row + 1) % day.size()], default_settings()).copy(first_value_row));
    }
    // Callsign, name and the header row stay where a one-contact card has them.
    const QImage alone = renderer.render_card(day[0], default_settings());
    // Covers y 0 to 169, which ends at the line under the header (153 + 16), just above the first
    // value row.
    EXPECT_EQ(card.copy(0, 0, 800, 170), alone.copy(0, 0, 800, 170));
    // One contact in a list is exactly today's one-contact card.
    EXPECT_EQ(renderer.render_card(std::vector<Json>{day[0]}, default_settings()), alone);
}

TEST_F(CardRendererTest, TheBoxHoldsAsManyRowsAsFitAboveTheCardsBottom) {
    struct Case {
        int box_y;
        int rows;
    };
    // The box starts 3 below box_y; header 16, rows 19, and its last line on the card (y 449 at most).
    const Case cases[] = {{150, 14}, {0, 22}, {411, 1}, {412, 1}, {450, 1}, {392, 2}, {393, 1}};
    CardRenderer renderer(folders);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box_y);
        Json settings = default_settings();
        settings["box_y"] = c.box_y;
        // The rows are what is left above the last line, divided by 19: for box_y 150, (449 - 153
        // - 16) / 19 = 14.7 gives 14. Box_y 392 leaves exactly 38, so 2 rows, and 393 leaves 37,
        // so 1. From 412 on not even one row fits, yet the answer stays 1, so a contact still gets
        // a card.
        EXPECT_EQ(card_rows(settings), c.rows);
        // A single row is returned even when it does not fit, so its box may run off the card and
        // the checks below would not apply.
        if (c.rows > 1) {
            std::vector<Json> day(size_t(c.rows), contact(QStringLiteral("YB1ABC")));
            const QImage card = renderer.render_card(day, settings);
            EXPECT_LE(ink_box(card, is_pure_white, QRect(0, c.box_y, 800, 450)).bottom(), 449);
            // With 19 or more pixels left under the box another row would have fitted. For box_y
            // 150 the last line is at 153 + 16 + 14 x 19 = 435, which leaves 14.
            EXPECT_GE(ink_box(card, is_pure_white, QRect(0, c.box_y, 800, 450)).bottom(), 449 - 18);
        }
    }
}

TEST_F(CardRendererTest, AStationDayOfMoreContactsThanFitGoesOnFurtherCards) {
    std::vector<Json> list;
    for (int i = 0; i < 30; ++i) {
        // Steps of 100 are whole minutes: i = 3 gives "100300" and i = 29 gives "102900", so each
        // time is valid and they rise with the index.
        list.push_back(at_time(contact(QStringLiteral("YB1ABC")),
                               QStringLiteral("%1").arg(100000 + i * 100).toLatin1().constData(), "40M",
                               "7.135"));
    }
    // Index 30, another station on the same day: it must not turn up on the first station's cards.
    list.push_back(contact(QStringLiteral("YC2XYZ")));
    const AdifContacts contacts = AdifContacts::from_list(list);
    CardRenderer renderer(folders);
    const QString output = workdir.file(QStringLiteral("cards"));
    // Contact 3 merely picks the station and day. The cards take in all 30 contacts of that day,
    // whichever of them is named.
    const StationDayCards made = make_station_day_cards(
        renderer, contacts, station_day_of(contacts, size_t(3)), default_settings(), output);
    ASSERT_TRUE(made.status.ok()) << made.status.error().toStdString();
    // 30 contacts at 14 to a card make 14, 14 and 2. The first file has no number and the later
    // ones count from 2.
    ASSERT_EQ(made.made.size(), 3u);
    EXPECT_EQ(made.made[0].file_name, QStringLiteral("QSL_YB1ABC_20260505.pdf"));
    EXPECT_EQ(made.made[1].file_name, QStringLiteral("QSL_YB1ABC_20260505_2.pdf"));
    EXPECT_EQ(made.made[2].file_name, QStringLiteral("QSL_YB1ABC_20260505_3.pdf"));
    EXPECT_EQ(made.made[0].contacts.size(), 14u);
    // The second card goes on where the first ended (0 to 13), so no contact is repeated or
    // skipped.
    EXPECT_EQ(made.made[1].contacts.front(), 14u);
    EXPECT_EQ(made.made[2].contacts, (std::vector<size_t>{28, 29}));
    EXPECT_EQ(workdir.list(QStringLiteral("cards")),
              QStringList({CardIndex::file_name(), "QSL_YB1ABC_20260505.pdf", "QSL_YB1ABC_20260505_2.pdf",
                           "QSL_YB1ABC_20260505_3.pdf"}));

    // The last card is the drawing of its two contacts.
    const QString png = workdir.file(QStringLiteral("last"));
    // At 72 dots per inch a point becomes a pixel, so the page comes out at the card's own 800 x
    // 450. With -singlefile the tool adds only ".png" to the given name, without a page number.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-singlefile"),
         QDir(output).filePath(made.made[2].file_name), png});
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_EQ(page.size(), QSize(800, 450));
    // The page went through JPEG, so the lines are no longer exactly white. The limit of 235 lets
    // them vary while leaving out the box's fill, which is near 190 over the slate.
    const QRect box = ink_box(
        page, [](QRgb p) { return qRed(p) > 235 && qGreen(p) > 235 && qBlue(p) > 235; },
        QRect(0, 140, 800, 310));
    // A header and two rows end at 207. A box with all 14 rows would reach 435.
    EXPECT_NEAR(box.bottom(), 153 + 16 + 2 * 19, 2);

    // A single contact's station-day card is today's card, byte for byte.
    const StationDayCards single = make_station_day_cards(
        renderer, contacts, station_day_of(contacts, size_t(30)), default_settings(), output);
    ASSERT_TRUE(single.status.ok());
    // Draws the same contact by the single-card way, which writes to qsl_output, so the two files
    // do not overwrite each other.
    const common::Result<QString> today =
        renderer.create_qsl(make_card_payload(list[30], default_settings()));
    ASSERT_TRUE(today.ok());
    // Equal bytes also need a PDF free of anything that changes from run to run, such as a
    // creation time.
    EXPECT_EQ(workdir.read(QStringLiteral("cards/QSL_YC2XYZ_20260505.pdf")),
              workdir.read(QStringLiteral("qsl_output/QSL_YC2XYZ_20260505.pdf")));
}

} // namespace
