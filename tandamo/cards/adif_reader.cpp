#include "tandamo/cards/adif_reader.h"

#include "tandamo/cards/console.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>

namespace tandamo {

namespace {

constexpr std::array<QStringView, 11> usual_fields = {
    u"CALL",     u"QSO_DATE", u"TIME_ON",    u"MODE",    u"BAND", u"FREQ",
    u"RST_SENT", u"RST_RCVD", u"GRIDSQUARE", u"SUBMODE", u"NAME",
};

// A whole number of digits, blanks around it allowed.
std::optional<qsizetype> parse_whole_number(QStringView text) {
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

// What stands between a tag's name and its ">": a length, optionally followed by ":" and a data
// type indicator of one letter ("6", "6:S", "8:D"). Anything else skips the field.
std::optional<qsizetype> parse_length(QStringView spec) {
    const qsizetype colon = spec.indexOf(u':');
    if (colon < 0) {
        return parse_whole_number(spec);
    }
    const QStringView type = spec.sliced(colon + 1).trimmed();
    if (type.size() != 1 || !(type[0] >= u'A' && type[0] <= u'Z')) {
        return std::nullopt;
    }
    return parse_whole_number(spec.first(colon));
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

struct WantedFields {
    std::vector<QStringView> names;
    qsizetype longest = 0;
};

// Each field is taken from the first "<{name}:" of the piece, wherever it stands. One pass over the
// piece finds all of them: the text between a "<" and the next ":" is the only name that can start there.
AdifContact parse_record(QStringView piece, const WantedFields& wanted) {
    std::vector<qsizetype> first_at(wanted.names.size(), -1);
    for (qsizetype at = piece.indexOf(u'<'); at >= 0; at = piece.indexOf(u'<', at + 1)) {
        // Only as far as the longest name reaches, so that a "<" in a long value costs nothing.
        const QStringView after = piece.sliced(at + 1, std::min(wanted.longest + 1, piece.size() - at - 1));
        const qsizetype name_length = after.indexOf(u':');
        if (name_length < 0) {
            continue;
        }
        const QStringView name = after.first(name_length);
        for (size_t i = 0; i < wanted.names.size(); ++i) {
            if (first_at[i] < 0 && wanted.names[i] == name) {
                first_at[i] = at;
                break;
            }
        }
    }

    AdifContact contact = AdifContact::object();
    for (size_t i = 0; i < wanted.names.size(); ++i) {
        if (first_at[i] < 0) {
            continue;
        }
        const qsizetype spec_start = first_at[i] + 1 + wanted.names[i].size() + 1;
        const qsizetype close = piece.indexOf(u'>', spec_start);
        if (close < 0) {
            continue;
        }
        const std::optional<qsizetype> n = parse_length(piece.sliced(spec_start, close - spec_start));
        if (!n) {
            continue;
        }
        contact[wanted.names[i].toString().toStdString()] =
            take_characters(piece, close + 1, *n).trimmed().toString().toStdString();
    }
    return contact;
}

} // namespace

std::vector<AdifContact> parse_adif_text(const QByteArray& text, const QStringList& extra_fields) {
    WantedFields wanted;
    wanted.names.assign(usual_fields.begin(), usual_fields.end());
    for (const QString& field : extra_fields) {
        if (!field.isEmpty() && !field.contains(u':') &&
            std::find(wanted.names.begin(), wanted.names.end(), field) == wanted.names.end()) {
            wanted.names.emplace_back(field);
        }
    }
    for (const QStringView name : wanted.names) {
        wanted.longest = std::max(wanted.longest, name.size());
    }

    const QString upper = QString::fromUtf8(text).toUpper();
    std::vector<AdifContact> contacts;
    for (const QStringView piece : QStringView(upper).split(QStringLiteral("<EOR>"))) {
        if (piece.trimmed().isEmpty()) {
            continue;
        }
        AdifContact contact = parse_record(piece, wanted);
        if (!contact.empty()) {
            contacts.push_back(std::move(contact));
        }
    }
    return contacts;
}

std::vector<AdifContact> parse_adif_to_list(const QString& path, const QStringList& extra_fields) {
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
    return parse_adif_text(bytes, extra_fields);
}

QString mode_as_worked(const AdifContact& contact) {
    const QString submode = common::text_member(contact, "SUBMODE");
    return submode.isEmpty() ? common::text_member(contact, "MODE") : submode;
}

} // namespace tandamo
