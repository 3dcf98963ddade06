// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/event_contacts.h"
#include "common/event_statistics.h"
#include "common/result.h"
#include "common/settings_store.h"
#include "tandamo/cards/card_renderer.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tandamo {

// "web/{event}" in the working directory, the event's name made safe for a folder.
QString default_site_folder(const QString& work_dir, const common::SettingsMap& settings);

// The key that the page's search and its index share: base_callsign.
QString search_key(const QString& call);
// The index file that holds a search key: "idx/{bucket}.js", the bucket being its first four
// characters, each but A-Z and 0-9 as "_".
QString index_bucket(const QString& key);

struct PublishRequest {
    QString work_dir;             // the station folder: settings' event log in logs/
    common::SettingsMap settings; // event_name and the card's look
    QString site_folder;          // where the site goes
    bool cards = true;            // false: the page and its index only, without card files
};

struct PublishResult {
    QString site_folder;
    int contacts = 0;
    int stations = 0;
    int cards_made = 0;
    int cards_kept = 0;
    int cards_removed = 0;
    QStringList failures;   // "{call}: {reason}" of cards that could not be made
    bool cancelled = false; // the pages were left as they were
};

// Writes the event's web page into `site_folder`: index.html with the event's statistics as SVG,
// its script and style, the search index in small per-prefix files, and a card PDF for every
// contact. Every file is replaced whole, the pages after the files they point to and stale files
// only after, so a visitor never finds half a site. Cards are made again only where their
// contacts, the holder's name or the card's look changed since the last publish.
// `progress(done, total)` counts the cards to make, from worker threads; once `cancelled()` says
// so the run stops before the pages are written (the cards made so far are kept for the next).
common::Result<PublishResult> publish_site(CardRenderer& renderer, const PublishRequest& request,
                                           const std::function<void(int, int)>& progress = {},
                                           const std::function<bool()>& cancelled = {});

// "Web tersimpan di {folder}: {n} kontak, {k} stasiun; {m} kartu dibuat, {j} tetap." and failures;
// after a cancel "Dibatalkan: {m} kartu dibuat; halaman web tidak diubah."
QString publish_summary(const PublishResult& result);

} // namespace tandamo
