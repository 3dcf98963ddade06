// SPDX-License-Identifier: GPL-3.0-or-later
// The card maker's "PUBLISH WEB": the event's web page, written off the window's thread.
#include "common/paths.h"
#include "common/step_runner.h"
#include "common/ui/step_progress.h"
#include "common/ui/theme.h"
#include "tandamo/ui/logger_app.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

namespace tandamo {

// Builds the publish controls in dependency order: the step runner comes first because the
// progress display and the busy connection both take it. The button is created without a parent,
// so the caller has to place it in a layout that adopts it.
QPushButton* LoggerApp::setup_publish_button() {
    steps_ = new common::StepRunner(this);
    publish_progress_ = new common_ui::StepProgress(steps_, this);
    publish_action_ = new QAction(tr("PUBLISH WEB"), this);
    publish_action_->setObjectName(QStringLiteral("publish_action"));
    connect(publish_action_, &QAction::triggered, this, &LoggerApp::publish_web);
    publish_button_ = new QPushButton(publish_action_->text());
    publish_button_->setObjectName(QStringLiteral("publish_button"));
    publish_button_->setFont(common_ui::ui_font(12, true));
    publish_button_->setFixedSize(140, 28);
    common_ui::style_button(publish_button_, QStringLiteral("#1f538d"), QStringLiteral("#3b8ed0"));
    // The button only triggers the action, so an activation from the menu and a click reach
    // publish_web by the same path.
    connect(publish_button_, &QPushButton::clicked, publish_action_, &QAction::trigger);
    // While a publish runs, another waits for nothing: the button says so.
    connect(steps_, &common::StepRunner::busy_changed, this, [this](bool busy) {
        publish_action_->setEnabled(!busy);
        publish_button_->setEnabled(!busy);
    });
    return publish_button_;
}

void LoggerApp::publish_web() {
    // Disabling the action stops clicks only; this check also covers a direct call while a job is
    // running.
    if (steps_->busy()) {
        return;
    }
    PublishRequest request;
    request.work_dir = QDir(common::working_dir()).absolutePath();
    // The job works on its own copy of the settings, so edits made in the window during a publish
    // do not reach it.
    request.settings = app_settings;
    request.site_folder = default_site_folder(request.work_dir, app_settings);
    // The job holds its own share of the renderer, which keeps it alive until the work is over.
    std::shared_ptr<CardRenderer> renderer = renderer_;
    steps_->run(
        tr("Menerbitkan web"),
        [renderer, request](common::StepControl& control) {
            control.set_stoppable(true);
            return publish_site(
                *renderer, request, [&control](int done, int total) { control.report_progress(done, total); },
                [&control] { return control.cancelled(); });
        },
        [this, folder = request.site_folder](common::Result<PublishResult> published) {
            on_published(folder, published);
        });
}

void LoggerApp::on_published(const QString& folder, const common::Result<PublishResult>& published) {
    if (!published) {
        services_.boxes->error(this, QStringLiteral("Error"),
                               tr("Gagal menerbitkan web: %1").arg(published.error()));
        return;
    }
    services_.boxes->information(this, tr("PUBLISH WEB"), publish_summary(published.value()));
    // A cancelled publish opens no folder. If opening fails, that is only logged, because the page
    // has already been written by then.
    if (!published->cancelled && QFileInfo(folder).isDir()) {
        const common::Status opened = services_.shell->open_folder(folder);
        if (!opened) {
            qWarning("%s", qPrintable(opened.error()));
        }
    }
}

} // namespace tandamo
