#pragma once

#include "logger/log/event_log.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <string>
#include <vector>

namespace logger {

// The members of a record that the contact table shows or needs to identify a row.
enum class RowField { call, name, prov, operator_, date, band, mode, freq, rst_s, rst_r, time, count };

// One record of an event log as the table shows it: every value as text, "-" for a missing member.
// Values stay UTF-8 until a cell is painted, so that a big event costs one parse and no conversions.
struct ContactRow {
    qsizetype position = 0; // 0-based place in the file's array
    std::array<std::string, static_cast<size_t>(RowField::count)> values;

    const std::string& value(RowField field) const { return values[static_cast<size_t>(field)]; }
    QString text(RowField field) const { return QString::fromStdString(value(field)); }
};

struct ContactRows {
    EventLog::State state = EventLog::State::missing;
    std::vector<ContactRow> rows; // file order; elements that are not objects have no row
    QString error;
};

// Reads the rows of "logs/{event}.json" in one pass, without building the whole document. A
// missing file, or one that is not a JSON array, gives no rows.
ContactRows read_contact_rows(const QString& path);
ContactRows parse_contact_rows(const QByteArray& bytes);

} // namespace logger
