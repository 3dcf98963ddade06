// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"

#include <QString>

namespace bench_support {

// An event log of `count` contacts as the logger writes them (distinct calls, realistic names).
common::Json make_event_log(int count);

// Writes the log and its live ADIF file into `folder` as "{event}.json" and "{event}.adi".
void write_event_files(const QString& folder, const QString& event, int count);

// Resident memory of this process in MiB.
double resident_mib();
// The peak resident memory since the last reset_peak_memory() (or the start) in MiB.
double peak_resident_mib();
void reset_peak_memory();

} // namespace bench_support
