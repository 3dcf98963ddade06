#pragma once

#include "common/house_json.h"
#include "common/result.h"
#include "tandamo/cards/adif_reader.h"

#include <QImage>
#include <QString>
#include <memory>
#include <string>

namespace tandamo {

// A position from the settings as the layout window stores it (a number or its text); a fraction
// is cut towards zero, anything else gives `fallback`. An "_x" position is kept within 0 to 800 and
// a "_y" position within 0 to 450, the ranges of the layout window's sliders.
int setting_int(const common::Json& settings, const char* key, int fallback);

// Where the renderer reads and writes. Output ("qsl_output") and the event logs ("logs") live in
// the working directory; the background "image/gambar.jpg" and the fonts "arial.ttf" and
// "arialbd.ttf" are looked for in the working directory, then the program directory, then the
// resources folder.
struct CardFolders {
    QString work_dir;
    QString program_dir;
    QString resources_dir;
};

// CardPayload text: {"qso": contact, "settings": settings}.
std::string make_card_payload(const AdifContact& qso, const common::Json& settings);

// Card size in pixels, and the PDF page in points.
inline constexpr int card_width = 800;
inline constexpr int card_height = 450;

class CardRendererPrivate;

// Draws QSL cards and writes them as one-page PDFs. Fonts are loaded once per renderer and the
// resized background is kept while its file is unchanged. Safe to use from several threads at once.
class CardRenderer {
public:
    explicit CardRenderer(CardFolders folders);
    ~CardRenderer();
    CardRenderer(const CardRenderer&) = delete;
    CardRenderer& operator=(const CardRenderer&) = delete;

    // Renders one card and writes qsl_output/QSL_{call}_{date}.pdf; returns the PDF path, or the
    // failure's message (a contact without CALL is a failure naming the missing CALL field).
    common::Result<QString> create_qsl(const std::string& payload_json);

    // The 800 x 450 card picture (for tests and the batch path).
    QImage render_card(const common::Json& qso, const common::Json& settings);

    const CardFolders& folders() const;

private:
    std::unique_ptr<CardRendererPrivate> d_;
};

} // namespace tandamo
