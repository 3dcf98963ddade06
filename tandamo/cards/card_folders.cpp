// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/card_folders.h"

#include "common/paths.h"

#include <QDir>

namespace tandamo {

// An empty installed data folder means the program is not installed, so the program directory
// itself stays the second place to look for files.
CardFolders station_card_folders() {
    const QString installed = common::installed_data_dir(common::program_dir());
    const QString resources = common::resources_dir();
    return CardFolders{QDir(common::working_dir()).absolutePath(),
                       installed.isEmpty() ? common::program_dir() : resources, resources};
}

} // namespace tandamo
