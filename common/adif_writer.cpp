// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/adif_writer.h"

#include "common/atomic_file.h"
#include "common/frequency.h"

#include <QFile>
#include <QFileInfo>

namespace common {

namespace {

#ifdef Q_OS_WIN
constexpr const char* line_end = "\r\n";
#else
constexpr const char* line_end = "\n";
#endif

// A field declares the characters it holds; an empty value is left out, as a declared length with
// nothing after it would swallow the next tag in a strict reader.
void append_field(std::string& line, const char* tag, const QString& value) {
    if (value.isEmpty()) {
        return;
    }
    const std::string bytes = value.toStdString();
    const qsizetype length = value.toUcs4().size();
    if (!line.empty()) {
        line += ' ';
    }
    line += '<';
    line += tag;
    line += ':';
    line += std::to_string(length);
    line += '>';
    line += bytes;
}

} // namespace

QString station_callsign(const Json& settings) {
    return text_member(settings, "my_call", QStringLiteral("STATION"));
}

std::string adif_header() {
    return std::string("ADIF Export 7ZQK Logger") + line_end + "<EOH>" + line_end;
}

std::string adif_record_line(const Json& record, const QString& station_call) {
    // Fallbacks apply to a member that is missing or empty alike.
    const QString time = text_member(record, "time");
    QString time_off = text_member(record, "time_off");
    if (time_off.isEmpty()) {
        time_off = time.isEmpty() ? QStringLiteral("000000") : time;
    }
    QString op = text_member(record, "operator");
    if (op.isEmpty()) {
        op = station_call;
    }
    // Strict readers reject a whole file for one FREQ that is not a number; the log keeps its text.
    const QString freq = normalized_frequency(text_member(record, "freq")).value_or(QString());

    std::string line;
    line.reserve(256);
    append_field(line, "call", text_member(record, "call"));
    append_field(line, "mode", text_member(record, "mode"));
    append_field(line, "rst_sent", text_member(record, "rst_s"));
    append_field(line, "rst_rcvd", text_member(record, "rst_r"));
    append_field(line, "qso_date", text_member(record, "date"));
    append_field(line, "time_on", time);
    append_field(line, "time_off", time_off);
    append_field(line, "band", text_member(record, "band"));
    append_field(line, "freq", freq);
    append_field(line, "station_callsign", station_call);
    append_field(line, "operator", op);
    line += " <EOR>";
    line += line_end;
    return line;
}

Status export_to_adif(const Json& record, const QString& target, const QString& station_call) {
    const bool is_new = !QFileInfo::exists(target);
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return Status::failure(QStringLiteral("%1: %2").arg(target, file.errorString()));
    }
    const qint64 old_size = file.size();
    std::string text = is_new ? adif_header() : std::string();
    text += adif_record_line(record, station_call);
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.flush()) {
        const QString error = file.errorString();
        // A full disk must not leave half a record line for the next append to run into.
        if (is_new) {
            file.close();
            QFile::remove(target);
        } else {
            file.resize(old_size);
        }
        return Status::failure(QStringLiteral("%1: %2").arg(target, error));
    }
    return Status::success();
}

Status rebuild_adif(const Json& records, const QString& target, const QString& station_call) {
    if (!records.is_array() || records.empty()) {
        if (QFileInfo::exists(target) && !QFile::remove(target)) {
            return Status::failure(QStringLiteral("tidak dapat menghapus %1").arg(target));
        }
        return Status::success();
    }
    std::string text = adif_header();
    for (const Json& record : records) {
        text += adif_record_line(record, station_call);
    }
    return common::write_file_atomically(target,
                                         QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace common
