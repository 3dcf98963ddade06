// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logger/log/contact_edit.h"
#include "logger/log/contact_removal.h"
#include "logger/log/contact_rows.h"
#include "logger/log/event_log.h"
#include "logger/log/live_adif.h"
#include "logger/log/row_order.h"
#include "logger/report/logbook_report.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QStyledItemDelegate>
#include <optional>
#include <vector>

class QAbstractItemView;
class QLabel;
class QTableView;

namespace common {
class StepRunner;
}

namespace logger {

// Columns of the contact table, shared by the header strip and the rows so that they line up.
struct TableColumn {
    const char* header;
    int width;   // of the text or button, without the side padding
    int padding; // on each side
};
inline constexpr int table_column_count = 12;
inline constexpr int aksi_column = 11;
const std::array<TableColumn, table_column_count>& table_columns();
// Width of a column's cell: its width plus the header's 2 px padding on each side.
int table_cell_width(int column);

inline constexpr int table_row_height = 29; // 28 px row and the 1 px gap below it

// What a click on the header of `column` sorts by; none for the AKSI column.
std::optional<SortKey> sort_key_of(int column);

// The current event's contacts, newest first: row 0 is the last record of the file. A filter text
// narrows the rows shown and a sort orders them; every row still stands for its record.
class ContactTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { file_position_role = Qt::UserRole + 1 };

    explicit ContactTableModel(QObject* parent = nullptr);

    // Rebuilds every row from the event log at `path`; a missing or unreadable file gives none.
    void reload(const QString& path);
    // Opens the event whose log is `path`: the live ADIF file `log_adif` is brought in step with it
    // (reconcile_live_adif) and its rows are read. A log bigger than read_at_once_bytes is read by
    // `steps`, so that the window paints first; the table is empty until then. A use of the rows
    // meanwhile reads the file itself, and that step's reading is then dropped.
    void open_log(const QString& path, const QString& log_adif, const common::AdifStation& station_call,
                  common::StepRunner* steps);
    static constexpr qint64 read_at_once_bytes = qint64{4} << 20;
    // Whether open_log's reading is still to come.
    bool filling() const { return pending_fill_ != 0; }
    // Shows `rows`, read elsewhere (off the window's thread) from the log as it is now.
    void take_rows(ContactRowsCache rows);
    // A save that reads the log through the rows this table keeps, so that one reading serves both
    // the duplicate rule and the table; the table shows the file as the save leaves it.
    SaveOutcome save(SaveRequest request, const Json& settings);
    // The logbook of the log read through the rows this table keeps: an unchanged log is not read
    // again. The table then shows the log.
    common::Result<LogbookReport> write_logbook(LogbookRequest request);
    // Rebuilds the live ADIF file `log_adif` from the log at `path` when it does not hold the
    // log's records; the table then shows the log.
    common::Status reconcile_adif(const QString& path, const QString& log_adif,
                                  const common::AdifStation& station_call);
    // What the rows keep of the log but the rows themselves, for a step to read or change the log
    // through off the window's thread while the view goes on showing them.
    ContactRowsCache lend_rows() const { return cache_.lend_text(); }
    // Whether the log at `path` is as the rows last read or wrote it (a look at its time stamps).
    bool follows(const QString& path) const { return cache_.unchanged(path); }
    // Takes what a step read through lend_rows(): the view gains the appended rows, or shows the
    // log again when it changed otherwise. False, and the reading is dropped, when the rows
    // changed after the lending.
    bool take_reading(ContactRowsCache lent);
    // Takes a removal that a step made through lend_rows() (what it read first, then the removal):
    // the view drops that one row. False as for take_reading.
    bool take_removal(ContactRowsCache lent, const RemovalOutcome& outcome, qsizetype position,
                      const QString& log_json);
    // Takes a correction that a step made through lend_rows() (what it read, then the correction):
    // the row changes in place, so that the view keeps its scroll position and selection. False
    // when the table must read the log again (the reading was refused as for take_reading, or the
    // rows could not follow the write).
    bool take_edit(ContactRowsCache lent, const EditOutcome& outcome, const QString& log_json);
    // Takes a restore that a step made through lend_rows(): the view gains that one row. False as
    // for take_edit.
    bool take_restore(ContactRowsCache lent, const RestoreOutcome& outcome, const QString& log_json);
    // The record at `position` as the file holds it now, read through the rows kept here.
    std::optional<Json> record_at(const QString& path, qsizetype position);
    // The row that shows the record at `position` of the file, if any.
    const ContactRow* row_at_position(qsizetype position) const;
    // Every row kept, in file order.
    const std::vector<ContactRow>& kept_rows() const { return rows(); }
    // File positions of records that the shared event's server lacks (another station's contacts
    // kept until the server says they were removed); their rows are marked.
    void set_marked_positions(std::vector<qsizetype> positions);
    // Contacts kept beside the log, which the server refused, each with why: shown above the log's
    // rows (as if after its last record), marked, without a number or a "Hapus" button.
    void set_kept_aside(const common::Json& records, QStringList reasons);

    // Shows only the rows whose call, name, province, operator, band, mode or date hold `text`.
    void set_filter(const QString& text);
    // A click on the header of `column`: sorts by it, a second click reverses, a third returns to
    // newest first.
    void cycle_sort(int column);
    // The column sorted by (-1 for newest first) and whether it is reversed.
    int sort_column() const { return sort_column_; }
    bool sort_descending() const { return order_.sort() && order_.sort()->descending; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString cell_text(const ContactRow& row, int column) const;
    // Reads the log again, with a reset of the model, when it changed since the last reading.
    void follow_file(const QString& path);
    // Applies `splice` of a change that took one row away (-1) or added one (+1) at file position
    // `position`, telling the view of that row alone when the rows are as expected.
    void take_row_change(const LogSplice& splice, size_t count_before, qsizetype position, int change,
                         const QString& path);

    const std::vector<ContactRow>& rows() const { return cache_.rows().rows; }
    // Every use of the rows calls this first: a reading still to come from open_log is older.
    void overtake_fill() { pending_fill_ = 0; }
    // The model reset around `change`, after which the rows shown follow the filter and the sort.
    template <typename Change> void reset_with(Change change) {
        beginResetModel();
        change();
        refresh_order();
        endResetModel();
    }
    void refresh_order();
    void filter_kept();
    // The row shown at `shown`: a kept-aside one (with its place in kept_) or one of the log.
    struct ShownRow {
        const ContactRow* row;
        bool kept;
        size_t kept_at;
    };
    ShownRow shown_row(size_t shown) const;

    ContactRowsCache cache_; // rows in file order
    LiveAdifCheck adif_check_;
    std::vector<qsizetype> marked_; // sorted
    std::vector<ContactRow> kept_;
    QStringList kept_reasons_; // beside kept_
    RowOrder order_;
    std::vector<std::uint32_t> kept_shown_; // indices of kept_ shown, newest first
    int sort_column_ = -1;
    quint64 fills_ = 0;        // open_log's readings so far
    quint64 pending_fill_ = 0; // the one whose rows the table waits for, 0 for none
};

// Paints the rows (alternating backgrounds with a 1 px gap, padded texts) and the "Hapus" button
// of each row, and reports clicks on that button.
class ContactTableDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ContactTableDelegate(QAbstractItemView* view);

    // Where the "Hapus" button sits in the cell `cell` of the AKSI column.
    static QRect button_rect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    // The "Hapus" button of the row that shows the record at `position` of the file.
    void remove_clicked(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* view_;
    QPersistentModelIndex hovered_; // AKSI cell whose button is under the mouse
};

// The header strip: one label per column on the table's header colour. A click on a label asks
// for a sort by its column; the column sorted by carries an arrow.
class TableHeader final : public QFrame {
    Q_OBJECT
public:
    explicit TableHeader(QWidget* parent);
    // Marks `column` (-1: none) as sorted, `descending` or not.
    void show_sort(int column, bool descending);

signals:
    void column_clicked(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QLabel*> labels_;
};
// Sets up a view that already has its model: column widths, no grid, no selection, fixed rows, no
// horizontal scrolling.
void configure_table_view(QTableView* view);

} // namespace logger
