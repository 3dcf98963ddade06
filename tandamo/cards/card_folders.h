// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tandamo/cards/card_renderer.h"

namespace tandamo {

// Where the card maker's renderer reads and writes when started in the station folder: the
// working directory; the program directory (installed, the resources take its place, as the
// program directory then holds only the executables); the resources folder.
CardFolders station_card_folders();

} // namespace tandamo
