// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/adif_reader.h"

#include "common/adif_scan.h"
#include "tandamo/cards/console.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <array>
#include <numeric>
#include <optional>

namespace tandamo {

namespace {

constexpr std::array<QStringView, 11> usual_fields = {
    u"CALL",     u"QSO_DATE", u"TIME_ON",    u"MODE",    u"BAND", u"FREQ",
    u"RST_SENT", u"RST_RCVD", u"GRIDSQUARE", u"SUBMODE", u"NAME",
};

struct WantedFields {
    std::vector<QStringView> names;
    std::vector<QByteArray> latin1_names;
    std::vector<int> indexes; // of the names in the contacts read
};

// The wanted field that `name` is, in any case; -1 for none.
int wanted_index(const WantedFields& wanted, QByteArrayView name) {
    for (size_t i = 0; i < wanted.latin1_names.size(); ++i) {
        if (common::AdifScanner::name_is(name, wanted.latin1_names[i])) {
            return int(i);
        }
    }
    return -1;
}

// The value as the list shows it: upper case, surrounding blanks removed.
QString shown_value(QByteArrayView value) {
    bool ascii = true;
    for (const char c : value) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (!ascii) {
        return common::upper_case_linear(common::adif_value_text(value)).trimmed();
    }
    QString text(value.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        out[i] = char16_t(c - (static_cast<unsigned char>(c - 'a') < 26 ? 0x20 : 0));
    }
    return text.trimmed();
}

// Reads the records that begin at `from` until the first record end at or after `stop`, and
// returns where reading ended. Each field is taken from its first occurrence in its record, and
// the fields go in the wanted order. What stands before "<EOH>" is the header, not a contact; what
// follows the last "<EOR>" is a contact when it holds a field (a cut-off last line).
qsizetype read_records(QByteArrayView bytes, qsizetype from, qsizetype stop, const WantedFields& wanted,
                       AdifContacts& contacts) {
    std::vector<std::optional<QString>> values(wanted.names.size());
    bool any = false;
    const auto end_contact = [&] {
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i]) {
                contacts.add_field(wanted.indexes[i], *values[i]);
                values[i].reset();
            }
        }
        if (any) {
            contacts.end_contact();
        }
        any = false;
    };
    common::AdifScanner scanner(bytes, from);
    for (;;) {
        switch (scanner.next()) {
        case common::AdifScanner::Item::field: {
            const int i = wanted_index(wanted, scanner.name());
            if (i >= 0 && !values[size_t(i)]) {
                values[size_t(i)] = shown_value(scanner.value());
                any = true;
            }
            break;
        }
        case common::AdifScanner::Item::end_of_header:
            std::fill(values.begin(), values.end(), std::nullopt);
            any = false;
            break;
        case common::AdifScanner::Item::end_of_record:
            end_contact();
            if (scanner.position() >= stop) {
                return scanner.position();
            }
            break;
        case common::AdifScanner::Item::end:
            end_contact();
            return bytes.size();
        }
    }
}

// Bytes of text per thread, and the longest text read on several threads: a longer one is read on
// one, so that its parts' contacts are never held twice over. More threads gain little against the
// rest of the start, and take cores from the name reading.
constexpr qsizetype bytes_per_thread = qsizetype(512) << 10;
constexpr qsizetype longest_split_text = qsizetype(32) << 20;
constexpr qsizetype max_threads = 4;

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
        wanted.latin1_names.push_back(name.toLatin1());
    }

    // A text of some size is read in parts on several threads, each part starting just after an
    // "<EOR>". Such a cut may fall inside a value that holds "<EOR>": each part reads on past its
    // end to the true end of a record, and where that is not where the next part began, the rest
    // is read again from there on one thread.
    AdifContacts contacts;
    for (const QStringView name : wanted.names) {
        wanted.indexes.push_back(contacts.field_index(name.toUtf8().toStdString()));
    }
    const QByteArrayView bytes(text);
    const qsizetype threads = bytes.size() > longest_split_text
                                  ? 1
                                  : std::min<qsizetype>({QThread::idealThreadCount(), max_threads,
                                                         bytes.size() / bytes_per_thread});
    if (threads <= 1) {
        read_records(bytes, 0, bytes.size(), wanted, contacts);
        return contacts;
    }
    std::vector<qsizetype> cuts = {0};
    for (qsizetype i = 1; i < threads; ++i) {
        const qsizetype cut =
            common::find_end_of_record_text(bytes, std::max(cuts.back(), bytes.size() * i / threads)) + 5;
        if (cut >= bytes.size()) {
            break;
        }
        cuts.push_back(cut);
    }
    cuts.push_back(bytes.size());
    struct Part {
        AdifContacts contacts;
        qsizetype end = 0;
    };
    std::vector<size_t> indexes(cuts.size() - 1);
    std::iota(indexes.begin(), indexes.end(), size_t(0));
    const QList<Part> read = QtConcurrent::blockingMapped<QList<Part>>(indexes, [&](size_t i) {
        Part part;
        for (const QStringView name : wanted.names) {
            part.contacts.field_index(name.toUtf8().toStdString());
        }
        part.end = read_records(bytes, cuts[i], cuts[i + 1], wanted, part.contacts);
        return part;
    });
    for (size_t i = 0; i < size_t(read.size()); ++i) {
        contacts.append(read[qsizetype(i)].contacts);
        if (read[qsizetype(i)].end != cuts[i + 1]) {
            read_records(bytes, read[qsizetype(i)].end, bytes.size(), wanted, contacts);
            break;
        }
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
