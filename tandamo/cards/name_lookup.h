#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace tandamo {

// Callsign -> holder's name of an event's JSON log, parsed once per table rebuild rather than
// once per row.
class NameIndex {
public:
    // An absent file gives an empty index; an unreadable one prints a console message and gives
    // an empty index.
    static NameIndex load(const QString& event_log_path);

    // The first record's name as stored, "-" when there is none.
    QString name_for(const QString& call) const;
    // The first record's name upper-cased for the card; nothing when there is no record or the
    // name is missing or empty.
    std::optional<QString> guest_name(const QString& call) const;

    bool empty() const { return names_.isEmpty(); }

private:
    // Upper-cased call -> name of its first record (nothing when that record has no name).
    QHash<QString, std::optional<QString>> names_;
};

// Name for a callsign from the event log at `event_log_path`, upper-cased, for the card: nothing
// when the file is missing, there is no match or the name is empty. A file that cannot be read or
// parsed prints "Debug: Gagal membaca file event json: {error}" and gives nothing.
std::optional<QString> get_guest_name_from_event(const QString& call, const QString& event_log_path);

} // namespace tandamo
