// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/report/library_versions.h"

#include <hamlib/rig.h>
#include <hpdf.h>
#include <libpq-fe.h>

namespace logger {

// Values come from the linked libraries' own symbols, not header macros.
std::vector<std::pair<QString, QString>> library_versions() {
    // "Hamlib 4.5.4"
    QString hamlib = QString::fromLatin1(hamlib_version);
    // Leaves " 4.5.4"; the leading space goes with trimmed() below.
    hamlib.remove(QStringLiteral("Hamlib")).squeeze();
    // libpq counts 150004 for 15.4.
    const int pq = PQlibVersion();
    // Division gives the major and the remainder the minor: 150004 becomes 15 and 4.
    return {{QStringLiteral("Hamlib"), hamlib.trimmed()},
            {QStringLiteral("libpq"), QStringLiteral("%1.%2").arg(pq / 10000).arg(pq % 10000)},
            {QStringLiteral("libharu"), QString::fromLatin1(HPDF_GetVersion())}};
}

} // namespace logger
