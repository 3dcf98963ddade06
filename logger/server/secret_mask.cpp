// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/server/secret_mask.h"

#include <QRegularExpression>

namespace logger {

namespace {

const QString mask = QStringLiteral("*****");

} // namespace

QString mask_secrets(const QString& text) {
    // A keyword's value runs to the next blank, or is quoted with backslash escapes; libpq may
    // quote a piece of the string in double quotes, so a value also ends at one. A URI's query
    // parameter is left to the expression below.
    static const QRegularExpression keyword(
        QStringLiteral(R"(((?<![?&])\b(?:ssl)?password\s*=\s*)('(?:[^'\\]|\\.)*'?|[^\s"]*))"),
        QRegularExpression::CaseInsensitiveOption);
    // user:password@ after a scheme, up to the last "@" before the host: a mistyped password may
    // hold one.
    static const QRegularExpression user_info(
        QStringLiteral(R"((\b[a-z][a-z0-9+.-]*://[^\s:/@"]*:)[^\s/"]*@)"),
        QRegularExpression::CaseInsensitiveOption);
    // A query parameter of a URI: ?password=... or &sslpassword=...
    static const QRegularExpression query(QStringLiteral(R"(([?&](?:ssl)?password=)[^&\s"]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(user_info, QStringLiteral("\\1*****@"));
    masked.replace(query, QStringLiteral("\\1*****"));
    masked.replace(keyword, QStringLiteral("\\1*****"));
    return masked;
}

QString mask_secrets(const QString& text, const QString& setting) {
    static const QRegularExpression secrets(
        QStringLiteral(R"(://[^\s:/@"]*:([^\s/"]*)@|[?&](?:ssl)?password=([^&\s"]*)|)"
                       R"((?<![?&])\b(?:ssl)?password\s*=\s*(?:'((?:[^'\\]|\\.)*)'?|([^\s"]*)))"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    for (auto match = secrets.globalMatch(setting); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        for (int group = 1; group <= 4; ++group) {
            if (const QString secret = found.captured(group); !secret.isEmpty()) {
                masked.replace(secret, mask);
            }
        }
    }
    return mask_secrets(masked);
}

} // namespace logger
