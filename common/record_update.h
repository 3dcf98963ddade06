// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/adif_writer.h"
#include "common/house_json.h"
#include "common/result.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace common {

// One change of an event log's array, addressed by the 0-based place of the element as the
// caller read the log. Several changes are given by their places in that same reading.
struct RecordChange {
    qsizetype index = 0;
    // The record the caller read at `index`; the change is refused when the log holds anything
    // else there. None: `record` goes in before the element at `index` (or at the end when
    // `index` is the number of elements).
    std::optional<Json> expected;
    // What goes in its place. None: the element at `index` is removed.
    std::optional<Json> record;
};

// The log's text as a caller knows it, handed over under the event's lock: exactly the file's
// bytes now from `base` on, in the house style, holding `elements` objects. Saves its reading of
// the file. A base past 0 is where the "," before the first changed element is (or the closing
// "\n]" when the change is at the end), so that only the part that changes is read.
struct KnownLogText {
    QByteArray bytes;
    qsizetype elements = 0;
    qsizetype base = 0;
};

struct RecordUpdateRequest {
    QString log_json;
    // The live ADIF file that follows the log; empty when there is none to keep in step.
    QString log_adif;
    AdifStation station_call; // for the ADIF lines
    std::vector<RecordChange> changes;
    // Called under the event's lock with the place of the first change; none, or an empty answer,
    // reads the file.
    std::function<std::optional<KnownLogText>(qsizetype first_index)> known_text;
    // Called under the lock once the changes are found to fit the log, before anything is written:
    // false refuses the whole update (a duplicate the caller found, say) and nothing is written.
    std::function<bool()> accept;
};

struct RecordUpdateOutcome {
    enum class Kind { updated, missing_log, stale, refused, failed };
    Kind kind = Kind::failed;
    QString error;          // for failed
    qsizetype refused = -1; // for stale: the index of the change that the log no longer matches
    // What became of the log's text: its bytes from `offset` on are now `tail`, which holds the
    // elements from `first_index` on. An offset of 0 means that the whole file was written.
    qsizetype first_index = 0;
    qsizetype offset = 0;
    QByteArray tail;
    qsizetype elements = 0; // of the log after the change
    // Of the elements the tail ends with, how many were copied as they stood (after the last change).
    qsizetype unchanged = 0;
};

// Applies the changes in one write under the event's lock. A log in the house style is written
// from the first changed element on, behind the log's journal (log_journal.h): a kill leaves the
// log as it was or as changed, never a mix. Any other readable log is written whole, atomically.
// Then the live ADIF file follows: its lines from the first changed one on are written again, or
// the whole file when it no longer held the log's records. While the ADIF file is being brought
// in step a mark beside it (adif_pending_path) says so; whoever finds the mark rebuilds the ADIF
// file from the log.
RecordUpdateOutcome update_records(const RecordUpdateRequest& request);

// The element at `index` of a house-style log text of `elements` objects; none when the text does
// not have that shape there.
std::optional<Json> house_log_record(const QByteArray& bytes, qsizetype elements, qsizetype index);

// "{log_adif}.pending": present while a change of the log has not yet reached the ADIF file.
QString adif_pending_path(const QString& log_adif);
bool adif_pending(const QString& log_adif);
// Rebuilds the live ADIF file from the parsed log `records` and removes the mark.
Status rebuild_pending_adif(const Json& records, const QString& log_adif, const AdifStation& station_call);

} // namespace common
