// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/atomic_file.h"
#include "tandamo/cards/batch_renderer.h"
#include "tandamo/cards/card_index.h"
#include "tandamo/cards/default_settings.h"
#include "tests/support/temp_workdir.h"
#include "tests/tandamo/card_test_support.h"

#include <QFileInfo>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>

using common::Json;
using namespace tandamo;

namespace {

// The digit makes each callsign different (YB0ABC, YB1ABC, YB2ABC and so on). Cards are made per
// station and day, so `count` contacts give `count` cards of one row each.
std::vector<AdifContact> contacts_named(int count, const char* prefix = "YB") {
    std::vector<AdifContact> contacts;
    for (int i = 0; i < count; ++i) {
        contacts.push_back(
            {{"CALL", QStringLiteral("%1%2ABC").arg(QLatin1String(prefix)).arg(i).toStdString()},
             {"QSO_DATE", "20260505"},
             {"TIME_ON", "101500"},
             {"MODE", "SSB"},
             {"BAND", "40M"},
             {"FREQ", "7.135"}});
    }
    return contacts;
}

class BatchRendererTest : public test_support::WorkdirTest {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test draws without its fonts
    // or picture.
    void SetUp() override {
        ASSERT_TRUE(card_test::install_card_fonts(workdir.path()));
        QDir().mkpath(workdir.file(QStringLiteral("image")));
        ASSERT_TRUE(
            card_test::photo_like(1600, 900).save(workdir.file(QStringLiteral("image/gambar.jpg")), "JPEG"));
    }
    // The fault hook is a global setting that outlives a test, so it is cleared here even when an
    // ASSERT left the test early.
    void TearDown() override { common::set_atomic_write_fault_for_testing({}); }

    // The output folder's files but its card index.
    QStringList output() const {
        QStringList files = workdir.list(QStringLiteral("qsl_output"));
        files.removeAll(CardIndex::file_name());
        return files;
    }

    // The program and res folders are not created here, so fonts and picture come from the
    // station's own folder.
    CardRenderer renderer{
        {workdir.path(), workdir.file(QStringLiteral("program")), workdir.file(QStringLiteral("res"))}};
    // The run gets this flag by reference and a progress callback may set it. GoogleTest builds a
    // new fixture per test, so it starts false each time.
    std::atomic_bool cancel = false;
};

TEST_F(BatchRendererTest, WritesACardForEveryContactAndReportsRisingProgress) {
    const auto contacts = contacts_named(12);
    std::mutex mutex;
    std::vector<std::pair<int, int>> reports;
    const BatchResult result = render_all(
        renderer, contacts, default_settings(),
        [&](int done, int total) {
            // The callback may be entered from a worker thread, so the list is guarded.
            std::lock_guard lock(mutex);
            reports.emplace_back(done, total);
        },
        cancel);
    EXPECT_EQ(result.written, 12);
    EXPECT_EQ(result.total, 12);
    EXPECT_FALSE(result.cancelled);
    EXPECT_TRUE(result.failures.empty());
    QStringList expected;
    for (const AdifContact& contact : contacts) {
        expected << QStringLiteral("QSL_%1_20260505.pdf").arg(common::text_member(contact, "CALL"));
    }
    // Contact order is not name order: as text, QSL_YB10ABC comes before QSL_YB1ABC because '0'
    // sorts before 'A'.
    expected.sort();
    EXPECT_EQ(output(), expected);
    ASSERT_EQ(reports.size(), 12u);
    for (size_t i = 0; i < reports.size(); ++i) {
        // The i-th report has to be (i + 1, 12), from (1, 12) to (12, 12). Counting and reporting
        // must therefore stay in step, since two reports that swap places fail here even if all
        // cards are written.
        EXPECT_EQ(reports[i], std::make_pair(int(i) + 1, 12));
    }
}

TEST_F(BatchRendererTest, AFailingContactIsNamedWhileTheOthersAreWritten) {
    auto contacts = contacts_named(6);
    // This seventh contact has no CALL, so no file name can be formed for it. It still counts in
    // the total.
    contacts.push_back({{"QSO_DATE", "20260505"}, {"MODE", "CW"}});
    common::set_atomic_write_fault_for_testing([](const QString& path) {
        // The fault is picked by the end of the path, so YB3ABC's write fails with this reason
        // while the other paths get a null string and go through.
        return path.endsWith(QStringLiteral("QSL_YB3ABC_20260505.pdf")) ? QStringLiteral("disk full")
                                                                        : QString();
    });
    const BatchResult result = render_all(renderer, contacts, default_settings(), {}, cancel);
    // Six contacts with a callsign less the one whose write fails leaves 5, out of a total of 7.
    EXPECT_EQ(result.written, 5);
    EXPECT_EQ(result.total, 7);
    ASSERT_EQ(result.failures.size(), 2u);
    // Failures come in contact order, index 3 before index 6, whichever was met first during the
    // run.
    EXPECT_EQ(result.failures[0].call, QStringLiteral("YB3ABC"));
    EXPECT_EQ(result.failures[0].reason, QStringLiteral("disk full"));
    EXPECT_EQ(result.failures[1].call, QString());
    // With no callsign to name the contact by, the reason itself has to mention the field at
    // fault.
    EXPECT_THAT(result.failures[1].reason.toStdString(), testing::HasSubstr("CALL"));
    EXPECT_EQ(output().size(), 5);
    EXPECT_FALSE(output().contains(QStringLiteral("QSL_YB3ABC_20260505.pdf")));
}

TEST_F(BatchRendererTest, CancelStopsTheRunAndLeavesOnlyWholeFiles) {
    const auto contacts = contacts_named(60);
    const BatchResult result = render_all(
        renderer, contacts, default_settings(),
        [&](int done, int) {
            // Testing for exactly 3 works because the reported count goes up by one each time and
            // skips no number.
            if (done == 3) {
                cancel = true;
            }
        },
        cancel);
    EXPECT_TRUE(result.cancelled);
    // The bounds are loose on purpose: cards under way when the flag is set may still be finished,
    // so more than 3 can be written, but a run that ignored the flag would reach 60.
    EXPECT_GE(result.written, 3);
    EXPECT_LT(result.written, 60);
    const QStringList files = output();
    // The count must match the folder: a card given up half way may neither be counted nor leave a
    // file.
    EXPECT_EQ(files.size(), result.written);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(file.startsWith(QStringLiteral("QSL_")) && file.endsWith(QStringLiteral(".pdf")));
        // A PDF ends with the %%EOF marker, so a file cut short would lack it. Trimming drops the
        // line break that may follow.
        EXPECT_TRUE(workdir.read(QStringLiteral("qsl_output/") + file).trimmed().endsWith("%%EOF"));
    }
}

// A station's contacts of one day share its card; another day, or more contacts than the box
// holds, make further cards, and the index tells which card lists which contact.
TEST_F(BatchRendererTest, OneCardPerStationAndDayListingItsContacts) {
    std::vector<AdifContact> contacts;
    const auto add = [&](const char* call, const char* date, const char* time) {
        contacts.push_back({{"CALL", call},
                            {"QSO_DATE", date},
                            {"TIME_ON", time},
                            {"MODE", "SSB"},
                            {"BAND", "40M"},
                            {"FREQ", "7.135"}});
    };
    // The order of these calls fixes the contact indices used below: YB0ABC has 0, 2 and 3, YC1XYZ
    // has 1, and the YD2QRS contacts run from 4 to 19.
    add("YB0ABC", "20260505", "120000");
    add("YC1XYZ", "20260505", "090000");
    add("YB0ABC", "20260505", "101500");
    add("YB0ABC", "20260506", "010000");
    // 16 contacts of one day: the box at its default place holds 14 rows.
    for (int i = 0; i < 16; ++i) {
        // The minute is padded to two digits, so i = 7 gives "100700" and time order equals index
        // order. The temporary text lives until the call ends, by which time `add` has copied it.
        add("YD2QRS", "20260507", QStringLiteral("10%1").arg(i, 2, 10, QChar('0')).append("00").toLatin1());
    }
    // The numbers below rest on this: 16 contacts split into 14 and 2. If the default box changes,
    // the test stops here instead of failing in a less clear way.
    ASSERT_EQ(card_rows(default_settings()), 14);
    const BatchResult result = render_all(renderer, contacts, default_settings(), {}, cancel);
    // The total counts cards, not contacts: 20 contacts make two cards for YB0ABC, one for YC1XYZ
    // and two for YD2QRS.
    EXPECT_EQ(result.total, 5);
    EXPECT_EQ(result.written, 5);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(output(),
              QStringList({"QSL_YB0ABC_20260505.pdf", "QSL_YB0ABC_20260506.pdf", "QSL_YC1XYZ_20260505.pdf",
                           "QSL_YD2QRS_20260507.pdf", "QSL_YD2QRS_20260507_2.pdf"}));

    // Keyed by file name, so the order in which the cards were finished does not matter.
    std::map<QString, std::vector<size_t>> listed;
    for (const CardPlan& plan : result.made) {
        listed[plan.file_name] = plan.contacts;
    }
    EXPECT_EQ(listed["QSL_YB0ABC_20260505.pdf"], (std::vector<size_t>{2, 0})); // by time
    EXPECT_EQ(listed["QSL_YB0ABC_20260506.pdf"], (std::vector<size_t>{3}));
    EXPECT_EQ(listed["QSL_YD2QRS_20260507.pdf"].size(), 14u);
    // The first card takes indices 4 to 17 and the second the remaining two.
    EXPECT_EQ(listed["QSL_YD2QRS_20260507_2.pdf"], (std::vector<size_t>{18, 19}));

    const AdifContacts list = AdifContacts::from_list(contacts);
    const CardIndex index = CardIndex::load(renderer.output_folder());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_TRUE(index.lists(card_contact_key(list, i))) << i;
    }
    // `holds` compares the whole list in the card's row order, so the 10:15 contact comes before
    // the 12:00 one.
    EXPECT_TRUE(
        index.holds("QSL_YB0ABC_20260505.pdf", {card_contact_key(list, 2), card_contact_key(list, 0)}));
    // A card written over by something else lists nothing any more.
    workdir.write(QStringLiteral("qsl_output/QSL_YB0ABC_20260506.pdf"), "another file");
    // The index file itself is unchanged, but the stored stamp no longer fits the file, so loading
    // drops that card. Contact 3 was on no other card, while contact 0's card is untouched.
    EXPECT_FALSE(CardIndex::load(renderer.output_folder()).lists(card_contact_key(list, 3)));
    EXPECT_TRUE(CardIndex::load(renderer.output_folder()).lists(card_contact_key(list, 0)));
}

// A second run over the cards of the first replaces each of them whole, with the permissions a new
// file gets, and leaves no temporary file behind.
TEST_F(BatchRendererTest, ARunOverExistingCardsReplacesThemWhole) {
    auto contacts = contacts_named(8);
    ASSERT_EQ(render_all(renderer, contacts, default_settings(), {}, cancel).written, 8);
    const QStringList first = output();
    const QString card = QStringLiteral("qsl_output/QSL_YB3ABC_20260505.pdf");
    const QByteArray before = workdir.read(card);
    workdir.write(QStringLiteral("plain_file"), "x");
    // Temporary files are often created readable by their owner alone. A file written the plain
    // way shows what the process normally gives, and a card moved into place must match it.
    const QFile::Permissions fresh_permissions =
        QFileInfo(workdir.file(QStringLiteral("plain_file"))).permissions();
    EXPECT_EQ(QFileInfo(workdir.file(card)).permissions(), fresh_permissions);

    for (AdifContact& contact : contacts) {
        // Only the time changes. Callsign and date form the file name, so the second run aims at
        // the same eight files with different content.
        contact["TIME_ON"] = "235959";
    }
    const BatchResult again = render_all(renderer, contacts, default_settings(), {}, cancel);
    EXPECT_EQ(again.written, 8);
    EXPECT_TRUE(again.failures.empty());
    // An equal listing also shows that no temporary file or numbered extra card was left.
    EXPECT_EQ(output(), first);
    const QByteArray after = workdir.read(card);
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(QFileInfo(workdir.file(card)).permissions(), fresh_permissions);
}

} // namespace
