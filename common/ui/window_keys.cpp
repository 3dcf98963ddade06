// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/window_keys.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace common_ui {

// Ties closing a window to the keyboard through one action that the window owns and that triggers
// its close slot.
void close_on_escape(QWidget* window) {
    auto* close = new QAction(window);
    close->setObjectName(QStringLiteral("close_action"));
    QList<QKeySequence> keys{QKeySequence(Qt::Key_Escape)};
    keys.append(QKeySequence::keyBindings(QKeySequence::Close));
    close->setShortcuts(keys);
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    // Being the action's parent is not enough: its shortcuts work only once it is added to a
    // widget.
    window->addAction(close);
}

} // namespace common_ui
