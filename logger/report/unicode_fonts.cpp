// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/report/unicode_fonts.h"

#include <QFileInfo>
#include <fontconfig/fontconfig.h>

namespace logger {

namespace {

// Finds the DejaVu Sans files for regular, bold and slanted text. Each face is first asked of
// fontconfig, whose answer counts only when family, weight, slant and width are the requested ones
// and the file is a .ttf on disk; otherwise a fixed system folder is probed. The regular face is
// looked up first and decides the outcome: without it the search ends with all three paths empty.
const char* const family = "DejaVu Sans";

// The file of the installed DejaVu Sans face of this weight and slant, or "" when fontconfig
// would only substitute another family or face.
QString match_face(int weight, int slant) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, slant);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return QString();
    }
    QString path;
    FcChar8* matched_family = nullptr;
    FcChar8* file = nullptr;
    int matched_weight = -1;
    int matched_slant = -1;
    int matched_width = -1;
    // FcFontMatch answers with the nearest font rather than failing, so each property is compared
    // again. Where only the regular face is installed, a bold request may return it, and the
    // weight test then rejects it.
    if (FcPatternGetString(match, FC_FAMILY, 0, &matched_family) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetInteger(match, FC_WEIGHT, 0, &matched_weight) == FcResultMatch &&
        FcPatternGetInteger(match, FC_SLANT, 0, &matched_slant) == FcResultMatch &&
        FcPatternGetInteger(match, FC_WIDTH, 0, &matched_width) == FcResultMatch &&
        QString::fromUtf8(reinterpret_cast<const char*>(matched_family)) == QLatin1String(family) &&
        matched_weight == weight && matched_slant == slant && matched_width == FC_WIDTH_NORMAL) {
        const QString candidate = QString::fromUtf8(reinterpret_cast<const char*>(file));
        // libharu reads plain TrueType files only.
        if (candidate.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive) && QFileInfo(candidate).isFile()) {
            path = candidate;
        }
    }
    // The family and file strings belong to `match`, so it is destroyed only after `path` holds
    // its own copy.
    FcPatternDestroy(match);
    return path;
}

QString standard_file(const char* name) {
    const QString path = QStringLiteral("/usr/share/fonts/truetype/dejavu/") + QLatin1String(name);
    return QFileInfo(path).isFile() ? path : QString();
}

QString find_face(int weight, int slant, const char* file_name) {
    if (FcInit()) {
        if (QString path = match_face(weight, slant); !path.isEmpty()) {
            return path;
        }
    }
    return standard_file(file_name);
}

} // namespace

UnicodeFonts find_unicode_fonts() {
    UnicodeFonts fonts;
    fonts.regular = find_face(FC_WEIGHT_REGULAR, FC_SLANT_ROMAN, "DejaVuSans.ttf");
    if (!fonts.found()) {
        return fonts;
    }
    fonts.bold = find_face(FC_WEIGHT_BOLD, FC_SLANT_ROMAN, "DejaVuSans-Bold.ttf");
    // The slant is oblique, not italic: match_face compares it exactly, and DejaVu Sans names its
    // slanted face Oblique.
    fonts.italic = find_face(FC_WEIGHT_REGULAR, FC_SLANT_OBLIQUE, "DejaVuSans-Oblique.ttf");
    // With a regular face found, bold and italic are never left empty; they lose only their
    // styling.
    if (fonts.bold.isEmpty()) {
        fonts.bold = fonts.regular;
    }
    if (fonts.italic.isEmpty()) {
        fonts.italic = fonts.regular;
    }
    return fonts;
}

} // namespace logger
