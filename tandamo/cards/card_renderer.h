// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"
#include "common/result.h"
#include "tandamo/cards/adif_reader.h"
#include "tandamo/cards/file_stamp.h"
#include "tandamo/cards/name_lookup.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandamo {

// A position from the settings as the layout window stores it (a number or its text); a fraction
// is cut towards zero, anything else gives `fallback`. An "_x" position is kept within 0 to 800 and
// a "_y" position within 0 to 450, the ranges of the layout window's sliders.
int setting_int(const common::Json& settings, const char* key, int fallback);

// The position the card puts `key` (call_x, call_y, name_x, name_y, box_x, box_y) at: the
// settings' value, else 400 for call_x, the callsign's x for name_x, 100 for name_y, 150 for box_y
// and 40 for the others.
int card_position(const common::Json& settings, const char* key);
// The colour of `key` (call_color, name_color) on the card: the settings' colour, else green
// "#00ff00" for the callsign and white "#ffffff" for the name.
QColor card_color(const common::Json& settings, const char* key);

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
inline constexpr int card_box_width = 420;
// The data box's label row, then one value row per contact.
inline constexpr int card_box_header = 16;
inline constexpr int card_box_row_height = 19;

// How many contacts one card lists with the box where `settings` put it: as many value rows as fit
// above the card's bottom edge, at least one.
int card_rows(const common::Json& settings);

// The ADIF fields of the data box, from the settings' `card_fields` (a list of field names,
// upper-cased); QSO_DATE, TIME_ON, BAND, MODE, FREQ, RST_SENT when absent, not a list or empty.
QStringList card_field_names(const common::Json& settings);

// One column of the data box: x from `from` to `to` off the box's left edge.
struct CardColumn {
    QString field;
    QString label;
    int from = 0;
    int to = 0;
    QString fallback; // shown when the contact lacks the field
};
// The columns of `card_field_names`, sharing the box's width in proportion to their usual widths.
std::vector<CardColumn> card_columns(const common::Json& settings);

// File name of a contact's card in "qsl_output": "QSL_{call}_{date}.pdf", call upper-cased and
// date the QSO_DATE (or "0000") without "-", both made safe for a file name. Empty without CALL.
QString card_file_name(const AdifContact& qso);
// The file of a station-day's card `part` (from 1): "QSL_{call}_{date}.pdf" for the first,
// "QSL_{call}_{date}_{part}.pdf" for the further ones.
QString card_file_name(const AdifContact& qso, int part);

class CardRendererPrivate;

// Whether a card's write waits for the disk.
enum class CardWrite { synced, sync_later };

// Draws QSL cards and writes them as one-page PDFs. Fonts are loaded once per renderer and the
// resized background is kept while its file is unchanged. Safe to use from several threads at once.
class CardRenderer {
public:
    explicit CardRenderer(CardFolders folders);
    ~CardRenderer();
    CardRenderer(const CardRenderer&) = delete;
    CardRenderer& operator=(const CardRenderer&) = delete;

    // Renders one card and writes qsl_output/QSL_{call}_{date}.pdf; returns the PDF path, or the
    // failure's message (a contact without CALL is a failure naming the missing CALL field). The
    // file is replaced whole either way; `sync_later` leaves the wait for the disk to sync_cards.
    common::Result<QString> create_qsl(const std::string& payload_json, CardWrite write = CardWrite::synced);
    // Renders one card listing `contacts` (one value row each, in this order, under the first one's
    // callsign and name) and writes it as `pdf_path`, whose folder is made when missing.
    common::Status create_card(const std::vector<AdifContact>& contacts, const common::Json& settings,
                               const QString& pdf_path, CardWrite write = CardWrite::synced);
    // The holders' names of the event's log "logs/{event}.json", read once while the file stays
    // unchanged; the cards use the same index. A copy costs nothing.
    NameIndex event_names(const QString& event);
    // Waits until the cards written so far are on the disk.
    common::Status sync_cards();
    // "qsl_output" of the working directory, where create_qsl writes.
    QString output_folder() const;

    // The 800 x 450 card picture (for tests and the batch path); null when it cannot be drawn.
    QImage render_card(const common::Json& qso, const common::Json& settings);
    // The same card with `name` as the holder's name instead of the event log's, as the layout
    // window previews it.
    QImage render_card(const common::Json& qso, const common::Json& settings, const QString& name);
    // The card listing `contacts`, one value row each.
    QImage render_card(const std::vector<AdifContact>& contacts, const common::Json& settings);

    const CardFolders& folders() const;

private:
    std::unique_ptr<CardRendererPrivate> d_;
};

} // namespace tandamo
