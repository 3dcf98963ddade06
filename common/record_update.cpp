// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/record_update.h"

#include "common/adif_writer.h"
#include "common/atomic_file.h"
#include "common/event_lock.h"
#include "common/log_journal.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace common {

namespace {

using Kind = RecordUpdateOutcome::Kind;

RecordUpdateOutcome failed(QString error) {
    RecordUpdateOutcome outcome;
    outcome.kind = Kind::failed;
    outcome.error = std::move(error);
    return outcome;
}

RecordUpdateOutcome refused() {
    RecordUpdateOutcome outcome;
    outcome.kind = Kind::refused;
    return outcome;
}

RecordUpdateOutcome stale(qsizetype index) {
    RecordUpdateOutcome outcome;
    outcome.kind = Kind::stale;
    outcome.refused = index;
    return outcome;
}

// Where the elements of a house-style log text are: the text is "[", then for each element "\n"
// and its lines at one level of indentation, elements separated by ",", then "\n]"; "[]" when it
// holds none. Element k's text runs from its line end `starts[k - first]` to the comma before the
// next element, or to `end` for the last.
struct Layout {
    qsizetype elements = 0;
    qsizetype first = 0;
    std::vector<qsizetype> starts;
    qsizetype end = 1;

    QByteArrayView piece(const QByteArray& bytes, qsizetype k) const {
        const qsizetype begin = starts[static_cast<size_t>(k - first)];
        const qsizetype stop = k + 1 < elements ? starts[static_cast<size_t>(k + 1 - first)] - 1 : end;
        return QByteArrayView(bytes).sliced(begin, stop - begin);
    }
};

const QByteArrayView element_open("    {");
const QByteArrayView element_close("    }");
const QByteArrayView inner_indent("        ");

bool is_empty_log(const QByteArray& bytes) {
    return bytes == QByteArrayView("[]");
}

// The line from `begin` to the next line end (or the text's end).
QByteArrayView line_at(const QByteArray& bytes, qsizetype begin) {
    qsizetype stop = bytes.indexOf('\n', begin);
    if (stop < 0) {
        stop = bytes.size();
    }
    return QByteArrayView(bytes).sliced(begin, stop - begin);
}

const QByteArrayView element_line_start("\n    {");

// The line end before `stop`, or -1.
qsizetype line_end_before(const QByteArray& bytes, qsizetype stop) {
    if (stop <= 0) {
        return -1;
    }
    const void* at = ::memrchr(bytes.constData(), '\n', static_cast<size_t>(stop));
    return at != nullptr ? static_cast<const char*>(at) - bytes.constData() : -1;
}

bool opens_element(QByteArrayView line) {
    return line == element_open || line == QByteArrayView("    {}") || line == QByteArrayView("    {},");
}

// The text of a caller who vouches for its shape, from the element `first` on: found from
// whichever end is nearer, looking only at where lines begin. A `suffix` is the text from the ","
// before the element `first` on (or the closing "\n]"), searched from its end.
// With `until`, the forward search stops after that element: only the starts up to it are found.
std::optional<Layout> vouched_layout(const QByteArray& bytes, qsizetype elements, qsizetype first,
                                     qsizetype until = -1, bool suffix = false) {
    Layout layout;
    layout.elements = elements;
    layout.first = first;
    if (elements == 0) {
        return is_empty_log(bytes) && !suffix ? std::optional(layout) : std::nullopt;
    }
    if ((!suffix && !bytes.startsWith("[\n")) || !bytes.endsWith("\n]") || (suffix && first == 0)) {
        return std::nullopt;
    }
    layout.end = bytes.size() - 2;
    layout.starts.resize(static_cast<size_t>(elements - first));
    if (suffix || elements - first <= first) {
        qsizetype k = elements - 1;
        qsizetype stop = layout.end;
        while (k >= first) {
            const qsizetype at = line_end_before(bytes, stop);
            if (at < 0) {
                return std::nullopt;
            }
            if (opens_element(line_at(bytes, at + 1))) {
                // Elements follow "[" or ",".
                if (at == 0 || bytes[at - 1] != (k == 0 ? '[' : ',')) {
                    return std::nullopt;
                }
                layout.starts[static_cast<size_t>(k - first)] = at;
                --k;
            }
            stop = at;
        }
        return layout;
    }
    // Only a line that begins with the element's indent and "{" can open one: the others are
    // skipped at the speed of a byte search.
    qsizetype k = 0;
    qsizetype at = 1;
    while (k < elements && (until < 0 || k <= until)) {
        at = bytes.indexOf(element_line_start, at);
        if (at < 0) {
            return std::nullopt;
        }
        if (opens_element(line_at(bytes, at + 1))) {
            if (k >= first) {
                layout.starts[static_cast<size_t>(k - first)] = at;
            }
            ++k;
        }
        ++at;
    }
    return layout;
}

// A text nobody vouches for: every line is looked at, and any line that the house style of an
// array of objects would not write there makes it none.
std::optional<Layout> checked_layout(const QByteArray& bytes) {
    Layout layout;
    if (is_empty_log(bytes)) {
        return layout;
    }
    if (!bytes.startsWith("[\n") || !bytes.endsWith("\n]")) {
        return std::nullopt;
    }
    layout.end = bytes.size() - 2;
    bool inside = false;
    bool want_comma = false; // the last element's line ended with ","
    qsizetype at = 1;
    while (at < layout.end) {
        const QByteArrayView line = line_at(bytes, at + 1);
        if (!inside && opens_element(line)) {
            if (layout.elements > 0 && !want_comma) {
                return std::nullopt;
            }
            layout.starts.push_back(at);
            ++layout.elements;
            inside = line == element_open;
            want_comma = line.endsWith(',');
        } else if (inside && line.startsWith(inner_indent)) {
        } else if (inside && (line == element_close || line == QByteArrayView("    },"))) {
            inside = false;
            want_comma = line.endsWith(',');
        } else {
            return std::nullopt;
        }
        at += 1 + line.size();
    }
    if (inside || want_comma || layout.elements == 0) {
        return std::nullopt;
    }
    return layout;
}

std::optional<Json> parse_piece(QByteArrayView piece) {
    auto parsed = parse_json(piece.toByteArray());
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    return std::move(parsed).value();
}

// "\n" and the record's house text at one level of indentation, as it stands in the log's array.
QByteArray house_piece(const Json& record) {
    const QByteArray text = to_house_json_bytes(Json::array({record}));
    return text.mid(1, text.size() - 3);
}

QByteArray adif_line(const Json& record, const AdifStation& station_call, std::string_view line_end) {
    const std::string line = adif_record_line(record, station_call, line_end);
    return QByteArray(line.data(), static_cast<qsizetype>(line.size()));
}

// The changes in their order of application: by place, the insertions at a place before the
// change of the element there.
std::vector<const RecordChange*> ordered(const std::vector<RecordChange>& changes) {
    std::vector<const RecordChange*> order;
    order.reserve(changes.size());
    for (const RecordChange& change : changes) {
        order.push_back(&change);
    }
    std::stable_sort(order.begin(), order.end(), [](const RecordChange* a, const RecordChange* b) {
        if (a->index != b->index) {
            return a->index < b->index;
        }
        return !a->expected && b->expected;
    });
    return order;
}

// Refuses what cannot be applied to a log of `elements` elements; the index of the change to
// refuse as stale, or an error.
std::optional<RecordUpdateOutcome> check_places(const std::vector<const RecordChange*>& order,
                                                qsizetype elements) {
    qsizetype last_changed = -1;
    for (const RecordChange* change : order) {
        if (!change->expected && !change->record) {
            return failed(QCoreApplication::translate("common::Core", "perubahan tanpa isi pada indeks %1")
                              .arg(change->index));
        }
        if (change->index < 0) {
            return failed(
                QCoreApplication::translate("common::Core", "indeks %1 tidak valid").arg(change->index));
        }
        if (change->expected) {
            if (change->index >= elements) {
                return stale(change->index);
            }
            if (change->index == last_changed) {
                return failed(QStringLiteral("dua perubahan pada indeks %1").arg(change->index));
            }
            last_changed = change->index;
        } else if (change->index > elements) {
            return stale(change->index);
        }
    }
    return std::nullopt;
}

// Walks the elements from `first` to the end of a log of `n` as the changes leave them: `put` for
// each record a change puts there, `keep(k)` for the element k that stays.
template <typename Keep, typename Put>
void walk_changed(qsizetype first, qsizetype n, const std::vector<const RecordChange*>& order, Keep keep,
                  Put put) {
    size_t next = 0;
    while (next < order.size() && order[next]->index < first) {
        ++next;
    }
    for (qsizetype k = first; k <= n; ++k) {
        bool replaced = false;
        while (next < order.size() && order[next]->index == k) {
            const RecordChange& change = *order[next++];
            if (change.record) {
                put(*change.record);
            }
            replaced = replaced || change.expected.has_value();
        }
        if (k < n && !replaced) {
            keep(k);
        }
    }
}

// The log's new text from the first change on, element by element: what each change puts there,
// the rest copied as it stands.
struct NewTail {
    QByteArray text;
    qsizetype offset = 0;
    qsizetype elements = 0;
};

NewTail build_tail(const QByteArray& bytes, const Layout& layout,
                   const std::vector<const RecordChange*>& order) {
    NewTail tail;
    const qsizetype first = layout.first;
    const qsizetype n = layout.elements;
    tail.offset = first < n ? (first > 0 ? layout.starts.front() - 1 : 1) : (n > 0 ? layout.end : 1);
    tail.text.reserve(bytes.size() - tail.offset + 4096);
    bool any = false;
    const auto add = [&](QByteArrayView piece) {
        if (any || first > 0) {
            tail.text.append(',');
        }
        tail.text.append(piece);
        any = true;
    };
    walk_changed(
        first, n, order, [&](qsizetype k) { add(layout.piece(bytes, k)); },
        [&](const Json& record) { add(house_piece(record)); });
    tail.text.append(any || first > 0 ? QByteArrayView("\n]") : QByteArrayView("]"));
    tail.elements = n;
    for (const RecordChange* change : order) {
        tail.elements += (change->record ? 1 : 0) - (change->expected ? 1 : 0);
    }
    return tail;
}

// The log from `offset` on becomes `tail`; `bytes` are its text from `base` on. Behind the journal
// of the old end, in place; a change that rewrites most of a big log writes the whole text anew
// instead (atomically, so that a kill leaves the old or the new log all the same), which costs
// half the writing.
Status write_log_change(const QString& log_json, const QByteArray& bytes, qsizetype base, qsizetype offset,
                        const QByteArray& tail) {
    constexpr qsizetype big = 1024 * 1024;
    const qsizetype size = base + bytes.size();
    if (size - offset < big || offset > size / 2) {
        return write_log_tail(log_json, offset, tail);
    }
    QByteArray text;
    text.reserve(offset + tail.size());
    if (base > 0) {
        QFile file(log_json);
        if (!file.open(QIODevice::ReadOnly)) {
            return Status::failure(QStringLiteral("%1: %2").arg(log_json, file.errorString()));
        }
        text = file.read(base);
        if (text.size() != base) {
            return Status::failure(QStringLiteral("%1: %2").arg(log_json, file.errorString()));
        }
    }
    text.append(QByteArrayView(bytes).sliced(0, offset - base)).append(tail);
    return write_file_atomically(log_json, text);
}

Status create_pending_mark(const QString& log_adif) {
    QFile mark(adif_pending_path(log_adif));
    if (!mark.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        mark.write("log changed; ADIF file not yet in step\n") < 0 || !mark.flush()) {
        return Status::failure(QStringLiteral("%1: %2").arg(mark.fileName(), mark.errorString()));
    }
    mark.close();
    return sync_folder(QFileInfo(log_adif).absolutePath());
}

// Reads the last lines of the ADIF file: at least `lines` whole record lines and the line end
// before them. None when the file does not have that many.
struct AdifSuffix {
    qint64 offset = 0;                 // of the first of the lines in the file
    std::vector<QByteArrayView> lines; // each with its line end
    QByteArray bytes;
};

std::optional<AdifSuffix> read_adif_suffix(const QString& log_adif, qsizetype lines) {
    QFile file(log_adif);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const qint64 size = file.size();
    AdifSuffix suffix;
    qint64 from = size;
    // Enough for the lines asked for at once, most of the time: each further try reads more.
    qint64 chunk = std::max<qint64>(64 * 1024, static_cast<qint64>(lines) * 512);
    while (true) {
        from = std::max<qint64>(0, from - chunk);
        chunk *= 2;
        if (!file.seek(from)) {
            return std::nullopt;
        }
        suffix.bytes = file.read(size - from);
        if (suffix.bytes.size() != size - from || !suffix.bytes.endsWith('\n')) {
            return std::nullopt;
        }
        // Line ends from the back: the last one closes the last line, the (lines + 1)-th the line
        // before the first wanted.
        qsizetype at = suffix.bytes.size() - 1;
        std::vector<qsizetype> ends{at};
        while (static_cast<qsizetype>(ends.size()) <= lines) {
            at = line_end_before(suffix.bytes, at);
            if (at < 0) {
                break;
            }
            ends.push_back(at);
        }
        if (static_cast<qsizetype>(ends.size()) > lines) {
            std::reverse(ends.begin(), ends.end());
            for (size_t i = 0; i + 1 < ends.size(); ++i) {
                suffix.lines.push_back(
                    QByteArrayView(suffix.bytes).sliced(ends[i] + 1, ends[i + 1] - ends[i]));
            }
            suffix.offset = from + ends.front() + 1;
            return suffix;
        }
        if (from == 0) {
            return std::nullopt;
        }
    }
}

// The ADIF file's lines from the first change on written again, when the file held the log's
// records there (the lines of the changed records and their neighbours are compared); false when
// it did not, so that the caller rebuilds it whole.
bool follow_in_adif(const RecordUpdateRequest& request, const QByteArray& bytes, const Layout& layout,
                    const std::vector<const RecordChange*>& order, Status& written) {
    const qsizetype n = layout.elements;
    const qsizetype first = layout.first;
    if (n == 0) {
        return false;
    }
    const auto suffix = read_adif_suffix(request.log_adif, n - first);
    if (!suffix) {
        return false;
    }
    const auto old_line = [&](qsizetype k) { return suffix->lines[static_cast<size_t>(k - first)]; };
    // The lines written again end as the file's do, as appended lines do.
    const std::string line_end = adif_line_end(request.log_adif);
    for (const RecordChange* change : order) {
        const qsizetype k = std::min(change->index, n - 1);
        if (k < first) {
            continue;
        }
        const std::optional<Json> old =
            change->expected && k == change->index ? change->expected : parse_piece(layout.piece(bytes, k));
        if (!old || adif_line(*old, request.station_call, line_end) != old_line(k)) {
            return false;
        }
    }
    QByteArray lines;
    lines.reserve(suffix->bytes.size() + 4096);
    walk_changed(
        first, n, order, [&](qsizetype k) { lines.append(old_line(k)); },
        [&](const Json& record) { lines.append(adif_line(record, request.station_call, line_end)); });
    QFile file(request.log_adif);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(suffix->offset) || file.write(lines) != lines.size() ||
        !file.resize(suffix->offset + lines.size()) || !file.flush() || ::fdatasync(file.handle()) != 0) {
        written = Status::failure(QStringLiteral("%1: %2").arg(request.log_adif, file.errorString()));
    } else {
        written = Status::success();
    }
    return true;
}

// The log whole: parsed, changed and written atomically, for a text whose shape the fast path
// does not know.
RecordUpdateOutcome update_whole(const RecordUpdateRequest& request, const QByteArray& bytes,
                                 const std::vector<const RecordChange*>& order, Json& records) {
    auto parsed = parse_json(bytes);
    if (!parsed) {
        return failed(parsed.error());
    }
    if (!parsed->is_array()) {
        return failed(QCoreApplication::translate("common::Core", "isi file bukan array JSON"));
    }
    const Json& old = parsed.value();
    const qsizetype n = static_cast<qsizetype>(old.size());
    if (auto refused = check_places(order, n)) {
        return *refused;
    }
    for (const RecordChange* change : order) {
        if (change->expected && old[static_cast<size_t>(change->index)] != *change->expected) {
            return stale(change->index);
        }
    }
    records = Json::array();
    walk_changed(
        0, n, order, [&](qsizetype k) { records.push_back(old[static_cast<size_t>(k)]); },
        [&](const Json& record) { records.push_back(record); });
    if (request.accept && !request.accept()) {
        return refused();
    }
    RecordUpdateOutcome outcome;
    outcome.kind = Kind::updated;
    outcome.tail = to_house_json_bytes(records);
    outcome.elements = static_cast<qsizetype>(records.size());
    if (!request.log_adif.isEmpty()) {
        if (const Status marked = create_pending_mark(request.log_adif); !marked) {
            return failed(marked.error());
        }
    }
    if (const Status written = write_file_atomically(request.log_json, outcome.tail); !written) {
        return failed(written.error());
    }
    return outcome;
}

} // namespace

QString adif_pending_path(const QString& log_adif) {
    return log_adif + QStringLiteral(".pending");
}

bool adif_pending(const QString& log_adif) {
    return QFileInfo::exists(adif_pending_path(log_adif));
}

Status rebuild_pending_adif(const Json& records, const QString& log_adif, const AdifStation& station_call) {
    if (const Status rebuilt = rebuild_adif(records, log_adif, station_call); !rebuilt) {
        return rebuilt;
    }
    if (QFile mark(adif_pending_path(log_adif)); mark.exists() && !mark.remove()) {
        return Status::failure(QStringLiteral("%1: %2").arg(mark.fileName(), mark.errorString()));
    }
    return Status::success();
}

std::optional<Json> house_log_record(const QByteArray& bytes, qsizetype elements, qsizetype index) {
    if (index < 0 || index >= elements) {
        return std::nullopt;
    }
    // The element and the start of the next one are all that is needed.
    const auto layout = vouched_layout(bytes, elements, index, index + 1);
    if (!layout) {
        return std::nullopt;
    }
    return parse_piece(layout->piece(bytes, index));
}

RecordUpdateOutcome update_records(const RecordUpdateRequest& request) {
    auto lock = take_event_lock(request.log_json);
    if (!lock) {
        return failed(lock.error());
    }
    const std::vector<const RecordChange*> order = ordered(request.changes);
    if (order.empty()) {
        return failed(QCoreApplication::translate("common::Core", "tidak ada perubahan"));
    }

    const qsizetype first_index = std::max<qsizetype>(0, order.front()->index);
    std::optional<KnownLogText> known = request.known_text ? request.known_text(first_index) : std::nullopt;
    QByteArray bytes;
    qsizetype base = 0;
    std::optional<Layout> layout;
    if (known) {
        bytes = known->bytes;
        base = known->base;
        layout = vouched_layout(bytes, known->elements, std::min(first_index, known->elements), -1, base > 0);
        if (!layout && base > 0) {
            // Not the shape vouched for: the whole file is read and checked.
            known.reset();
            base = 0;
        }
    }
    if (!known) {
        QFile file(request.log_json);
        if (!file.exists()) {
            RecordUpdateOutcome outcome;
            outcome.kind = Kind::missing_log;
            return outcome;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            return failed(QStringLiteral("%1: %2").arg(request.log_json, file.errorString()));
        }
        bytes = file.readAll();
        layout = checked_layout(bytes);
    }
    const bool adif_was_behind = !request.log_adif.isEmpty() && adif_pending(request.log_adif);

    if (layout && !known) {
        // Only the elements from the first change on are needed.
        const qsizetype first = std::min(first_index, layout->elements);
        layout->starts.erase(layout->starts.begin(), layout->starts.begin() + first);
        layout->first = first;
    }
    if (!layout) {
        Json records;
        RecordUpdateOutcome outcome = update_whole(request, bytes, order, records);
        if (outcome.kind == Kind::updated && !request.log_adif.isEmpty()) {
            if (const Status rebuilt = rebuild_pending_adif(records, request.log_adif, request.station_call);
                !rebuilt) {
                outcome.error = rebuilt.error();
            }
        }
        return outcome;
    }

    if (auto refused = check_places(order, layout->elements)) {
        return *refused;
    }
    for (const RecordChange* change : order) {
        if (change->expected && parse_piece(layout->piece(bytes, change->index)) != change->expected) {
            return stale(change->index);
        }
    }
    if (request.accept && !request.accept()) {
        return refused();
    }
    NewTail tail = build_tail(bytes, *layout, order);
    if (!request.log_adif.isEmpty()) {
        if (const Status marked = create_pending_mark(request.log_adif); !marked) {
            return failed(marked.error());
        }
    }
    if (const Status written = write_log_change(request.log_json, bytes, base, base + tail.offset, tail.text);
        !written) {
        // The log is as it was; so is the ADIF file, whatever the mark says.
        if (!request.log_adif.isEmpty() && !adif_was_behind) {
            QFile::remove(adif_pending_path(request.log_adif));
        }
        return failed(written.error());
    }

    RecordUpdateOutcome outcome;
    outcome.kind = Kind::updated;
    outcome.first_index = layout->first;
    outcome.offset = base + tail.offset;
    outcome.elements = tail.elements;
    // The elements after the last change are copied as they stood.
    qsizetype copied_from = 0;
    for (const RecordChange* change : order) {
        copied_from = std::max(copied_from, change->index + (change->expected ? 1 : 0));
    }
    outcome.unchanged = std::max<qsizetype>(0, layout->elements - std::max(copied_from, layout->first));
    if (request.log_adif.isEmpty()) {
        outcome.tail = std::move(tail.text);
        return outcome;
    }
    Status adif = Status::success();
    const bool followed =
        !adif_was_behind && tail.elements > 0 && follow_in_adif(request, bytes, *layout, order, adif);
    if (followed && adif) {
        QFile::remove(adif_pending_path(request.log_adif));
    } else {
        // The live file did not hold the log's records (or a write failed halfway): it is made
        // again from the whole log as it now is.
        QByteArray now;
        if (base > 0) {
            QFile file(request.log_json);
            if (file.open(QIODevice::ReadOnly)) {
                now = file.readAll();
            }
        } else {
            now = bytes.left(tail.offset);
            now.append(tail.text);
        }
        auto records = parse_json(now);
        adif = records ? rebuild_pending_adif(records.value(), request.log_adif, request.station_call)
                       : Status::failure(records.error());
    }
    if (!adif) {
        outcome.error = adif.error();
    }
    outcome.tail = std::move(tail.text);
    return outcome;
}

} // namespace common
