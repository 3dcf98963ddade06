// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"

#include <QByteArray>

namespace tandamo {

// A PDF of one page of `width` x `height` points showing the JPEG at full size. The JPEG bytes
// are embedded unchanged.
common::Result<QByteArray> jpeg_page_pdf(const QByteArray& jpeg, int width, int height);

} // namespace tandamo
