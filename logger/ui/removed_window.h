// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace logger {

// One removed contact as the list shows it.
struct RemovedListEntry {
    QString removed_utc; // "YYYYMMDD HHMMSS"
    QString removed_by;  // the station that removed it
    common::Json record;
    qsizetype list_index = -1; // its place in "{event}.removed.json" (an event in files)
    QString uuid;              // its row on the server (a shared event)
};

// "Terhapus": the event's removed contacts, newest removal first, with the time and the station of
// each removal. "Kembalikan" (or Enter, or a double-click) asks the owner to put the chosen one back;
// the owner gives the list again once it has answered.
class RemovedWindow final : public QWidget {
    Q_OBJECT
public:
    RemovedWindow(const QString& event, QWidget* parent);

    void set_entries(std::vector<RemovedListEntry> entries);
    // A text in place of the list: while it is read, or why it could not be.
    void show_message(const QString& text);
    // The entry of the selected row, if one is selected.
    std::optional<RemovedListEntry> chosen() const;
    const std::vector<RemovedListEntry>& entries() const { return entries_; }
    const QString& event() const { return event_; }
    QTableView* table() const { return table_; }

signals:
    void restore_requested(const logger::RemovedListEntry& entry);
    void reload_requested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void request_restore();

    QString event_;
    std::vector<RemovedListEntry> entries_;
    QStandardItemModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* restore_button_ = nullptr;
};

} // namespace logger
