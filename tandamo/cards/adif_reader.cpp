#include "tandamo/cards/adif_reader.h"

#include "tandamo/cards/console.h"

#include <QFile>
#include <QFileInfo>
#include <array>

namespace tandamo {

namespace {

constexpr std::array<const char*, 6> card_fields = {"CALL", "QSO_DATE", "TIME_ON", "MODE", "BAND", "FREQ"};

// A length is a whole number of digits, blanks around it allowed ("6:S" is not one).
std::optional<qsizetype> parse_length(QStringView text) {
    const QStringView digits = text.trimmed();
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    qsizetype n = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        n = n * 10 + (c.unicode() - u'0');
        if (n > (qsizetype(1) << 40)) {
            return std::nullopt;
        }
    }
    return n;
}

// The `n` characters (code points, as the logger counts them) from `start`.
QStringView take_characters(QStringView text, qsizetype start, qsizetype n) {
    qsizetype end = start;
    for (qsizetype taken = 0; taken < n && end < text.size(); ++taken) {
        end +=
            (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate()) ? 2 : 1;
    }
    return text.sliced(start, end - start);
}

AdifContact parse_record(QStringView piece) {
    AdifContact contact = AdifContact::object();
    for (const char* field : card_fields) {
        const QString tag = QLatin1Char('<') + QLatin1String(field) + QLatin1Char(':');
        const qsizetype at = piece.indexOf(tag);
        if (at < 0) {
            continue;
        }
        const qsizetype length_start = at + tag.size();
        const qsizetype close = piece.indexOf(u'>', length_start);
        if (close < 0) {
            continue;
        }
        const std::optional<qsizetype> n = parse_length(piece.sliced(length_start, close - length_start));
        if (!n) {
            continue;
        }
        contact[field] = take_characters(piece, close + 1, *n).trimmed().toString().toStdString();
    }
    return contact;
}

} // namespace

std::vector<AdifContact> parse_adif_text(const QByteArray& text) {
    const QString upper = QString::fromUtf8(text).toUpper();
    std::vector<AdifContact> contacts;
    for (const QStringView piece : QStringView(upper).split(QStringLiteral("<EOR>"))) {
        if (piece.trimmed().isEmpty()) {
            continue;
        }
        AdifContact contact = parse_record(piece);
        if (!contact.empty()) {
            contacts.push_back(std::move(contact));
        }
    }
    return contacts;
}

std::vector<AdifContact> parse_adif_to_list(const QString& path) {
    if (!QFileInfo::exists(path)) {
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        console_line(QStringLiteral("Error: %1").arg(file.errorString()));
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        console_line(QStringLiteral("Error: %1").arg(file.errorString()));
    }
    return parse_adif_text(bytes);
}

} // namespace tandamo
