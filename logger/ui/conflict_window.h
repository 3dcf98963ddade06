// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logger/server/change_feed.h"

#include <QWidget>

class QPushButton;
class QTableWidget;

namespace logger {

// Shown when a correction meets a contact that changed on the shared server after the edit window
// read it: who changed it, both versions member by member (those that differ marked), and a
// choice between them. Nothing is written until the operator chooses; closing the window chooses
// nothing.
class ConflictWindow final : public QWidget {
    Q_OBJECT
public:
    // `server` is the row as the server has it now, `mine` the correction as typed.
    ConflictWindow(const ServerRow& server, common::Json mine, QWidget* parent);

    const ServerRow& server_row() const { return server_; }
    const common::Json& mine() const { return mine_; }
    QTableWidget* versions() const { return versions_; }

signals:
    void keep_mine();
    void keep_server();

private:
    ServerRow server_;
    common::Json mine_;
    QTableWidget* versions_ = nullptr;
};

} // namespace logger
