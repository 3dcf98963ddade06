// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/adif_reader.h"

#include "common/adif_scan.h"
#include "common/event_lock.h"
#include "common/record_update.h"
#include "tandamo/cards/console.h"
#include "tandamo/cards/file_pieces.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <memory>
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
// follows the last "<EOR>" is a contact when it holds a field (a cut-off last line). `whole`, when
// given, is cleared where the text may not end where a record does: a field's declared length
// reached past the text's end, or the text ends inside a record with a wanted field.
qsizetype read_records(QByteArrayView bytes, qsizetype from, qsizetype stop, const WantedFields& wanted,
                       AdifContacts& contacts, bool* whole = nullptr) {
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
            if (whole != nullptr && scanner.value_cut()) {
                *whole = false;
            }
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
            if (whole != nullptr && any) {
                *whole = false;
            }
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

// A file longer than two pieces is read in pieces of records.
constexpr qsizetype default_piece_size = qsizetype(4) << 20;
std::atomic<qsizetype> piece_size_for_testing{0};

qsizetype piece_size() {
    const qsizetype testing = piece_size_for_testing.load();
    return testing > 0 ? testing : default_piece_size;
}

WantedFields wanted_fields(const QStringList& extra_fields) {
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
        // As indexed_contacts indexes them: no name is wanted twice.
        wanted.indexes.push_back(int(wanted.indexes.size()));
    }
    return wanted;
}

// Contacts whose fields are indexed in the wanted order, so that the contacts of several readings
// append to one another.
AdifContacts indexed_contacts(const WantedFields& wanted) {
    AdifContacts contacts;
    for (const QStringView name : wanted.names) {
        contacts.field_index(name.toUtf8().toStdString());
    }
    return contacts;
}

// A text of some size is read in parts on several threads, each part starting just after an
// "<EOR>". Such a cut may fall inside a value that holds "<EOR>": each part reads on past its
// end to the true end of a record, and where that is not where the next part began, the rest
// is read again from there on one thread.
AdifContacts read_text(QByteArrayView bytes, const WantedFields& wanted) {
    AdifContacts contacts = indexed_contacts(wanted);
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
        Part part{indexed_contacts(wanted), 0};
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

// Where the last "<EOR>" text of `text` ends; 0 when there is none.
size_t after_last_end_of_record(QByteArrayView text) {
    qsizetype last = -1;
    // Records are short: the last one is looked for near the end first.
    for (qsizetype from = std::max<qsizetype>(0, text.size() - 4096);; from = 0) {
        for (qsizetype at = common::find_end_of_record_text(text, from); at < text.size();
             at = common::find_end_of_record_text(text, at + 1)) {
            last = at;
        }
        if (last >= 0 || from == 0) {
            return last < 0 ? 0 : size_t(last + 5);
        }
    }
}

// A long file is read in pieces that end just after an "<EOR>", each read on another thread while
// the next is read from the file, so that the file's text is never held whole. Where a piece may
// not end where a record does (its "<EOR>" inside a value, a declared length that reaches past
// it), the pieces are dropped and the file is read whole.
class PieceReading {
public:
    PieceReading(QFile& file, const WantedFields& wanted) : file_(file), wanted_(wanted) {}

    // Nothing when the file must be read whole.
    std::optional<AdifContacts> read();

private:
    struct Piece {
        AdifContacts contacts;
        bool whole = true;
        size_t bytes = 0; // of the file
    };
    void parse(std::string text, bool last);
    void take_oldest();

    QFile& file_;
    const WantedFields& wanted_;
    std::deque<QFuture<Piece>> parsing_;
    AdifContacts contacts_;
    bool failed_ = false;
};

void PieceReading::parse(std::string text, bool last) {
    parsing_.push_back(QtConcurrent::run([this, text = std::move(text), last] {
        Piece piece{indexed_contacts(wanted_), true, text.size()};
        const QByteArrayView bytes(text.data(), qsizetype(text.size()));
        read_records(bytes, 0, bytes.size(), wanted_, piece.contacts, last ? nullptr : &piece.whole);
        return piece;
    }));
}

void PieceReading::take_oldest() {
    const Piece piece = parsing_.front().takeResult();
    parsing_.pop_front();
    failed_ = failed_ || !piece.whole;
    if (failed_) {
        return;
    }
    if (contacts_.empty() && piece.bytes > 0) {
        // The pieces hold about as many contacts each: room for all of them at once.
        const double pieces = double(file_.size()) / double(piece.bytes) * 1.05;
        contacts_.reserve(size_t(double(piece.contacts.size()) * pieces),
                          size_t(double(piece.contacts.text_bytes()) * pieces));
    }
    contacts_.append(piece.contacts);
}

std::optional<AdifContacts> PieceReading::read() {
    contacts_ = indexed_contacts(wanted_);
    const qsizetype piece = piece_size();
    const size_t at_once = pieces_at_once();
    std::string pending;
    for (;;) {
        const qint64 got = read_more(file_, pending, piece);
        if (got <= 0) {
            if (got < 0) {
                console_line(QStringLiteral("Error: %1").arg(file_.errorString()));
            }
            break;
        }
        const size_t cut =
            after_last_end_of_record(QByteArrayView(pending.data(), qsizetype(pending.size())));
        if (cut == 0) {
            continue;
        }
        parse(pending.substr(0, cut), false);
        pending.erase(0, cut);
        while (parsing_.size() > at_once || (!parsing_.empty() && parsing_.front().isFinished())) {
            take_oldest();
        }
        if (failed_) {
            break;
        }
    }
    if (!failed_) {
        parse(std::move(pending), true);
    }
    while (!parsing_.empty()) {
        take_oldest();
    }
    if (failed_) {
        return std::nullopt;
    }
    return std::move(contacts_);
}

} // namespace

AdifContacts read_adif_text(const QByteArray& text, const QStringList& extra_fields) {
    return read_text(text, wanted_fields(extra_fields));
}

void set_adif_piece_size_for_testing(qsizetype bytes) {
    piece_size_for_testing = bytes;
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
    WantedFields wanted = wanted_fields(extra_fields);
    if (file.size() > 2 * piece_size()) {
        std::optional<AdifContacts> read = PieceReading(file, wanted).read();
        if (read) {
            return std::move(*read);
        }
        file.seek(0);
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        console_line(QStringLiteral("Error: %1").arg(file.errorString()));
    }
    return read_text(bytes, wanted);
}

AdifContacts read_live_adif(const QString& log_adif, const QString& log_json,
                            const common::AdifStation& station, const QStringList& extra_fields) {
    if (common::adif_pending(log_adif)) {
        auto lock = common::take_event_lock(log_json);
        // Taking the lock may have finished or rolled back the change that was cut short.
        if (lock && common::adif_pending(log_adif)) {
            QFile log(log_json);
            const common::Result<common::Json> records =
                log.open(QIODevice::ReadOnly) ? common::parse_json(log.readAll())
                                              : common::Result<common::Json>::failure(log.errorString());
            if (records && records->is_array()) {
                std::string text = common::adif_header();
                for (const common::Json& record : records.value()) {
                    text += common::adif_record_line(record, station);
                }
                // The file is made again for every reader; its contacts are the log's either way.
                if (const common::Status rebuilt =
                        common::rebuild_pending_adif(records.value(), log_adif, station);
                    !rebuilt) {
                    console_line(QStringLiteral("Error: %1").arg(rebuilt.error()));
                }
                return read_adif_text(QByteArray::fromStdString(text), extra_fields);
            }
            console_line(
                QStringLiteral("Error: %1: %2")
                    .arg(log_json, records ? QStringLiteral("bukan daftar kontak") : records.error()));
        }
    }
    return read_adif_file(log_adif, extra_fields);
}

std::vector<AdifContact> parse_adif_to_list(const QString& path, const QStringList& extra_fields) {
    return read_adif_file(path, extra_fields).to_list();
}

QString mode_as_worked(const AdifContact& contact) {
    const QString submode = common::text_member(contact, "SUBMODE");
    return submode.isEmpty() ? common::text_member(contact, "MODE") : submode;
}

} // namespace tandamo
