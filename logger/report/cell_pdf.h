// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"
#include "logger/report/unicode_fonts.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace logger {

enum class FontStyle { regular, bold, italic };
enum class Align { left, centre, right };
enum class Border { none, all };

// Landscape A4 pages laid out in millimetres from the top-left corner, filled with text cells
// in rows, over libharu. A page's texts share one text object, and its cell borders are drawn
// when the page is done, as the lines they make up: a big table costs a few operators per cell. Text goes out
// in the core Helvetica faces with WinAnsi encoding; a text that WinAnsi cannot show is drawn in an embedded
// Unicode TrueType face instead, so a document of WinAnsi texts only stays a pure core-font PDF. The first
// failure (a libharu error, or a text that needs a Unicode face when there is none) stops all further drawing
// and is returned by `finish`.
class CellPdf {
public:
    static constexpr double page_width = 297.0;
    static constexpr double page_height = 210.0;
    static constexpr double margin = 10.0;       // left, top and right
    static constexpr double break_margin = 20.0; // cells never reach below this from the bottom

    // `unicode_fonts` is asked at most once, when the first text needs it.
    explicit CellPdf(std::function<UnicodeFonts()> unicode_fonts = find_unicode_fonts);
    ~CellPdf();
    CellPdf(const CellPdf&) = delete;
    CellPdf& operator=(const CellPdf&) = delete;

    void add_page();
    void set_font(FontStyle style, double size_pt);
    void set_text_color(int red, int green, int blue);
    // A cell of `width` × `height` mm at the current position (width 0: up to the right
    // margin). Left and right aligned texts keep 1 mm from the side; a text wider than the cell
    // is narrowed to fit. Moves the position to the cell's right side. Starts a new page first
    // when the cell would reach below the break margin and automatic page breaks are on.
    void cell(double width, double height, const QString& text, Border border, Align align);
    // Back to the left margin, `height` mm lower.
    void line_break(double height);
    // To the left margin, `distance` mm above the bottom edge of the current page.
    void move_above_bottom(double distance);
    void set_auto_page_break(bool on) { auto_page_break_ = on; }
    bool auto_page_break() const { return auto_page_break_; }

    double text_width() const { return page_width - 2 * margin; }
    int page_count() const { return page_count_; }

    // From now on the content of each finished page goes to an unnamed temporary file in `folder`
    // (gone with this object, also when the program is killed) instead of staying in memory until
    // the document is written: a logbook of tens of thousands of pages then holds only their
    // small page objects. Where no such file can be made the pages stay in memory.
    void spool_pages_to(const QString& folder);

    // The whole PDF, or the first failure's message.
    common::Result<QByteArray> finish();
    // Writes the whole PDF to the file at `path` (replaced whole, atomically), without holding it in
    // memory; or the first failure's message.
    common::Status finish_to_file(const QString& path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    double x_ = margin;
    double y_ = margin;
    bool auto_page_break_ = true;
    int page_count_ = 0;
};

} // namespace logger
