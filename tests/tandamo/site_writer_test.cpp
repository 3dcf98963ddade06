// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/house_json.h"
#include "tandamo/cards/card_folders.h"
#include "tandamo/web/site_writer.h"
#include "tandamo/web/svg_charts.h"
#include "tests/support/temp_workdir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using common::Json;

namespace {

// The defaults make contacts that differ only in what a test passes in. The province "Bali" and
// the operator "YB0OPS" are the same in every record, so a test can search the published files for
// them.
Json record(const QString& call, const QString& date = QStringLiteral("20260817"),
            const QString& time = QStringLiteral("080000"), const QString& name = QStringLiteral("Budi")) {
    return Json{{"date", date.toStdString()},
                {"time", time.toStdString()},
                {"call", call.toStdString()},
                {"name", name.toStdString()},
                {"prov", "Bali"},
                {"operator", "YB0OPS"},
                {"mode", "SSB"},
                {"band", "40M"},
                {"freq", "7.135"},
                {"rst_s", "59"},
                {"rst_r", "59"}};
}

// publish() reads the log, the settings and the renderer of the fixture, so a test changes one of
// them and publishes again into the same folder to see what is redone.
class SiteWriterTest : public test_support::WorkdirTest {
protected:
    // The file name has to match the event_name "E" in the settings, since the site is made from
    // that event's log.
    void write_log(const Json& records) {
        workdir.write("logs/E.json", common::to_house_json_bytes(records));
    }

    // Settings are copied into the request at each call, so a change to the member takes effect
    // from the next publish on.
    common::Result<tandamo::PublishResult> publish(bool cards = true) {
        tandamo::PublishRequest request;
        request.work_dir = workdir.path();
        request.settings = settings;
        request.site_folder = site();
        request.cards = cards;
        return tandamo::publish_site(renderer, request);
    }

    QString site() const { return workdir.file("web/E"); }
    QByteArray site_file(const QString& name) const { return workdir.read("web/E/" + name); }

    // The stations of an index file: it hands its JSON to the page's function.
    Json index_file(const QString& bucket) const {
        const QByteArray text = site_file("idx/" + bucket + ".js");
        const QByteArray head = "tandamoIndex(\"" + bucket.toLatin1() + "\",";
        EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(");\n")) << text.toStdString();
        // The cast matters: where char is signed, a byte from 0x80 up would be negative and pass
        // the comparison.
        for (const char c : text) {
            EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "only ASCII in an index file";
        }
        // Cuts the call away and parses what is left: for YB1A the text is
        // tandamoIndex("YB1A",{...}); and a line end. The 3 characters taken off the end are the
        // bracket, the semicolon and the line end.
        return Json::parse(text.mid(head.size(), text.size() - head.size() - 3).toStdString());
    }

    Json settings = Json{{"event_name", "E"}, {"call_color", "#00ff00"}, {"freq", "7.135"}};
    tandamo::CardRenderer renderer{
        tandamo::CardFolders{workdir.path(), workdir.file("p"), workdir.file("r")}};
};

TEST_F(SiteWriterTest, WritesThePageItsIndexByPrefixAndACardPerContact) {
    // Four contacts but two stations: yb1abc/p is filed under YB1ABC, in upper case, and YB1ABD is
    // the second. Both keys begin with YB1A, so a single index file holds them.
    write_log(Json::array({record("YB1ABC"), record("yb1abc/p", "20260817", "090000"), record("YB1ABD"),
                           record("YB1ABC", "20260818")}));
    const auto published = publish();
    ASSERT_TRUE(published) << published.error().toStdString();
    EXPECT_EQ(published->contacts, 4);
    EXPECT_EQ(published->stations, 2);
    EXPECT_EQ(published->cards_made, 4);
    for (const char* file : {"index.html", "app.js", "style.css", "favicon.svg", "idx/YB1A.js"}) {
        EXPECT_TRUE(workdir.exists(QStringLiteral("web/E/") + file)) << file;
    }
    // A slash cannot stand in a file name, so YB1ABC/P becomes YB1ABC-P. The date in the name
    // keeps the two cards of YB1ABC apart.
    EXPECT_EQ(workdir.list("web/E/cards"),
              QStringList({"QSL_YB1ABC-P_20260817.pdf", "QSL_YB1ABC_20260817.pdf", "QSL_YB1ABC_20260818.pdf",
                           "QSL_YB1ABD_20260817.pdf"}));
    const Json stations = index_file("YB1A");
    ASSERT_TRUE(stations.contains("YB1ABC"));
    EXPECT_EQ(stations["YB1ABC"]["n"], "Budi");
    // Each row holds call, date, time, band, mode, frequency, report and card file, in that order.
    // The page's script reads plain arrays without names, so the order is part of the format.
    EXPECT_EQ(
        stations["YB1ABC"]["q"],
        Json::parse(R"([["YB1ABC","20260817","080000","40M","SSB","7.135","59","QSL_YB1ABC_20260817.pdf"],
                              ["YB1ABC/P","20260817","090000","40M","SSB","7.135","59","QSL_YB1ABC-P_20260817.pdf"],
                              ["YB1ABC","20260818","080000","40M","SSB","7.135","59","QSL_YB1ABC_20260818.pdf"]])"));
    // Only what a card shows: no province, operator or settings in the index.
    EXPECT_FALSE(site_file("idx/YB1A.js").contains("Bali"));
    EXPECT_FALSE(site_file("idx/YB1A.js").contains("YB0OPS"));
    const QByteArray page = site_file("index.html");
    EXPECT_TRUE(page.contains("data-buckets=\"YB1A\""));
    EXPECT_FALSE(page.contains("<script>")) << "no inline script";
    EXPECT_FALSE(page.contains("style=")) << "no inline style";
}

TEST_F(SiteWriterTest, MarkupFromTheLogAndTheSettingsIsWrittenAsText) {
    settings["event_name"] = "E";
    // The text tries to open a script, to close an attribute and to add an image. It ends in
    // @CHARTS@, which has to come out as plain text and not be replaced by anything.
    const QString markup =
        QStringLiteral("<script>alert(1)</script>\"><img src=x onerror=alert(1)>' @CHARTS@");
    Json bad = record("YB1ABC", "20260817", "080000", markup);
    bad["prov"] = markup.toStdString();
    bad["operator"] = markup.toStdString();
    bad["band"] = markup.toStdString();
    write_log(Json::array({bad}));
    ASSERT_TRUE(publish());
    const QString page = QString::fromUtf8(site_file("index.html"));
    EXPECT_FALSE(page.contains(QLatin1String("<script>alert")));
    EXPECT_FALSE(page.contains(QLatin1String("<img")));
    EXPECT_TRUE(page.contains(QLatin1String("&lt;script&gt;alert(1)&lt;/script&gt;&quot;&gt;&lt;img src=x "
                                            "onerror=alert(1)&gt;&#39; @CHARTS@")));
    // The index is JSON data, so the name comes back exactly as logged. Escaping it there as well
    // would show the entities to the reader.
    EXPECT_EQ(index_file("YB1A")["YB1ABC"]["n"], markup.toStdString());
    // Control characters are dropped, not replaced: U+0001 and U+007F vanish, which leaves "ab",
    // and "<" becomes an entity.
    EXPECT_EQ(tandamo::markup_text(QStringLiteral("a\u0001b\u007f<")), QStringLiteral("ab&lt;"));
}

TEST_F(SiteWriterTest, PublishingAgainMakesOnlyTheCardsThatChanged) {
    write_log(Json::array({record("YB1ABC"), record("YC2XYZ"), record("YD3QRS")}));
    ASSERT_TRUE(publish());
    const QString kept = workdir.file("web/E/cards/QSL_YB1ABC_20260817.pdf");
    // The time of the file on disk is compared later, to show that a kept card was not written
    // again, whatever the counters say.
    const QDateTime kept_time = QFileInfo(kept).lastModified();

    // The logger's band and frequency keys draw nothing on a card.
    settings["freq"] = "14.074";
    auto again = publish();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->cards_made, 0);
    EXPECT_EQ(again->cards_kept, 3);

    // A new contact and a changed name: those cards only. A removed contact's card and index go.
    write_log(
        Json::array({record("YB1ABC"), record("YC2XYZ", "20260817", "080000", "Another"), record("YE4NEW")}));
    again = publish();
    ASSERT_TRUE(again);
    // Made are YC2XYZ, whose name changed, and the new YE4NEW; kept is YB1ABC; removed is YD3QRS.
    EXPECT_EQ(again->cards_made, 2);
    EXPECT_EQ(again->cards_kept, 1);
    EXPECT_EQ(again->cards_removed, 1);
    EXPECT_EQ(QFileInfo(kept).lastModified(), kept_time);
    EXPECT_FALSE(workdir.exists("web/E/cards/QSL_YD3QRS_20260817.pdf"));
    EXPECT_FALSE(workdir.exists("web/E/idx/YD3Q.js"));
    EXPECT_TRUE(workdir.exists("web/E/idx/YE4N.js"));

    // A card file gone from the folder is made again; a changed look makes them all again.
    QFile::remove(kept);
    // The log and settings are unchanged here, so the missing file alone has to cause the new
    // card: a record of earlier publishes is not enough, the folder must be checked too.
    EXPECT_EQ(publish()->cards_made, 1);
    settings["call_color"] = "#ff0000";
    // The callsign colour is part of each card's look, so all three current cards are drawn again,
    // unlike after the change of freq above.
    EXPECT_EQ(publish()->cards_made, 3);
}

TEST_F(SiteWriterTest, AnUnreadableLogLeavesThePublishedSiteAsItWas) {
    write_log(Json::array({record("YB1ABC")}));
    ASSERT_TRUE(publish());
    const QByteArray page = site_file("index.html");
    // Cut off in the middle of a record, so it cannot be parsed. The log has to be read before
    // anything in the site folder is changed or removed.
    workdir.write("logs/E.json", "[{\"call\": ");
    const auto failed = publish();
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().contains("E.json")) << failed.error().toStdString();
    EXPECT_EQ(site_file("index.html"), page);
    EXPECT_TRUE(workdir.exists("web/E/cards/QSL_YB1ABC_20260817.pdf"));
}

TEST_F(SiteWriterTest, WithoutCardsThePageAndIndexAreWrittenAlone) {
    write_log(Json::array({record("YB1ABC")}));
    ASSERT_TRUE(publish(false));
    EXPECT_TRUE(workdir.list("web/E/cards").isEmpty());
    // The last column still names the card file although no card was made, so the index has the
    // same form with and without cards.
    EXPECT_EQ(index_file("YB1A")["YB1ABC"]["q"][0][7], "QSL_YB1ABC_20260817.pdf");
}

// A key shorter than four characters is its own bucket, so K1A stays K1A. Characters unfit for a
// file name become underscores one by one: "YB.<" gives "YB__". In the site folder's name the
// slash of HUT RI/81 becomes a hyphen, so it makes no extra folder level, while the space stays.
TEST(SiteIndex, BucketsAreTheKeysFirstFourSafeCharacters) {
    EXPECT_EQ(tandamo::index_bucket(tandamo::search_key("yb1abc/p")), "YB1A");
    EXPECT_EQ(tandamo::index_bucket("K1A"), "K1A");
    EXPECT_EQ(tandamo::index_bucket("YB.<"), "YB__");
    const Json settings{{"event_name", "HUT RI/81"}};
    EXPECT_EQ(tandamo::default_site_folder("/station", settings), "/station/web/HUT RI-81");
}

} // namespace
