// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

class QTextStream;

namespace logger {

// `logger --import-adif FILE`: reads FILE into the current event of the working directory's
// settings.json without a window, as "Import ADIF" does; the summary ("{n} diimpor, {m} duplikat,
// {k} ditolak" and where the refused records are listed) on `out`, a failure on `err`. Returns the
// program's exit code: 0 when the file was read into the event, 1 when it could not be.
int import_command(const QString& file, const QDateTime& utc, QTextStream& out, QTextStream& err);

} // namespace logger
