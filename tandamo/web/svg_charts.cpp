// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/web/svg_charts.h"

#include <algorithm>

namespace tandamo {

namespace {

// Turns event statistics into SVG markup strings: a bar chart over time, a band by mode grid and a
// ranked bar list. Each chart function first finds its highest count to set the scale, opens the
// picture with svg_open, appends shapes and text_at labels in drawing order, then closes the svg
// element itself. Layout is plain arithmetic on fixed sizes, with y growing downwards, so the
// picture's size must be known before the first element is written. Labels pass through
// markup_text exactly once on their way into the string. Nothing is kept between calls.
constexpr const char* font = "Roboto, Liberation Sans, DejaVu Sans, sans-serif";
constexpr const char* text_color = "#e6e6e6";
constexpr const char* muted_color = "#a0a0a0";
constexpr const char* bar_color = "#3b8ed0";

// QString::number ignores the user's locale, so the decimal separator stays a point; a decimal
// comma would break SVG coordinates. One decimal keeps the half units that centring produces.
QString number(double value) {
    return QString::number(value, 'f', 1);
}

// Leaves the element open, so the caller must append the closing tag. All values go into a single
// arg call, which replaces the markers in one pass; a label that itself contains "%1" is therefore
// not expanded again. The font list goes in unescaped and must stay free of double quotes.
QString svg_open(int width, int height, const QString& label) {
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" width=\"%1\" "
                          "height=\"%2\" role=\"img\" aria-label=\"%3\" font-family=\"%4\">")
        .arg(QString::number(width), QString::number(height), markup_text(label), QLatin1String(font));
}

// Takes raw text and escapes it here, so escaping it beforehand would show entities to the reader.
// `extra` is inserted as it stands right after the last attribute and so must begin with a space.
// `y` is the text's baseline, which is why callers add 4 to centre a label in a row.
QString text_at(double x, double y, const QString& text, const char* anchor, const char* color, int size,
                const char* extra = "") {
    return QStringLiteral(
               "<text x=\"%1\" y=\"%2\" text-anchor=\"%3\" fill=\"%4\" font-size=\"%5\"%6>%7</text>")
        .arg(number(x), number(y), QLatin1String(anchor), QLatin1String(color), QString::number(size),
             QLatin1String(extra), markup_text(text));
}

QString bin_label(const QDateTime& start, common::TimeBins::Size size) {
    switch (size) {
    case common::TimeBins::Size::hour:
        return start.toString(QStringLiteral("yyyy-MM-dd HH:00"));
    case common::TimeBins::Size::day:
        return start.toString(QStringLiteral("yyyy-MM-dd"));
    // Month leaves the switch for the final return, which also gives the function a value on every
    // path.
    case common::TimeBins::Size::month:
        break;
    }
    return start.toString(QStringLiteral("yyyy-MM"));
}

} // namespace

// Works in one pass over the input, so the ampersands it adds are not escaped again. Tabs and line
// breaks fall below 0x20 and are dropped too: "a", newline, "b" becomes "ab".
QString markup_text(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            if (c.unicode() >= 0x20 && c.unicode() != 0x7f && c.unicode() != 0xfffe &&
                c.unicode() != 0xffff) {
                out += c;
            }
        }
    }
    return out;
}

QString time_chart_svg(const common::TimeBins& bins) {
    const int count = int(bins.bins.size());
    // Bars narrow as bins grow in number: 24 bins take 24 * 28 = 672 units, 96 take 96 * 14 =
    // 1344, and 97 drop to 97 * 8 = 776.
    const int bar = count <= 24 ? 28 : count <= 96 ? 14 : 8;
    const int left = 44;
    const int top = 24;
    const int plot_height = 180;
    const int bottom = 28;
    const int width = std::max(400, left + count * bar + 16);
    const int height = top + plot_height + bottom;
    int most = 0;
    for (const common::HourCount& bin : bins.bins) {
        most = std::max(most, bin.count);
    }
    // With no bins or only zero counts the scale is 0, which avoids a division by zero and gives
    // flat bars.
    const double scale = most > 0 ? double(plot_height) / most : 0;
    QString svg = svg_open(width, height, QStringLiteral("Kontak per waktu"));
    // The axis and the highest count, so the bars read without a grid.
    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"%4\"/>")
               .arg(QString::number(left), QString::number(top + plot_height), QString::number(width - 8),
                    QLatin1String(muted_color));
    svg += text_at(left - 6, top + 4, QString::number(most), "end", muted_color, 11);
    svg += text_at(left - 6, top + plot_height, QStringLiteral("0"), "end", muted_color, 11);
    // Axis texts no closer than about 40 units apart.
    const int label_every = std::max(1, (40 + bar - 1) / bar);
    // label_every is 40 / bar rounded up: 2 for 28-unit bars, 3 for 14 and 5 for 8, which puts
    // labels 56, 42 and 40 units apart.
    for (int i = 0; i < count; ++i) {
        const common::HourCount& bin = bins.bins[size_t(i)];
        const double h = bin.count * scale;
        const double x = left + i * bar;
        const QString label = bin_label(bin.hour, bins.size);
        svg += QStringLiteral("<g class=\"bar\" data-label=\"%1\" data-count=\"%2\"><title>%3: %2</title>")
                   .arg(markup_text(label), QString::number(bin.count), markup_text(label));
        // A rect is placed by its top edge, so the height is subtracted from the axis. With a
        // highest count of 10 the scale is 18; a count of 5 is 90 high and starts at 204 - 90 =
        // 114. The inset of 1 on either side leaves a gap of 2 between bars.
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>")
                   .arg(number(x + 1), number(top + plot_height - h), number(bar - 2), number(h),
                        QLatin1String(bar_color));
        // Bars of 8 units are too narrow for a number, so above 96 bins the count is found only in
        // the title and data-count.
        if (bin.count > 0 && bar >= 14) {
            svg += text_at(x + bar / 2.0, top + plot_height - h - 4, QString::number(bin.count), "middle",
                           text_color, 10);
        }
        svg += QLatin1String("</g>");
        if (i % label_every == 0) {
            svg += text_at(x + bar / 2.0, top + plot_height + 16, common::time_bin_axis_label(bin.hour, bins.size, i == 0),
                           "middle", muted_color, 10);
        }
    }
    svg += QLatin1String("</svg>");
    return svg;
}

// Needs one row in counts.counts for each band and one entry in it for each mode, as the cells are
// indexed without a check.
QString band_mode_svg(const common::BandModeCounts& counts) {
    const int left = 90;
    const int top = 30;
    const int cell_w = 72;
    const int cell_h = 28;
    const int columns = int(counts.modes.size());
    const int rows = int(counts.bands.size());
    // The extra column and row hold the totals: 3 modes and 2 bands give 90 + 4 * 72 + 8 = 386 by
    // 30 + 3 * 28 + 8 = 122.
    const int width = left + (columns + 1) * cell_w + 8;
    const int height = top + (rows + 1) * cell_h + 8;
    int most = 0;
    for (const std::vector<int>& row : counts.counts) {
        for (const int n : row) {
            most = std::max(most, n);
        }
    }
    QString svg = svg_open(width, height, QStringLiteral("Kontak per band dan mode"));
    for (int m = 0; m < columns; ++m) {
        const QString mode = counts.modes[m].isEmpty() ? QStringLiteral("?") : counts.modes[m];
        svg += text_at(left + m * cell_w + cell_w / 2.0, top - 10, mode, "middle", text_color, 12,
                       " font-weight=\"bold\"");
    }
    svg += text_at(left + columns * cell_w + cell_w / 2.0, top - 10, QStringLiteral("Jumlah"), "middle",
                   muted_color, 12, " font-weight=\"bold\"");
    // Filled while the rows are drawn, so the totals row can only come after that loop.
    std::vector<int> mode_totals(size_t(columns), 0);
    for (int b = 0; b < rows; ++b) {
        const double y = top + b * cell_h;
        const QString band = counts.bands[b].isEmpty() ? QStringLiteral("?") : counts.bands[b];
        svg += text_at(left - 10, y + cell_h / 2.0 + 4, band, "end", text_color, 12, " font-weight=\"bold\"");
        int total = 0;
        for (int m = 0; m < columns; ++m) {
            const int n = counts.counts[size_t(b)][size_t(m)];
            total += n;
            mode_totals[size_t(m)] += n;
            const double x = left + m * cell_w;
            // The stronger the cell, the more of the accent colour.
            const double opacity = most > 0 && n > 0 ? 0.15 + 0.85 * n / most : 0.0;
            svg += QStringLiteral("<g class=\"cell\" data-label=\"%1 %2\" data-count=\"%3\">")
                       .arg(markup_text(counts.bands[b]), markup_text(counts.modes[m]), QString::number(n));
            // The opacity starts at 0.15 so that even a single contact stands out from an empty
            // cell, which gets 0. With a highest cell of 20, a count of 5 gives 0.15 + 0.85 * 5 /
            // 20 = 0.3625, and 20 gives 1.
            svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\" "
                                  "fill-opacity=\"%6\" stroke=\"#444444\"/>")
                       .arg(number(x), number(y), QString::number(cell_w), QString::number(cell_h),
                            QLatin1String(bar_color), QString::number(opacity, 'f', 2));
            svg += text_at(x + cell_w / 2.0, y + cell_h / 2.0 + 4,
                           n > 0 ? QString::number(n) : QStringLiteral("·"), "middle",
                           n > 0 ? text_color : muted_color, 12);
            svg += QLatin1String("</g>");
        }
        svg += text_at(left + columns * cell_w + cell_w / 2.0, y + cell_h / 2.0 + 4, QString::number(total),
                       "middle", muted_color, 12);
    }
    const double y = top + rows * cell_h;
    svg += text_at(left - 10, y + cell_h / 2.0 + 4, QStringLiteral("Jumlah"), "end", muted_color, 12);
    for (int m = 0; m < columns; ++m) {
        svg += text_at(left + m * cell_w + cell_w / 2.0, y + cell_h / 2.0 + 4,
                       QString::number(mode_totals[size_t(m)]), "middle", muted_color, 12);
    }
    svg += QLatin1String("</svg>");
    return svg;
}

// Draws the entries in the order given and does not sort them; the scale comes from the highest
// count wherever it stands.
QString ranked_bars_svg(const std::vector<common::LabelCount>& ranked, const QString& unknown) {
    const int left = 200;
    const int row_h = 24;
    const int plot_width = 420;
    const int width = left + plot_width + 60;
    // An empty list still gets the height of one row, 32 units, rather than a sliver.
    const int height = std::max(1, int(ranked.size())) * row_h + 8;
    int most = 0;
    for (const common::LabelCount& entry : ranked) {
        most = std::max(most, entry.count);
    }
    QString svg = svg_open(width, height, QStringLiteral("Peringkat"));
    for (size_t i = 0; i < ranked.size(); ++i) {
        const common::LabelCount& entry = ranked[i];
        const QString label = entry.label.isEmpty() ? unknown : entry.label;
        const double y = 4 + double(i) * row_h;
        const double w = most > 0 ? double(plot_width) * entry.count / most : 0;
        svg += QStringLiteral("<g class=\"bar\" data-label=\"%1\" data-count=\"%2\"><title>%1: %2</title>")
                   .arg(markup_text(label), QString::number(entry.count));
        // A long label is cut for the picture; the title keeps it whole.
        const QString shown = label.size() > 28 ? label.left(27) + QChar(0x2026) : label;
        // Labels of up to 28 characters stay whole; longer ones become 27 plus the ellipsis. The
        // cut comes before text_at escapes the text, so it cannot split an entity.
        svg += text_at(left - 8, y + row_h / 2.0 + 4, shown, "end", text_color, 12);
        // Bar lengths are shares of 420: a count of 10 against a highest of 40 gives 105. The
        // minimum of 1 keeps a tiny share visible.
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>")
                   .arg(QString::number(left), number(y + 3), number(std::max(w, 1.0)),
                        QString::number(row_h - 6), QLatin1String(bar_color));
        // The count follows the bar's end; the 60 units added to the width make room for it beside
        // a full-length bar.
        svg +=
            text_at(left + w + 6, y + row_h / 2.0 + 4, QString::number(entry.count), "start", text_color, 12);
        svg += QLatin1String("</g>");
    }
    svg += QLatin1String("</svg>");
    return svg;
}

} // namespace tandamo
