// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/report/logbook_report.h"

#include "common/paths.h"
#include "logger/log/current_event.h"
#include "logger/log/event_log.h"
#include "logger/report/cell_pdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>

namespace logger {

using common::Result;
using common::text_member;

namespace {

struct Column {
    const char* header;
    double width; // mm
    Align align;
};

const std::array<Column, 9> columns{{
    {"NO", 12, Align::centre},
    {"CALLSIGN", 30, Align::left},
    {"NAMA", 60, Align::left},
    {"PROVINSI", 45, Align::left},
    {"OPERATOR", 30, Align::centre},
    {"TANGGAL", 25, Align::centre},
    {"TIME", 25, Align::centre},
    {"BAND", 20, Align::centre},
    {"RS", 25, Align::centre},
}};

constexpr qsizetype name_length = 32;
constexpr qsizetype province_length = 22;

// A text member as the logbook prints it: "-" for a missing one.
QString shown(const ContactRow* row, RowField field) {
    return row != nullptr ? row->text(field) : QStringLiteral("-");
}
// The reports print nothing for a missing one.
QString report_text(const ContactRow* row, RowField field) {
    return row != nullptr && row->has_text(field) ? row->text(field) : QString();
}

// `row` is none for an element of the array that is not a record: it prints as one without members.
std::array<QString, 9> row_texts(const ContactRow* row, qsizetype number) {
    return {
        QString::number(number),
        shown(row, RowField::call),
        first_characters(shown(row, RowField::name), name_length),
        first_characters(shown(row, RowField::prov), province_length),
        shown(row, RowField::operator_),
        shown(row, RowField::date),
        shown(row, RowField::time),
        shown(row, RowField::band),
        report_text(row, RowField::rst_s) + QLatin1Char('/') + report_text(row, RowField::rst_r),
    };
}

// The row of the element at `position`, if that element is a record.
const ContactRow* row_at(const ContactRows& log, qsizetype position) {
    const auto it = std::lower_bound(log.rows.begin(), log.rows.end(), position,
                                     [](const ContactRow& row, qsizetype p) { return row.position < p; });
    return it != log.rows.end() && it->position == position ? &*it : nullptr;
}

// The event whose log is printed: an empty, unsafe or overlong setting gives the log of DAILY_LOG,
// and so does the logbook. Only without the setting is it "DAILY LOG".
QString event_name(const Json& settings) {
    if (!common::has_member(settings, "event_name")) {
        return QStringLiteral("DAILY LOG");
    }
    return current_event(settings).name;
}

} // namespace

QString first_characters(const QString& text, qsizetype count) {
    qsizetype end = 0;
    for (qsizetype taken = 0; end < text.size() && taken < count; ++taken) {
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()
                   ? 2
                   : 1;
    }
    return text.left(end);
}

QString logbook_date(const ContactRows& log) {
    const QString date = shown(row_at(log, 0), RowField::date);
    if (date.toUcs4().size() != 8) {
        return date;
    }
    const QString year = first_characters(date, 4);
    const QString month = first_characters(date.mid(year.size()), 2);
    return year + QLatin1Char('-') + month + QLatin1Char('-') + date.mid(year.size() + month.size());
}

bool lay_out_logbook(CellPdf& pdf, const ContactRows& log, const Json& settings,
                     const std::function<bool(qsizetype, qsizetype)>& progress) {
    // Often enough for a smooth bar and a quick stop, rarely enough to cost nothing.
    constexpr qsizetype progress_every = 512;
    const double full = pdf.text_width();
    pdf.add_page();

    pdf.set_font(FontStyle::bold, 16);
    pdf.cell(full, 10, QStringLiteral("LOGBOOK %1 %2").arg(event_name(settings), logbook_date(log)),
             Border::none, Align::centre);
    pdf.line_break(10);
    pdf.line_break(5);

    pdf.set_font(FontStyle::bold, 10);
    for (const Column& column : columns) {
        pdf.cell(column.width, 10, QLatin1String(column.header), Border::all, Align::centre);
    }
    pdf.line_break(10);

    pdf.set_font(FontStyle::regular, 9);
    auto next_row = log.rows.begin();
    for (qsizetype position = 0; position < log.elements; ++position) {
        if (progress && position % progress_every == 0 && !progress(position, log.elements)) {
            return false;
        }
        const ContactRow* row = nullptr;
        if (next_row != log.rows.end() && next_row->position == position) {
            row = &*next_row++;
        }
        const auto texts = row_texts(row, position + 1);
        for (size_t i = 0; i < columns.size(); ++i) {
            pdf.cell(columns[i].width, 8, texts[i], Border::all, columns[i].align);
        }
        pdf.line_break(8);
    }

    pdf.line_break(5);
    pdf.set_font(FontStyle::bold, 10);
    const QString first_time = shown(row_at(log, 0), RowField::time);
    const QString last_time = shown(row_at(log, log.elements - 1), RowField::time);
    const QStringList summary = {
        QStringLiteral("Jumlah peserta : %1").arg(log.elements),
        QStringLiteral("dimulai dari Pukul : %1 sampai %2").arg(first_time, last_time),
        QStringLiteral("Salam \"%1\" 73").arg(text_member(settings, "my_call", QStringLiteral("N0CALL"))),
    };
    for (const QString& line : summary) {
        pdf.cell(full, 5, line, Border::none, Align::right);
        pdf.line_break(5);
    }

    // The credit line sits low on the last page, inside the break margin, so it may not break.
    const bool auto_break = pdf.auto_page_break();
    pdf.set_auto_page_break(false);
    pdf.move_above_bottom(15);
    pdf.set_font(FontStyle::italic, 8);
    pdf.set_text_color(128, 128, 128);
    pdf.cell(full, 10, QStringLiteral("Created by : 7ZQK Logger"), Border::none, Align::right);
    pdf.set_auto_page_break(auto_break);
    return !progress || progress(log.elements, log.elements);
}

Result<LogbookReport> write_logbook_report(const LogbookRequest& request) {
    LogbookReport report;
    ContactRows fresh;
    const ContactRows* log = &fresh;
    if (request.rows_cache != nullptr) {
        log = &request.rows_cache->reload(request.log_json);
    } else if (QFileInfo::exists(request.log_json)) {
        // The file's bytes go as soon as its rows are read.
        auto bytes = read_log_bytes(request.log_json);
        if (!bytes) {
            return Result<LogbookReport>::failure(bytes.error());
        }
        QByteArray text = std::move(bytes).value();
        fresh = parse_contact_rows(text, StyleCheck::skip);
        text = QByteArray();
    }
    if (log->state == EventLog::State::missing) {
        report.kind = LogbookReport::Kind::no_log;
        return report;
    }
    if (log->state != EventLog::State::ok) {
        return Result<LogbookReport>::failure(log->error);
    }
    if (log->elements == 0) {
        report.kind = LogbookReport::Kind::empty_log;
        return report;
    }

    const QString date = logbook_date(*log);
    if (!common::ensure_folder(request.report_folder)) {
        return Result<LogbookReport>::failure(
            QCoreApplication::translate("logger::Report", "folder %1 tidak dapat dibuat")
                .arg(request.report_folder));
    }
    CellPdf pdf(request.unicode_fonts);
    if (!lay_out_logbook(pdf, *log, request.settings, request.progress)) {
        report.kind = LogbookReport::Kind::cancelled;
        return report;
    }
    // The pages hold the rows now.
    fresh = ContactRows{};

    // The event name and the date come from files; as parts of the file name they must not
    // lead out of the report folder.
    report.file_name = QStringLiteral("LOG_%1_%2.pdf")
                           .arg(common::to_safe_file_name_part(event_name(request.settings)),
                                common::to_safe_file_name_part(date));
    report.path = QDir(request.report_folder).filePath(report.file_name);
    if (const common::Status written = pdf.finish_to_file(report.path); !written) {
        return Result<LogbookReport>::failure(written.error());
    }
    return report;
}

} // namespace logger
