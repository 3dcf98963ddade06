// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/report/logbook_report.h"

#include "common/paths.h"
#include "logger/log/current_event.h"
#include "logger/log/event_log.h"
#include "logger/report/cell_pdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <simdjson.h>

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

namespace {

// The logbook laid out piece by piece: the title and the table's header, the rows of the log in
// file order, then the summary and the credit line.
class LogbookLayout {
public:
    LogbookLayout(CellPdf& pdf, const Json& settings) : pdf_(pdf), settings_(settings) {}

    void begin(const QString& date) {
        pdf_.add_page();
        pdf_.set_font(FontStyle::bold, 16);
        pdf_.cell(full(), 10, QStringLiteral("LOGBOOK %1 %2").arg(event_name(settings_), date), Border::none,
                  Align::centre);
        pdf_.line_break(10);
        pdf_.line_break(5);

        pdf_.set_font(FontStyle::bold, 10);
        for (const Column& column : columns) {
            pdf_.cell(column.width, 10, QLatin1String(column.header), Border::all, Align::centre);
        }
        pdf_.line_break(10);
        pdf_.set_font(FontStyle::regular, 9);
    }

    // The rows of the elements from `first` to `end` (exclusive), `rows` holding those that are
    // records; `stop(position)` is asked now and then whether to stop before that element.
    template <typename Stop>
    bool rows(const std::vector<ContactRow>& rows, qsizetype first, qsizetype end, Stop stop) {
        // Often enough for a smooth bar and a quick stop, rarely enough to cost nothing.
        constexpr qsizetype progress_every = 512;
        auto next_row = std::lower_bound(rows.begin(), rows.end(), first,
                                         [](const ContactRow& row, qsizetype p) { return row.position < p; });
        for (qsizetype position = first; position < end; ++position) {
            if (position % progress_every == 0 && stop(position)) {
                return false;
            }
            const ContactRow* row = nullptr;
            if (next_row != rows.end() && next_row->position == position) {
                row = &*next_row++;
            }
            const auto texts = row_texts(row, position + 1);
            for (size_t i = 0; i < columns.size(); ++i) {
                pdf_.cell(columns[i].width, 8, texts[i], Border::all, columns[i].align);
            }
            pdf_.line_break(8);
        }
        return true;
    }

    void end(qsizetype elements, const QString& first_time, const QString& last_time) {
        pdf_.line_break(5);
        pdf_.set_font(FontStyle::bold, 10);
        const QStringList summary = {
            QStringLiteral("Jumlah peserta : %1").arg(elements),
            QStringLiteral("dimulai dari Pukul : %1 sampai %2").arg(first_time, last_time),
            QStringLiteral("Salam \"%1\" 73")
                .arg(text_member(settings_, "my_call", QStringLiteral("N0CALL"))),
        };
        for (const QString& line : summary) {
            pdf_.cell(full(), 5, line, Border::none, Align::right);
            pdf_.line_break(5);
        }

        // The credit line sits low on the last page, inside the break margin, so it may not break.
        const bool auto_break = pdf_.auto_page_break();
        pdf_.set_auto_page_break(false);
        pdf_.move_above_bottom(15);
        pdf_.set_font(FontStyle::italic, 8);
        pdf_.set_text_color(128, 128, 128);
        pdf_.cell(full(), 10, QStringLiteral("Created by : 7ZQK Logger"), Border::none, Align::right);
        pdf_.set_auto_page_break(auto_break);
    }

private:
    double full() const { return pdf_.text_width(); }

    CellPdf& pdf_;
    const Json& settings_;
};

// How much of the log one piece reads: some 600 records. Reading a piece takes some fifteen times
// its size for a moment, beside the pages made so far.
constexpr qint64 piece_bytes = 256 * 1024;

enum class PieceReading { done, stopped, not_in_pieces };

// Reads the log at `path` a piece of whole records at a time, so that a big log is never in
// memory whole: `take(piece, piece_offset, file_size)` gets each piece's rows, their positions
// those of the whole log, and answers false to stop. The pieces are cut where the house style
// closes a record ("\n    }," can only stand between two elements of the array, a JSON text
// holding no raw line end in a string), and each is read as the JSON it is. A log not written so,
// or a piece that does not read, is not_in_pieces: the caller reads it whole, which tells why.
template <typename Take> PieceReading read_in_pieces(const QString& path, Take take) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return PieceReading::not_in_pieces;
    }
    const qint64 total = file.size();
    QByteArray carry = file.read(2);
    if (carry != QByteArrayView("[\n")) {
        return PieceReading::not_in_pieces;
    }
    static const QByteArrayView record_end("\n    },");
    qsizetype first = 0;
    qint64 offset = 0; // of carry's first byte in the file
    while (true) {
        const QByteArray block = file.read(piece_bytes);
        carry.append(block);
        const bool last = file.atEnd();
        qsizetype cut = carry.size();
        if (!last) {
            cut = carry.lastIndexOf(record_end);
            if (cut < 0) {
                continue;
            }
            cut += record_end.size() - 1; // after the record's "}"
        }
        // "[" or "," and the piece's records, read as an array of them.
        QByteArray text;
        text.reserve(cut + 2 + static_cast<qsizetype>(simdjson::SIMDJSON_PADDING));
        text.append('[').append(QByteArrayView(carry).sliced(1, cut - 1));
        if (!last) {
            text.append("\n]");
        }
        ContactRows piece = parse_contact_rows(text, StyleCheck::skip);
        if (piece.state != EventLog::State::ok || piece.elements == 0) {
            return PieceReading::not_in_pieces;
        }
        for (ContactRow& row : piece.rows) {
            row.position += first;
        }
        piece.elements += first;
        if (!take(piece, offset, total)) {
            return PieceReading::stopped;
        }
        first = piece.elements;
        if (last) {
            return PieceReading::done;
        }
        carry.remove(0, cut);
        offset += cut;
    }
}

} // namespace

bool lay_out_logbook(CellPdf& pdf, const ContactRows& log, const Json& settings,
                     const std::function<bool(qsizetype, qsizetype)>& progress) {
    LogbookLayout layout(pdf, settings);
    layout.begin(logbook_date(log));
    if (!layout.rows(log.rows, 0, log.elements,
                     [&](qsizetype position) { return progress && !progress(position, log.elements); })) {
        return false;
    }
    layout.end(log.elements, shown(row_at(log, 0), RowField::time),
               shown(row_at(log, log.elements - 1), RowField::time));
    return !progress || progress(log.elements, log.elements);
}

namespace {

// Whether the log at `path` begins as the house style writes an array that holds records.
bool starts_with_records(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(2) == QByteArrayView("[\n");
}

// The logbook of a log read a piece at a time; none when it cannot be read so.
std::optional<Result<LogbookReport>> lay_out_in_pieces(CellPdf& pdf, const LogbookRequest& request,
                                                       QString& date) {
    LogbookLayout layout(pdf, request.settings);
    QString first_time;
    QString last_time;
    qsizetype elements = 0;
    const PieceReading reading =
        read_in_pieces(request.log_json, [&](const ContactRows& piece, qint64 read, qint64 total) {
            if (elements == 0) {
                date = logbook_date(piece);
                first_time = shown(row_at(piece, 0), RowField::time);
                layout.begin(date);
            }
            if (request.progress && !request.progress(read, total)) {
                return false;
            }
            const bool going =
                layout.rows(piece.rows, elements, piece.elements, [](qsizetype) { return false; });
            elements = piece.elements;
            last_time = shown(row_at(piece, elements - 1), RowField::time);
            return going;
        });
    LogbookReport report;
    switch (reading) {
    case PieceReading::not_in_pieces:
        return std::nullopt;
    case PieceReading::stopped:
        report.kind = LogbookReport::Kind::cancelled;
        return report;
    case PieceReading::done:
        break;
    }
    layout.end(elements, first_time, last_time);
    const qint64 size = QFileInfo(request.log_json).size();
    if (request.progress && !request.progress(size, size)) {
        report.kind = LogbookReport::Kind::cancelled;
    }
    return report;
}

} // namespace

Result<LogbookReport> write_logbook_report(const LogbookRequest& request) {
    LogbookReport report;
    const auto no_folder = [&request] {
        return Result<LogbookReport>::failure(
            QCoreApplication::translate("logger::Report", "folder %1 tidak dapat dibuat")
                .arg(request.report_folder));
    };
    const auto new_pdf = [&request] {
        auto pdf = std::make_unique<CellPdf>(request.unicode_fonts);
        // Tens of thousands of pages wait on disk, not in memory, until the file is written.
        pdf->spool_pages_to(request.report_folder);
        return pdf;
    };
    std::unique_ptr<CellPdf> pdf;
    QString date;
    if (request.rows_cache == nullptr && starts_with_records(request.log_json)) {
        // A big log read whole would hold its text and every row at once; in pieces it holds one.
        if (!common::ensure_folder(request.report_folder)) {
            return no_folder();
        }
        pdf = new_pdf();
        if (auto in_pieces = lay_out_in_pieces(*pdf, request, date)) {
            if (!in_pieces->ok() || in_pieces->value().kind != LogbookReport::Kind::written) {
                return std::move(*in_pieces);
            }
        } else {
            pdf.reset();
        }
    }
    if (pdf == nullptr) {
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
        date = logbook_date(*log);
        if (!common::ensure_folder(request.report_folder)) {
            return no_folder();
        }
        pdf = new_pdf();
        if (!lay_out_logbook(*pdf, *log, request.settings, request.progress)) {
            report.kind = LogbookReport::Kind::cancelled;
            return report;
        }
    }

    // The event name and the date come from files; as parts of the file name they must not
    // lead out of the report folder.
    report.file_name = QStringLiteral("LOG_%1_%2.pdf")
                           .arg(common::to_safe_file_name_part(event_name(request.settings)),
                                common::to_safe_file_name_part(date));
    report.path = QDir(request.report_folder).filePath(report.file_name);
    if (const common::Status written = pdf->finish_to_file(report.path); !written) {
        return Result<LogbookReport>::failure(written.error());
    }
    return report;
}

} // namespace logger
