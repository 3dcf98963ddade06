// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings_store.h"

namespace tandamo {

// The card maker's settings map when there is no settings file; not written until a save.
common::SettingsMap default_settings();

} // namespace tandamo
