// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/ui/removed_window.h"

#include "common/ui/theme.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace logger {

namespace {

// The columns, and the record member each shows after the removal's own two.
const char* const headers[] = {
    QT_TRANSLATE_NOOP("logger::RemovedWindow", "DIHAPUS (UTC)"),
    QT_TRANSLATE_NOOP("logger::RemovedWindow", "OLEH"),
    QT_TRANSLATE_NOOP("logger::RemovedWindow", "CALLSIGN"),
    QT_TRANSLATE_NOOP("logger::RemovedWindow", "DATE"),
    QT_TRANSLATE_NOOP("logger::RemovedWindow", "TIME"),
    QT_TRANSLATE_NOOP("logger::RemovedWindow", "BAND"),
    QT_TRANSLATE_NOOP("logger::RemovedWindow", "MODE"),
};
// Must keep the order of the headers from CALLSIGN on: set_entries appends these cells after the
// two of the removal, so index 0 lands in column 2.
const char* const shown_members[] = {"call", "date", "time", "band", "mode"};
// Pixels, one for each header. The last column is stretched to the edge, so its 70 gives way to
// the space left.
const int widths[] = {150, 100, 110, 90, 80, 70, 70};

// An empty text becomes "-", so that a blank value can be told from a cell that failed to draw.
// The item has no owner until its row is appended to the model.
QStandardItem* cell(const QString& text) {
    auto* item = new QStandardItem(text.isEmpty() ? QStringLiteral("-") : text);
    item->setEditable(false);
    return item;
}

} // namespace

// Builds the window with an empty list and a loading text; the owner then calls set_entries or
// show_message. Restoring and reloading leave the window only as signals, so nothing here reads or
// changes the log.
RemovedWindow::RemovedWindow(const QString& event, QWidget* parent)
    : QWidget(parent, Qt::Window), event_(event) {
    setObjectName(QStringLiteral("removed_window"));
    // Closing deletes the window, so a plain pointer to it kept elsewhere dangles after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("QSO Terhapus - %1").arg(event));
    resize(760, 460);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(10);
    auto* title = new QLabel(tr("QSO yang dihapus dari event %1, terbaru di atas").arg(event), this);
    title->setFont(common_ui::ui_font(15, true));
    root->addWidget(title);

    model_ = new QStandardItemModel(0, static_cast<int>(std::size(headers)), this);
    for (int c = 0; c < static_cast<int>(std::size(headers)); ++c) {
        // QT_TRANSLATE_NOOP marked the texts under this class's name, which is the context where
        // tr() looks them up.
        model_->setHeaderData(c, Qt::Horizontal, tr(headers[c]));
    }
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("removed_table"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < static_cast<int>(std::size(widths)); ++c) {
        table_->setColumnWidth(c, widths[c]);
    }
    // The table has the keyboard focus and would handle Return itself, so its keys pass through
    // eventFilter first.
    table_->installEventFilter(this);
    connect(table_, &QAbstractItemView::doubleClicked, this, &RemovedWindow::request_restore);
    root->addWidget(table_, 1);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("removed_status"));
    status_->setStyleSheet(QStringLiteral("color: #a0a0a0;"));
    status_->setWordWrap(true);
    root->addWidget(status_);

    auto* buttons = new QHBoxLayout;
    auto* reload = new QPushButton(tr("Muat Ulang"), this);
    reload->setObjectName(QStringLiteral("removed_reload_button"));
    reload->setFixedSize(120, 35);
    common_ui::style_button(reload, QStringLiteral("#333333"), QLatin1String(common_ui::theme::accent_hover));
    buttons->addWidget(reload);
    buttons->addStretch(1);
    auto* close_button = new QPushButton(tr("Tutup"), this);
    close_button->setObjectName(QStringLiteral("removed_close_button"));
    close_button->setFixedSize(100, 35);
    common_ui::style_button(close_button, QStringLiteral("#333333"),
                            QLatin1String(common_ui::theme::accent_hover));
    restore_button_ = new QPushButton(tr("Kembalikan"), this);
    restore_button_->setObjectName(QStringLiteral("removed_restore_button"));
    restore_button_->setFixedSize(140, 35);
    restore_button_->setFont(common_ui::ui_font(12, true));
    common_ui::style_button(restore_button_, QStringLiteral("#28a745"), QStringLiteral("#218838"));
    buttons->addWidget(close_button);
    buttons->addWidget(restore_button_);
    root->addLayout(buttons);

    connect(reload, &QPushButton::clicked, this, &RemovedWindow::reload_requested);
    connect(restore_button_, &QPushButton::clicked, this, &RemovedWindow::request_restore);
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    // Window-wide shortcuts: Escape and F5 work whichever of the window's widgets has the focus.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this,
            &RemovedWindow::reload_requested);
    show_message(tr("Memuat…"));
}

void RemovedWindow::set_entries(std::vector<RemovedListEntry> entries) {
    // The same contact stays chosen when the list is given again.
    const std::optional<RemovedListEntry> was = chosen();
    // The old choice has to be copied before this line, because chosen() looks the selected row up
    // in entries_.
    entries_ = std::move(entries);
    model_->removeRows(0, model_->rowCount());
    // The first row is the fallback when the old choice is gone, and -1 selects nothing. If the
    // old choice now stands at index 2 of three entries, the loop raises this from 0 to 2.
    int keep = entries_.empty() ? -1 : 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const RemovedListEntry& entry = entries_[i];
        QList<QStandardItem*> row{cell(entry.removed_utc), cell(entry.removed_by)};
        for (const char* member : shown_members) {
            row.append(cell(common::text_member(entry.record, member)));
        }
        model_->appendRow(row);
        // The removal time is compared as well as the record, so that equal records removed at
        // different times stay distinct.
        if (was && entry.record == was->record && entry.removed_utc == was->removed_utc) {
            keep = static_cast<int>(i);
        }
    }
    if (keep >= 0) {
        table_->selectRow(keep);
    }
    restore_button_->setEnabled(!entries_.empty());
    status_->setStyleSheet(QStringLiteral("color: #a0a0a0;"));
    // The count replaces %n and also lets a translation pick its plural form.
    status_->setText(entries_.empty() ? tr("Tidak ada QSO terhapus di event ini.")
                                      : tr("%n QSO terhapus. Pilih satu lalu tekan \"Kembalikan\" (Enter).",
                                           "", static_cast<int>(entries_.size())));
    table_->setFocus();
}

// Clears the entries and the rows together, as chosen() relies on the two matching, and disables
// restoring. The selection is lost with the rows, so a set_entries that follows starts on the
// first row.
void RemovedWindow::show_message(const QString& text) {
    entries_.clear();
    model_->removeRows(0, model_->rowCount());
    restore_button_->setEnabled(false);
    status_->setStyleSheet(QStringLiteral("color: #e67e22;"));
    status_->setText(text);
}

// The row number serves directly as the index into entries_: set_entries appends rows in that
// order and the table is not sortable. Sorting the view would need a mapping here. The bounds
// check gives nothing for a row that has no entry.
std::optional<RemovedListEntry> RemovedWindow::chosen() const {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty() || rows.front().row() >= static_cast<int>(entries_.size())) {
        return std::nullopt;
    }
    return entries_[static_cast<size_t>(rows.front().row())];
}

// Shared by the button, the double-click and Enter; without a selection nothing is emitted. The
// row stays in the list until the owner gives a new one.
void RemovedWindow::request_restore() {
    if (const auto entry = chosen()) {
        emit restore_requested(*entry);
    }
}

bool RemovedWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main key as Key_Return and the keypad's as Key_Enter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            request_restore();
            // Consumes the key, so the table does not act on it a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace logger
