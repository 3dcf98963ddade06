// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/ui/conflict_window.h"

#include "common/ui/theme.h"
#include "logger/ui/edit_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace logger {

namespace {

const QColor differs_color(QStringLiteral("#f39c12"));

} // namespace

ConflictWindow::ConflictWindow(const ServerRow& server, common::Json mine, QWidget* parent)
    : QWidget(parent, Qt::Window), server_(server), mine_(std::move(mine)) {
    setObjectName(QStringLiteral("conflict_window"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(tr("QSO Telah Diubah"));
    resize(640, 560);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(10);
    QString who = server_.changed_station.isEmpty() ? tr("stasiun lain") : server_.changed_station;
    if (!server_.changed_login.isEmpty() && server_.changed_login != server_.changed_station) {
        who += tr(" (login %1)").arg(server_.changed_login);
    }
    auto* heading = new QLabel(tr("QSO %1 telah diubah di server oleh %2 setelah jendela edit dibuka. "
                                  "Belum ada yang ditimpa: pilih versi yang disimpan.")
                                   .arg(common::text_member(server_.record, "call"), who),
                               this);
    heading->setObjectName(QStringLiteral("conflict_heading"));
    heading->setWordWrap(true);
    heading->setFont(common_ui::ui_font(14, true));
    root->addWidget(heading);

    const auto& fields = edit_fields();
    versions_ = new QTableWidget(static_cast<int>(fields.size()), 3, this);
    versions_->setObjectName(QStringLiteral("conflict_versions"));
    versions_->setHorizontalHeaderLabels({tr("Data"),
                                          server_.changed_station.isEmpty()
                                              ? tr("Di server")
                                              : tr("Di server (%1)").arg(server_.changed_station),
                                          tr("Perubahan Anda")});
    versions_->verticalHeader()->hide();
    versions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    versions_->setSelectionMode(QAbstractItemView::NoSelection);
    versions_->setFocusPolicy(Qt::NoFocus);
    versions_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    versions_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    versions_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    for (int r = 0; r < static_cast<int>(fields.size()); ++r) {
        const EditField& field = fields[static_cast<size_t>(r)];
        const QString theirs = common::text_member(server_.record, field.member);
        const QString ours = common::text_member(mine_, field.member);
        const QString cells[] = {edit_field_label(field), theirs, ours};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (theirs != ours) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
                item->setForeground(differs_color);
            }
            versions_->setItem(r, c, item);
        }
    }
    root->addWidget(versions_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* theirs = new QPushButton(tr("Pakai Versi Server"), this);
    theirs->setObjectName(QStringLiteral("conflict_server_button"));
    theirs->setFixedSize(170, 35);
    common_ui::style_button(theirs, QStringLiteral("#333333"), QLatin1String(common_ui::theme::accent_hover));
    auto* ours = new QPushButton(tr("Simpan Versi Saya"), this);
    ours->setObjectName(QStringLiteral("conflict_mine_button"));
    ours->setFixedSize(170, 35);
    ours->setFont(common_ui::ui_font(12, true));
    common_ui::style_button(ours, QStringLiteral("#28a745"), QStringLiteral("#218838"));
    buttons->addWidget(theirs);
    buttons->addWidget(ours);
    root->addLayout(buttons);

    connect(theirs, &QPushButton::clicked, this, [this] {
        emit keep_server();
        close();
    });
    connect(ours, &QPushButton::clicked, this, [this] {
        emit keep_mine();
        close();
    });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
}

} // namespace logger
