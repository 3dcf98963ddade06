// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/adif_reader.h"

#include "tandamo/cards/console.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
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
    std::vector<int> indexes; // of the names in the contacts read
    qsizetype longest = 0;
};

// Each field is taken from the first "<{name}:" of the piece, wherever it stands. One pass over the
// piece finds all of them: the text between a "<" and the next ":" is the only name that can start there.
void parse_record(QStringView piece, const WantedFields& wanted, AdifContacts& contacts) {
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
        contacts.add_field(wanted.indexes[i], take_characters(piece, close + 1, *n).trimmed());
    }
    contacts.end_contact();
}

// The upper-cased text of UTF-8 bytes; plain ASCII, as nearly every record is, takes a short cut.
// Both loops are written so that the compiler can do them many bytes at a time.
QString upper_case_text(QByteArrayView bytes) {
    unsigned char any = 0;
    for (const char c : bytes) {
        any |= static_cast<unsigned char>(c);
    }
    if (any >= 0x80) {
        return QString::fromUtf8(bytes).toUpper();
    }
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char c = in[i];
        out[i] = char16_t(c - (static_cast<unsigned char>(c - 'a') < 26 ? 0x20 : 0));
    }
    return text;
}

// Where the next "<EOR>" starts in `text` from `from`, in any case; the size when there is none.
qsizetype end_of_record(QByteArrayView text, qsizetype from) {
    for (qsizetype at = text.indexOf('<', from); at >= 0; at = text.indexOf('<', at + 1)) {
        if (at + 5 <= text.size() && (text[at + 1] | 0x20) == 'e' && (text[at + 2] | 0x20) == 'o' &&
            (text[at + 3] | 0x20) == 'r' && text[at + 4] == '>') {
            return at;
        }
    }
    return text.size();
}

// Bytes of text per thread, and the longest text read on several threads: a longer one is read on
// one, so that its pieces' contacts are never held twice over.
constexpr qsizetype bytes_per_thread = qsizetype(512) << 10;
constexpr qsizetype longest_split_text = qsizetype(32) << 20;
// More threads gain little against the rest of the start, and take cores from the name reading.
constexpr qsizetype max_threads = 4;

AdifContacts read_records(QByteArrayView bytes, const WantedFields& wanted) {
    AdifContacts contacts;
    for (const QStringView name : wanted.names) {
        contacts.field_index(name.toUtf8().toStdString());
    }
    for (qsizetype start = 0; start <= bytes.size();) {
        const qsizetype end = end_of_record(bytes, start);
        const QString piece = upper_case_text(bytes.sliced(start, end - start));
        if (!piece.trimmed().isEmpty()) {
            parse_record(piece, wanted, contacts);
        }
        start = end + 5;
    }
    return contacts;
}

// The text cut into about `count` parts, each ending just after an "<EOR>" (the last at the end).
std::vector<QByteArrayView> parts_at_record_ends(QByteArrayView bytes, qsizetype count) {
    std::vector<QByteArrayView> parts;
    qsizetype start = 0;
    for (qsizetype i = 1; i < count && start < bytes.size(); ++i) {
        const qsizetype from = std::max(start, bytes.size() * i / count);
        const qsizetype end = end_of_record(bytes, from);
        if (end >= bytes.size()) {
            break;
        }
        parts.push_back(bytes.sliced(start, end + 5 - start));
        start = end + 5;
    }
    parts.push_back(bytes.sliced(start));
    return parts;
}

} // namespace

AdifContacts read_adif_text(const QByteArray& text, const QStringList& extra_fields) {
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

    // The text is cut at every "<EOR>" before it is upper-cased piece by piece: no character's
    // upper case brings an "<EOR>" that was not there, and a long file is never held whole as
    // UTF-16 text twice over. A text of some size is read in parts on several threads, each cut
    // just after an "<EOR>", so that the parts hold the same pieces as the whole.
    AdifContacts contacts;
    for (const QStringView name : wanted.names) {
        wanted.indexes.push_back(contacts.field_index(name.toUtf8().toStdString()));
    }
    const QByteArrayView bytes(text);
    const qsizetype threads =
        bytes.size() > longest_split_text
            ? 1
            : std::min<qsizetype>(QThread::idealThreadCount(), bytes.size() / bytes_per_thread);
    if (threads <= 1) {
        return read_records(bytes, wanted);
    }
    const std::vector<QByteArrayView> parts = parts_at_record_ends(bytes, threads);
    const QList<AdifContacts> read = QtConcurrent::blockingMapped<QList<AdifContacts>>(
        parts, [&wanted](QByteArrayView part) { return read_records(part, wanted); });
    for (const AdifContacts& part : read) {
        contacts.append(part);
    }
    return contacts;
}

std::vector<AdifContact> parse_adif_text(const QByteArray& text, const QStringList& extra_fields) {
    return read_adif_text(text, extra_fields).to_list();
}

AdifContacts read_adif_file(const QString& path, const QStringList& extra_fields) {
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
    return read_adif_text(bytes, extra_fields);
}

std::vector<AdifContact> parse_adif_to_list(const QString& path, const QStringList& extra_fields) {
    return read_adif_file(path, extra_fields).to_list();
}

QString mode_as_worked(const AdifContact& contact) {
    const QString submode = common::text_member(contact, "SUBMODE");
    return submode.isEmpty() ? common::text_member(contact, "MODE") : submode;
}

} // namespace tandamo
