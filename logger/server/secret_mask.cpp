#include "logger/server/secret_mask.h"

#include <QRegularExpression>

namespace logger {

QString mask_secrets(const QString& text) {
    // A keyword's value runs to the next blank, or is quoted with backslash escapes; libpq may
    // quote a piece of the string in double quotes, so a value also ends at one.
    static const QRegularExpression keyword(
        QStringLiteral(R"((\b(?:ssl)?password\s*=\s*)('(?:[^'\\]|\\.)*'?|[^\s"]*))"),
        QRegularExpression::CaseInsensitiveOption);
    // user:password@ after a scheme; the password may hold anything but "@", "/" and blanks.
    static const QRegularExpression user_info(
        QStringLiteral(R"((\b[a-z][a-z0-9+.-]*://[^\s:/@"]*:)[^\s/@"]*@)"),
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

} // namespace logger
