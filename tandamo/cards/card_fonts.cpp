// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/card_fonts.h"

#include "tandamo/cards/file_stamp.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <optional>
#include <vector>

namespace tandamo {

namespace {

// Finds the card's two faces and registers them with Qt's font database. load_card_fonts tries the
// font files in the given folders, then the files fontconfig names, then the application's own
// font; either of the first two counts only if both faces load. register_font_file remembers files
// in a process-wide list that this mutex guards. load_card_fonts holds it from start to end, so
// the helpers must not lock it again.
std::mutex registry_mutex;

// Family of a registered font file; a file is registered again only when it changed.
QString register_font_file(const QString& path) {
    static std::vector<std::pair<FileStamp, QString>> registered; // file -> its family
    const std::optional<FileStamp> stamp = stamp_of(QFileInfo(path).absoluteFilePath());
    // A file without a stamp gives an empty family, which load_card_fonts takes as a face that did
    // not load.
    if (!stamp) {
        return {};
    }
    for (const auto& [known, family] : registered) {
        if (known == *stamp) {
            return family;
        }
    }
    const int id = QFontDatabase::addApplicationFont(path);
    // A font file may hold several families; the first is used, and value(0) gives an empty string
    // if there is none.
    const QString family = id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    // Failures are stored too, with an empty family, so a file that does not load is not tried
    // again until its stamp changes.
    registered.emplace_back(*stamp, family);
    return family;
}

std::optional<QString> find_file(const QStringList& folders, const QString& name) {
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return std::nullopt;
}

// The file of Liberation Sans in the wanted weight, when fontconfig knows it.
QString liberation_file(bool bold) {
    static const char* family = "Liberation Sans";
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // Fontconfig expects both substitutions before a match: the configuration's rules first, then
    // defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    QString path;
    FcChar8* matched_family = nullptr;
    FcChar8* file = nullptr;
    // fontconfig always answers with something; only Liberation Sans itself has Arial's metrics.
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &matched_family) == FcResultMatch &&
        qstrcmp(reinterpret_cast<const char*>(matched_family), family) == 0 &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // The string belongs to `match`, so it is copied before the pattern is destroyed below.
        path = QString::fromUtf8(reinterpret_cast<const char*>(file));
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

QFont make_font(const QString& family, int pixel_size, bool bold) {
    QFont font(family);
    // Sizes are in pixels, not points, so that the text does not grow or shrink with the screen's
    // resolution.
    font.setPixelSize(pixel_size);
    // Regular and bold files often report the same family, such as Arial; the weight is then what
    // picks the bold face.
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

QFont CardFonts::regular(int pixel_size) const {
    return make_font(regular_family, pixel_size, false);
}
QFont CardFonts::bold(int pixel_size) const {
    return make_font(bold_family, pixel_size, true);
}

CardFonts load_card_fonts(const QStringList& folders) {
    std::lock_guard lock(registry_mutex);
    CardFonts fonts;
    // Each file is looked up on its own, so the two may come from different folders.
    const std::optional<QString> regular = find_file(folders, QStringLiteral("arial.ttf"));
    const std::optional<QString> bold = find_file(folders, QStringLiteral("arialbd.ttf"));
    if (regular && bold) {
        fonts.regular_family = register_font_file(*regular);
        fonts.bold_family = register_font_file(*bold);
        if (!fonts.regular_family.isEmpty() && !fonts.bold_family.isEmpty()) {
            fonts.source = CardFonts::Source::card_files;
            return fonts;
        }
    }
    const QString regular_system = liberation_file(false);
    const QString bold_system = liberation_file(true);
    // Reached also when just one of the card files loaded; the family it left in `fonts` is
    // overwritten here or in the last fallback.
    if (!regular_system.isEmpty() && !bold_system.isEmpty()) {
        fonts.regular_family = register_font_file(regular_system);
        fonts.bold_family = register_font_file(bold_system);
        if (!fonts.regular_family.isEmpty() && !fonts.bold_family.isEmpty()) {
            fonts.source = CardFonts::Source::liberation;
            return fonts;
        }
    }
    // Both faces share one family here, and only the weight set by bold() tells them apart.
    fonts.regular_family = QGuiApplication::font().family();
    fonts.bold_family = fonts.regular_family;
    fonts.source = CardFonts::Source::toolkit_default;
    return fonts;
}

} // namespace tandamo
