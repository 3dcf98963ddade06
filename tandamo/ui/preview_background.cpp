/*
 * Finds the card's background picture and hands out a resized copy for the preview, decoding the
 * file again only when it or the wanted size differs from the last call.
 */
#include "tandamo/ui/preview_background.h"

#include "tandamo/cards/resampler.h"

#include <QDir>
#include <QFileInfo>

namespace tandamo {

QString find_card_background(const CardFolders& folders) {
    for (const QString& folder : {folders.work_dir, folders.program_dir, folders.resources_dir}) {
        // QDir takes an empty path as the current directory, so an unset folder must be skipped.
        if (folder.isEmpty()) {
            continue;
        }
        const QString candidate = QDir(folder).filePath(QStringLiteral("image/gambar.jpg"));
        if (QFileInfo(candidate).isFile()) {
            return candidate;
        }
    }
    return {};
}

QImage PreviewBackground::image(const CardFolders& folders, QSize size) {
    const QString path = find_card_background(folders);
    const QFileInfo info(path);
    const qint64 bytes = path.isEmpty() ? -1 : info.size();
    const QDateTime modified = path.isEmpty() ? QDateTime() : info.lastModified();
    if (path == path_ && bytes == bytes_ && modified == modified_ && size == size_) {
        return resized_;
    }
    // The key is stored before decoding, so a file that cannot be decoded is not tried again until
    // it changes.
    path_ = path;
    bytes_ = bytes;
    modified_ = modified;
    size_ = size;
    resized_ = QImage();
    if (!path.isEmpty()) {
        const QImage source(path);
        if (!source.isNull()) {
            resized_ = lanczos3_resize(source, size);
        }
    }
    return resized_;
}

} // namespace tandamo
