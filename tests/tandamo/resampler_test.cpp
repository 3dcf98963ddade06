// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/resampler.h"

#include <QRandomGenerator>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

using tandamo::lanczos3_resize;

namespace {

// Lanczos-3 weights straight from the definition, over every source pixel.
double kernel(double x) {
    // The value at 0 is the limit of sin(x)/x, given by hand because the division would be 0/0.
    auto sinc = [](double v) {
        return v == 0 ? 1.0 : std::sin(std::numbers::pi * v) / (std::numbers::pi * v);
    };
    // The kernel goes below zero between 1 and 2: at 1.5 it is sinc(1.5) * sinc(0.5), about -0.212
    // * 0.637 = -0.135. This is why results can leave 0..255 and need the clamp in reference().
    return std::abs(x) < 3 ? sinc(x) * sinc(x / 3) : 0.0;
}

// Row i holds the share of each source pixel in output pixel i, along one axis.
std::vector<std::vector<double>> weights(int from, int to) {
    const double scale = double(from) / to;
    // Shrinking widens the kernel so that no source pixel is skipped: from 24 to 6 it reaches 3 *
    // 4 = 12 source pixels to each side. Enlarging keeps the plain reach of 3.
    const double stretch = std::max(1.0, scale);
    std::vector<std::vector<double>> rows(static_cast<size_t>(to),
                                          std::vector<double>(static_cast<size_t>(from)));
    for (int i = 0; i < to; ++i) {
        double sum = 0;
        for (int j = 0; j < from; ++j) {
            // Distances run between pixel centres. From 24 to 6, output 0 has its centre at 0.5 *
            // 4 = 2, and source pixel 1 at 1.5, so the kernel is taken at -0.5 / 4 = -0.125.
            rows[size_t(i)][size_t(j)] = kernel((j + 0.5 - (i + 0.5) * scale) / stretch);
            sum += rows[size_t(i)][size_t(j)];
        }
        // Makes each row add up to 1; otherwise pixels near an edge, where part of the kernel
        // falls outside the image, would come out too dark or too bright.
        for (double& w : rows[size_t(i)]) {
            w /= sum;
        }
    }
    return rows;
}

// Expected grey level of every output pixel of a grey, opaque source.
std::vector<double> reference(const QImage& source, QSize size) {
    const auto across = weights(source.width(), size.width());
    const auto down = weights(source.height(), size.height());
    std::vector<double> out(static_cast<size_t>(size.width() * size.height()));
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            double v = 0;
            for (int sy = 0; sy < source.height(); ++sy) {
                for (int sx = 0; sx < source.width(); ++sx) {
                    // Reads red alone, which stands for the whole pixel only because the source is
                    // grey.
                    v += down[size_t(y)][size_t(sy)] * across[size_t(x)][size_t(sx)] *
                         qRed(source.pixel(sx, sy));
                }
            }
            // Clamped once, after both axes are summed, so that negative shares still count in the
            // sum.
            out[size_t(y * size.width() + x)] = std::clamp(v, 0.0, 255.0);
        }
    }
    return out;
}

QImage grey_noise(QSize size, int low, int high) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // bounded() leaves out its upper limit, so the + 1 lets high itself occur.
            const int v = low + int(random.bounded(high - low + 1));
            image.setPixel(x, y, qRgb(v, v, v));
        }
    }
    return image;
}

void expect_matches_reference(const QImage& source, QSize size) {
    const QImage result = lanczos3_resize(source, size);
    ASSERT_EQ(result.size(), size);
    const std::vector<double> expected = reference(source, size);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb p = result.pixel(x, y);
            // One level of difference leaves room for rounding to 8 bits.
            ASSERT_NEAR(qRed(p), expected[size_t(y * size.width() + x)], 1.0) << "at " << x << "," << y;
            ASSERT_EQ(qRed(p), qGreen(p));
            ASSERT_EQ(qAlpha(p), 255);
        }
    }
}

TEST(Lanczos3Resize, MatchesTheFilterComputedFromItsDefinition) {
    struct Case {
        const char* what;
        QSize from;
        QSize to;
    };
    const Case cases[] = {
        {"shrinking by a fraction", {40, 30}, {13, 7}},
        {"shrinking by a whole factor", {24, 24}, {6, 8}},
        {"enlarging", {9, 5}, {31, 17}},
        {"shrinking one way, enlarging the other", {30, 6}, {11, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Levels from 60 to 190 leave room on both sides for overshoot before clipping sets in.
        expect_matches_reference(grey_noise(c.from, 60, 190), c.to);
    }
}

TEST(Lanczos3Resize, SpreadsAnImpulseByTheKernelAndClipsItsNegativeLobes) {
    QImage impulse(15, 15, QImage::Format_RGB32);
    impulse.fill(Qt::black);
    impulse.setPixel(7, 7, qRgb(255, 255, 255));
    expect_matches_reference(impulse, {31, 31});
    expect_matches_reference(impulse, {5, 5});
}

TEST(Lanczos3Resize, KeepsConstantImagesAndIsTheIdentityAtTheSameSize) {
    QImage constant(37, 23, QImage::Format_ARGB32);
    constant.fill(QColor(12, 200, 99));
    for (const QSize size : {QSize(800, 450), QSize(5, 3), QSize(37, 23)}) {
        // QImage's == compares formats as well, so this also fixes the format of the result.
        QImage expected(size, QImage::Format_ARGB32_Premultiplied);
        expected.fill(QColor(12, 200, 99));
        EXPECT_EQ(lanczos3_resize(constant, size), expected) << size.width() << "x" << size.height();
    }
    const QImage noise = grey_noise({17, 11}, 0, 255);
    // At the same size the centres lie whole pixels apart, where the kernel is 1 at 0 and 0
    // elsewhere, so each pixel keeps its value.
    EXPECT_EQ(lanczos3_resize(noise, noise.size()),
              noise.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST(Lanczos3Resize, DoesNotBleedTheColourOfTransparentPixels) {
    // Left half opaque red, right half fully transparent with a green colour value.
    QImage source(20, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 20; ++x) {
            source.setPixel(x, y, x < 10 ? qRgba(255, 0, 0, 255) : qRgba(0, 255, 0, 0));
        }
    }
    // Converted back from premultiplied colour, so that red and green are read at full strength
    // even where alpha is low.
    const QImage result = lanczos3_resize(source, {7, 3}).convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < 7; ++x) {
        const QRgb p = result.pixel(x, 1);
        EXPECT_LE(qGreen(p), 1) << "at " << x;
        // At alpha 0 a pixel has no colour left to check.
        if (qAlpha(p) > 0) {
            EXPECT_GE(qRed(p), 250) << "at " << x;
        }
    }
}

TEST(Lanczos3Resize, GivesNothingForNothing) {
    EXPECT_TRUE(lanczos3_resize(QImage(), {10, 10}).isNull());
    EXPECT_TRUE(lanczos3_resize(grey_noise({4, 4}, 0, 9), {0, 10}).isNull());
}

} // namespace
