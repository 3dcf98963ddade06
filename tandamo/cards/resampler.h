// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>

namespace tandamo {

// Resizes `source` to exactly `size` (the aspect ratio is not kept) with a separable Lanczos-3
// filter on premultiplied RGBA. The result is QImage::Format_ARGB32_Premultiplied; a null source
// or an empty size gives a null image.
QImage lanczos3_resize(const QImage& source, QSize size);

} // namespace tandamo
