// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ui/services.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace common_ui {

// A library a program runs with and its version, e.g. {"Hamlib", "4.5.4"}.
using LibraryVersion = std::pair<QString, QString>;

// What the About box of a program says: its name and version, what it does, the licence, and the
// versions of Qt and of `libraries` that it runs with.
QString about_text(const QString& program, const QString& purpose,
                   const std::vector<LibraryVersion>& libraries);

// The README that came with the programs: the installed one, else the source tree's beside a
// build; empty when there is none.
QString readme_file();

// Ends a file menu with "Keluar" (Ctrl+Q, or the platform's Quit key), which closes `window`.
void add_quit_action(QMenu* file, QWidget* window);

// Adds the Help menu at the end of `bar`: the README ("Panduan", F1), opened by the desktop, and
// the About box of `program` (see about_text). Its actions are named help_action and about_action.
void add_help_menu(QMenuBar* bar, QWidget* window, const Services& services, const QString& program,
                   const QString& purpose, const std::vector<LibraryVersion>& libraries);

// The platform's keys for `key`, with `fallback` among them: a platform without a binding for
// the key (Quit has none on some) still answers to the usual one.
QList<QKeySequence> standard_keys(QKeySequence::StandardKey key, const QKeySequence& fallback);

// `action` with the object name `name`, by which tests find it.
QAction* named(QAction* action, const char* name);

} // namespace common_ui
