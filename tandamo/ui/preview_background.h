#pragma once

#include "tandamo/cards/card_renderer.h"

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>

namespace tandamo {

// "image/gambar.jpg" in the first of the renderer's folders that has it (working directory, then
// program directory, then resources); empty when there is none.
QString find_card_background(const CardFolders& folders);

// The background picture at preview size. Resizing a large photo takes longer than a slider step,
// so the resized picture is kept while the file (path, size, modification time) is unchanged.
class PreviewBackground {
public:
    // Null when there is no picture or it cannot be decoded.
    QImage image(const CardFolders& folders, QSize size);

private:
    QString path_;
    qint64 bytes_ = -1;
    QDateTime modified_;
    QSize size_;
    QImage resized_;
};

} // namespace tandamo
