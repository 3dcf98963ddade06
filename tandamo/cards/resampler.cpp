// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/resampler.h"

#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace tandamo {

namespace {

// Four channels of one pixel, added and scaled together.
using Pixel = float __attribute__((vector_size(16)));

constexpr double lobes = 3.0;

double sinc(double x) {
    if (x == 0.0) {
        return 1.0;
    }
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double lanczos3(double x) {
    return std::abs(x) < lobes ? sinc(x) * sinc(x / lobes) : 0.0;
}

// The source pixels and weights that make up each output pixel along one axis.
struct Taps {
    std::vector<int> first; // first source index per output index
    std::vector<int> count;
    int stride = 0; // weights per output index in `weights`
    std::vector<float> weights;
};

Taps make_taps(int source_size, int target_size) {
    const double scale = double(source_size) / double(target_size);
    // When shrinking, the filter is stretched so that every source pixel contributes.
    const double filter_scale = std::max(1.0, scale);
    const double support = lobes * filter_scale;
    Taps taps;
    taps.stride = int(std::ceil(support)) * 2 + 1;
    taps.first.resize(size_t(target_size));
    taps.count.resize(size_t(target_size));
    taps.weights.assign(size_t(target_size) * size_t(taps.stride), 0.0f);
    for (int x = 0; x < target_size; ++x) {
        const double centre = (x + 0.5) * scale;
        const int lo = std::max(0, int(std::floor(centre - support + 0.5)));
        const int hi = std::min(source_size, int(std::floor(centre + support + 0.5)));
        const int n = std::min(hi - lo, taps.stride);
        double sum = 0.0;
        std::vector<double> w(size_t(std::max(n, 0)));
        for (int k = 0; k < n; ++k) {
            w[size_t(k)] = lanczos3((lo + k + 0.5 - centre) / filter_scale);
            sum += w[size_t(k)];
        }
        float* out = taps.weights.data() + size_t(x) * size_t(taps.stride);
        for (int k = 0; k < n; ++k) {
            out[k] = float(sum != 0.0 ? w[size_t(k)] / sum : 0.0);
        }
        taps.first[size_t(x)] = lo;
        taps.count[size_t(x)] = n;
    }
    return taps;
}

inline Pixel load(QRgb p) {
    return Pixel{float(qBlue(p)), float(qGreen(p)), float(qRed(p)), float(qAlpha(p))};
}

// Rounds to a byte; colours stay within alpha so that the result is valid premultiplied data.
inline QRgb store(Pixel p) {
    auto to_byte = [](float v) { return int(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
    const int a = to_byte(p[3]);
    const int r = std::min(to_byte(p[2]), a);
    const int g = std::min(to_byte(p[1]), a);
    const int b = std::min(to_byte(p[0]), a);
    return qRgba(r, g, b, a);
}

// Runs `work(first, last)` over [0, count) in pieces on the global pool; the calling thread takes
// part, so this is safe from pool threads too.
template <typename Work> void in_parallel(int count, Work work) {
    constexpr int piece = 32;
    std::vector<int> starts;
    for (int first = 0; first < count; first += piece) {
        starts.push_back(first);
    }
    QtConcurrent::blockingMap(starts, [&](int first) { work(first, std::min(count, first + piece)); });
}

} // namespace

QImage lanczos3_resize(const QImage& source, QSize size) {
    if (source.isNull() || size.isEmpty()) {
        return {};
    }
    // RGB32 (opaque, as JPEG pictures decode) is already valid premultiplied data: no copy needed.
    const bool premultiplied =
        source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage src = premultiplied ? source : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sw = src.width();
    const int sh = src.height();
    const int dw = size.width();
    const int dh = size.height();
    const Taps across = make_taps(sw, dw);
    const Taps down = make_taps(sh, dh);

    // Horizontal pass over every source row into a float image dw x sh.
    // Every element is written before it is read, so the buffer is left uninitialised.
    const std::unique_ptr<Pixel[]> middle(new Pixel[size_t(dw) * size_t(sh)]);
    in_parallel(sh, [&](int first_row, int last_row) {
        std::vector<Pixel> row(static_cast<size_t>(sw));
        for (int y = first_row; y < last_row; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            for (int x = 0; x < sw; ++x) {
                row[size_t(x)] = load(line[x]);
            }
            Pixel* out = middle.get() + size_t(y) * size_t(dw);
            for (int x = 0; x < dw; ++x) {
                const Pixel* in = row.data() + across.first[size_t(x)];
                const float* w = across.weights.data() + size_t(x) * size_t(across.stride);
                Pixel acc = {0, 0, 0, 0};
                for (int k = 0, n = across.count[size_t(x)]; k < n; ++k) {
                    acc += in[k] * w[k];
                }
                out[x] = acc;
            }
        }
    });

    // Vertical pass, a whole output row at a time so that memory is read in order.
    QImage result(dw, dh, QImage::Format_ARGB32_Premultiplied);
    // Taken once here: the pieces write disjoint lines and must not detach the image themselves.
    uchar* const bits = result.bits();
    const qsizetype bytes_per_line = result.bytesPerLine();
    in_parallel(dh, [&](int first_row, int last_row) {
        std::vector<Pixel> acc(static_cast<size_t>(dw));
        for (int y = first_row; y < last_row; ++y) {
            std::fill(acc.begin(), acc.end(), Pixel{0, 0, 0, 0});
            const float* w = down.weights.data() + size_t(y) * size_t(down.stride);
            for (int k = 0, n = down.count[size_t(y)]; k < n; ++k) {
                const Pixel* in = middle.get() + size_t(down.first[size_t(y)] + k) * size_t(dw);
                const float weight = w[k];
                for (int x = 0; x < dw; ++x) {
                    acc[size_t(x)] += in[x] * weight;
                }
            }
            auto* line = reinterpret_cast<QRgb*>(bits + y * bytes_per_line);
            for (int x = 0; x < dw; ++x) {
                line[x] = store(acc[size_t(x)]);
            }
        }
    });
    return result;
}

} // namespace tandamo
