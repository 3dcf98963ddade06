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
constexpr int box_width = 420;
constexpr int box_height = 35;
constexpr int box_header = 16;
constexpr QColor box_fill(255, 255, 255, 180);
constexpr int jpeg_quality = 95;

struct BoxColumn {
    const char* label;
    int from;
    int to;
    const char* field;
    const char* fallback;
};
constexpr std::array<BoxColumn, 6> box_columns = {{
    {"DATE", 0, 80, "QSO_DATE", "-"},
    {"TIME", 80, 155, "TIME_ON", "-"},
    {"BAND", 155, 220, "BAND", "-"},
    {"MODE", 220, 290, "MODE", "-"},
    {"FREQ", 290, 365, "FREQ", "-"},
    {"RST", 365, 420, "RST_SENT", "59"},
}};

QColor setting_color(const Json& settings, const char* key, const char* fallback) {
    const QColor color = QColor::fromString(common::text_member(settings, key, QLatin1String(fallback)));
    return color.isValid() ? color : QColor::fromString(QLatin1String(fallback));
}

QString contact_text(const Json& qso, const char* field, const char* fallback) {
    return common::has_member(qso, field) ? common::text_member(qso, field) : QString::fromLatin1(fallback);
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

std::string make_card_payload(const AdifContact& qso, const common::Json& settings) {
    Json payload = Json::object();
    payload["qso"] = qso.is_object() ? qso : Json::object();
    payload["settings"] = settings.is_object() ? settings : Json::object();
    return payload.dump(-1, ' ', false, Json::error_handler_t::replace);
}

class CardRendererPrivate {
public:
    explicit CardRendererPrivate(CardFolders f)
        : folders(std::move(f)),
          input_folders({folders.work_dir, folders.program_dir, folders.resources_dir}),
          fonts(load_card_fonts(input_folders)) {}

    common::Result<QImage> draw(const Json& qso, const Json& settings);
    common::Result<QImage> background();
    std::optional<QString> guest_name(const QString& call, const QString& event);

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

std::optional<QString> CardRendererPrivate::guest_name(const QString& call, const QString& event) {
    const QString path = QDir(folders.work_dir).filePath(QStringLiteral("logs/%1.json").arg(event));
    const std::optional<FileStamp> stamp = stamp_of(path);
    std::lock_guard lock(names_mutex);
    if (!names_loaded || names_stamp != stamp) {
        names = NameIndex::load(path);
        names_loaded = true;
        names_stamp = stamp;
    }
    return names.guest_name(call);
}

common::Result<QImage> CardRendererPrivate::draw(const Json& qso, const Json& settings) {
    const QString call = common::text_member(qso, "CALL").toUpper();
    const QString event = common::text_member(settings, "event_name", QStringLiteral("DAILY"));
    const QString name = guest_name(call, event).value_or(QStringLiteral("-"));

    common::Result<QImage> base = background();
    if (!base) {
        return base;
    }
    QImage card = base.value(); // a copy: the cached picture stays untouched
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const int call_x = setting_int(settings, "call_x", 400);
    const QPointF call_at(call_x + call_trim_x, setting_int(settings, "call_y", 40) + call_trim_y);
    const QFont call_font = fonts.bold(call_size);
    draw_text_mt(painter, call_font, call_at + QPointF(call_shadow, call_shadow), call, Qt::black);
    draw_text_mt(painter, call_font, call_at, call, setting_color(settings, "call_color", "#00ff00"));

    int name_size = name_start_size;
    QFont name_font = fonts.bold(name_size);
    while (name_size > name_smallest_size && text_width(name_font, name) > name_widest) {
        name_font = fonts.bold(--name_size);
    }
    const QPointF name_at(setting_int(settings, "name_x", call_x) + name_trim_x,
                          setting_int(settings, "name_y", 100) + name_trim_y);
    draw_text_mt(painter, name_font, name_at + QPointF(name_shadow, name_shadow), name, Qt::black);
    draw_text_mt(painter, name_font, name_at, name, setting_color(settings, "name_color", "#ffffff"));

    // The box covers pixels bx..bx+420 and by..by+35 inclusive; its fill is blended over whatever
    // was drawn before, text included.
    const int bx = setting_int(settings, "box_x", 40) + box_trim_x;
    const int by = setting_int(settings, "box_y", 150) + box_trim_y;
    painter.fillRect(QRect(bx, by, box_width + 1, box_height + 1), box_fill);
    const QColor white(Qt::white);
    painter.fillRect(QRect(bx, by, box_width + 1, 2), white);
    painter.fillRect(QRect(bx, by + box_height - 1, box_width + 1, 2), white);
    painter.fillRect(QRect(bx, by, 2, box_height + 1), white);
    painter.fillRect(QRect(bx + box_width - 1, by, 2, box_height + 1), white);
    painter.fillRect(QRect(bx, by + box_header, box_width + 1, 1), white);

    const QFont label_font = fonts.regular(label_size);
    const QFont value_font = fonts.bold(value_size);
    for (const BoxColumn& column : box_columns) {
        const qreal cx = bx + column.from + (column.to - column.from) / 2.0;
        if (column.to != box_width) {
            painter.fillRect(QRect(bx + column.to, by, 1, box_height + 1), white);
        }
        draw_text_mm(painter, label_font, QPointF(cx, by + box_header / 2.0), QLatin1String(column.label),
                     Qt::black);
        draw_text_mm(painter, value_font, QPointF(cx, by + box_header + (box_height - box_header) / 2.0),
                     contact_text(qso, column.field, column.fallback), Qt::black);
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
    common::Result<QImage> card = d_->draw(qso, settings);
    return card ? card.value() : QImage();
}

common::Result<QString> CardRenderer::create_qsl(const std::string& payload_json) {
    using Failure = common::Result<QString>;
    const Json payload = Json::parse(payload_json, nullptr, false);
    if (payload.is_discarded() || !payload.is_object()) {
        return Failure::failure(QStringLiteral("data kartu bukan JSON yang sah"));
    }
    const Json qso = payload.value("qso", Json::object());
    const Json settings = payload.value("settings", Json::object());
    const QString call = common::text_member(qso, "CALL").toUpper();
    if (call.isEmpty()) {
        return Failure::failure(QStringLiteral("kontak tidak memiliki field CALL"));
    }

    const QString output = QDir(d_->folders.work_dir).filePath(QStringLiteral("qsl_output"));
    if (!common::ensure_folder(output)) {
        return Failure::failure(QStringLiteral("folder %1 tidak dapat dibuat").arg(output));
    }
    common::Result<QImage> card = d_->draw(qso, settings);
    if (!card) {
        return Failure::failure(card.error());
    }

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(jpeg_quality);
    if (!writer.write(card.value())) {
        return Failure::failure(QStringLiteral("JPEG gagal dibuat: %1").arg(writer.errorString()));
    }

    const QString safe_call = common::to_safe_file_name_part(call);
    const QString temp_path = QDir(output).filePath(QStringLiteral("temp_%1.jpg").arg(safe_call));
    {
        QFile temp(temp_path);
        if (!temp.open(QIODevice::WriteOnly) || temp.write(jpeg) != jpeg.size() || !temp.flush()) {
            const QString error = QStringLiteral("%1: %2").arg(temp_path, temp.errorString());
            temp.close();
            QFile::remove(temp_path);
            return Failure::failure(error);
        }
    }

    QString date = contact_text(qso, "QSO_DATE", "0000");
    date.remove(QLatin1Char('-'));
    const QString pdf_path = QDir(output).filePath(
        QStringLiteral("QSL_%1_%2.pdf").arg(safe_call, common::to_safe_file_name_part(date)));
    common::Result<QByteArray> pdf = jpeg_page_pdf(jpeg, card_width, card_height);
    const common::Status written =
        pdf ? common::write_file_atomically(pdf_path, pdf.value()) : common::Status::failure(pdf.error());
    QFile::remove(temp_path);
    if (!written) {
        return Failure::failure(written.error());
    }
    console_line(QStringLiteral("Sukses! PDF: %1").arg(pdf_path));
    return pdf_path;
}

} // namespace tandamo
