// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/lookup/callsign_cache.h"
#include "tests/logger/logger_window_fixture.h"
#include "tests/support/fake_registry.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTimer>

using common::Json;
using logger_test::LoggerWindowTest;
using logger_test::station_settings;
using test_support::FakeRegistry;
using test_support::RegistryReply;

namespace {

// What the information strip shows and what the next save would write.
struct Strip {
    QString name;
    QString color;
    QString province;
    // Pending details come from the window's own fields and not from its labels, so they carry no
    // "Nama: " prefix or "(SDPPI)" suffix; "-" stands for no value.
    QString tmp_name;
    QString tmp_prov;
    // Compares all five fields, so one EXPECT_EQ on a Strip catches a screen that was updated
    // while the pending details were not, and the reverse.
    bool operator==(const Strip&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it for a failed Strip comparison, so
// it must stay in the namespace of Strip.
[[maybe_unused]] void PrintTo(const Strip& s, std::ostream* out) {
    *out << "{\"" << s.name.toStdString() << "\" in " << s.color.toStdString() << ", \""
         << s.province.toStdString() << "\", pending \"" << s.tmp_name.toStdString() << "\" / \""
         << s.tmp_prov.toStdString() << "\"}";
}

// Entries that cache() plants must be written with the window's own salt, or a lookup could not
// read them back as the plain name and province.
const QString salt = QString::fromLatin1(logger::cache_value_salt);

// Drives callsign lookups through the real window, with a fake registry behind the configured URL
// and a cache file that the test can fill itself. A test plants records or cache entries, calls
// open(), types a call and then compares strip(), the focus and the request count.
class LookupWindowTest : public LoggerWindowTest {
protected:
    // Constructed before SetUp, which needs its URL, and destroyed after TearDown, which resets
    // the window; so the registry outlives the window that talks to it.
    FakeRegistry fake;

    // The settings file is written before a test builds the window, so the window starts out with
    // the fake's URL.
    void SetUp() override {
        Json settings = station_settings();
        settings["registry_url"] = fake.base_url().toStdString();
        write_settings(settings);
    }
    QString db_file() const { return workdir.file(QStringLiteral("excent.dat")); }
    // Shown, with the cache in the working folder instead of beside the test executable.
    logger::LoggerApp& open() {
        start_shown();
        // Set before a test types anything, so that the first lookup already goes to this file.
        app->db_file = db_file();
        // Past the start-up focus on the callsign, which would otherwise land in the middle of a test.
        QTest::qWait(150);
        return *app;
    }
    // Writes the file directly and needs no window, so a test can plant an entry before open() or
    // while a lookup is already under way.
    void cache(const QString& call, const QString& name, const QString& province) const {
        logger::save_to_local_db(db_file(), call, name, province, salt);
    }
    // Sends real key events to the entry itself, wherever the focus is. Editing also takes the
    // previous result off the name label, which wait_for_outcome() relies on.
    void type_and_enter(const QString& call) const {
        entry("callsign_entry")->clear();
        QTest::keyClicks(entry("callsign_entry"), call);
        QTest::keyClick(entry("callsign_entry"), Qt::Key_Return);
    }
    QLabel* name_label() const { return find<QLabel>("name_label"); }
    QString name_text() const { return name_label()->text(); }
    QString prov_text() const { return find<QLabel>("prov_label")->text(); }
    // Cuts the value out of the style sheet: 7 is the length of "color: ", so "color: red;" gives
    // start 7, the semicolon at 10 and the result "red". The first match counts, so a
    // "background-color: " placed ahead of the text colour would be read instead.
    QString name_color() const {
        const QString style = name_label()->styleSheet();
        const qsizetype start = style.indexOf(QStringLiteral("color: ")) + 7;
        return style.mid(start, style.indexOf(QLatin1Char(';'), start) - start);
    }
    Strip strip() const {
        return Strip{name_text(), name_color(), prov_text(), app->tmp_name, app->tmp_prov};
    }
    // Null while no widget of the program has the focus. Tests therefore assert which field is
    // focused before they send keys to this pointer.
    QWidget* focused() const { return QApplication::focusWidget(); }
    // Waits until the name label leaves the texts of a lookup in progress.
    void wait_for_outcome() const {
        // Both texts mean "no result yet": the first while the registry is asked, the second after
        // an edit. A result left over from an earlier lookup would end the wait at once, so the
        // callsign must have been edited before.
        QTRY_VERIFY_WITH_TIMEOUT(name_text() != QStringLiteral("Mencari di SDPPI...") &&
                                     name_text() != QStringLiteral("Nama: -"),
                                 10000);
        QTest::qWait(50); // the focus step follows the labels
    }
};

TEST_F(LookupWindowTest, CacheHitShowsTheNameWithoutSdppiAndAsksNoOne) {
    cache(QStringLiteral("YB1ABC"), QStringLiteral("BUDI SANTOSO"), QStringLiteral("JAWA TIMUR"));
    open();
    // Typed in lower case while the cache holds upper case: the hit shows that case does not
    // matter.
    type_and_enter(QStringLiteral("yb1abc"));
    wait_for_outcome();

    EXPECT_EQ(strip(),
              (Strip{"Nama: BUDI SANTOSO", "#3498db", "Provinsi: JAWA TIMUR", "BUDI SANTOSO", "JAWA TIMUR"}));
    // Polled because the focus moves in a step of its own after the labels change.
    EXPECT_TRUE(QTest::qWaitFor([&] { return focused() == entry("rst_s_entry"); }, 5000));
    EXPECT_EQ(fake.request_count(), 0);
}

TEST_F(LookupWindowTest, LookupRightAfterTheStartKeepsTheFocusOnTheReport) {
    cache(QStringLiteral("YB1ABC"), QStringLiteral("BUDI SANTOSO"), QStringLiteral("JAWA TIMUR"));
    // Not open(), whose 150 ms pause would let the start-up focus pass before the typing begins,
    // leaving nothing to test.
    start();
    app->db_file = db_file();
    app->show();
    app->activateWindow();
    type_and_enter(QStringLiteral("yb1abc"));
    wait_for_outcome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == entry("rst_s_entry"); }, 5000));
    // The window's own first focus, due a moment after the start, finds the operator gone on.
    QTest::qWait(250);
    EXPECT_EQ(focused(), entry("rst_s_entry"));
}

TEST_F(LookupWindowTest, RegistryAnswerIsShownCachedAndSavedByEnterEnter) {
    // The comma in the name is deliberate: "BUDI SANTOSO, ST" must come out as "BUDI SANTOSO ST"
    // on the label, in the pending details, in the log and in the cache.
    fake.set_record(QStringLiteral("YB1ABC"), {QStringLiteral("BUDI SANTOSO, ST"),
                                               QStringLiteral("JAWA TIMUR"), QStringLiteral("AKTIF")});
    open();
    type_and_enter(QStringLiteral("YB1ABC"));
    wait_for_outcome();
    // The "(SDPPI)" suffix and the green mark a registry answer on the label only; the pending
    // name that gets saved goes without them.
    EXPECT_EQ(strip(), (Strip{"Nama: BUDI SANTOSO ST (SDPPI)", "#2ecc71", "Provinsi: JAWA TIMUR",
                              "BUDI SANTOSO ST", "JAWA TIMUR"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == entry("rst_s_entry"); }, 5000));

    // Return in the first report moves on to the second, and Return there saves the contact.
    // Neither report is typed, so the "59" values checked below are the form's own.
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_EQ(focused(), entry("rst_r_entry"));
    QTest::keyClick(focused(), Qt::Key_Return);
    const Json log = read_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["call"], "YB1ABC");
    EXPECT_EQ(log[0]["name"], "BUDI SANTOSO ST");
    EXPECT_EQ(log[0]["prov"], "JAWA TIMUR");
    EXPECT_EQ(log[0]["rst_s"], "59");
    EXPECT_EQ(log[0]["rst_r"], "59");

    // The second time the cache answers.
    type_and_enter(QStringLiteral("YB1ABC"));
    wait_for_outcome();
    // No suffix this time, and the request count stays at 1: the first answer was stored and is
    // now read from the cache.
    EXPECT_EQ(name_text(), QStringLiteral("Nama: BUDI SANTOSO ST"));
    EXPECT_EQ(fake.request_count(), 1);
}

TEST_F(LookupWindowTest, FewerThanThreeCharactersStartNothing) {
    open();
    struct Case {
        QString typed;
        bool by_button;
        // A running total, not a count per case, because all cases share one fake registry.
        int requests_after;
    };
    // Length counts after trimming: " yb  " has five characters but only two that matter, while "
    // YB1 " has three and is looked up.
    const Case cases[] = {
        {QStringLiteral("YB"), false, 0},
        {QStringLiteral(" yb  "), true, 0},
        {QStringLiteral(" YB1 "), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        entry("callsign_entry")->setText(c.typed);
        if (c.by_button) {
            click("cari_button");
        } else {
            QTest::keyClick(entry("callsign_entry"), Qt::Key_Return);
        }
        // A request the registry is due gets the time it needs; the others a moment to show up.
        QTest::qWaitFor([&] { return fake.request_count() >= c.requests_after; }, 10000);
        QTest::qWait(200);
        EXPECT_EQ(fake.request_count(), c.requests_after);
    }
    // The registry is asked for the trimmed call, without the spaces that were in the entry.
    EXPECT_EQ(fake.requested_callsigns(), QStringList{QStringLiteral("YB1")});
}

TEST_F(LookupWindowTest, NotFoundLeavesTheCursorInTheCallsign) {
    open();
    // No record is set for this call, so the fake registry answers that it does not know it.
    type_and_enter(QStringLiteral("YB9NON"));
    wait_for_outcome();
    EXPECT_EQ(strip(), (Strip{"Nama: Tidak Ditemukan", "#e74c3c", "Provinsi: -", "-", "-"}));
    EXPECT_EQ(focused(), entry("callsign_entry"));
    // A miss is not cached. The file does not exist beforehand, so this also shows that merely
    // looking in the cache does not create it.
    EXPECT_FALSE(workdir.exists(QStringLiteral("excent.dat")));
}

TEST_F(LookupWindowTest, RegistryFailuresResetNameAndProvince) {
    struct Case {
        RegistryReply reply;
        QString shown;
    };
    // An HTTP error status, a 200 reply whose body is not the expected data, and a record with too
    // few fields. Only the first adds its status code to the message.
    const Case cases[] = {
        {RegistryReply{503, test_support::registry_json_body(QStringLiteral("busy"))},
         QStringLiteral("Error Koneksi SDPPI (HTTP 503)")},
        {RegistryReply{200, QByteArrayLiteral("<html>maintenance</html>")},
         QStringLiteral("Error Koneksi SDPPI")},
        {test_support::record_reply({QStringLiteral("ONLY A NAME")}), QStringLiteral("Error Koneksi SDPPI")},
    };
    cache(QStringLiteral("YC1OLD"), QStringLiteral("SITI"), QStringLiteral("BALI"));
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // Details of an earlier call are pending when the failing lookup starts.
        type_and_enter(QStringLiteral("YC1OLD"));
        wait_for_outcome();
        // Makes sure there is something to reset; without it the "-" expected below could simply
        // be the starting state.
        ASSERT_EQ(app->tmp_name, QStringLiteral("SITI"));
        fake.set_reply(QStringLiteral("YB1ERR"), c.reply);
        entry("callsign_entry")->setText(QStringLiteral("YB1ERR"));
        QTest::keyClick(entry("callsign_entry"), Qt::Key_Return);
        wait_for_outcome();

        EXPECT_EQ(strip(), (Strip{c.shown, "red", "Provinsi: -", "-", "-"}));
        EXPECT_EQ(focused(), entry("callsign_entry"));
    }
    // The outer value() stands for a cache read that worked, the inner nullopt for no entry. The
    // failures must not be stored as answers.
    EXPECT_EQ(logger::find_in_local_db(db_file(), QStringLiteral("YB1ERR")).value(), std::nullopt);
}

TEST_F(LookupWindowTest, UnreadableCacheShowsTheErrorAndKeepsThePendingDetails) {
    workdir.write(QStringLiteral("excent.dat"), QByteArray("not a database"));
    open();
    // Planted by hand, not by a lookup, so the test can tell that neither the typing nor the
    // failed cache read touches them.
    app->tmp_name = QStringLiteral("BUDI");
    app->tmp_prov = QStringLiteral("BALI");
    type_and_enter(QStringLiteral("YB1ABC"));
    QTRY_VERIFY_WITH_TIMEOUT(name_text().startsWith(QStringLiteral("Error: ")), 5000);
    EXPECT_GT(name_text().size(), QStringLiteral("Error: ").size());
    // The label text is compared with itself because the cause varies; this line really checks the
    // colour, the province and the pending details.
    EXPECT_EQ(strip(), (Strip{name_text(), "red", "Provinsi: -", "BUDI", "BALI"}));
    EXPECT_EQ(fake.request_count(), 0);
}

TEST_F(LookupWindowTest, SlowAnswerForAMistypedCallChangesNothingOnScreen) {
    fake.set_record(QStringLiteral("YB1AB"), {QStringLiteral("ORANG LAIN"), QStringLiteral("PAPUA")});
    // One second leaves time to correct the call and finish its cached lookup before the answer
    // for the mistyped one arrives.
    fake.set_delay(std::chrono::milliseconds(1000));
    cache(QStringLiteral("YB1ABC"), QStringLiteral("BUDI"), QStringLiteral("JAWA TIMUR"));
    open();
    type_and_enter(QStringLiteral("YB1AB"));
    // Shows that the first lookup has passed the cache and is waiting for the registry; only then
    // is the call corrected.
    QTRY_COMPARE_WITH_TIMEOUT(name_text(), QStringLiteral("Mencari di SDPPI..."), 5000);
    QTest::keyClicks(entry("callsign_entry"), QStringLiteral("C"));
    QTest::keyClick(entry("callsign_entry"), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(name_text(), QStringLiteral("Nama: BUDI"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(focused(), entry("rst_s_entry"), 5000);

    // The late answer still fills the cache, but neither the strip nor the contact.
    QTRY_VERIFY_WITH_TIMEOUT(logger::find_in_local_db(db_file(), QStringLiteral("YB1AB")).value().has_value(),
                             10000);
    QTest::qWait(100);
    EXPECT_EQ(strip(), (Strip{"Nama: BUDI", "#3498db", "Provinsi: JAWA TIMUR", "BUDI", "JAWA TIMUR"}));
    EXPECT_EQ(focused(), entry("rst_s_entry"));
    click("save_button");
    EXPECT_EQ(read_log()[0]["name"], "BUDI");
    EXPECT_EQ(read_log()[0]["prov"], "JAWA TIMUR");
}

TEST_F(LookupWindowTest, EarlierLookupOfTheSameCallLosesToTheLaterOne) {
    fake.set_record(QStringLiteral("YB1ABC"), {QStringLiteral("DARI REGISTRY"), QStringLiteral("PAPUA")});
    fake.set_delay(std::chrono::milliseconds(800));
    open();
    type_and_enter(QStringLiteral("YB1ABC"));
    QTRY_COMPARE_WITH_TIMEOUT(name_text(), QStringLiteral("Mencari di SDPPI..."), 5000);
    // Planted after the first lookup missed the cache, so the second Enter finds an entry and
    // finishes first. Both lookups carry the same call, so comparing callsigns cannot tell them
    // apart; only their order can.
    cache(QStringLiteral("YB1ABC"), QStringLiteral("DARI CACHE"), QStringLiteral("BALI"));
    QTest::keyClick(entry("callsign_entry"), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(name_text(), QStringLiteral("Nama: DARI CACHE"), 5000);

    QTRY_COMPARE_WITH_TIMEOUT(fake.request_count(), 1, 5000);
    // Longer than the registry's 800 ms delay, so the late answer has had its chance to overwrite
    // the strip.
    QTest::qWait(1200);
    EXPECT_EQ(strip(), (Strip{"Nama: DARI CACHE", "#3498db", "Provinsi: BALI", "DARI CACHE", "BALI"}));
}

TEST_F(LookupWindowTest, EditingTheCallsignAfterALookupDropsItsDetails) {
    cache(QStringLiteral("YB1ABC"), QStringLiteral("BUDI"), QStringLiteral("JAWA TIMUR"));
    open();
    type_and_enter(QStringLiteral("YB1ABC"));
    wait_for_outcome();
    ASSERT_EQ(app->tmp_name, QStringLiteral("BUDI"));

    entry("callsign_entry")->setFocus();
    QTest::keyClick(entry("callsign_entry"), Qt::Key_Backspace);
    // The blue of a cache hit is also the neutral colour, so the texts and not the colour show
    // that the details are gone.
    EXPECT_EQ(strip(), (Strip{"Nama: -", "#3498db", "Provinsi: -", "-", "-"}));
    click("save_button");
    EXPECT_EQ(read_log()[0]["call"], "YB1AB");
    EXPECT_EQ(read_log()[0]["name"], "-");
}

TEST_F(LookupWindowTest, AnswerThatLandsAfterAnEditAndItsUndoIsStillDroppedByTheNextEdit) {
    fake.set_record(QStringLiteral("YB1ABC"), {QStringLiteral("BUDI"), QStringLiteral("BALI")});
    fake.set_delay(std::chrono::milliseconds(500));
    open();
    type_and_enter(QStringLiteral("YB1ABC"));
    QTRY_COMPARE_WITH_TIMEOUT(name_text(), QStringLiteral("Mencari di SDPPI..."), 5000);
    // Typed and taken back while the registry is still answering: the answer fits the entry again.
    QTest::keyClicks(entry("callsign_entry"), QStringLiteral("X"));
    QTest::keyClick(entry("callsign_entry"), Qt::Key_Backspace);
    QTRY_COMPARE_WITH_TIMEOUT(name_text(), QStringLiteral("Nama: BUDI (SDPPI)"), 5000);

    // The edits made during the wait had no details to drop. This one comes after the answer
    // landed and must still clear it.
    QTest::keyClick(entry("callsign_entry"), Qt::Key_Backspace);
    EXPECT_EQ(strip(), (Strip{"Nama: -", "#3498db", "Provinsi: -", "-", "-"}));
}

TEST_F(LookupWindowTest, EventLoopKeepsTurningWhileTheRegistryIsSlow) {
    fake.set_record(QStringLiteral("YB1ABC"), {QStringLiteral("BUDI"), QStringLiteral("BALI")});
    fake.set_delay(std::chrono::milliseconds(1000));
    open();
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();

    QElapsedTimer enter_time;
    enter_time.start();
    type_and_enter(QStringLiteral("YB1ABC"));
    // Half the registry's delay: an Enter that waited for the answer would need at least 1000 ms.
    EXPECT_LT(enter_time.elapsed(), 500);
    QTRY_COMPARE_WITH_TIMEOUT(name_text(), QStringLiteral("Mencari di SDPPI..."), 5000);
    EXPECT_EQ(name_color(), QStringLiteral("orange"));
    // Taken once the search text is visible, so ticks from before the wait do not count.
    const int ticks_before_answer = ticks;
    wait_for_outcome();
    EXPECT_EQ(name_text(), QStringLiteral("Nama: BUDI (SDPPI)"));
    // About a hundred ticks fit in the second of waiting; a blocked loop would give none.
    EXPECT_GT(ticks - ticks_before_answer, 30);
}

TEST_F(LookupWindowTest, RegistryTextIsNotReadAsMarkup) {
    fake.set_record(QStringLiteral("YB1ABC"), {QStringLiteral("<b>BUDI</b>"), QStringLiteral("<i>BALI</i>")});
    open();
    type_and_enter(QStringLiteral("YB1ABC"));
    wait_for_outcome();
    // meta_details_html escapes the fields, so the registry's text holds the tags as text.
    EXPECT_EQ(name_text(), QStringLiteral("Nama: <b>BUDI</b> (SDPPI)"));
    // A QLabel left on its default AutoText would render text that looks like markup, and the tags
    // would vanish from view though text() still returned them.
    EXPECT_EQ(name_label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(find<QLabel>("prov_label")->textFormat(), Qt::PlainText);
}

// Closing the window while a worker waits on the registry ends the program at once. The closing
// run is a child process of this test executable, so that its exit can be timed and checked.
const char* exit_url_variable = "STATION_LOOKUP_EXIT_URL";

TEST(LookupExit, ClosingTheWindowWhileTheRegistryIsSlowEndsTheProgramAtOnce) {
    FakeRegistry fake;
    // Longer than the 30 s allowed for the child, so an answer from the registry cannot be what
    // lets it end.
    fake.set_delay(std::chrono::seconds(60));
    QProcess child;
    // Starts from the parent's environment, so the child keeps settings such as the Qt platform
    // plugin.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(exit_url_variable), fake.base_url());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    // The filter names the child test below literally; renaming that test means changing it here
    // too.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LookupExitChild.ClosesTheWindowWhileTheRegistryIsSlow")});
    ASSERT_TRUE(child.waitForFinished(30000)) << "the program did not end";
    const qint64 elapsed = clock.elapsed();
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: a filter that matches nothing, or a skipped child test,
    // also exits with 0 but reports 0 tests passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    // Shows that the child really had a request open when its window closed.
    EXPECT_EQ(fake.request_count(), 1);
    // A program that waited for its worker would take the registry deadline of 7 s or more.
    EXPECT_LT(elapsed, 5000);
}

// Built on LoggerWindowTest directly, because the registry belongs to the parent process and its
// URL comes from the environment.
class LookupExitChild : public LoggerWindowTest {};

TEST_F(LookupExitChild, ClosesTheWindowWhileTheRegistryIsSlow) {
    const QString url = qEnvironmentVariable(exit_url_variable);
    // In an ordinary run of the whole suite the variable is unset, and the test steps aside.
    if (url.isEmpty()) {
        GTEST_SKIP() << "runs as the child of LookupExit only";
    }
    Json settings = station_settings();
    settings["registry_url"] = url.toStdString();
    write_settings(settings);
    start_shown();
    app->db_file = workdir.file(QStringLiteral("excent.dat"));
    QTest::keyClicks(entry("callsign_entry"), QStringLiteral("YB1ABC"));
    QTest::keyClick(entry("callsign_entry"), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(find<QLabel>("name_label")->text(), QStringLiteral("Mencari di SDPPI..."),
                              5000);
    // As in the program: the event loop runs until the main window closes.
    QTimer::singleShot(300, app.get(), [this] { app->close(); });
    QApplication::exec();
}

} // namespace
