// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/ui/digital_status.h"

#include "logger/ui/logger_app.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace logger {

// Turns the settings into a listening pipeline and its news into strip text, tooltip counts and
// signals. The constructor only wires things up; listening begins with apply_settings. News passes
// through news_ready, which limits the pace, to take_news, which emits the signals and shows the
// last outcome. A message holds the label until its timer runs out, then show_state puts back
// `error_`, the standing text shared by both paths.
DigitalStatus::DigitalStatus(QLabel* label, QWidget* hover, const common::SettingsMap& settings,
                             QObject* parent)
    : QObject(parent), label_(label), hover_(hover), settings_(settings), message_timer_(new QTimer(this)),
      news_timer_(new QTimer(this)) {
    // Contact and error texts are shown literally; by default QLabel guesses the format and could
    // render such text as markup.
    label_->setTextFormat(Qt::PlainText);
    message_timer_->setSingleShot(true);
    message_timer_->setInterval(message_ms);
    connect(message_timer_, &QTimer::timeout, this, &DigitalStatus::show_state);
    news_timer_->setSingleShot(true);
    news_timer_->setInterval(news_ms);
    connect(news_timer_, &QTimer::timeout, this, [this] {
        // Without waiting news the timer stays stopped, so the next news is taken at once. With
        // it, take_news starts the timer again and the spacing goes on.
        if (news_waiting_) {
            news_waiting_ = false;
            take_news();
        }
    });
    connect(&pipeline_, &DigitalPipeline::news_ready, this, &DigitalStatus::news_ready);
    hover_->installEventFilter(this);
    hover_->setToolTip(counts_text());
}

void DigitalStatus::apply_settings() {
    const auto endpoint = wsjtx_endpoint(settings_);
    // A settings error and listening switched off both become nullopt here; `endpoint` itself
    // still tells them apart below.
    const std::optional<WsjtxEndpoint> wanted = endpoint ? endpoint.value() : std::nullopt;
    // Unchanged settings keep the socket, and a port that failed is tried again.
    if (endpoint && wanted == wanted_ && error_.isEmpty()) {
        return;
    }
    wanted_ = wanted;
    error_.clear();
    // Stopping comes before the branches, so a settings error or listening switched off does not
    // leave the previous endpoint in use.
    pipeline_.stop();
    if (!endpoint) {
        error_ = tr("UDP: ") + endpoint.error();
    } else if (wanted) {
        if (const common::Status listening = pipeline_.listen(*wanted); !listening) {
            error_ = tr("UDP %1:%2 tidak dapat dibuka: %3")
                         .arg(wanted->address.toString())
                         .arg(wanted->port)
                         .arg(listening.error());
        }
    }
    // A message on show is left its time; when it ends, show_state picks up the new `error_`.
    if (!message_timer_->isActive()) {
        show_state();
    }
    hover_->setToolTip(counts_text());
}

void DigitalStatus::show_message(const QString& text, const QString& color) {
    label_->setText(text);
    set_label_color(label_, color);
    // Starting a running timer restarts it: a message at 0 ms replaced by another at 3000 ms
    // clears at 8000 ms, not at 5000.
    message_timer_->start();
}

void DigitalStatus::show_outcome(const DigitalOutcome& outcome) {
    switch (outcome.kind) {
    case SaveOutcome::Kind::saved:
        // Tested before the plain success text, because the contact was saved here too and the
        // operator must also learn where the old log went.
        if (!outcome.moved_aside_to.isEmpty()) {
            // The two-argument form of arg fills both places in one pass, so a percent sequence
            // inside the contact text is not taken for a place.
            show_message(tr("%1 tersimpan; file log lama dipindahkan ke %2")
                             .arg(outcome.contact, outcome.moved_aside_to),
                         QStringLiteral("#f39c12"));
            return;
        }
        show_message(outcome.contact + tr(" tersimpan"), QStringLiteral("#2ecc71"));
        return;
    case SaveOutcome::Kind::duplicate:
        show_message(outcome.contact + tr(" duplikat, tidak disimpan"), QStringLiteral("#f39c12"));
        return;
    case SaveOutcome::Kind::failed:
    case SaveOutcome::Kind::empty_call:
        show_message(outcome.contact + tr(" tidak disimpan: ") + outcome.error, QStringLiteral("red"));
        return;
    }
}

QString DigitalStatus::counts_text() const {
    // One reading of the counts serves the whole text. Sizes are shown in KB: 212992 bytes appear
    // as 208.
    const DigitalCounts counts = pipeline_.counts();
    QString where = tr("UDP tidak aktif");
    if (wanted_ && error_.isEmpty()) {
        where = tr("UDP %1:%2, buffer penerima %3 KB (diminta %4 KB)")
                    .arg(wanted_->address.toString())
                    .arg(wanted_->port)
                    .arg(counts.receive_buffer / 1024)
                    .arg(WsjtxListener::receive_buffer_asked / 1024);
    }
    // The arg calls bind to the tr() string alone, before the joining, so `where` is never
    // searched for places.
    return where + QLatin1Char('\n') +
           tr("Datagram diterima: %1\nQSO tersimpan: %2\nDuplikat: %3\nTidak valid: %4\n"
              "Dibuang (antrean penuh): %5\nDibuang (buffer sistem penuh): %6\nGagal disimpan: %7\n"
              "Menunggu: %8")
               .arg(counts.received)
               .arg(counts.saved)
               .arg(counts.duplicates)
               .arg(counts.invalid)
               .arg(counts.queue_full)
               .arg(counts.kernel_dropped)
               .arg(counts.failed)
               .arg(counts.waiting);
}

bool DigitalStatus::eventFilter(QObject* watched, QEvent* event) {
    // Fresh counts at every hover; the strip shows them as its tooltip.
    if (watched == hover_ && event->type() == QEvent::ToolTip) {
        hover_->setToolTip(counts_text());
    }
    // The base class does not consume the event, so the widget goes on to show the tooltip just
    // set.
    return QObject::eventFilter(watched, event);
}

// The first news is taken at once and later news only sets a flag while the timer runs. News at 0,
// 100 and 200 ms leads to two takes, at 0 and at about 250 ms.
void DigitalStatus::news_ready() {
    if (news_timer_->isActive()) {
        news_waiting_ = true;
        return;
    }
    take_news();
}

void DigitalStatus::take_news() {
    DigitalNews news = pipeline_.take_news();
    for (const DigitalServerSave& save : news.server_saves) {
        emit server_save(save);
    }
    for (const DigitalServerFill& fill : news.server_fills) {
        emit server_fill(fill);
    }
    if (news.last) {
        show_outcome(*news.last);
    }
    // One signal covers the whole batch, however many contacts it held.
    if (news.log_changed) {
        emit log_changed();
    }
    hover_->setToolTip(counts_text());
    // Started last, so the pause counts from the end of the work, including slots called directly
    // by the signals above.
    news_timer_->start();
}

// With an empty `error_` this clears the label; otherwise the error stays until apply_settings
// renews it.
void DigitalStatus::show_state() {
    label_->setText(error_);
    set_label_color(label_, QStringLiteral("red"));
}

} // namespace logger
