// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/server/server_settings.h"

#include "logger/server/secret_mask.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QStringList>
#include <algorithm>
#include <libpq-fe.h>
#include <memory>
#include <optional>

namespace logger {

using common::Result;

namespace {

const QString password_refused = QStringLiteral(
    "Kata sandi tidak boleh disimpan di event_server (settings.json). Simpan kata sandi di file "
    "kata sandi PostgreSQL (PGPASSFILE atau ~/.pgpass) atau di environment (PGPASSWORD), lalu hapus "
    "password dari connection string.");

bool weaker_than_require(const std::string& mode) {
    return mode == "disable" || mode == "allow" || mode == "prefer";
}

} // namespace

QString event_server_setting(const common::Json& settings) {
    return common::text_member(settings, event_server_key).trimmed();
}

bool is_local_host(const QString& host) {
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('@'))) {
        return true; // the default and absolute paths are Unix sockets
    }
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

Result<ConnectOptions> event_server_options(const QString& conninfo) {
    const QByteArray text = conninfo.trimmed().toUtf8();
    if (text.isEmpty()) {
        return Result<ConnectOptions>::failure(
            QCoreApplication::translate("logger::EventServer", "event_server kosong"));
    }
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> parsed(
        PQconninfoParse(text.constData(), &error), &PQconninfoFree);
    if (!parsed) {
        const QString message =
            error != nullptr ? QString::fromUtf8(error).trimmed()
                             : QCoreApplication::translate("logger::EventServer", "tidak cukup memori");
        PQfreemem(error);
        return Result<ConnectOptions>::failure(mask_secrets(
            QCoreApplication::translate("logger::EventServer", "event_server tidak valid: %1").arg(message),
            conninfo));
    }

    ConnectOptions options;
    std::string sslmode;
    std::optional<std::string> service;
    QStringList hosts;
    QStringList addresses;
    for (const PQconninfoOption* option = parsed.get(); option->keyword != nullptr; ++option) {
        if (option->val == nullptr) {
            continue;
        }
        const std::string keyword = option->keyword;
        const std::string value = option->val;
        if (keyword == "password") {
            return Result<ConnectOptions>::failure(password_refused);
        }
        if (keyword == "sslmode") {
            sslmode = value;
            continue;
        }
        if (keyword == "service") {
            service = value;
        } else if (keyword == "host") {
            hosts = QString::fromStdString(value).split(QLatin1Char(','));
        } else if (keyword == "hostaddr") {
            addresses = QString::fromStdString(value).split(QLatin1Char(','));
        }
        options.emplace_back(keyword, value);
    }

    QStringList remote;
    // libpq falls back on PGHOST for a string without a host; what it reaches must pass the same
    // check, so the environment's host is looked at too. A service names its host in a file that
    // is not read here: it counts as another machine.
    // Likewise PGHOSTADDR, which libpq dials whatever host names.
    if (addresses.isEmpty() && !service) {
        const QString address = qEnvironmentVariable("PGHOSTADDR");
        if (!address.isEmpty()) {
            addresses = address.split(QLatin1Char(','));
        }
    }
    if (hosts.isEmpty() && addresses.isEmpty()) {
        if (service) {
            remote.append(QStringLiteral("service %1").arg(QString::fromStdString(*service)));
        } else {
            hosts = qEnvironmentVariable("PGHOST").split(QLatin1Char(','));
        }
    }
    const int count = std::max(hosts.size(), addresses.size());
    for (int i = 0; i < count; ++i) {
        // hostaddr, where given, is what libpq connects to.
        const QString address = i < addresses.size() ? addresses[i].trimmed() : QString();
        const QString host = i < hosts.size() ? hosts[i].trimmed() : QString();
        if (!is_local_host(address.isEmpty() ? host : address)) {
            remote.append(address.isEmpty() ? host : address);
        }
    }
    if (!remote.isEmpty()) {
        if (sslmode.empty()) {
            sslmode = "require";
        } else if (weaker_than_require(sslmode)) {
            return Result<ConnectOptions>::failure(
                QCoreApplication::translate(
                    "logger::EventServer",
                    "event_server: sslmode=%1 tidak diizinkan untuk %2; server di luar komputer "
                    "ini memerlukan TLS (sslmode=require, verify-ca atau verify-full).")
                    .arg(QString::fromStdString(sslmode), remote.join(QStringLiteral(", "))));
        }
    }
    if (!sslmode.empty()) {
        options.emplace_back("sslmode", sslmode);
    }
    // A server gone without a word (a cable pulled, a laptop asleep) is noticed in seconds rather
    // than the system's two hours, so that saves go to the outbox instead of waiting.
    for (const auto& [keyword, value] : {std::pair<const char*, const char*>{"keepalives_idle", "10"},
                                         {"keepalives_interval", "5"},
                                         {"keepalives_count", "3"}}) {
        const std::string key = keyword;
        const bool given =
            std::any_of(options.begin(), options.end(), [&key](const auto& o) { return o.first == key; });
        if (!given) {
            options.emplace_back(keyword, value);
        }
    }
    return options;
}

} // namespace logger
