// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/card_renderer.h"

#include "common/atomic_file.h"
#include "common/paths.h"
#include "tandamo/cards/card_fonts.h"
#include "tandamo/cards/card_pdf.h"
#include "tandamo/cards/console.h"
#include "tandamo/cards/file_stamp.h"
#include "tandamo/cards/name_lookup.h"
#include "tandamo/cards/resampler.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <string_view>

namespace tandamo {

namespace {

using common::Json;

// Layout of the card, in card pixels.
constexpr QColor plain_background(30, 39, 46);
constexpr int call_trim_x = 120;
constexpr int call_trim_y = 15;
constexpr int name_trim_x = 123; // 3 px right of the callsign's trimmed x
constexpr int name_trim_y = 9;
constexpr int box_trim_x = -15;
constexpr int box_trim_y = 3;
constexpr int call_shadow = 2;
constexpr int name_shadow = 1;
constexpr qreal name_widest = 300;
constexpr int name_start_size = 25;
constexpr int name_smallest_size = 8;
constexpr int call_size = 60;
constexpr int label_size = 10;
constexpr int value_size = 15;
constexpr int box_width = card_box_width;
constexpr int box_header = card_box_header;
constexpr int box_row_height = card_box_row_height;
constexpr QColor box_fill(255, 255, 255, 180);
constexpr int jpeg_quality = 95;

// A field's column in the data box of the usual card: its label, its width (the columns of a
// station's own list share the box out in proportion to these) and its text when the contact has none.
struct FieldLook {
    QStringView field;
    QStringView label;
    int width;
    QStringView fallback;
};
constexpr std::array<FieldLook, 9> known_fields = {{
    {u"QSO_DATE", u"DATE", 80, u"-"},
    {u"TIME_ON", u"TIME", 75, u"-"},
    {u"BAND", u"BAND", 65, u"-"},
    {u"MODE", u"MODE", 70, u"-"},
    {u"FREQ", u"FREQ", 75, u"-"},
    {u"RST_SENT", u"RST", 55, u"59"},
    {u"RST_RCVD", u"RCVD", 55, u"-"},
    {u"GRIDSQUARE", u"GRID", 70, u"-"},
    {u"SUBMODE", u"SUBMODE", 70, u"-"},
}};
constexpr int other_field_width = 70;
constexpr int value_smallest_size = 8;
constexpr int label_smallest_size = 6;
// Room kept between a box text and its column's lines.
constexpr qreal text_margin = 4;

QString contact_text(const Json& qso, const char* field, const char* fallback) {
    return common::has_member(qso, field) ? common::text_member(qso, field) : QString::fromLatin1(fallback);
}

// What a column shows for a contact: the mode as worked in the MODE column, unless the submode has
// a column of its own.
QString column_text(const Json& qso, const CardColumn& column, bool submode_column) {
    if (column.field == u"MODE" && !submode_column) {
        const QString mode = mode_as_worked(qso);
        return mode.isEmpty() && !common::has_member(qso, "MODE") ? column.fallback : mode;
    }
    const std::string field = column.field.toStdString();
    return common::has_member(qso, field.c_str()) ? common::text_member(qso, field.c_str()) : column.fallback;
}

// Draws `text` so that `at` is the horizontal centre of its advance and the top of its glyphs.
void draw_text_mt(QPainter& painter, const QFont& font, QPointF at, const QString& text,
                  const QColor& color) {
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.tightBoundingRect(text);
    // Whole-pixel baselines keep the glyphs as crisp as the font's hinting made them.
    const QPointF baseline(std::round(at.x() - metrics.horizontalAdvance(text) / 2),
                           std::round(at.y() - ink.top()));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(baseline, text);
}

// Draws `text` so that `at` is its horizontal centre and the middle between ascender and descender.
void draw_text_mm(QPainter& painter, const QFont& font, QPointF at, const QString& text,
                  const QColor& color) {
    const QFontMetricsF metrics(font);
    const QPointF baseline(std::round(at.x() - metrics.horizontalAdvance(text) / 2),
                           std::round(at.y() + (metrics.ascent() - metrics.descent()) / 2));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(baseline, text);
}

// Width of the box around the advance and the glyphs, as the shrinking of the name measures it.
qreal text_width(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.tightBoundingRect(text);
    return std::max(metrics.horizontalAdvance(text), ink.right()) - std::min<qreal>(0, ink.left());
}

// The largest size from `size` down to `smallest` at which `text` is at most `widest` wide; the
// smallest size is used without measuring.
QFont fitted_font(const CardFonts& fonts, bool bold, int size, int smallest, const QString& text,
                  qreal widest) {
    QFont font = bold ? fonts.bold(size) : fonts.regular(size);
    while (size > smallest && text_width(font, text) > widest) {
        --size;
        font = bold ? fonts.bold(size) : fonts.regular(size);
    }
    return font;
}

// True when the file at `path` holds exactly `bytes`.
bool holds_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.size() == bytes.size() && file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

QString first_existing(const QStringList& folders, const QString& relative) {
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(relative);
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

} // namespace

namespace {
// The layout window's slider range of a position: across the card for an "_x" key, down it for a
// "_y" key.
std::pair<double, double> position_range(const char* key) {
    const std::string_view name(key);
    if (name.ends_with("_x")) {
        return {0, 800};
    }
    if (name.ends_with("_y")) {
        return {0, 450};
    }
    return {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
}
} // namespace

int setting_int(const Json& settings, const char* key, int fallback) {
    if (!settings.is_object()) {
        return fallback;
    }
    const auto it = settings.find(key);
    if (it == settings.end()) {
        return fallback;
    }
    double value = 0;
    if (it->is_number_unsigned()) {
        value = double(it->get<unsigned long long>());
    } else if (it->is_number_integer()) {
        value = double(it->get<long long>());
    } else if (it->is_number()) {
        value = std::trunc(it->get<double>());
    } else if (it->is_string()) {
        bool ok = false;
        value = std::trunc(QString::fromStdString(it->get<std::string>()).trimmed().toDouble(&ok));
        if (!ok || !std::isfinite(value)) {
            return fallback;
        }
    } else {
        return fallback;
    }
    // A hand-edited 1e300 must not overflow the conversion: positions stay on the card.
    const auto [low, high] = position_range(key);
    return int(std::clamp(value, low, high));
}

int card_position(const Json& settings, const char* key) {
    const std::string_view name(key);
    if (name == "call_x") {
        return setting_int(settings, key, 400);
    }
    if (name == "name_x") {
        // The name stands under the callsign unless it was placed on its own.
        return setting_int(settings, key, card_position(settings, "call_x"));
    }
    if (name == "name_y") {
        return setting_int(settings, key, 100);
    }
    if (name == "box_y") {
        return setting_int(settings, key, 150);
    }
    return setting_int(settings, key, 40); // call_y, box_x
}

QColor card_color(const Json& settings, const char* key) {
    const QLatin1String fallback(std::string_view(key) == "call_color" ? "#00ff00" : "#ffffff");
    const QColor color = QColor::fromString(common::text_member(settings, key, fallback));
    return color.isValid() ? color : QColor::fromString(fallback);
}

int card_rows(const Json& settings) {
    const int by = card_position(settings, "box_y") + box_trim_y;
    // The box's last line stays on the card.
    return std::max(1, (card_height - 1 - by - box_header) / box_row_height);
}

std::string make_card_payload(const AdifContact& qso, const common::Json& settings) {
    Json payload = Json::object();
    payload["qso"] = qso.is_object() ? qso : Json::object();
    payload["settings"] = settings.is_object() ? settings : Json::object();
    return payload.dump(-1, ' ', false, Json::error_handler_t::replace);
}

QStringList card_field_names(const Json& settings) {
    QStringList names;
    const auto it = settings.is_object() ? settings.find("card_fields") : settings.end();
    if (settings.is_object() && it != settings.end() && it->is_array()) {
        for (const Json& entry : *it) {
            const QString name =
                entry.is_string() ? QString::fromStdString(entry.get<std::string>()).trimmed() : QString();
            if (!name.isEmpty()) {
                names << name.toUpper();
            }
        }
    }
    if (names.isEmpty()) {
        names = {QStringLiteral("QSO_DATE"), QStringLiteral("TIME_ON"), QStringLiteral("BAND"),
                 QStringLiteral("MODE"),     QStringLiteral("FREQ"),    QStringLiteral("RST_SENT")};
    }
    return names;
}

std::vector<CardColumn> card_columns(const Json& settings) {
    std::vector<CardColumn> columns;
    std::vector<int> widths;
    int total = 0;
    for (const QString& field : card_field_names(settings)) {
        const auto known = std::find_if(known_fields.begin(), known_fields.end(),
                                        [&](const FieldLook& look) { return look.field == field; });
        CardColumn column;
        column.field = field;
        if (known != known_fields.end()) {
            column.label = known->label.toString();
            column.fallback = known->fallback.toString();
            widths.push_back(known->width);
        } else {
            column.label = field;
            column.fallback = QStringLiteral("-");
            widths.push_back(other_field_width);
        }
        total += widths.back();
        columns.push_back(std::move(column));
    }
    // Edges rounded from the running sum, so that the columns always fill the box exactly.
    int running = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        columns[i].from = int(std::lround(double(running) * card_box_width / total));
        running += widths[i];
        columns[i].to = int(std::lround(double(running) * card_box_width / total));
    }
    return columns;
}

QString card_file_name(const AdifContact& qso) {
    return card_file_name(qso, 1);
}

QString card_file_name(const AdifContact& qso, int part) {
    const QString call = common::text_member(qso, "CALL").toUpper();
    if (call.isEmpty()) {
        return {};
    }
    QString date = contact_text(qso, "QSO_DATE", "0000");
    date.remove(QLatin1Char('-'));
    const QString stem = QStringLiteral("QSL_%1_%2")
                             .arg(common::to_safe_file_name_part(call), common::to_safe_file_name_part(date));
    return part > 1 ? QStringLiteral("%1_%2.pdf").arg(stem).arg(part) : stem + QStringLiteral(".pdf");
}

class CardRendererPrivate {
public:
    explicit CardRendererPrivate(CardFolders f)
        : folders(std::move(f)),
          input_folders({folders.work_dir, folders.program_dir, folders.resources_dir}),
          fonts(load_card_fonts(input_folders)) {}

    // One value row per contact of `rows`, the first one's callsign and name; `name` replaces the
    // event log's holder's name when given.
    common::Result<QImage> draw(const std::vector<Json>& rows, const Json& settings,
                                const std::optional<QString>& name = {});
    common::Result<QImage> background();
    std::optional<QString> guest_name(const QString& call, const QString& event);
    NameIndex event_names(const QString& event);

    CardFolders folders;
    QStringList input_folders;
    CardFonts fonts;

    std::mutex background_mutex;
    bool background_loaded = false;
    std::optional<FileStamp> background_stamp; // of the picture; nothing for the plain card
    QImage background_image;                   // the picture resized to the card, or null for the plain card

    std::mutex names_mutex;
    bool names_loaded = false;
    std::optional<FileStamp> names_stamp; // nothing when there was no event log
    QString names_event;
    NameIndex names;
};

common::Result<QImage> CardRendererPrivate::background() {
    const QString path = first_existing(input_folders, QStringLiteral("image/gambar.jpg"));
    std::lock_guard lock(background_mutex);
    const std::optional<FileStamp> stamp = path.isEmpty() ? std::nullopt : stamp_of(path);
    if (background_loaded && background_stamp == stamp) {
        return background_image;
    }
    if (!stamp) {
        QImage plain(card_width, card_height, QImage::Format_RGB32);
        plain.fill(plain_background);
        background_loaded = true;
        background_stamp = stamp;
        background_image = plain;
        return plain;
    }
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        return common::Result<QImage>::failure(QStringLiteral("%1: %2").arg(path, reader.errorString()));
    }
    background_image =
        lanczos3_resize(picture, QSize(card_width, card_height)).convertToFormat(QImage::Format_RGB32);
    background_loaded = true;
    background_stamp = stamp;
    return background_image;
}

NameIndex CardRendererPrivate::event_names(const QString& event) {
    const QString path = QDir(folders.work_dir).filePath(QStringLiteral("logs/%1.json").arg(event));
    // Taken before the read: a file changed meanwhile is read again next time.
    const std::optional<FileStamp> stamp = stamp_of(path);
    std::lock_guard lock(names_mutex);
    if (!names_loaded || names_stamp != stamp || names_event != event) {
        names = NameIndex::load(path);
        names_loaded = true;
        names_stamp = stamp;
        names_event = event;
    }
    return names;
}

std::optional<QString> CardRendererPrivate::guest_name(const QString& call, const QString& event) {
    return event_names(event).guest_name(call);
}

common::Result<QImage> CardRendererPrivate::draw(const std::vector<Json>& rows, const Json& settings,
                                                 const std::optional<QString>& given_name) {
    static const Json no_contact = Json::object();
    const Json& qso = rows.empty() ? no_contact : rows.front();
    const QString call = common::text_member(qso, "CALL").toUpper();
    const QString event = common::text_member(settings, "event_name", QStringLiteral("DAILY"));
    // The event log's name first; a file from another program may carry the name itself.
    const QString adif_name = common::text_member(qso, "NAME");
    const QString name =
        given_name ? *given_name
                   : guest_name(call, event).value_or(adif_name.isEmpty() ? QStringLiteral("-") : adif_name);

    common::Result<QImage> base = background();
    if (!base) {
        return base;
    }
    QImage card = base.value(); // a copy: the cached picture stays untouched
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QPointF call_at(card_position(settings, "call_x") + call_trim_x,
                          card_position(settings, "call_y") + call_trim_y);
    const QFont call_font = fonts.bold(call_size);
    draw_text_mt(painter, call_font, call_at + QPointF(call_shadow, call_shadow), call, Qt::black);
    draw_text_mt(painter, call_font, call_at, call, card_color(settings, "call_color"));

    const QFont name_font = fitted_font(fonts, true, name_start_size, name_smallest_size, name, name_widest);
    const QPointF name_at(card_position(settings, "name_x") + name_trim_x,
                          card_position(settings, "name_y") + name_trim_y);
    draw_text_mt(painter, name_font, name_at + QPointF(name_shadow, name_shadow), name, Qt::black);
    draw_text_mt(painter, name_font, name_at, name, card_color(settings, "name_color"));

    // The box covers pixels bx..bx+420 and by..by+height inclusive: the header and one value row
    // per contact. Its fill is blended over whatever was drawn before, text included.
    const int bx = card_position(settings, "box_x") + box_trim_x;
    const int by = card_position(settings, "box_y") + box_trim_y;
    const int row_count = std::max<int>(1, int(rows.size()));
    const int height = box_header + row_count * box_row_height;
    painter.fillRect(QRect(bx, by, box_width + 1, height + 1), box_fill);
    const QColor white(Qt::white);
    painter.fillRect(QRect(bx, by, box_width + 1, 2), white);
    painter.fillRect(QRect(bx, by + height - 1, box_width + 1, 2), white);
    painter.fillRect(QRect(bx, by, 2, height + 1), white);
    painter.fillRect(QRect(bx + box_width - 1, by, 2, height + 1), white);
    for (int row = 0; row < row_count; ++row) {
        painter.fillRect(QRect(bx, by + box_header + row * box_row_height, box_width + 1, 1), white);
    }

    const std::vector<CardColumn> columns = card_columns(settings);
    const bool submode_column = std::any_of(
        columns.begin(), columns.end(), [](const CardColumn& column) { return column.field == u"SUBMODE"; });
    for (const CardColumn& column : columns) {
        const qreal cx = bx + column.from + (column.to - column.from) / 2.0;
        if (column.to != box_width) {
            painter.fillRect(QRect(bx + column.to, by, 1, height + 1), white);
        }
        // Texts wider than their column (narrow columns of a long field list) are set smaller.
        const qreal room = column.to - column.from - text_margin;
        draw_text_mm(painter, fitted_font(fonts, false, label_size, label_smallest_size, column.label, room),
                     QPointF(cx, by + box_header / 2.0), column.label, Qt::black);
        for (int row = 0; row < row_count; ++row) {
            const QString value = column_text(rows.empty() ? qso : rows[size_t(row)], column, submode_column);
            const qreal top = by + box_header + row * box_row_height;
            draw_text_mm(painter, fitted_font(fonts, true, value_size, value_smallest_size, value, room),
                         QPointF(cx, top + box_row_height / 2.0), value, Qt::black);
        }
    }
    painter.end();
    return card;
}

CardRenderer::CardRenderer(CardFolders folders)
    : d_(std::make_unique<CardRendererPrivate>(std::move(folders))) {}

CardRenderer::~CardRenderer() = default;

const CardFolders& CardRenderer::folders() const {
    return d_->folders;
}

QImage CardRenderer::render_card(const common::Json& qso, const common::Json& settings) {
    common::Result<QImage> card = d_->draw({qso}, settings);
    return card ? card.value() : QImage();
}

QImage CardRenderer::render_card(const common::Json& qso, const common::Json& settings, const QString& name) {
    common::Result<QImage> card = d_->draw({qso}, settings, name);
    return card ? card.value() : QImage();
}

QImage CardRenderer::render_card(const std::vector<AdifContact>& contacts, const common::Json& settings) {
    common::Result<QImage> card = d_->draw(contacts, settings);
    return card ? card.value() : QImage();
}

NameIndex CardRenderer::event_names(const QString& event) {
    return d_->event_names(event);
}

common::Status CardRenderer::sync_cards() {
    return common::sync_folder(output_folder());
}

QString CardRenderer::output_folder() const {
    return QDir(d_->folders.work_dir).filePath(QStringLiteral("qsl_output"));
}

common::Result<QString> CardRenderer::create_qsl(const std::string& payload_json, CardWrite write) {
    using Failure = common::Result<QString>;
    const Json payload = Json::parse(payload_json, nullptr, false);
    if (payload.is_discarded() || !payload.is_object()) {
        return Failure::failure(
            QCoreApplication::translate("tandamo::Cards", "data kartu bukan JSON yang sah"));
    }
    const Json qso = payload.value("qso", Json::object());
    const QString file = card_file_name(qso);
    if (file.isEmpty()) {
        return Failure::failure(
            QCoreApplication::translate("tandamo::Cards", "kontak tidak memiliki field CALL"));
    }
    const QString pdf_path = QDir(output_folder()).filePath(file);
    const common::Status made =
        create_card({qso}, payload.value("settings", Json::object()), pdf_path, write);
    if (!made) {
        return Failure::failure(made.error());
    }
    return pdf_path;
}

common::Status CardRenderer::create_card(const std::vector<AdifContact>& contacts,
                                         const common::Json& settings, const QString& pdf_path,
                                         CardWrite write) {
    using Failure = common::Status;
    if (contacts.empty() || common::text_member(contacts.front(), "CALL").isEmpty()) {
        return Failure::failure(
            QCoreApplication::translate("tandamo::Cards", "kontak tidak memiliki field CALL"));
    }
    const QString output = QFileInfo(pdf_path).absolutePath();
    if (!common::ensure_folder(output)) {
        return Failure::failure(
            QCoreApplication::translate("tandamo::Cards", "folder %1 tidak dapat dibuat").arg(output));
    }
    common::Result<QImage> card = d_->draw(contacts, settings);
    if (!card) {
        return Failure::failure(card.error());
    }

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(jpeg_quality);
    if (!writer.write(card.value())) {
        return Failure::failure(
            QCoreApplication::translate("tandamo::Cards", "JPEG gagal dibuat: %1").arg(writer.errorString()));
    }

    // The JPEG goes into the PDF straight from memory, with what the card lists as its text.
    QStringList words{QStringLiteral("QSL"), common::text_member(contacts.front(), "CALL").toUpper()};
    for (const AdifContact& contact : contacts) {
        for (const char* field : {"QSO_DATE", "TIME_ON", "BAND", "MODE", "FREQ"}) {
            words << common::text_member(contact, field);
        }
    }
    words.removeAll(QString());
    common::Result<QByteArray> pdf = jpeg_page_pdf(jpeg, card_width, card_height, words.join(u' '));
    if (!pdf) {
        return Failure::failure(pdf.error());
    }
    // A card made again just as it is stays untouched, so that a run over the cards of an earlier
    // one writes only those that changed.
    if (holds_bytes(pdf_path, pdf.value())) {
        console_line(QStringLiteral("Sukses! PDF: %1").arg(pdf_path));
        return Failure::success();
    }
    // A card can be made again: a run of many writes each whole without waiting for the disk and
    // syncs once at its end.
    const common::Status written = write == CardWrite::synced
                                       ? common::write_file_atomically(pdf_path, pdf.value())
                                       : common::replace_file_unsynced(pdf_path, pdf.value());
    if (!written) {
        return written;
    }
    console_line(QStringLiteral("Sukses! PDF: %1").arg(pdf_path));
    return Failure::success();
}

} // namespace tandamo
