// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QTextStream;

namespace tandamo {

// `tandamo --publish DIR`: writes the current event's web page (settings.json of the working
// directory) into DIR without a window, the summary on `out`, a failure on `err`. Returns the
// program's exit code: 0 when every card was made, 1 otherwise.
int publish_command(const QString& site_folder, QTextStream& out, QTextStream& err);

} // namespace tandamo
