// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers shared by the card renderer's tests and benchmarks.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QString>
#include <functional>

namespace card_test {

inline const QString liberation_dir = QStringLiteral("/usr/share/fonts/truetype/liberation");

// There is no Arial on the build machines: Liberation Sans has its metrics.
inline bool install_card_fonts(const QString& folder) {
    QDir().mkpath(folder);
    QFile::remove(folder + QStringLiteral("/arial.ttf"));
    QFile::remove(folder + QStringLiteral("/arialbd.ttf"));
    return QFile::copy(liberation_dir + QStringLiteral("/LiberationSans-Regular.ttf"),
                       folder + QStringLiteral("/arial.ttf")) &&
           QFile::copy(liberation_dir + QStringLiteral("/LiberationSans-Bold.ttf"),
                       folder + QStringLiteral("/arialbd.ttf"));
}

// A photo-like picture: smooth colour gradients with fine noise and some hard edges.
inline QImage photo_like(int width, int height, quint32 seed = 7) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(24)) - 12;
            const bool stripe = ((x * 16 / width) + (y * 9 / height)) % 5 == 0;
            const int r = std::clamp(40 + 150 * x / width + noise + (stripe ? 50 : 0), 0, 255);
            const int g = std::clamp(70 + 100 * y / height + noise, 0, 255);
            const int b = std::clamp(160 - 80 * x / width + noise, 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

// Smallest rectangle holding every pixel of `image` inside `area` that satisfies `ink`.
inline QRect ink_box(const QImage& image, const std::function<bool(QRgb)>& ink, QRect area = {}) {
    if (area.isNull()) {
        area = image.rect();
    }
    area &= image.rect();
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (ink(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return left == INT_MAX ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace card_test
