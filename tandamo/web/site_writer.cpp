// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/web/site_writer.h"

#include "common/atomic_file.h"
#include "common/paths.h"
#include "tandamo/cards/file_stamp.h"
#include "tandamo/web/site_cards.h"
#include "tandamo/web/svg_charts.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <mutex>
#include <numeric>
#include <optional>

namespace tandamo {

namespace {

using common::Json;

// Holds one object, "cards", that maps each card's file name to the digest it was made from.
// publish_site compares against it to decide which cards to make again.
constexpr const char* state_file = "site-state.json";
// Raised whenever the cards drawn from the same data change, so that a publish makes them again.
constexpr const char* card_look_version = "cards-1";
// Bars of the time chart before it counts by day, then by month.
constexpr int most_time_bars = 96;
// The limit for the province and operator charts, passed to top_counts along with the label for
// what is left over.
constexpr int most_ranked_bars = 40;

// The logger's station keys change with every band or rig change and no card shows them: a card
// is not made again for them.
const QSet<QString>& keys_cards_ignore() {
    // Every key that is not listed counts as part of the look. A new setting that no card shows
    // belongs here, or each change of it makes all cards again.
    static const QSet<QString> keys = {
        QStringLiteral("freq"),       QStringLiteral("mode"),         QStringLiteral("band"),
        QStringLiteral("rig_model"),  QStringLiteral("rig_port"),     QStringLiteral("event_server"),
        QStringLiteral("operator"),   QStringLiteral("my_grid"),      QStringLiteral("wsjtx_address"),
        QStringLiteral("wsjtx_port"), QStringLiteral("registry_url"),
    };
    return keys;
}

QString event_of(const common::SettingsMap& settings) {
    return common::text_member(settings, "event_name", QStringLiteral("DAILY"));
}

// What, besides its contacts and the holder's name, a card is drawn from: the look's settings, the
// background picture and the fonts wherever the renderer looks for them.
QByteArray card_look(const CardRenderer& renderer, const common::SettingsMap& settings) {
    // The result goes into every card's digest, so one changed byte in it makes the whole set
    // again.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray(card_look_version));
    Json look = Json::object();
    if (settings.is_object()) {
        for (auto it = settings.begin(); it != settings.end(); ++it) {
            if (!keys_cards_ignore().contains(common::qstr(it.key()))) {
                look[it.key()] = it.value();
            }
        }
    }
    hash.addData(QByteArray::fromStdString(look.dump()));
    const CardFolders& folders = renderer.folders();
    for (const QString& folder : {folders.work_dir, folders.program_dir, folders.resources_dir}) {
        for (const char* file : {"image/gambar.jpg", "arial.ttf", "arialbd.ttf"}) {
            // Files are told apart by path, size and modification time, without reading them. A
            // missing file adds "-;", so a font or picture that appears or disappears changes the
            // hash too.
            const std::optional<FileStamp> stamp = stamp_of(QDir(folder).filePath(QLatin1String(file)));
            hash.addData(stamp ? QStringLiteral("%1:%2:%3;")
                                     .arg(stamp->path)
                                     .arg(stamp->size)
                                     .arg(stamp->modified)
                                     .toUtf8()
                               : QByteArray("-;"));
        }
    }
    return hash.result();
}

// Hashes the look first, then each contact of the card with the name it would show, or "-" when
// there is none. A contact added to a station's day therefore changes that card's digest and
// leaves the cards of other stations alone, while a corrected name changes just the cards that
// show it.
QString card_digest(const QByteArray& look, const CardPlan& card, const AdifContacts& contacts,
                    const NameIndex& names) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(look);
    for (const size_t i : card.contacts) {
        const AdifContact qso = contacts.at(i);
        hash.addData(QByteArray::fromStdString(qso.dump()));
        hash.addData(
            names.guest_name(common::text_member(qso, "CALL")).value_or(QStringLiteral("-")).toUtf8());
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Files in `folder` (not below) whose names match `pattern`.
QSet<QString> files_in(const QString& folder, const QString& pattern) {
    QSet<QString> names;
    QDirIterator files(folder, {pattern}, QDir::Files);
    while (files.hasNext()) {
        names.insert(files.nextFileInfo().fileName());
    }
    return names;
}

// Writes `bytes` unless the file already holds them; whole either way.
common::Status write_if_changed(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Comparing sizes first avoids reading a file that must differ anyway. A missing file fails to
    // open and so gets written, even when `bytes` is empty.
    if (file.size() == bytes.size() && file.open(QIODevice::ReadOnly) && file.readAll() == bytes) {
        return common::Status::success();
    }
    // Windows does not let an open file be replaced, so the handle is released first.
    file.close();
    return common::replace_file_unsynced(path, bytes);
}

QByteArray site_asset(const char* name) {
    // The assets are compiled into the program as Qt resources. One that is missing comes back
    // empty, which publish_site checks for the script, the style and the page.
    QFile file(QStringLiteral(":/site/%1").arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The template's @NAME@ marks replaced in one pass, so a value that holds such a mark stays as it is.
QString fill_template(const QString& text, const QHash<QString, QString>& values) {
    // `at` marks the end of the text copied so far. An unknown mark does not move it, so that mark
    // is copied with the next piece: with TITLE set to T, "a@X@b@TITLE@c" becomes "a@X@bTc".
    static const QRegularExpression mark(QStringLiteral("@([A-Z]+)@"));
    QString out;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = mark.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const auto value = values.constFind(match.captured(1));
        if (value == values.constEnd()) {
            continue;
        }
        out += QStringView(text).mid(at, match.capturedStart() - at);
        out += *value;
        at = match.capturedEnd();
    }
    out += QStringView(text).mid(at);
    return out;
}

QString shown_date_time(const common::EventContact& contact) {
    const QDateTime utc = common::contact_utc(contact);
    return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" UTC");
}

// Value and label are escaped here, so callers pass plain text. All three go into a single arg
// call, so a "%1" inside a value is not taken for a placeholder.
QString figure(const char* id, const QString& value, const QString& label) {
    return QStringLiteral(
               "<li data-figure=\"%1\"><span class=\"value\">%2</span><span class=\"label\">%3</span></li>")
        .arg(QLatin1String(id), markup_text(value), markup_text(label));
}

// Only the caption is escaped; `svg` goes in as it is and must already be finished markup.
QString chart(const char* id, const QString& caption, const QString& svg) {
    return QStringLiteral("<figure id=\"%1\"><figcaption>%2</figcaption>%3</figure>\n")
        .arg(QLatin1String(id), markup_text(caption), svg);
}

QString summary_html(const common::EventStatistics& stats) {
    QString html = QStringLiteral("<ul class=\"figures\">");
    html += figure("contacts", QString::number(stats.contacts), QStringLiteral("kontak"));
    html += figure("stations", QString::number(stats.stations), QStringLiteral("stasiun berbeda"));
    // An event without contacts has no first or last one, so its summary shows just the two
    // counts.
    if (stats.first) {
        html += figure("first", shown_date_time(*stats.first),
                       QStringLiteral("kontak pertama (%1)").arg(stats.first->call.toUpper()));
        html += figure("last", shown_date_time(*stats.last),
                       QStringLiteral("kontak terakhir (%1)").arg(stats.last->call.toUpper()));
    }
    html += QStringLiteral("</ul>\n");
    return html;
}

QString charts_html(const common::EventStatistics& stats) {
    // Returns early so that the chart functions are not asked to draw an event without data.
    if (stats.contacts == 0) {
        return QStringLiteral("<p>Belum ada kontak.</p>");
    }
    // With a limit of 96, hourly bars cover up to four days. The size of the returned bins says
    // which unit was used, and the caption follows it.
    const common::TimeBins bins = common::time_bins(stats.hours, most_time_bars);
    const QString per = bins.size == common::TimeBins::Size::hour  ? QStringLiteral("jam")
                        : bins.size == common::TimeBins::Size::day ? QStringLiteral("hari")
                                                                   : QStringLiteral("bulan");
    const QString unknown = QStringLiteral("Tidak diketahui");
    const QString rest = QStringLiteral("Lainnya");
    QString html;
    html += chart("chart-time", QStringLiteral("Kontak per %1 (UTC)").arg(per), time_chart_svg(bins));
    html += chart("chart-band-mode", QStringLiteral("Band dan mode"), band_mode_svg(stats.band_mode));
    html += chart("chart-provinces", QStringLiteral("Provinsi"),
                  ranked_bars_svg(common::top_counts(stats.provinces, most_ranked_bars, rest), unknown));
    html += chart("chart-operators", QStringLiteral("Operator"),
                  ranked_bars_svg(common::top_counts(stats.operators, most_ranked_bars, rest), unknown));
    return html;
}

// Wraps the stations in a function call, as in tandamoIndex("YB1A",{...});, so that the file is a
// script and not bare JSON. The bucket needs no escaping, since index_bucket leaves only A-Z, 0-9
// and "_" in it.
QByteArray index_script(const QString& bucket, const Json& stations) {
    // ASCII only: every other character as \uXXXX, so that no byte of a name can end the string.
    return QByteArray("tandamoIndex(\"") + bucket.toLatin1() + "\"," +
           QByteArray::fromStdString(stations.dump(-1, ' ', true)) + ");\n";
}

} // namespace

// The event name is made fit for a file name, so each event gets its own folder below web; without
// an event name it comes from "DAILY".
QString default_site_folder(const QString& work_dir, const common::SettingsMap& settings) {
    return QDir(work_dir).filePath(
        QStringLiteral("web/%1").arg(common::to_safe_file_name_part(event_of(settings))));
}

QString search_key(const QString& call) {
    return common::base_callsign(call);
}

// Takes up to four characters and turns everything outside A-Z and 0-9 into "_", because the
// result serves as both a file name and script text. "YB1ABC" gives "YB1A", "K1A" stays whole and
// "G4/A" gives "G4_A". Different keys may share a bucket, where the full key still tells them
// apart.
QString index_bucket(const QString& key) {
    QString bucket = key.left(4);
    for (QChar& c : bucket) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) {
            c = u'_';
        }
    }
    return bucket;
}

// Reads the log, makes the cards whose digest changed, then writes the index, the assets and the
// page, and finally removes leftovers and saves the state. An unreadable log or a failed write of
// the site's own files ends in an error, whereas a card that fails is only listed in the result.
// Both callbacks run on pool threads; `cancelled` may be called from several at once, `progress`
// from one at a time.
common::Result<PublishResult> publish_site(CardRenderer& renderer, const PublishRequest& request,
                                           const std::function<void(int, int)>& progress,
                                           const std::function<bool()>& cancelled) {
    // A missing callback means that the run cannot be cancelled.
    const auto cancel = [&] { return cancelled && cancelled(); };
    using Failure = common::Result<PublishResult>;
    const QString event = event_of(request.settings);
    const QString log_json = QDir(request.work_dir).filePath(QStringLiteral("logs/%1.json").arg(event));
    common::Result<common::EventContacts> read = common::read_event_contacts(log_json);
    if (!read) {
        return Failure::failure(read.error());
    }
    const common::EventContacts& contacts = read.value();
    const common::EventStatistics stats = common::compute_statistics(contacts);

    const QDir site(request.site_folder);
    const QString cards_folder = site.filePath(QStringLiteral("cards"));
    const QString index_folder = site.filePath(QStringLiteral("idx"));
    for (const QString& folder : {site.absolutePath(), cards_folder, index_folder}) {
        if (!common::ensure_folder(folder)) {
            return Failure::failure(
                QCoreApplication::translate("tandamo::Web", "folder %1 tidak dapat dibuat").arg(folder));
        }
    }

    // The card maker's cards: one per station and UTC day.
    const AdifContacts card_list = card_contact_list(contacts);
    const std::vector<CardPlan> cards = plan_site_cards(card_list, request.settings);

    PublishResult result;
    result.site_folder = site.absolutePath();
    result.contacts = stats.contacts;
    result.stations = stats.stations;

    // Which cards are as the last publish made them.
    // Kept in hashes: an ordered JSON object finds a member by walking all of them.
    using CardState = QHash<QString, QString>; // card file -> digest
    CardState state;
    // A state file that is missing or does not parse leaves `state` empty, so every card is made
    // again rather than the publish failing.
    if (QFile file(site.filePath(QLatin1String(state_file))); file.open(QIODevice::ReadOnly)) {
        common::Result<Json> parsed = common::parse_json(file.readAll());
        if (parsed && parsed->is_object() && parsed->value("cards", Json()).is_object()) {
            for (const auto& [file_name, digest] : parsed.value()["cards"].items()) {
                if (digest.is_string()) {
                    state.insert(common::qstr(file_name), common::qstr(digest.get<std::string>()));
                }
            }
        }
    }
    // QHash has no fixed order, so the names are sorted to give the same bytes for the same cards.
    const auto state_json = [](const CardState& cards) {
        QStringList files = cards.keys();
        files.sort();
        Json object = Json::object();
        for (const QString& file : files) {
            object[common::utf8(file)] = common::utf8(cards.value(file));
        }
        return common::to_house_json_bytes(Json{{"cards", object}});
    };
    // A matching digest is not enough to keep a card: if its PDF has been deleted, it is made
    // again.
    const QSet<QString> present = files_in(cards_folder, QStringLiteral("*.pdf"));
    const QByteArray look = card_look(renderer, request.settings);
    const NameIndex names = request.cards ? renderer.event_names(event) : NameIndex();
    // `digests`, `made` and `failures` are all indexed by the card's place in `cards`, and
    // `to_make` holds such places.
    std::vector<QString> digests(cards.size());
    std::vector<size_t> to_make;
    CardState new_state;
    for (size_t c = 0; c < cards.size(); ++c) {
        if (!request.cards) {
            continue;
        }
        digests[c] = card_digest(look, cards[c], card_list, names);
        if (present.contains(cards[c].file_name) && state.value(cards[c].file_name) == digests[c]) {
            new_state.insert(cards[c].file_name, digests[c]);
            ++result.cards_kept;
        } else {
            to_make.push_back(c);
        }
    }

    // The cards, on every core; each file whole.
    std::vector<std::optional<QString>> failures(cards.size());
    // This is char and not bool because vector<bool> packs several flags into one byte, and
    // threads setting neighbouring flags would then race. With a char each, every thread writes
    // only its own element, so no lock is needed.
    std::vector<char> made(cards.size(), 0);
    {
        std::mutex progress_mutex;
        int done = 0;
        const int total = int(to_make.size());
        QThreadPool pool;
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        // Returns only when every card has been handled, so the lambda may capture local variables
        // by reference.
        QtConcurrent::blockingMap(&pool, to_make, [&](size_t c) {
            // Cards already being drawn are finished. Those not yet begun are skipped and count as
            // neither made nor failed.
            if (cancel()) {
                return;
            }
            const common::Status written = render_site_card(renderer, card_list, cards[c], request.settings,
                                                            QDir(cards_folder).filePath(cards[c].file_name));
            if (written) {
                made[c] = 1;
            } else {
                failures[c] = written.error();
            }
            // The count and the callback share one lock, so the numbers are reported in rising
            // order. Failed cards count too, so without a cancel `done` reaches `total`.
            std::lock_guard lock(progress_mutex);
            ++done;
            if (progress) {
                progress(done, total);
            }
        });
    }
    // The pool has finished, so the shared result can be filled without a lock. Going through
    // `to_make` lists the failures in plan order, not in the order the threads met them.
    for (const size_t c : to_make) {
        if (made[c]) {
            new_state.insert(cards[c].file_name, digests[c]);
            ++result.cards_made;
        } else if (failures[c]) {
            result.failures << QStringLiteral("%1: %2").arg(contacts[cards[c].contacts.front()].call(),
                                                            *failures[c]);
        }
    }
    // What was made is noted even when the run stops here, so that the next publish keeps it.
    CardState kept_state = state;
    // New digests replace old ones under the same name. If A was kept, B made again and C not
    // reached, this holds A, the new digest of B and the old one of C; the next publish then finds
    // that C differs and makes it.
    kept_state.insert(new_state);
    const QString state_path = site.filePath(QLatin1String(state_file));
    // This is the last point where a cancel takes effect, and it leaves the index and page as they
    // were. From here the run carries on, so that the index and page are not left half updated by
    // a cancel.
    if (cancel()) {
        common::replace_file_unsynced(state_path, state_json(kept_state));
        common::sync_folder(site.absolutePath());
        result.cancelled = true;
        return result;
    }

    // The search index: per station its contacts, in files by prefix.
    std::vector<QString> card_of(contacts.size());
    for (size_t c = 0; c < cards.size(); ++c) {
        // A contact is given a card name only if its card was kept or made in this run; after a
        // failure the name stays empty. When cards are not requested, the planned names are used
        // as they are.
        if (!request.cards || made[c] || new_state.contains(cards[c].file_name)) {
            for (const size_t i : cards[c].contacts) {
                card_of[i] = cards[c].file_name;
            }
        }
    }
    // A sorted map gives the buckets a fixed order, which the version hash below depends on.
    QMap<QString, Json> buckets;
    size_t i = 0;
    // `i` advances in the loop header, so it stays in step with the contact even when the body
    // skips one; card_of is read with it further down.
    for (auto it = contacts.begin(); it != contacts.end(); ++it, ++i) {
        const common::EventContacts::Row contact = *it;
        const QString call = contact.call().toString();
        const QString key = search_key(call);
        // Without a key there is nothing to search for, so the contact is left out of the index,
        // though the statistics still count it.
        if (key.isEmpty()) {
            continue;
        }
        Json& bucket = buckets[index_bucket(key)];
        const std::string station_key = common::utf8(key);
        if (!bucket.contains(station_key)) {
            bucket[station_key] = Json{{"c", station_key}, {"q", Json::array()}};
        }
        Json& station = bucket[station_key];
        const QStringView name = contact.name().trimmed();
        // The first usable name in log order wins, and "-" counts as no name. "n" is missing
        // altogether when no contact of the station has one.
        if (!station.contains("n") && !name.isEmpty() && name != u"-") {
            station["n"] = common::utf8(name.toString());
        }
        const auto text = [](QStringView value) {
            return common::utf8(value.trimmed().toString().toUpper());
        };
        // The row's values have no names, so their order is part of the index format. The card's
        // file name is the one value not upper-cased, since it must match the file exactly.
        station["q"].push_back(Json::array({text(call), text(contact.date()), text(contact.time()),
                                            text(contact.band()), text(contact.mode()), text(contact.freq()),
                                            text(contact.rst_s()), common::utf8(card_of[i])}));
    }
    // Covers the script, the style and every index file, so the page's VERSION value changes
    // whenever the content of any of them does.
    QCryptographicHash version(QCryptographicHash::Sha1);
    const QByteArray script = site_asset("app.js");
    const QByteArray style = site_asset("style.css");
    const QByteArray page = site_asset("index.html");
    // Checked before any index file is written, so a program built without these assets does not
    // touch the existing index or page.
    if (script.isEmpty() || style.isEmpty() || page.isEmpty()) {
        return Failure::failure(
            QCoreApplication::translate("tandamo::Web", "berkas halaman web tidak ada dalam program"));
    }
    version.addData(script);
    version.addData(style);
    QStringList bucket_names;
    for (auto it = buckets.constBegin(); it != buckets.constEnd(); ++it) {
        const QByteArray bytes = index_script(it.key(), it.value());
        version.addData(bytes);
        if (const common::Status written =
                write_if_changed(QDir(index_folder).filePath(it.key() + QStringLiteral(".js")), bytes);
            !written) {
            return Failure::failure(written.error());
        }
        bucket_names << it.key();
    }
    for (const auto& [name, bytes] : {std::pair{"app.js", script}, std::pair{"style.css", style},
                                      std::pair{"favicon.svg", site_asset("favicon.svg")}}) {
        if (const common::Status written = write_if_changed(site.filePath(QLatin1String(name)), bytes);
            !written) {
            return Failure::failure(written.error());
        }
    }

    // The page last: everything it points to is in place.
    const QString title = event;
    // Plain texts are escaped here, while SUMMARY and CHARTS are already markup and would be
    // spoiled by it. The bucket names can be joined with spaces because index_bucket never leaves
    // a space in one. In the title "FIELD_DAY" reads "FIELD DAY".
    const QHash<QString, QString> values = {
        {QStringLiteral("TITLE"), markup_text(QString(title).replace(u'_', u' '))},
        {QStringLiteral("LEAD"),
         markup_text(QStringLiteral("Cari callsign Anda untuk melihat kontak dengan stasiun event ini dan "
                                    "mengunduh kartu QSL-nya."))},
        {QStringLiteral("BUCKETS"), bucket_names.join(u' ')},
        {QStringLiteral("VERSION"), QString::fromLatin1(version.result().toHex().left(12))},
        {QStringLiteral("SUMMARY"), summary_html(stats)},
        {QStringLiteral("CHARTS"), charts_html(stats)},
        {QStringLiteral("FOOTER"),
         markup_text(QStringLiteral("Diperbarui %1 UTC")
                         .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm"))))},
    };
    const QByteArray html = fill_template(QString::fromUtf8(page), values).toUtf8();
    // Written without comparing, since the time in the footer makes the page differ from one
    // minute to the next.
    if (const common::Status written =
            common::replace_file_unsynced(site.filePath(QStringLiteral("index.html")), html);
        !written) {
        return Failure::failure(written.error());
    }

    // Files nothing points to any more go last.
    const QSet<QString> wanted_buckets(bucket_names.begin(), bucket_names.end());
    for (const QString& file : files_in(index_folder, QStringLiteral("*.js"))) {
        // Cuts off ".js" to get the bucket name back: "YB1A.js" gives "YB1A".
        if (!wanted_buckets.contains(file.chopped(3))) {
            QFile::remove(QDir(index_folder).filePath(file));
        }
    }
    // The PDFs are tidied only in a run that makes cards; otherwise the folder is left as it is.
    if (request.cards) {
        QSet<QString> wanted_cards;
        // Goes by the plan and not by what was made, so the older PDF of a card that failed this
        // time is not deleted.
        for (const CardPlan& card : cards) {
            wanted_cards.insert(card.file_name);
        }
        for (const QString& file : files_in(cards_folder, QStringLiteral("*.pdf"))) {
            if (!wanted_cards.contains(file) && QFile::remove(QDir(cards_folder).filePath(file))) {
                ++result.cards_removed;
            }
        }
    }
    // Saves only the cards kept or made in this run. A failed card drops out of the state and is
    // therefore tried again by the next publish.
    if (const common::Status written = common::replace_file_unsynced(state_path, state_json(new_state));
        !written) {
        return Failure::failure(written.error());
    }
    // The files above were replaced without syncing each one, so this single call covers them
    // together.
    if (const common::Status synced = common::sync_folder(site.absolutePath()); !synced) {
        return Failure::failure(synced.error());
    }
    return result;
}

QString publish_summary(const PublishResult& result) {
    // A cancelled run stopped before the page was written, so the text reports only the cards
    // made.
    if (result.cancelled) {
        return QCoreApplication::translate("tandamo",
                                           "Dibatalkan: %1 kartu dibuat; halaman web tidak diubah.")
            .arg(result.cards_made);
    }
    // All values go into one arg call, so a "%2" in the folder's path cannot be mistaken for a
    // placeholder.
    QString text =
        QCoreApplication::translate("tandamo::Web",
                                    "Web tersimpan di %1: %2 kontak, %3 stasiun; %4 kartu dibuat, %5 tetap.")
            .arg(result.site_folder, QString::number(result.contacts), QString::number(result.stations),
                 QString::number(result.cards_made), QString::number(result.cards_kept));
    if (!result.failures.isEmpty()) {
        text += QStringLiteral("\n\nGagal (%1):\n").arg(result.failures.size());
        // The heading gives the full count but the list stops at 20: with 25 failures it says 25
        // and shows the first 20 lines, which keeps the message box readable.
        text += result.failures.mid(0, 20).join(u'\n');
    }
    return text;
}

} // namespace tandamo
