/*
 * Checks the picture behind the card from two sides: that the shipped JPEG is what the drawing
 * program produces, and that the renderer picks the right file. The first test runs the built
 * program and compares its output with the shipped file pixel by pixel. The second draws with one
 * renderer before and after the station's own picture appears, and samples a pixel that no text or
 * box covers.
 */
#include "tandamo/cards/card_renderer.h"
#include "tandamo/cards/default_settings.h"
#include "tandamo/cards/resampler.h"
#include "tests/support/temp_workdir.h"
#include "tests/tandamo/card_test_support.h"

#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <gtest/gtest.h>

using common::Json;
using namespace tandamo;

namespace {

const QString shipped = QStringLiteral(STATION_SOURCE_DIR "/resources/image/gambar.jpg");

class CardBackgroundTest : public test_support::WorkdirTest {};

// The background that ships is the picture its program draws, a card-sized JPEG of modest size.
TEST_F(CardBackgroundTest, TheShippedBackgroundIsWhatItsProgramDraws) {
    QImageReader reader(shipped);
    // Format and size come from the file's header, without decoding the picture.
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(800, 450));
    EXPECT_LT(QFileInfo(shipped).size(), 100 * 1024);

    const QString drawn = workdir.file(QStringLiteral("drawn.jpg"));
    QProcess program;
    program.start(QStringLiteral(STATION_BIN_DIR "/card_background"), {drawn});
    // This is also false when the program could not be started, so the exit code is read only
    // after a real run.
    ASSERT_TRUE(program.waitForFinished(30000));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QImage ours(drawn);
    const QImage theirs(shipped);
    // The loop below uses one set of coordinates for both images, so their sizes must agree first.
    ASSERT_EQ(ours.size(), theirs.size());
    int worst = 0;
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb a = ours.pixel(x, y);
            const QRgb b = theirs.pixel(x, y);
            // Keeps the largest difference in a single channel: (30, 39, 46) against (31, 39, 44)
            // gives 2.
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    }
    // JPEG coding is lossy, so a small rounding difference is let through, while a changed drawing
    // would go well past it.
    EXPECT_LE(worst, 2);
}

// Without a picture of the station's own, the card is drawn on the shipped one; the station's
// "image/gambar.jpg" wins.
TEST_F(CardBackgroundTest, TheStationsOwnPictureWinsOverTheShippedOne) {
    ASSERT_TRUE(card_test::install_card_fonts(workdir.path()));
    CardRenderer renderer({workdir.path(), workdir.file(QStringLiteral("program")),
                           QStringLiteral(STATION_SOURCE_DIR "/resources")});
    const Json qso = {{"CALL", "YB1ABC"}, {"QSO_DATE", "20260505"}};
    // The same resize the renderer is expected to use, so the pixels can be compared exactly.
    const QImage expected = lanczos3_resize(QImage(shipped), QSize(800, 450));
    const QPoint corner(700, 40); // clear of every text and of the box
    EXPECT_EQ(renderer.render_card(qso, default_settings()).pixel(corner), expected.pixel(corner));

    QImage own(160, 90, QImage::Format_RGB32);
    own.fill(QColor(200, 30, 30));
    QDir().mkpath(workdir.file(QStringLiteral("image")));
    ASSERT_TRUE(own.save(workdir.file(QStringLiteral("image/gambar.jpg")), "JPEG", 95));
    // The same renderer draws again, so the station's picture has to be looked for at each card
    // and not just at construction.
    const QColor now = renderer.render_card(qso, default_settings()).pixelColor(corner);
    EXPECT_NEAR(now.red(), 200, 4);
    EXPECT_NEAR(now.green(), 30, 4);
}

} // namespace
