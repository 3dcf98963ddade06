// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings_store.h"
#include "logger/digital/digital_pipeline.h"

#include <QObject>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

namespace logger {

// The digital-mode program's part of the main window: listens where the settings say and shows
// in the information strip what became of each contact, for a few seconds, and a port that could
// not be opened, for as long as it lasts. The strip's tooltip counts every datagram by what became
// of it. It never opens a box; the contacts are read and saved off the window's thread.
class DigitalStatus final : public QObject {
    Q_OBJECT
public:
    static constexpr int message_ms = 5000;
    // During a flood the strip and the table follow at most this often.
    static constexpr int news_ms = 250;

    // `hover` carries the counts as its tooltip.
    DigitalStatus(QLabel* label, QWidget* hover, const common::SettingsMap& settings,
                  QObject* parent = nullptr);

    // Starts, moves or stops listening after the settings changed.
    void apply_settings();
    // Shows `text` for a few seconds.
    void show_message(const QString& text, const QString& color);
    // What became of a contact ("FT8 YB1ABC tersimpan").
    void show_outcome(const DigitalOutcome& outcome);
    DigitalPipeline& pipeline() { return pipeline_; }
    // The counts as the tooltip shows them.
    QString counts_text() const;

signals:
    // Contacts of the digital-mode program changed the event's log.
    void log_changed();
    // A contact for the shared event's server, which the window sends.
    void server_save(const logger::DigitalServerSave& save);
    // The registry's answer for contacts sent to the server with "-".
    void server_fill(const logger::DigitalServerFill& fill);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_state();
    void news_ready();
    void take_news();

    QLabel* label_;
    QWidget* hover_;
    const common::SettingsMap& settings_;
    DigitalPipeline pipeline_;
    QTimer* message_timer_;
    QTimer* news_timer_;
    bool news_waiting_ = false;
    std::optional<WsjtxEndpoint> wanted_;
    QString error_; // why listening where the settings say failed
};

} // namespace logger
