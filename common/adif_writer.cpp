// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/adif_writer.h"

#include "common/atomic_file.h"
#include "common/frequency.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace common {

namespace {

#ifdef Q_OS_WIN
// Turns logged contacts into ADIF text and either appends one record to a file or rebuilds the
// file whole. adif_record_line takes members from a JSON record, normalizes them or drops what
// does not fit, and passes each to append_field. An empty QString is the signal between them:
// helpers return it for an unusable value and append_field then writes nothing. export_to_adif
// follows the line end of an existing file, while rebuild_adif writes the platform's throughout.
// The creation time set for tests is shared by all headers made without a time of their own.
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
    // Counts code points, not UTF-16 units or bytes: an emoji outside the basic plane is 1 here,
    // but 2 in size() and 4 in bytes.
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

// The MODE values of ADIF 3.1.4.
const QSet<QString>& adif_modes() {
    static const QSet<QString> modes = {
        "AM",    "ARDOP", "ATV",    "CHIP", "CLO",    "CONTESTI", "CW",  "DIGITALVOICE", "DOMINO", "DYNAMIC",
        "FAX",   "FM",    "FSK441", "FT8",  "HELL",   "ISCAT",    "JT4", "JT6M",         "JT9",    "JT44",
        "JT65",  "MFSK",  "MSK144", "MT63", "OLIVIA", "OPERA",    "PAC", "PAX",          "PKT",    "PSK",
        "PSK2K", "Q15",   "QRA64",  "ROS",  "RTTY",   "RTTYM",    "SSB", "SSTV",         "T10",    "THOR",
        "THRB",  "TOR",   "V4",     "VOI",  "WINMOR", "WSPR",
    };
    return modes;
}

// Submodes that stand for themselves in a log, with the MODE they belong to.
QString mode_of_submode(const QString& submode) {
    static const QHash<QString, QString> modes = {
        {"FT4", "MFSK"},          {"JS8", "MFSK"},
        {"Q65", "MFSK"},          {"FST4", "MFSK"},
        {"FST4W", "MFSK"},        {"FSQCALL", "MFSK"},
        {"MFSK16", "MFSK"},       {"PSK31", "PSK"},
        {"PSK63", "PSK"},         {"PSK125", "PSK"},
        {"BPSK31", "PSK"},        {"QPSK31", "PSK"},
        {"C4FM", "DIGITALVOICE"}, {"DSTAR", "DIGITALVOICE"},
        {"DMR", "DIGITALVOICE"},  {"FREEDV", "DIGITALVOICE"},
        {"M17", "DIGITALVOICE"},  {"USB", "SSB"},
        {"LSB", "SSB"},
    };
    // The lookup is case-sensitive and the keys are upper case, so callers trim and upper-case the
    // text first.
    if (const auto it = modes.constFind(submode); it != modes.constEnd()) {
        return *it;
    }
    // Variants carry their parameters in the name: "OLIVIA 8/250" is not in the table but still
    // belongs to OLIVIA.
    if (submode.startsWith(QLatin1String("OLIVIA"))) {
        return QStringLiteral("OLIVIA");
    }
    return QString();
}

// Whether the text is a Maidenhead locator of 2, 4, 6 or 8 characters.
bool is_locator(const QString& text) {
    // Each optional pair is nested in the one before it, so "JN58" matches while "JN5" and "JNTD"
    // do not.
    static const QRegularExpression locator(
        QStringLiteral("^[A-Ra-r]{2}([0-9]{2}([A-Xa-x]{2}([0-9]{2})?)?)?$"));
    return locator.match(text).hasMatch();
}

// Printable ASCII, as NAME and QTH must be in an .adi file.
bool is_ascii_text(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// A looked-up name or province: "-" means none.
QString known_text(const Json& record, const char* key) {
    const QString text = text_member(record, key).trimmed();
    // One character outside printable ASCII drops the whole value: "José" leaves the field out
    // rather than writing a damaged name.
    return text == QLatin1String("-") || !is_ascii_text(text) ? QString() : text;
}

// Returns the match in upper case, so " y " becomes "Y"; anything outside the list becomes empty
// and the field is left out.
QString one_of(const QString& value, std::initializer_list<const char*> allowed) {
    const QString upper = value.trimmed().toUpper();
    for (const char* a : allowed) {
        if (upper == QLatin1String(a)) {
            return upper;
        }
    }
    return QString();
}

bool is_date(const QString& text) {
    // The calendar is checked as well as the shape: "20240230" has eight digits but names no day,
    // so it is refused.
    return text.size() == 8 && QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid();
}

} // namespace

AdifMode adif_mode(const QString& logged_mode, const QString& submode) {
    const QString mode = logged_mode.trimmed().toUpper();
    const QString sub = submode.trimmed().toUpper();
    // "SSB" with "USB" keeps both; "SSB" with "FT4" keeps only SSB, because FT4 belongs to MFSK.
    if (adif_modes().contains(mode)) {
        // A submode the rig gave is kept when it belongs to the mode.
        return {mode, !sub.isEmpty() && mode_of_submode(sub) == mode ? sub : QString()};
    }
    // Here the logged mode is itself the submode, so the separate submode argument is ignored.
    if (const QString parent = mode_of_submode(mode); !parent.isEmpty()) {
        return {parent, mode};
    }
    return {};
}

QString logged_mode(const QString& mode, const QString& submode) {
    const QString m = mode.trimmed().toUpper();
    const QString sub = submode.trimmed().toUpper();
    // SSB is excepted so that USB or LSB is still logged as SSB. A submode of another mode is
    // ignored, so PSK with FT4 stays PSK, while an empty mode accepts whatever submode is given.
    if (!sub.isEmpty() && m != QLatin1String("SSB") && (m.isEmpty() || mode_of_submode(sub) == m)) {
        return sub;
    }
    return m;
}

QString station_callsign(const Json& settings) {
    return text_member(settings, "my_call", QStringLiteral("STATION"));
}

AdifStation adif_station(const Json& settings) {
    // The grid is not checked here; adif_record_line leaves it out if it is no locator.
    return AdifStation(station_callsign(settings), text_member(settings, "my_grid").trimmed().toUpper());
}

namespace {
// Returned by reference, so the setter changes the very value adif_header reads; while it is empty
// the clock is used.
std::optional<QDateTime>& created_time_for_testing() {
    static std::optional<QDateTime> created;
    return created;
}
} // namespace

void set_adif_created_time_for_testing(std::optional<QDateTime> created) {
    created_time_for_testing() = std::move(created);
}

std::string adif_header(const std::optional<QDateTime>& given) {
    // The argument wins over the test time, and the test time over the clock.
    const QDateTime created =
        given ? *given : created_time_for_testing().value_or(QDateTime::currentDateTimeUtc());
    std::string fields;
    append_field(fields, "adif_ver", QStringLiteral("3.1.4"));
    append_field(fields, "programid", QStringLiteral("7ZQK logger"));
    append_field(fields, "programversion", QStringLiteral(STATION_VERSION));
    // toUTC converts a time given in another zone, so the stamp is in UTC whatever the caller
    // passed.
    append_field(fields, "created_timestamp", created.toUTC().toString(QStringLiteral("yyyyMMdd HHmmss")));
    return std::string("ADIF Export 7ZQK Logger") + line_end + fields + line_end + "<EOH>" + line_end;
}

std::string adif_line_end(const QString& target) {
    QFile file(target);
    if (file.open(QIODevice::ReadOnly)) {
        // The first line is the header's free text, short; a file of other programs may have none.
        const QByteArray start = file.read(4096);
        if (const qsizetype at = start.indexOf('\n'); at >= 0) {
            // The test for at > 0 keeps start[at - 1] in range when the file begins with a
            // newline.
            return at > 0 && start[at - 1] == '\r' ? "\r\n" : "\n";
        }
    }
    // Reached when the file cannot be opened, and also when no newline occurs in the bytes read.
    return line_end;
}

std::string adif_record_line(const Json& record, const AdifStation& station, std::string_view end) {
    // Fallbacks apply to a member that is missing or empty alike.
    const QString time = text_member(record, "time");
    QString time_off = text_member(record, "time_off");
    // This runs before the midnight check below: a time_off copied from time equals it, so no
    // qso_date_off is written.
    if (time_off.isEmpty()) {
        time_off = time.isEmpty() ? QStringLiteral("000000") : time;
    }
    QString op = text_member(record, "operator");
    if (op.isEmpty()) {
        op = station.call;
    }
    // Strict readers reject a whole file for one FREQ that is not a number; the log keeps its text.
    const QString freq = normalized_frequency(text_member(record, "freq")).value_or(QString());

    std::string line;
    line.reserve(256);
    append_field(line, "call", text_member(record, "call"));
    const AdifMode mode = adif_mode(text_member(record, "mode"), text_member(record, "submode"));
    // For a mode such as "DATA" both parts are empty, so the record is written without mode and
    // submode.
    append_field(line, "mode", mode.mode);
    append_field(line, "rst_sent", text_member(record, "rst_s"));
    append_field(line, "rst_rcvd", text_member(record, "rst_r"));
    append_field(line, "qso_date", text_member(record, "date"));
    append_field(line, "time_on", time);
    append_field(line, "time_off", time_off);
    append_field(line, "band", text_member(record, "band"));
    append_field(line, "freq", freq);
    append_field(line, "station_callsign", station.call);
    append_field(line, "operator", op);
    append_field(line, "submode", mode.submode);
    // A contact that ends after midnight ends on the next day.
    const QString date = text_member(record, "date");
    // With date 20241231, time 2350 and time_off 0010, the text "0010" sorts before "2350", so
    // qso_date_off becomes 20250101. The length tests keep an empty or stunted time from counting
    // as a crossing of midnight, and is_date keeps addDays from working on an invalid date.
    if (time_off.size() >= 4 && time.size() >= 4 && time_off < time && is_date(date)) {
        append_field(line, "qso_date_off",
                     QDate::fromString(date, QStringLiteral("yyyyMMdd"))
                         .addDays(1)
                         .toString(QStringLiteral("yyyyMMdd")));
    }
    append_field(line, "name", known_text(record, "name"));
    append_field(line, "qth", known_text(record, "prov"));
    const QString grid = text_member(record, "grid").trimmed().toUpper();
    // The check comes after trimming and upper-casing, so " jn58td " is written as JN58TD.
    append_field(line, "gridsquare", is_locator(grid) ? grid : QString());
    append_field(line, "my_gridsquare", is_locator(station.grid) ? station.grid.toUpper() : QString());
    append_field(line, "qsl_sent", one_of(text_member(record, "qsl_sent"), {"Y", "N", "R", "Q", "I"}));
    const QString sent_date = text_member(record, "qsl_sdate").trimmed();
    append_field(line, "qslsdate", is_date(sent_date) ? sent_date : QString());
    append_field(line, "qsl_sent_via", one_of(text_member(record, "qsl_sent_via"), {"B", "D", "E", "M"}));
    line += " <EOR>";
    line += end.empty() ? std::string_view(line_end) : end;
    return line;
}

Status export_to_adif(const Json& record, const QString& target, const AdifStation& station) {
    // Must be asked before the open below, which creates a missing file and would make every
    // target look old.
    const bool is_new = !QFileInfo::exists(target);
    const std::string end = is_new ? std::string(line_end) : adif_line_end(target);
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return Status::failure(QStringLiteral("%1: %2").arg(target, file.errorString()));
    }
    // Taken before anything is written, as the length to cut the file back to if the append fails.
    const qint64 old_size = file.size();
    std::string text = is_new ? adif_header() : std::string();
    text += adif_record_line(record, station, end);
    // QFile buffers writes, so without the flush a full disk could go unnoticed until the file
    // closes, after success was returned.
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.flush()) {
        // Copied first, because closing or resizing the file can change the error it reports.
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

Status rebuild_adif(const Json& records, const QString& target, const AdifStation& station) {
    // Anything that is not an array is treated as an empty log, so an existing target is deleted;
    // a target already absent counts as success.
    if (!records.is_array() || records.empty()) {
        if (QFileInfo::exists(target) && !QFile::remove(target)) {
            return Status::failure(
                QCoreApplication::translate("common::Core", "tidak dapat menghapus %1").arg(target));
        }
        return Status::success();
    }
    std::string text = adif_header();
    for (const Json& record : records) {
        // No line end is passed, so records get the platform's, the same as the header above.
        text += adif_record_line(record, station);
    }
    // The text is complete before the target is touched, and it goes to a temporary file renamed
    // over the target, so a failed write leaves the earlier file as it was.
    return common::write_file_atomically(target,
                                         QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace common
