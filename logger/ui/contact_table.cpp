// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/ui/contact_table.h"

#include "common/step_runner.h"
#include "common/ui/theme.h"

#include <QAbstractItemView>
#include <QColor>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <algorithm>

namespace logger {

namespace {

constexpr const char* header_fill = "#1f538d";
constexpr const char* row_even = "#2b2b2b";
constexpr const char* row_odd = "#333333";
constexpr const char* row_marked = "#6e2323";
constexpr const char* row_selected = "#1f538d";
constexpr const char* call_color = "#ffcc00";
constexpr const char* operator_color = "#1abc9c";
constexpr const char* button_fill = "#c0392b";
constexpr const char* button_hover = "#e74c3c";
constexpr int button_width = 70;
constexpr int button_height = 24;
// These indices must follow the order of the entries in table_columns(): data() and cell_text()
// pick the alignment, the tooltip and the joined RS text by them.
constexpr int name_column = 2;
constexpr int prov_column = 3;
constexpr int rs_column = 10;

// The columns' texts come from these members; the RS column joins the two reports.
constexpr std::array<RowField, 10> text_fields = {
    RowField::call, RowField::name, RowField::prov, RowField::operator_, RowField::date,
    RowField::time, RowField::band, RowField::mode, RowField::freq,      RowField::rst_s};

} // namespace

// The headers are only marked for translation here; TableHeader passes them through
// ContactTableModel::tr when it shows them, which is why they carry that class as their context.
// The order of the entries fixes the column numbers used everywhere else, in sort_key_of(),
// text_fields and aksi_column.
const std::array<TableColumn, table_column_count>& table_columns() {
    static const std::array<TableColumn, table_column_count> columns = {{
        {QT_TRANSLATE_NOOP("logger::ContactTableModel", "NO"), 54, 2},
        {QT_TRANSLATE_NOOP("logger::ContactTableModel", "CALLSIGN"), 96, 2},
        {QT_TRANSLATE_NOOP("logger::ContactTableModel", "NAMA PEMILIK"), 166, 5},
        {QT_TRANSLATE_NOOP("logger::ContactTableModel", "PROVINSI"), 112, 5},
        {QT_TRANSLATE_NOOP("logger::ContactTableModel", "OPERATOR"), 74, 2},
        {QT_TRANSLATE_NOOP("logger::ContactTableModel", "DATE"), 66, 2},
        {QT_TRANSLATE_NOOP("logger::ContactTableModel", "TIME UTC"), 62, 2},
        {QT_TRANSLATE_NOOP("logger::ContactTableModel", "BAND"), 44, 2},
        {QT_TRANSLATE_NOOP("logger::ContactTableModel", "MODE"), 46, 2},
        {QT_TRANSLATE_NOOP("logger::ContactTableModel", "FREQ"), 60, 2},
        {QT_TRANSLATE_NOOP("logger::ContactTableModel", "RS"), 52, 2},
        {QT_TRANSLATE_NOOP("logger::ContactTableModel", "AKSI"), 74, 2},
    }};
    return columns;
}

// Looks the key up by column number, so the keys must stand in the order of table_columns(). The
// DATE column (5) sorts by date and time together, TIME UTC (6) by the time alone. A column
// outside 0 to 10 has no key, which also makes its header label not clickable.
std::optional<SortKey> sort_key_of(int column) {
    static constexpr std::array<SortKey, aksi_column> keys = {
        SortKey::position,  SortKey::call,      SortKey::name,   SortKey::prov,
        SortKey::operator_, SortKey::date_time, SortKey::time,   SortKey::band,
        SortKey::mode,      SortKey::freq,      SortKey::reports};
    if (column < 0 || column >= aksi_column) {
        return std::nullopt;
    }
    return keys[static_cast<size_t>(column)];
}

// CALLSIGN, with width 96, gets a cell of 100 px. The column is not checked, so it must lie
// between 0 and 11.
int table_cell_width(int column) {
    return table_columns()[static_cast<size_t>(column)].width + 4;
}

ContactTableModel::ContactTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ContactTableModel::reload(const QString& path) {
    // Dropping the pending fill first means that a reading started earlier by open_log() cannot
    // land later and replace these rows.
    overtake_fill();
    reset_with([&] { cache_.reload(path); });
}

void ContactTableModel::open_log(const QString& path, const QString& log_adif,
                                 const common::AdifStation& station_call, common::StepRunner* steps) {
    // The limit is 4 MiB. A log that does not exist yet has size 0 and so takes the direct path as
    // well.
    if (steps == nullptr || QFileInfo(path).size() <= read_at_once_bytes) {
        // Read sooner than a worker would be handed it.
        reconcile_adif(path, log_adif, station_call);
        reload(path);
        return;
    }
    // The worker fills a cache and a check of its own, so the model's members are touched only
    // when the finished reading is handed over.
    struct Reading {
        ContactRowsCache cache;
        LiveAdifCheck check;
    };
    // Each background reading gets its own number, starting at 1 because 0 stands for none
    // pending. If log A is opened as fill 1 and log B as fill 2 before A is read, A's result finds
    // 2 pending and is dropped, while B's is shown.
    const quint64 fill = ++fills_;
    pending_fill_ = fill;
    // The previous event's rows and ADIF check go at once, so that neither is shown or used for
    // the new log while it is being read.
    reset_with([this] {
        cache_ = ContactRowsCache();
        adif_check_ = LiveAdifCheck();
    });
    steps->run(
        tr("Membaca log"),
        [path, log_adif, station_call](common::StepControl&) {
            // The result is shared by pointer, so the rows pass from the step to its completion
            // without being copied.
            auto reading = std::make_shared<Reading>();
            // What reconcile read of the log is kept in the cache; the reload only looks at it.
            (void)reconcile_live_adif(path, log_adif, station_call, &reading->cache, &reading->check);
            reading->cache.reload(path);
            return reading;
        },
        [this, fill](const std::shared_ptr<Reading>& reading) {
            // The numbers differ when a later open_log() took over, or when overtake_fill() set
            // the pending one to 0 because the rows were used meanwhile.
            if (pending_fill_ != fill) {
                return;
            }
            // Cleared before the reset, so that whoever reacts to the reset already sees filling()
            // as false.
            pending_fill_ = 0;
            reset_with([&] {
                cache_ = std::move(reading->cache);
                adif_check_ = std::move(reading->check);
            });
        });
}

void ContactTableModel::take_rows(ContactRowsCache rows) {
    overtake_fill();
    reset_with([&] { cache_ = std::move(rows); });
}

// The request is taken by value because its cache and check pointers are set here to the model's
// own members, whatever the caller put in them.
SaveOutcome ContactTableModel::save(SaveRequest request, const Json& settings) {
    overtake_fill();
    request.rows_cache = &cache_;
    request.adif_check = &adif_check_;
    SaveOutcome outcome;
    // The save may change the cached rows, so it runs between the begin and the end of the reset.
    // The order is rebuilt whatever the outcome.
    reset_with([&] { outcome = save_contact(request, settings); });
    return outcome;
}

common::Result<LogbookReport> ContactTableModel::write_logbook(LogbookRequest request) {
    overtake_fill();
    request.rows_cache = &cache_;
    // The optional lets the report be built inside the reset without a default value for it.
    // reset_with() runs its change exactly once, so the report is there when it is dereferenced
    // below.
    std::optional<common::Result<LogbookReport>> report;
    reset_with([&] { report.emplace(write_logbook_report(request)); });
    return std::move(*report);
}

common::Status ContactTableModel::reconcile_adif(const QString& path, const QString& log_adif,
                                                 const common::AdifStation& station_call) {
    overtake_fill();
    common::Status status = common::Status::success();
    reset_with([&] { status = reconcile_live_adif(path, log_adif, station_call, &cache_, &adif_check_); });
    return status;
}

// Has two ways to leave the view alone: the file looks untouched, or it was read again and the
// cache's generation did not move.
void ContactTableModel::follow_file(const QString& path) {
    overtake_fill();
    if (cache_.unchanged(path)) {
        return;
    }
    // Read again; the rows are told to the view only when the file did change, so that a view
    // keeps its place and selection over a file that only looks newer than its last reading.
    const quint64 before = cache_.generation();
    cache_.reload(path);
    if (cache_.generation() != before) {
        // The cache already holds the new rows, so the change itself is empty. The reset is still
        // needed: it rebuilds order_ and tells the view, which would otherwise go on with places
        // in the old rows.
        reset_with([] {});
    }
}

// Works in two stages: the step's reading is taken first, then the splice of its own write is
// applied on top. The reading must come first because the splice describes a change to the log as
// the step had read it.
bool ContactTableModel::take_edit(ContactRowsCache lent, const EditOutcome& outcome, const QString& log_json) {
    if (!take_reading(std::move(lent))) {
        return false;
    }
    if (outcome.kind != EditOutcome::Kind::saved) {
        return true;
    }
    const size_t count = rows().size();
    // Without a positive offset there is no splice the rows could follow, so they are forgotten
    // and the caller is told to read the log again.
    if (outcome.splice.offset <= 0) {
        reset_with([this] { cache_.forget(); });
        return false;
    }
    outcome.splice.apply_to(cache_);
    // A correction replaces one record, so the number of rows must stay the same and the cache
    // must match the file on disk. If either fails, the view is reset over what the cache holds
    // and false asks for a new reading.
    if (rows().size() != count || !cache_.unchanged(log_json)) {
        reset_with([] {});
        return false;
    }
    // The row stays where it is shown, even when the correction moves it out of the filter or the
    // sort: the view keeps its place and selection.
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, table_column_count - 1));
    }
    return true;
}

// Tells the view of a single row coming or going. The view's row number must be worked out before
// the begin call, and the cache and order_ must both be up to date before the matching end call,
// since the view may ask for rows again at that point.
void ContactTableModel::take_row_change(const LogSplice& splice, size_t count_before, qsizetype position,
                                        int change, const QString& path) {
    // Rows hold increasing file positions; the view shows them newest first.
    const auto place = [this](qsizetype p) {
        return static_cast<int>(
            std::lower_bound(rows().begin(), rows().end(), p,
                             [](const ContactRow& row, qsizetype at) { return row.position < at; }) -
            rows().begin());
    };
    const auto follow = [&] {
        splice.apply_to(cache_);
        cache_.reload(path);
    };
    // After a removal's reading this differs when the step found other changes in the log. A
    // restore passes the current count, so it goes on to the single-row path.
    if (rows().size() != count_before) {
        // Another program changed the file meanwhile: all of it is shown again.
        reset_with(follow);
        return;
    }
    // The kept-aside rows stand above the log's, so every row number told to the view is shifted
    // by how many of them are shown.
    const auto kept = static_cast<int>(kept_shown_.size());
    if (change < 0) {
        // Looked up while the removed record is still among the rows; after follow() the same
        // search would find its successor.
        const auto at = static_cast<std::uint32_t>(place(position));
        const std::optional<size_t> shown = order_.place_of(at, count_before);
        // A row hidden by the filter has no place in the view, so the view is told nothing, but
        // order_ must still drop it below.
        if (shown) {
            const int view_row = kept + static_cast<int>(*shown);
            beginRemoveRows(QModelIndex(), view_row, view_row);
        }
        follow();
        order_.take_removal(at, count_before);
        if (shown) {
            endRemoveRows();
        }
    } else if (order_.plain()) {
        // Newest first, the rows above the new one are those after it in the file. With 4 rows and
        // place 2, the new row becomes index 2 of 5 and has 4 - 2 = 2 rows above it.
        const int view_row = kept + static_cast<int>(count_before) - place(position);
        beginInsertRows(QModelIndex(), view_row, view_row);
        follow();
        endInsertRows();
    } else {
        // The new row's place in a sort follows from its values: the rows shown are told once it
        // is read, before it is shown.
        follow();
        const auto at = static_cast<std::uint32_t>(place(position));
        // No place means that the row is not to be shown, so the view hears of no insertion.
        if (const std::optional<size_t> shown = order_.insertion_place(rows(), at)) {
            const int view_row = kept + static_cast<int>(*shown);
            beginInsertRows(QModelIndex(), view_row, view_row);
            order_.insert_at(*shown, at);
            endInsertRows();
        }
    }
    // The numbers and the rows' colours after the place changed too.
    if (!rows().empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, table_column_count - 1));
    }
}

// absorbing() first tells what taking the reading would do, because the view must be warned before
// the rows change. The cases that cannot be told as an insertion or a change in place leave the
// switch and end in a full reset.
bool ContactTableModel::take_reading(ContactRowsCache lent) {
    switch (cache_.absorbing(lent)) {
    case ContactRowsCache::Absorbed::refused:
        return false;
    case ContactRowsCache::Absorbed::same:
        // The rows shown are the same, so the cache takes the reading without a signal to the
        // view.
        cache_.absorb(std::move(lent));
        return true;
    case ContactRowsCache::Absorbed::appended:
        if (order_.plain()) {
            // Newest first: the new rows go on top of the file's, and the view keeps its place
            // among the others.
            const auto added = static_cast<int>(lent.rows().rows.size());
            const auto kept = static_cast<int>(kept_shown_.size());
            // The model must not announce an empty range, so a reading that brings no new row only
            // updates the cache.
            if (added > 0) {
                beginInsertRows(QModelIndex(), kept, kept + added - 1);
            }
            cache_.absorb(std::move(lent));
            if (added > 0) {
                endInsertRows();
                // The rows' alternating colours follow their places.
                emit dataChanged(index(0, 0), index(rowCount() - 1, table_column_count - 1));
            }
            return true;
        }
        // Under a sort or a filter the new rows may belong anywhere or nowhere, so the whole model
        // is reset.
        break;
    case ContactRowsCache::Absorbed::replaced:
        // Here the lent cache holds the full set of rows, and its size is compared with the
        // present one. An empty log has no cells to report and goes to the reset.
        if (order_.plain() && lent.rows().rows.size() == rows().size() && !rows().empty()) {
            // As many rows as before (a name filled in, a correction by another station): they
            // change where they are shown, so that the view keeps its place and selection.
            cache_.absorb(std::move(lent));
            emit dataChanged(index(0, 0), index(rowCount() - 1, table_column_count - 1));
            return true;
        }
        break;
    }
    reset_with([&] { cache_.absorb(std::move(lent)); });
    return true;
}

bool ContactTableModel::take_removal(ContactRowsCache lent, const RemovalOutcome& outcome, qsizetype position,
                                     const QString& log_json) {
    // Counted before the reading is taken. If the table had 100 rows and the step read 2 more,
    // take_row_change() finds 102 against 100 and shows everything again instead of removing one
    // row.
    const size_t count = rows().size();
    if (!take_reading(std::move(lent))) {
        return false;
    }
    if (outcome.kind == RemovalOutcome::Kind::removed) {
        // The rows are as the step found the log before its removal; a count changed by what it
        // read shows all of them again.
        take_row_change(outcome.splice, count, position, -1, log_json);
    }
    return true;
}

bool ContactTableModel::take_restore(ContactRowsCache lent, const RestoreOutcome& outcome,
                                     const QString& log_json) {
    if (!take_reading(std::move(lent))) {
        return false;
    }
    // The reading was taken all the same, so the table is up to date although no row came back.
    if (outcome.kind != RestoreOutcome::Kind::restored) {
        return true;
    }
    if (outcome.splice.offset <= 0) {
        reset_with([this] { cache_.forget(); });
        return false;
    }
    // The count is taken after the reading, so rows that others added are already in it and only
    // the restored one remains to be announced.
    take_row_change(outcome.splice, rows().size(), outcome.position, +1, log_json);
    return true;
}

std::optional<Json> ContactTableModel::record_at(const QString& path, qsizetype position) {
    // The rows are brought up to the file first, so that the lookup through the cache does not use
    // a reading older than the file.
    follow_file(path);
    return read_contact_record(path, position, &cache_);
}

// Returns a pointer into the cached rows, valid only until they next change, or null when no row
// has that position.
const ContactRow* ContactTableModel::row_at_position(qsizetype position) const {
    // Rows hold increasing file positions (elements that are not objects have none).
    const auto it = std::lower_bound(rows().begin(), rows().end(), position,
                                     [](const ContactRow& row, qsizetype p) { return row.position < p; });
    return it != rows().end() && it->position == position ? &*it : nullptr;
}

void ContactTableModel::set_marked_positions(std::vector<qsizetype> positions) {
    // Sorted because data() looks a position up by binary search for every cell it is asked about,
    // and so that the same set in another order counts as unchanged.
    std::sort(positions.begin(), positions.end());
    if (positions == marked_) {
        return;
    }
    marked_ = std::move(positions);
    if (!rows().empty()) {
        // Only the background and the tooltip depend on the marks, so the view is told of these
        // two roles and keeps its selection.
        emit dataChanged(index(0, 0), index(rowCount() - 1, table_column_count - 1),
                         {Qt::BackgroundRole, Qt::ToolTipRole});
    }
}

void ContactTableModel::set_kept_aside(const common::Json& records, QStringList reasons) {
    // The records are written out and parsed by the same parser as log rows, so cell_text() and
    // the filter can treat both kinds alike.
    std::vector<ContactRow> kept = parse_contact_rows(common::to_house_json_bytes(records)).rows;
    // The sizes must be compared first, because this form of std::equal reads as many elements
    // from the second range as the first one has. An unchanged set returns early and spares the
    // view a reset.
    if (kept.size() == kept_.size() && reasons == kept_reasons_ &&
        std::equal(kept.begin(), kept.end(), kept_.begin(),
                   [](const ContactRow& a, const ContactRow& b) { return a.values() == b.values(); })) {
        return;
    }
    reset_with([&] {
        kept_ = std::move(kept);
        kept_reasons_ = std::move(reasons);
    });
}

// Both order_ and kept_shown_ refer to rows by index, so they must be rebuilt whenever the rows
// are replaced.
void ContactTableModel::refresh_order() {
    order_.rebuild(rows());
    filter_kept();
}

void ContactTableModel::filter_kept() {
    kept_shown_.clear();
    // Counts down without the unsigned index passing below zero: the test is made before the
    // decrement, so 3 contacts are visited as 2, 1, 0, the newest first.
    for (size_t i = kept_.size(); i-- > 0;) {
        if (row_matches(kept_[i], order_.filter())) {
            kept_shown_.push_back(static_cast<std::uint32_t>(i));
        }
    }
}

void ContactTableModel::set_filter(const QString& text) {
    // The folded texts are compared, so an edit that folds to the same filter does not reset the
    // view.
    std::string folded = fold_filter(text);
    if (folded == order_.filter()) {
        return;
    }
    beginResetModel();
    order_.set_filter(rows(), std::move(folded));
    filter_kept();
    endResetModel();
}

// Clicking CALLSIGN three times gives ascending, descending, then newest first with sort_column_
// back at -1. A click on another column starts again at ascending. The kept-aside rows are not
// sorted and stay on top.
void ContactTableModel::cycle_sort(int column) {
    const std::optional<SortKey> key = sort_key_of(column);
    if (!key) {
        return;
    }
    std::optional<RowSort> sort = RowSort{*key, false};
    if (column == sort_column_) {
        // Ascending, then descending, then newest first again.
        sort = sort_descending() ? std::nullopt : std::optional(RowSort{*key, true});
    }
    sort_column_ = sort ? column : -1;
    beginResetModel();
    order_.set_sort(rows(), sort);
    endResetModel();
}

// Translates a row of the view into the row behind it. With 2 kept-aside rows shown, view row 5 is
// place 3 of order_, which gives the index in the log's rows. The pointer holds only until the
// rows change.
ContactTableModel::ShownRow ContactTableModel::shown_row(size_t shown) const {
    if (shown < kept_shown_.size()) {
        const size_t at = kept_shown_[shown];
        return {&kept_[at], true, at};
    }
    return {&rows()[order_.index_at(shown - kept_shown_.size(), rows().size())], false, 0};
}

int ContactTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: its cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(kept_shown_.size() + order_.size(rows().size()));
}

int ContactTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_column_count;
}

QString ContactTableModel::cell_text(const ContactRow& row, int column) const {
    if (column == 0) {
        // Positions count from 0 and the shown number from 1, so position 41 reads 42. The number
        // belongs to the record and does not change with a sort or filter.
        return QString::number(row.position + 1);
    }
    if (column == aksi_column) {
        return tr("Hapus");
    }
    if (column == rs_column) {
        return QStringLiteral("%1/%2").arg(row.text(RowField::rst_s), row.text(RowField::rst_r));
    }
    // The NO column has no entry in text_fields, hence the shift by one: FREQ, column 9, takes
    // entry 8.
    return row.text(text_fields[static_cast<size_t>(column - 1)]);
}

QVariant ContactTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const int column = index.column();
    // Unsorted, row 0 is the newest record: the contacts kept aside come first, as if after the
    // last record of the file, then the file from its end.
    const ShownRow shown = shown_row(static_cast<size_t>(index.row()));
    const bool kept = shown.kept;
    const ContactRow& row = *shown.row;
    const bool marked = kept || std::binary_search(marked_.begin(), marked_.end(), row.position);
    switch (role) {
    case Qt::DisplayRole:
        if (kept && (column == 0 || column == aksi_column)) {
            // The delegate also relies on this text: it draws no button in an AKSI cell that holds
            // a dash.
            return QStringLiteral("-");
        }
        return cell_text(row, column);
    case Qt::ForegroundRole:
        if (column == 1) {
            return QColor(call_color);
        }
        if (column == 4) {
            return QColor(operator_color);
        }
        return QColor(common_ui::theme::text);
    case Qt::FontRole:
        return column == 1 ? common_ui::ui_font(12, true) : common_ui::ui_font(13);
    case Qt::TextAlignmentRole:
        if (column == name_column || column == prov_column) {
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
        return QVariant::fromValue(Qt::AlignCenter);
    case Qt::BackgroundRole:
        if (marked) {
            return QColor(row_marked);
        }
        // The parity is that of the row in the view, not of the record, which is why inserting or
        // removing one row makes the model report all of them as changed.
        return QColor(index.row() % 2 == 0 ? row_even : row_odd);
    case Qt::ToolTipRole: {
        QStringList tips;
        if (column == name_column || column == prov_column) {
            // A text cut short in its cell shows whole here.
            const QString text = cell_text(row, column);
            const int width = table_columns()[static_cast<size_t>(column)].width;
            // Uses the same font and width as the painted cell, so the full text appears in the
            // tooltip when paint() had to shorten it.
            if (QFontMetrics(common_ui::ui_font(13)).horizontalAdvance(text) > width) {
                tips << text;
            }
        }
        if (kept) {
            const auto at = static_cast<qsizetype>(shown.kept_at);
            // A contact without a matching reason still gets the tooltip, with nothing after the
            // colon.
            tips << tr("Ditolak server: %1").arg(at < kept_reasons_.size() ? kept_reasons_[at] : QString());
        } else if (marked) {
            tips << tr(
                "Tidak ada di server: dicatat stasiun lain, disimpan sampai server menyatakannya dihapus");
        }
        return tips.isEmpty() ? QVariant() : QVariant(tips.join(QLatin1Char('\n')));
    }
    case file_position_role:
        // A kept-aside contact has no place in the file, so it reports -1.
        return kept ? -1 : static_cast<int>(row.position);
    default:
        return {};
    }
}

Qt::ItemFlags ContactTableModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

ContactTableDelegate::ContactTableDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {
    // Without mouse tracking, move events would come only while a button is held and the hover
    // could not follow the pointer. The filter sits on the viewport because that is the widget
    // that receives an item view's mouse events.
    view_->setMouseTracking(true);
    view_->viewport()->installEventFilter(this);
}

// Painting, hover and clicks share this rectangle. It is worked out from the column's nominal
// width, not the cell's, since the last column stretches: (78 - 4 - 70) / 2 + 2 puts the button 4
// px from the left, and (28 - 24) / 2 puts it 2 px from the top.
QRect ContactTableDelegate::button_rect(const QRect& cell) {
    const int padding = table_columns()[aksi_column].padding;
    const int left = cell.left() + (table_cell_width(aksi_column) - 2 * padding - button_width) / 2 + padding;
    const int top = cell.top() + (table_row_height - 1 - button_height) / 2;
    return QRect(left, top, button_width, button_height);
}

void ContactTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Square row frames with a 1 px gap below each, as separate frames would look.
    const QRect band = option.rect.adjusted(0, 0, 0, -1);
    painter->fillRect(band, index.data(Qt::BackgroundRole).value<QColor>());
    if (option.state & QStyle::State_Selected) {
        // Drawn over the row's own background, so a selected row looks the same whether it is
        // marked or not.
        painter->fillRect(band, QColor(row_selected));
    }

    const QString text = index.data(Qt::DisplayRole).toString();
    const int column = index.column();
    if (column == aksi_column && text != QLatin1String("-")) {
        const QRect button = button_rect(option.rect);
        const bool hover = hovered_ == index && (option.state & QStyle::State_MouseOver);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(hover ? button_hover : button_fill));
        painter->drawRoundedRect(QRectF(button), 6, 6);
        painter->setPen(QColor(Qt::white));
        painter->setFont(common_ui::ui_font(13));
        painter->drawText(button, Qt::AlignCenter, text);
    } else {
        const TableColumn& col = table_columns()[static_cast<size_t>(column)];
        // The extra 2 px match the side padding of the header labels.
        const int left = option.rect.left() + 2 + col.padding;
        const QRect area(left, band.top(), col.width, band.height());
        const QFont font = index.data(Qt::FontRole).value<QFont>();
        painter->setFont(font);
        painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
        const auto alignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        painter->drawText(area, static_cast<int>(alignment),
                          QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width()));
    }
    painter->restore();
}

QSize ContactTableDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    return QSize(table_cell_width(index.column()), table_row_height);
}

// Acts on the release of the left button inside the button's rectangle. The signal carries the
// record's file position, not the view row, so the receiver need not know the filter or sort.
bool ContactTableDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (index.column() != aksi_column || event->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton ||
        !button_rect(option.rect).contains(mouse->position().toPoint())) {
        return false;
    }
    emit remove_clicked(index.data(ContactTableModel::file_position_role).toInt());
    return true;
}

bool ContactTableDelegate::eventFilter(QObject* watched, QEvent* event) {
    // Item views repaint on entering a cell only; the button's hover needs the exact position.
    const auto type = event->type();
    if (type == QEvent::MouseMove || type == QEvent::Leave) {
        // Stays invalid on Leave and over anything but a button, which clears the hover. A
        // persistent index follows its cell when rows are inserted or removed above it and turns
        // invalid when the row goes.
        QPersistentModelIndex now;
        if (type == QEvent::MouseMove) {
            const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
            const QModelIndex at = view_->indexAt(pos);
            if (at.column() == aksi_column && button_rect(view_->visualRect(at)).contains(pos)) {
                now = at;
            }
        }
        // Repaints just the button's old cell and its new one, and only when the hover moved from
        // one to the other.
        if (now != hovered_) {
            if (hovered_.isValid()) {
                view_->viewport()->update(view_->visualRect(hovered_));
            }
            hovered_ = now;
            if (hovered_.isValid()) {
                view_->viewport()->update(view_->visualRect(hovered_));
            }
        }
    }
    // The event is only observed; the view must still handle it for its own selection and hover.
    return false;
}

TableHeader::TableHeader(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("table_header"));
    setFixedHeight(35);
    setStyleSheet(QStringLiteral("QFrame#table_header { background: %1; border: none; }").arg(header_fill));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int column = 0; column < table_column_count; ++column) {
        auto* label =
            new QLabel(ContactTableModel::tr(table_columns()[static_cast<size_t>(column)].header), this);
        label->setObjectName(QStringLiteral("table_header_%1").arg(column));
        label->setFont(common_ui::ui_font(11, true));
        label->setAlignment(Qt::AlignCenter);
        // The widths come from the same function as the table's columns, and the layout has no
        // margins or spacing, so each label stands exactly over its column. The stretch at the end
        // takes up the remaining width.
        label->setFixedWidth(table_cell_width(column));
        label->setStyleSheet(QStringLiteral("background: transparent; color: %1; padding: 0 2px;")
                                 .arg(QLatin1String(common_ui::theme::text)));
        if (sort_key_of(column)) {
            label->setCursor(Qt::PointingHandCursor);
            label->setToolTip(ContactTableModel::tr("Klik untuk mengurutkan"));
            label->installEventFilter(this);
        }
        layout->addWidget(label);
        // The index in this vector is the column number, which show_sort() and eventFilter() rely
        // on.
        labels_.push_back(label);
    }
    layout->addStretch(1);
}

void TableHeader::show_sort(int column, bool descending) {
    for (int c = 0; c < table_column_count; ++c) {
        // Starts from the bare header text each time, so the arrow of the column sorted before
        // disappears; with -1 no column gets one.
        QString text = ContactTableModel::tr(table_columns()[static_cast<size_t>(c)].header);
        if (c == column) {
            text += descending ? QStringLiteral(" ▼") : QStringLiteral(" ▲");
        }
        labels_[static_cast<size_t>(c)]->setText(text);
    }
}

bool TableHeader::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The watched object's place among the labels is the column reported. Other events and
        // objects go on to the base class.
        const auto it = std::find(labels_.begin(), labels_.end(), watched);
        if (it != labels_.end()) {
            emit column_clicked(static_cast<int>(it - labels_.begin()));
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void configure_table_view(QTableView* view) {
    view->setObjectName(QStringLiteral("contact_table"));
    // The separate TableHeader strip takes the place of the view's own header.
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setShowGrid(false);
    view->setFrameShape(QFrame::NoFrame);
    // One row is chosen at a time, for its correction; the entry form's keys never reach the table.
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::ClickFocus);
    view->setWordWrap(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(table_row_height);
    // Keeps the style's own minimum from widening narrow columns such as BAND, which would put the
    // rows out of line with the header strip.
    view->horizontalHeader()->setMinimumSectionSize(1);
    // The last section stretches so that each row's colour runs across the whole area.
    view->horizontalHeader()->setStretchLastSection(true);
    view->setStyleSheet(QStringLiteral("QTableView { background: transparent; border: none; }"));
    view->viewport()->setAutoFillBackground(false);
    for (int column = 0; column < table_column_count; ++column) {
        view->setColumnWidth(column, table_cell_width(column));
    }
}

} // namespace logger
