// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QThreadPool>

namespace logger {

// Qt's raster painting splits big fills and image conversions over the global thread pool, which
// Qt sizes to the machine's cores; its helpers then linger idle for half a minute. The logger
// paints a form and a table, as fast with one helper (bench/logger_table_bench, BM_WindowPaint),
// and so keeps its threads few on a machine of many cores. Nothing else of the logger uses that
// pool.
inline constexpr int paint_threads = 1;

// Called once at the start, before the first window.
inline void limit_paint_threads() {
    QThreadPool::globalInstance()->setMaxThreadCount(paint_threads);
}

} // namespace logger
