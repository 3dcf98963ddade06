// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/server/server_connection.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

namespace logger {

namespace {

constexpr int connect_ms = 5000;

} // namespace

ServerConnection::ServerConnection(ConnectOptions options, int retry_ms, int poll_ms, Handlers handlers,
                                   QObject* parent)
    : QObject(parent), options_(std::move(options)), retry_ms_(retry_ms), poll_ms_(poll_ms),
      handlers_(std::move(handlers)), deadline_(new QTimer(this)), retry_(new QTimer(this)),
      poll_(new QTimer(this)) {
    deadline_->setSingleShot(true);
    retry_->setSingleShot(true);
    QObject::connect(deadline_, &QTimer::timeout, this, &ServerConnection::timed_out);
    QObject::connect(retry_, &QTimer::timeout, this, &ServerConnection::attempt);
    QObject::connect(poll_, &QTimer::timeout, this, [this] { handlers_.poll(); });
}

void ServerConnection::attempt() {
    if (stopping_ || conn_.is_open() || pending_.is_open()) {
        return;
    }
    auto started = PgConnection::start_connect(options_);
    if (!started) {
        handlers_.attempt_failed(started.error());
        return;
    }
    pending_ = std::move(started.value());
    deadline_->start(connect_ms);
    watch(PgConnection::ConnectStep::write);
}

void ServerConnection::stop() {
    stopping_ = true;
    stop_watching();
    drop_notifier();
    deadline_->stop();
    retry_->stop();
    pending_.close();
    conn_.close();
}

void ServerConnection::watch(PgConnection::ConnectStep step) {
    stop_watching();
    connect_notifier_ = new QSocketNotifier(
        pending_.socket(),
        step == PgConnection::ConnectStep::write ? QSocketNotifier::Write : QSocketNotifier::Read, this);
    QObject::connect(connect_notifier_, &QSocketNotifier::activated, this, &ServerConnection::advance);
}

void ServerConnection::stop_watching() {
    if (connect_notifier_ != nullptr) {
        // It may be the sender of the call that got here.
        connect_notifier_->setEnabled(false);
        connect_notifier_->deleteLater();
        connect_notifier_ = nullptr;
    }
}

void ServerConnection::advance() {
    if (!pending_.is_open()) {
        return;
    }
    QString error;
    const PgConnection::ConnectStep step = pending_.connect_poll(error);
    if (step == PgConnection::ConnectStep::read || step == PgConnection::ConnectStep::write) {
        watch(step); // libpq may have moved on to another socket
        return;
    }
    stop_watching();
    deadline_->stop();
    if (step == PgConnection::ConnectStep::failed) {
        pending_.close();
        handlers_.attempt_failed(error);
        return;
    }
    conn_ = std::move(pending_);
    handlers_.connected();
}

void ServerConnection::timed_out() {
    stop_watching();
    pending_.close();
    handlers_.attempt_failed(
        QCoreApplication::translate("logger::EventServer", "server tidak menjawab (batas waktu)"));
}

void ServerConnection::ready() {
    drop_notifier();
    notifier_ = new QSocketNotifier(conn_.socket(), QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { handlers_.readable(); });
    poll_->start(poll_ms_);
}

void ServerConnection::drop_notifier() {
    if (notifier_ != nullptr) {
        // Its own signal may be what brought us here.
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    poll_->stop();
}

void ServerConnection::fail(bool fatal) {
    drop_notifier();
    conn_.close();
    if (!stopping_) {
        retry_->start(fatal ? std::max(retry_ms_, 30'000) : retry_ms_);
    }
}

void ServerConnection::lose() {
    drop_notifier();
    conn_.close();
    if (!stopping_ && !retry_->isActive()) {
        retry_->start(retry_ms_);
    }
}

} // namespace logger
