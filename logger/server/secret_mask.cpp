// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/server/secret_mask.h"

#include <QRegularExpression>

namespace logger {

namespace {

const QString mask = QStringLiteral("*****");

// The expressions match nothing in a text that is not whole UTF-16: a lone half of a surrogate
// pair, which no display can show anyway, becomes U+FFFD first.
QString whole_utf16(const QString& text) {
    QString whole = text;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const QChar c = whole.at(i);
        if (c.isHighSurrogate() && i + 1 < whole.size() && whole.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            whole[i] = QChar::ReplacementCharacter;
        }
    }
    return whole;
}

} // namespace

QString mask_secrets(const QString& text) {
    // A keyword's value runs to the next blank, or is quoted with backslash escapes; libpq may
    // quote a piece of the string in double quotes, so a value also ends at one, unless it begins
    // with one (libpq takes a double quote as part of the password). A URI's query
    // parameter is left to the expression below. A keyword left without a value does not take the
    // next password keyword as its value, which would leave that one's value in the clear.
    static const QRegularExpression keyword(
        QStringLiteral(
            R"(((?<![?&])\b(?:ssl)?password\s*=\s*)(?!(?:ssl)?password\s*=)('(?:[^'\\]|\\.)*'?|"[^\s"]*"?|[^\s"]*))"),
        QRegularExpression::CaseInsensitiveOption);
    // user:password@ after a scheme, up to the last "@" before the host: a mistyped password may
    // hold one.
    static const QRegularExpression user_info(
        QStringLiteral(R"((\b[a-z][a-z0-9+.-]*://[^\s:/@"]*:)[^\s/"]*@)"),
        QRegularExpression::CaseInsensitiveOption);
    // A query parameter of a URI: ?password=... or &sslpassword=...
    static const QRegularExpression query(QStringLiteral(R"(([?&](?:ssl)?password=)[^&\s"]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString masked = whole_utf16(text);
    masked.replace(user_info, QStringLiteral("\\1*****@"));
    masked.replace(query, QStringLiteral("\\1*****"));
    masked.replace(keyword, QStringLiteral("\\1*****"));
    return masked;
}

QString mask_secrets(const QString& text, const QString& setting) {
    static const QRegularExpression secrets(
        QStringLiteral(
            R"(://[^\s:/@"]*:([^\s/"]*)@|[?&](?:ssl)?password=([^&\s"]*)|)"
            R"re((?<![?&])\b(?:ssl)?password\s*=\s*(?!(?:ssl)?password\s*=)(?:'((?:[^'\\]|\\.)*)'?|"([^\s"]*)"?|([^\s"]*)))re"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = whole_utf16(text);
    for (auto match = secrets.globalMatch(whole_utf16(setting)); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        for (int group = 1; group <= 5; ++group) {
            if (const QString secret = found.captured(group); !secret.isEmpty()) {
                masked.replace(secret, mask);
            }
        }
    }
    return mask_secrets(masked);
}

} // namespace logger
