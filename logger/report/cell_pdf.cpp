// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/report/cell_pdf.h"

#include "common/atomic_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <fcntl.h>
#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <unordered_map>

namespace logger {

namespace {

constexpr double points_per_mm = 72.0 / 25.4;
constexpr double cell_padding = 1.0;  // mm between a cell's side and its text
constexpr double line_width = 0.2;    // mm
constexpr char32_t first_code = 0x20; // WinAnsi shows nothing below the space
constexpr HPDF_UINT pages_per_node = 1000;

double pt(double mm) {
    return mm * points_per_mm;
}

int style_index(FontStyle style) {
    return static_cast<int>(style);
}

// A finished page's content, kept in the spool file: libharu reads it back through these when it
// writes the document.
struct SpooledContent {
    int fd = -1;
    off_t offset = 0;
    HPDF_UINT32 size = 0;
    HPDF_UINT32 position = 0;
};

SpooledContent& spooled(HPDF_Stream stream) {
    return *static_cast<SpooledContent*>(stream->attr);
}

HPDF_STATUS read_spooled(HPDF_Stream stream, HPDF_BYTE* bytes, HPDF_UINT* size) {
    SpooledContent& content = spooled(stream);
    const HPDF_UINT count = std::min<HPDF_UINT>(*size, content.size - content.position);
    if (count > 0 &&
        ::pread(content.fd, bytes, count, content.offset + content.position) != static_cast<ssize_t>(count)) {
        *size = 0;
        return HPDF_FILE_IO_ERROR;
    }
    content.position += count;
    *size = count;
    return content.position >= content.size ? HPDF_STREAM_EOF : HPDF_OK;
}

HPDF_STATUS seek_spooled(HPDF_Stream stream, HPDF_INT position, HPDF_WhenceMode mode) {
    SpooledContent& content = spooled(stream);
    const qint64 to = mode == HPDF_SEEK_SET   ? position
                      : mode == HPDF_SEEK_CUR ? qint64{content.position} + position
                                              : qint64{content.size} + position;
    if (to < 0 || to > content.size) {
        return HPDF_FILE_IO_ERROR;
    }
    content.position = static_cast<HPDF_UINT32>(to);
    return HPDF_OK;
}

HPDF_INT32 tell_spooled(HPDF_Stream stream) {
    return static_cast<HPDF_INT32>(spooled(stream).position);
}

HPDF_UINT32 size_of_spooled(HPDF_Stream stream) {
    return spooled(stream).size;
}

// libharu adds a filter list to a content stream as it writes it; once written it is of no more
// use, and dropping it keeps the writing of a document of many pages from growing by one a page.
HPDF_STATUS drop_filter_list(HPDF_Dict contents) {
    HPDF_Dict_RemoveElement(contents, "Filter");
    return HPDF_OK;
}

// An unnamed file in `folder`, or one whose name is gone as soon as it is open.
int open_spool(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    int fd = ::open(path.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".logbook-XXXXXX")));
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) {
            ::unlink(name.constData());
        }
    }
    return fd;
}

} // namespace

struct CellPdf::Impl {
    HPDF_Doc doc = nullptr;
    HPDF_Page page = nullptr;
    std::array<HPDF_Font, 3> core_fonts{};
    std::array<HPDF_Font, 3> unicode_faces{};
    // The one resource dictionary of every page, and its font dictionary.
    HPDF_Dict resources = nullptr;
    HPDF_Dict fonts_used = nullptr;
    std::function<UnicodeFonts()> find_fonts;
    std::optional<UnicodeFonts> fonts;          // asked once
    std::unordered_map<char32_t, char> winansi; // code point to byte, from libharu's own table

    HPDF_STATUS error = HPDF_OK;
    HPDF_STATUS error_detail = 0;
    QString failure;

    FontStyle style = FontStyle::regular;
    double size = 10.0;
    std::array<double, 3> color{0, 0, 0};

    // Border lines of the current page, in points: a line at `at` from `from` to `to`, in units of
    // 1/10000 pt so that the shared edges of neighbouring cells meet exactly.
    struct Segment {
        long long at, from, to;
        bool operator<(const Segment& other) const {
            return at != other.at ? at < other.at : from < other.from;
        }
    };
    std::vector<Segment> horizontal, vertical;
    bool in_text = false;

    int spool_fd = -1;
    off_t spool_end = 0;
    HPDF_Page spooled_page = nullptr;         // the last page spooled, which takes nothing more
    std::deque<SpooledContent> spooled_pages; // the streams point at their entries

    ~Impl() {
        if (spool_fd >= 0) {
            ::close(spool_fd);
        }
    }

    // Moves the finished page's content from its memory stream to the spool file.
    void spool_page() {
        auto* attr = static_cast<HPDF_PageAttr>(page->attr);
        HPDF_Stream memory = attr->contents->stream;
        SpooledContent content{spool_fd, spool_end, 0, 0};
        for (HPDF_UINT i = 0; i < HPDF_MemStream_GetBufCount(memory); ++i) {
            HPDF_UINT length = 0;
            const HPDF_BYTE* bytes = HPDF_MemStream_GetBufPtr(memory, i, &length);
            if (::pwrite(spool_fd, bytes, length, content.offset + content.size) !=
                static_cast<ssize_t>(length)) {
                // Kept in memory, as without a spool file.
                return;
            }
            content.size += length;
        }
        spooled_pages.push_back(content);
        HPDF_Stream reader = HPDF_CallbackReader_New(page->mmgr, read_spooled, seek_spooled, tell_spooled,
                                                     size_of_spooled, &spooled_pages.back());
        if (reader == nullptr) {
            spooled_pages.pop_back();
            return;
        }
        spool_end += content.size;
        spooled_page = page;
        HPDF_Stream_Free(memory);
        // Nothing is written to a finished page; a reader takes no writes should anything try.
        attr->contents->stream = reader;
        attr->stream = reader;
        attr->contents->after_write_fn = drop_filter_list;
    }

    // libharu gives each page a resource dictionary of its own, with its own procedure sets and font names,
    // and its own media box: a few kilobytes a page that a logbook of tens of thousands of pages holds until
    // it is written. Every page here is of one size and draws from the same few fonts, so the pages share
    // one resource dictionary, and the size is set once at the root of the page tree, which every page
    // inherits.
    bool share_page_resources() {
        HPDF_MMgr mmgr = doc->mmgr;
        resources = HPDF_Dict_New(mmgr);
        if (resources == nullptr || HPDF_Xref_Add(doc->xref, resources) != HPDF_OK) {
            return false;
        }
        HPDF_Array procedure_sets = HPDF_Array_New(mmgr);
        if (procedure_sets == nullptr || HPDF_Dict_Add(resources, "ProcSet", procedure_sets) != HPDF_OK) {
            return false;
        }
        for (const char* name : {"PDF", "Text", "ImageB", "ImageC", "ImageI"}) {
            if (HPDF_Array_AddName(procedure_sets, name) != HPDF_OK) {
                return false;
            }
        }
        fonts_used = HPDF_Dict_New(mmgr);
        if (fonts_used == nullptr || HPDF_Dict_Add(resources, "Font", fonts_used) != HPDF_OK) {
            return false;
        }
        const HPDF_Box box{0, 0, static_cast<HPDF_REAL>(pt(CellPdf::page_width)),
                           static_cast<HPDF_REAL>(pt(CellPdf::page_height))};
        HPDF_Array media_box = HPDF_Box_Array_New(mmgr, box);
        return media_box != nullptr && HPDF_Dict_Add(doc->root_pages, "MediaBox", media_box) == HPDF_OK;
    }
    // The new page takes the shared resources in place of its own (which go), and the inherited size.
    bool use_shared_resources() {
        if (HPDF_Dict_Add(page, "Resources", resources) != HPDF_OK ||
            HPDF_Dict_RemoveElement(page, "MediaBox") != HPDF_OK) {
            return false;
        }
        // Where libharu names the fonts a page uses: one list of names for the whole document.
        static_cast<HPDF_PageAttr>(page->attr)->fonts = fonts_used;
        return true;
    }

    static long long units(double points) { return std::llround(points * 10000.0); }
    static HPDF_REAL points(long long u) { return static_cast<HPDF_REAL>(static_cast<double>(u) / 10000.0); }

    void add_border(double left, double bottom, double width, double height) {
        const long long x0 = units(left), x1 = units(left + width), y0 = units(bottom),
                        y1 = units(bottom + height);
        horizontal.push_back({y0, x0, x1});
        horizontal.push_back({y1, x0, x1});
        vertical.push_back({x0, y0, y1});
        vertical.push_back({x1, y0, y1});
    }
    void begin_text() {
        if (!in_text) {
            HPDF_Page_BeginText(page);
            in_text = true;
        }
    }
    void end_text() {
        if (in_text) {
            HPDF_Page_EndText(page);
            in_text = false;
        }
    }
    // Ends the page's text and strokes its borders: overlapping and touching pieces of one line
    // become one line. Square line ends close the corners as a rectangle's corners are closed.
    // The page is then done: its content goes to the spool file, if there is one.
    void finish_page() {
        if (page == nullptr || page == spooled_page) {
            return;
        }
        end_text();
        if (!horizontal.empty()) {
            HPDF_Page_SetLineCap(page, HPDF_PROJECTING_SCUARE_END);
            const auto draw = [this](std::vector<Segment>& segments, bool is_horizontal) {
                std::sort(segments.begin(), segments.end());
                for (size_t i = 0; i < segments.size();) {
                    Segment line = segments[i++];
                    while (i < segments.size() && segments[i].at == line.at && segments[i].from <= line.to) {
                        line.to = std::max(line.to, segments[i++].to);
                    }
                    if (is_horizontal) {
                        HPDF_Page_MoveTo(page, points(line.from), points(line.at));
                        HPDF_Page_LineTo(page, points(line.to), points(line.at));
                    } else {
                        HPDF_Page_MoveTo(page, points(line.at), points(line.from));
                        HPDF_Page_LineTo(page, points(line.at), points(line.to));
                    }
                }
                segments.clear();
            };
            draw(horizontal, true);
            draw(vertical, false);
            HPDF_Page_Stroke(page);
        }
        if (spool_fd >= 0 && error == HPDF_OK) {
            spool_page();
        }
    }

    // What the current page's graphics state holds, to write each change once.
    HPDF_Font page_font = nullptr;
    double page_size = 0;
    double page_scale = 100;
    std::array<double, 3> page_color{0, 0, 0};

    // libharu reports every error here; the first one is kept.
    static void record_error(HPDF_STATUS code, HPDF_STATUS detail, void* user_data) {
        auto* impl = static_cast<Impl*>(user_data);
        if (impl->error == HPDF_OK) {
            impl->error = code;
            impl->error_detail = detail;
        }
    }

    // libharu's internal calls only note a failure in the document, without telling the handler.
    void take_document_error() {
        if (error == HPDF_OK) {
            error = HPDF_GetError(doc);
            error_detail = HPDF_GetErrorDetail(doc);
            if (error == HPDF_OK) {
                error = HPDF_INVALID_OBJECT;
            }
        }
    }

    bool failed() const { return error != HPDF_OK || !failure.isEmpty(); }
    QString error_text() const {
        return QCoreApplication::translate("logger::Report", "libharu gagal (kode 0x%1, detail %2)")
            .arg(static_cast<unsigned>(error), 4, 16, QChar(u'0'))
            .arg(static_cast<unsigned>(error_detail));
    }

    std::optional<std::string> to_winansi(const QString& text) const {
        std::string bytes;
        bytes.reserve(static_cast<size_t>(text.size()));
        for (const char32_t c : text.toUcs4()) {
            if (c >= first_code && c < 0x7f) {
                bytes.push_back(static_cast<char>(c));
                continue;
            }
            const auto it = winansi.find(c);
            if (it == winansi.end()) {
                return std::nullopt;
            }
            bytes.push_back(it->second);
        }
        return bytes;
    }

    HPDF_Font unicode_face(FontStyle wanted, const QString& text) {
        if (!fonts) {
            fonts = find_fonts ? find_fonts() : UnicodeFonts{};
        }
        if (!fonts->found()) {
            failure = QCoreApplication::translate("logger::Report",
                                                  "tidak ada font Unicode (DejaVu Sans) untuk menulis \"%1\"")
                          .arg(text);
            return nullptr;
        }
        HPDF_Font& face = unicode_faces[static_cast<size_t>(style_index(wanted))];
        if (face == nullptr) {
            QString file = wanted == FontStyle::bold     ? fonts->bold
                           : wanted == FontStyle::italic ? fonts->italic
                                                         : fonts->regular;
            if (file.isEmpty()) {
                file = fonts->regular;
            }
            const char* name = HPDF_LoadTTFontFromFile(doc, file.toLocal8Bit().constData(), HPDF_TRUE);
            if (name == nullptr) {
                failure =
                    QCoreApplication::translate("logger::Report", "font %1 tidak dapat dimuat").arg(file);
                return nullptr;
            }
            face = HPDF_GetFont(doc, name, "UTF-8");
        }
        return face;
    }

    void use_font(HPDF_Font font, double size_pt, double scale) {
        if (font != page_font || size_pt != page_size) {
            HPDF_Page_SetFontAndSize(page, font, static_cast<HPDF_REAL>(size_pt));
            page_font = font;
            page_size = size_pt;
        }
        if (scale != page_scale) {
            HPDF_Page_SetHorizontalScalling(page, static_cast<HPDF_REAL>(scale));
            page_scale = scale;
        }
        if (color != page_color) {
            HPDF_Page_SetRGBFill(page, static_cast<HPDF_REAL>(color[0]), static_cast<HPDF_REAL>(color[1]),
                                 static_cast<HPDF_REAL>(color[2]));
            page_color = color;
        }
    }
};

CellPdf::CellPdf(std::function<UnicodeFonts()> unicode_fonts) : impl_(std::make_unique<Impl>()) {
    impl_->find_fonts = std::move(unicode_fonts);
    impl_->doc = HPDF_New(&Impl::record_error, impl_.get());
    if (impl_->doc == nullptr) {
        impl_->failure = QCoreApplication::translate("logger::Report", "dokumen PDF tidak dapat dibuat");
        return;
    }
    HPDF_SetCompressionMode(impl_->doc, HPDF_COMP_ALL);
    // One page list holds at most 8191 pages; a tree of lists of this many holds any logbook.
    HPDF_SetPagesConfiguration(impl_->doc, pages_per_node);
    HPDF_UseUTFEncodings(impl_->doc);
    if (!impl_->share_page_resources()) {
        impl_->take_document_error();
        return;
    }
    const char* faces[] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique"};
    for (size_t i = 0; i < impl_->core_fonts.size(); ++i) {
        impl_->core_fonts[i] = HPDF_GetFont(impl_->doc, faces[i], "WinAnsiEncoding");
    }
    if (HPDF_Encoder encoder = HPDF_GetEncoder(impl_->doc, "WinAnsiEncoding")) {
        for (unsigned byte = 0x80; byte <= 0xff; ++byte) {
            const HPDF_UNICODE code = HPDF_Encoder_GetUnicode(encoder, static_cast<HPDF_UINT16>(byte));
            if (code >= first_code) {
                impl_->winansi.emplace(code, static_cast<char>(byte));
            }
        }
    }
}

CellPdf::~CellPdf() {
    if (impl_->doc != nullptr) {
        HPDF_Free(impl_->doc);
    }
}

void CellPdf::spool_pages_to(const QString& folder) {
    if (impl_->spool_fd < 0) {
        impl_->spool_fd = open_spool(folder);
    }
}

void CellPdf::add_page() {
    if (impl_->failed()) {
        return;
    }
    impl_->finish_page();
    impl_->page = HPDF_AddPage(impl_->doc);
    if (impl_->page == nullptr) {
        return;
    }
    if (!impl_->use_shared_resources()) {
        impl_->take_document_error();
        return;
    }
    HPDF_Page_SetLineWidth(impl_->page, static_cast<HPDF_REAL>(pt(line_width)));
    impl_->page_font = nullptr;
    impl_->page_size = 0;
    impl_->page_scale = 100;
    impl_->page_color = {0, 0, 0};
    ++page_count_;
    x_ = margin;
    y_ = margin;
}

void CellPdf::set_font(FontStyle style, double size_pt) {
    impl_->style = style;
    impl_->size = size_pt;
}

void CellPdf::set_text_color(int red, int green, int blue) {
    impl_->color = {red / 255.0, green / 255.0, blue / 255.0};
}

void CellPdf::cell(double width, double height, const QString& text, Border border, Align align) {
    if (impl_->failed() || impl_->page == nullptr) {
        return;
    }
    if (width <= 0) {
        width = page_width - margin - x_;
    }
    if (auto_page_break_ && y_ + height > page_height - break_margin) {
        const double x = x_;
        add_page();
        x_ = x;
        if (impl_->failed()) {
            return;
        }
    }
    HPDF_Page page = impl_->page;
    const double top = page_height - y_; // in points, PDF counts upwards from the bottom
    if (border == Border::all) {
        impl_->add_border(pt(x_), pt(top - height), pt(width), pt(height));
    }
    if (!text.isEmpty()) {
        HPDF_Font font = nullptr;
        std::string bytes;
        if (auto winansi = impl_->to_winansi(text)) {
            font = impl_->core_fonts[static_cast<size_t>(style_index(impl_->style))];
            bytes = std::move(*winansi);
        } else {
            font = impl_->unicode_face(impl_->style, text);
            bytes = text.toStdString();
        }
        if (font == nullptr || impl_->failed()) {
            return;
        }
        const HPDF_TextWidth measured = HPDF_Font_TextWidth(
            font, reinterpret_cast<const HPDF_BYTE*>(bytes.data()), static_cast<HPDF_UINT>(bytes.size()));
        const double text_mm = measured.width * impl_->size / 1000.0 / points_per_mm;
        const double room = width - 2 * cell_padding;
        // libharu refuses scalings below 10 %; a text that would need less overflows instead.
        const double scale = text_mm > room && room > 0 ? std::max(room / text_mm, 0.1) : 1.0;
        const double drawn = text_mm * scale;
        const double left = align == Align::left    ? x_ + cell_padding
                            : align == Align::right ? x_ + width - cell_padding - drawn
                                                    : x_ + (width - drawn) / 2;
        // The baseline sits a little below the cell's middle, so capitals look centred.
        const double baseline = y_ + height / 2 + 0.3 * impl_->size / points_per_mm;
        impl_->begin_text();
        impl_->use_font(font, impl_->size, scale * 100);
        HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(pt(left)),
                          static_cast<HPDF_REAL>(pt(page_height - baseline)), bytes.c_str());
    }
    x_ += width;
}

void CellPdf::line_break(double height) {
    x_ = margin;
    y_ += height;
}

void CellPdf::move_above_bottom(double distance) {
    x_ = margin;
    y_ = page_height - distance;
}

common::Result<QByteArray> CellPdf::finish() {
    using Failure = common::Result<QByteArray>;
    if (!impl_->failure.isEmpty()) {
        return Failure::failure(impl_->failure);
    }
    impl_->finish_page();
    if (impl_->error == HPDF_OK) {
        HPDF_SaveToStream(impl_->doc);
    }
    QByteArray bytes;
    if (impl_->error == HPDF_OK) {
        bytes.resize(static_cast<qsizetype>(HPDF_GetStreamSize(impl_->doc)));
        HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
        const HPDF_STATUS read =
            HPDF_ReadFromStream(impl_->doc, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
        // Reading the whole stream in one go ends with its end-of-stream status.
        if (read != HPDF_OK && read != HPDF_STREAM_EOF) {
            impl_->error = read;
        }
        bytes.resize(static_cast<qsizetype>(size));
    }
    if (impl_->error != HPDF_OK) {
        return Failure::failure(impl_->error_text());
    }
    return bytes;
}

common::Status CellPdf::finish_to_file(const QString& path) {
    if (!impl_->failure.isEmpty()) {
        return common::Status::failure(impl_->failure);
    }
    impl_->finish_page();
    return common::write_file_atomically_with(path, [this](const QString& temporary) {
        if (impl_->error == HPDF_OK) {
            HPDF_SaveToFile(impl_->doc, QFile::encodeName(temporary).constData());
        }
        return impl_->error == HPDF_OK ? common::Status::success()
                                       : common::Status::failure(impl_->error_text());
    });
}

} // namespace logger
