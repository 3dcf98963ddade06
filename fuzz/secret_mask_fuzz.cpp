// SPDX-License-Identifier: GPL-3.0-or-later
// The masking of connection strings and libpq's messages on any text: never a crash, and a
// password put into the text in any of the ways a connection string holds one never shows in the
// masked text, whatever comes after it and whatever comes before it but an open quote.
#include "logger/server/secret_mask.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)logger::mask_secrets(text);
    if (size == 0) {
        return 0;
    }
    // The first byte picks the form and how the text before is decoded; the rest is split around
    // the password. The text after is UTF-8; the text before is UTF-8 or raw UTF-16, which may
    // hold a lone half of a surrogate pair.
    const char* rest = reinterpret_cast<const char*>(data) + 1;
    const auto half = static_cast<qsizetype>((size - 1) / 2);
    // A quote opened before would make the password part of another value (or a string that libpq
    // refuses), so the text before holds none; a keyword still waiting for its value may stand
    // there.
    QString before;
    if ((data[0] / 6) % 2 == 0) {
        before = QString::fromUtf8(rest, half);
    } else {
        std::u16string units(static_cast<size_t>(half / 2), u'\0');
        std::memcpy(units.data(), rest, units.size() * sizeof(char16_t));
        before = QString::fromStdU16String(units);
    }
    for (const char c : {'\'', '"', '\\'}) {
        before.remove(QLatin1Char(c));
    }
    const QString after = QString::fromUtf8(rest + half, static_cast<qsizetype>(size - 1) - half);
    const QString secret = QStringLiteral("Zq7Secret9");
    if (before.contains(secret) || after.contains(secret)) {
        return 0;
    }
    QString placed;
    switch (data[0] % 6) {
    case 0:
        placed = QStringLiteral(" password=") + secret + QLatin1Char(' ');
        break;
    case 1:
        placed = QStringLiteral(" sslpassword = '") + secret + QStringLiteral(" x\\' y' ");
        break;
    case 2:
        placed = QStringLiteral(" PASSWORD=") + secret + QLatin1Char('"');
        break;
    case 3:
        placed = QStringLiteral(" postgresql://op8a:") + secret + QStringLiteral("@db.example:5432/hut ");
        break;
    case 4:
        placed = QStringLiteral(" postgres://h/db?user=op&password=") + secret +
                 QStringLiteral("&sslmode=require ");
        break;
    default:
        placed = QStringLiteral(" \"password=") + secret + QStringLiteral("\" ");
        break;
    }
    if (logger::mask_secrets(before + placed + after).contains(secret)) {
        std::abort();
    }
    return 0;
}
