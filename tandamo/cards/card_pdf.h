// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

namespace tandamo {

// A PDF of one page of `width` x `height` points showing the JPEG at full size. The JPEG bytes
// are embedded unchanged. `hidden_text` (Latin-1; other characters become "?") lies invisibly
// over the picture, for a viewer's search and copy.
common::Result<QByteArray> jpeg_page_pdf(const QByteArray& jpeg, int width, int height,
                                         const QString& hidden_text = QString());

// The version of libharu that writes the PDFs, e.g. "2.3.0".
QString libharu_version();

} // namespace tandamo
