// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/desktop_shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace common_ui {

common::Status QtDesktopShell::open_folder(const QString& absolute_path) {
    // fromLocalFile makes a file: URL, so a "#" or "?" in the path stays part of the name. The
    // Help menu passes the path of a file, not a folder, through here too.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(absolute_path))) {
        return common::Status::failure(
            QCoreApplication::translate("common_ui::DesktopShell", "tidak dapat membuka %1")
                .arg(absolute_path));
    }
    return common::Status::success();
}

common::Status QtDesktopShell::start_program(const QString& program, const QString& working_dir) {
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(working_dir);
    qint64 pid = 0;
    // The started program outlives this QProcess, which is destroyed on return. Only a failed
    // launch is reported; a later exit goes unseen.
    if (!process.startDetached(&pid)) {
        return common::Status::failure(process.errorString());
    }
    return common::Status::success();
}

} // namespace common_ui
