// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"
#include "common/settings_store.h"

#include <QByteArray>
#include <QString>

namespace logger {

inline constexpr const char* default_registry_url = "https://iar-ikrap.postel.go.id";
inline constexpr const char* registry_search_path = "/registrant/searchDataIar/";
inline constexpr int registry_timeout_ms = 7000;
// Larger answers are refused: a licence record is a few kilobytes.
inline constexpr qsizetype registry_body_limit = 1024 * 1024;

// Settings `registry_url`, else the public registry.
QString registry_base_url(const common::SettingsMap& settings);

struct RegistryOptions {
    QString base_url = QString::fromLatin1(default_registry_url);
    // Extra certificate authority file; empty uses the system's. Verification is always on.
    QString ca_file;
    // Hard deadline for the whole request, connection included.
    int timeout_ms = registry_timeout_ms;
};

struct HttpAnswer {
    long status = 0;
    QByteArray body;
};

// GET {base}/registrant/searchDataIar/?callsign={callsign}. Any status is an answer; no answer
// within the deadline, a refused certificate or a body over the limit is a failure. The base
// must be https, or http on this machine's loopback only (a stand-in registry for testing).
common::Result<HttpAnswer> query_registry(const RegistryOptions& options, const QString& callsign);

} // namespace logger
