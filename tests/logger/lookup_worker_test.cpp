// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/lookup/callsign_cache.h"
#include "logger/lookup/lookup_worker.h"
#include "tests/support/fake_registry.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_workdir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <vector>

using namespace logger;
using test_support::FakeRegistry;
using test_support::RegistryReply;
using Kind = LookupStep::Kind;

namespace {

// Runs callsign lookups against a fake registry and a cache file in a temporary directory. Most
// tests call run_lookup directly and collect the steps it emits; the last two go through
// start_lookup_worker, where steps reach the UI thread through a channel. A test sets up the
// fake's reply or the cache file, runs a lookup and compares the steps as an ordered list, so a
// missing, extra or swapped step fails. The fake's request count then shows whether the registry
// was asked or the cache answered.
LookupStep make(Kind kind, QString name = {}, QString province = {}) {
    LookupStep s;
    s.kind = kind;
    s.name = std::move(name);
    s.province = std::move(province);
    return s;
}

const LookupStep searching = make(Kind::registry_searching);
const LookupStep focus = make(Kind::focus);

// GoogleTest builds a new fixture object for each test, so the request count of the fake starts
// afresh and can be compared with absolute numbers.
class LookupTest : public test_support::WorkdirTest {
protected:
    LookupJob job(const QString& callsign) const {
        LookupJob j;
        j.callsign = callsign;
        j.db_file = db_file;
        j.salt = QString::fromLatin1(cache_value_salt);
        j.registry.base_url = fake.base_url();
        // Well above the 200 and 300 ms delays the worker tests put on the fake, so a delayed
        // reply does not turn into a timeout.
        j.registry.timeout_ms = 3000;
        return j;
    }

    // The callback writes to a local vector by reference, so this relies on run_lookup making its
    // last call before it returns.
    std::vector<LookupStep> run(const QString& callsign) const {
        std::vector<LookupStep> steps;
        run_lookup(job(callsign), [&](const LookupStep& s) { steps.push_back(s); });
        return steps;
    }

    // Registry failures carry a message for the developer; the window shows only the status.
    static std::vector<LookupStep> without_errors(std::vector<LookupStep> steps) {
        // The vector came by value, so the caller's steps keep their messages.
        for (LookupStep& s : steps) {
            s.error.clear();
        }
        return steps;
    }

    FakeRegistry fake;
    // The base class, and workdir with it, is built before this initialiser runs. Only a path is
    // made here: the tests count on the file being absent until something is cached or written.
    QString db_file = workdir.file(QStringLiteral("excent.dat"));
};

} // namespace

TEST_F(LookupTest, RegistryRecordIsShownThenCachedAndTheNextLookupAsksNoOne) {
    // The comma has to disappear from the name, in the registry's step and later in the cached
    // one.
    fake.set_record(QStringLiteral("YB1ABC"),
                    {QStringLiteral("BUDI SANTOSO, ST"), QStringLiteral("JAWA TIMUR")});

    EXPECT_EQ(run(QStringLiteral("YB1ABC")),
              (std::vector{
                  searching,
                  make(Kind::registry_found, QStringLiteral("BUDI SANTOSO ST"), QStringLiteral("JAWA TIMUR")),
                  focus}));
    EXPECT_EQ(fake.request_count(), 1);

    // A cache hit has no searching step before it, and the request count stays at 1.
    EXPECT_EQ(
        run(QStringLiteral("YB1ABC")),
        (std::vector{make(Kind::cache_hit, QStringLiteral("BUDI SANTOSO ST"), QStringLiteral("JAWA TIMUR")),
                     focus}));
    EXPECT_EQ(fake.request_count(), 1);
}

TEST_F(LookupTest, OtherPrefixWithOneFieldIsFoundAsDashesAndStillCached) {
    // A callsign outside the regular prefixes takes its name from the second field and its
    // province from the fourth. With one field both are missing and become dashes, which are then
    // cached like any other record.
    fake.set_record(QStringLiteral("8A1ABC"), {QStringLiteral("ORARI LOKAL")});
    EXPECT_EQ(run(QStringLiteral("8A1ABC")),
              (std::vector{searching, make(Kind::registry_found, QStringLiteral("-"), QStringLiteral("-")),
                           focus}));
    EXPECT_EQ(run(QStringLiteral("8A1ABC")),
              (std::vector{make(Kind::cache_hit, QStringLiteral("-"), QStringLiteral("-")), focus}));
    EXPECT_EQ(fake.request_count(), 1);
}

TEST_F(LookupTest, AnswersWithoutARecordShowAndCacheNothing) {
    LookupStep http_failure = make(Kind::registry_failed);
    // Only the 503 case expects a status. The replies that arrive with 200 but cannot be used
    // expect http_status at its default.
    http_failure.http_status = 503;
    const LookupStep failure = make(Kind::registry_failed);
    struct Case {
        const char* what;
        QString callsign;
        RegistryReply reply;
        LookupStep outcome;
    };
    // Readable text without a matching div means not found; the other replies are failures. A
    // single field fails here because YB is a regular prefix, while 8A1ABC above gets dashes for
    // the same shape.
    const Case cases[] = {
        {"no meta-details", QStringLiteral("YB1ABC"),
         test_support::html_reply(QStringLiteral("<div class=\"card\">Data tidak ditemukan</div>")),
         make(Kind::registry_not_found)},
        {"status 503", QStringLiteral("YB1ABC"), RegistryReply{503, test_support::registry_json_body("x")},
         http_failure},
        {"not JSON", QStringLiteral("YB1ABC"), RegistryReply{200, QByteArrayLiteral("<html>busy</html>")},
         failure},
        {"a JSON number", QStringLiteral("YB1ABC"), RegistryReply{200, QByteArrayLiteral("42")}, failure},
        {"invalid UTF-8", QStringLiteral("YB1ABC"), RegistryReply{200, QByteArray("\"\xff\xfe\"")}, failure},
        {"huge body", QStringLiteral("YB1ABC"), RegistryReply{200, QByteArray(2 * 1024 * 1024, ' ')},
         failure},
        {"regular call with one field", QStringLiteral("YB1ABC"),
         test_support::record_reply({QStringLiteral("BUDI")}), failure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake.set_reply(c.callsign, c.reply);
        EXPECT_EQ(without_errors(run(c.callsign)), (std::vector{searching, c.outcome, focus}));
        // The cases share one callsign, so a record cached by one would turn the next into a cache
        // hit. Not even an empty file may be left behind.
        EXPECT_FALSE(workdir.exists(QStringLiteral("excent.dat")));
    }
}

TEST_F(LookupTest, EmptyCacheFileAsksTheRegistryAndTheAnswerCreatesTheTable) {
    // A file of zero bytes counts as a cache without records, unlike the garbage in the next test,
    // which ends the lookup.
    workdir.write(QStringLiteral("excent.dat"), QByteArray());
    fake.set_record(QStringLiteral("YB1ABC"), {QStringLiteral("BUDI"), QStringLiteral("BALI")});
    EXPECT_EQ(run(QStringLiteral("YB1ABC")),
              (std::vector{searching, make(Kind::registry_found, QStringLiteral("BUDI"), QStringLiteral("BALI")),
                           focus}));
    EXPECT_EQ(run(QStringLiteral("YB1ABC")),
              (std::vector{make(Kind::cache_hit, QStringLiteral("BUDI"), QStringLiteral("BALI")), focus}));
    EXPECT_EQ(fake.request_count(), 1);
}

TEST_F(LookupTest, UnreadableCacheFailsWithoutAskingTheRegistryOrMovingFocus) {
    workdir.write(QStringLiteral("excent.dat"), QByteArray("not a database"));
    const std::vector<LookupStep> steps = run(QStringLiteral("YB1ABC"));
    // Neither searching nor focus may appear, and the size must be certain before steps[0] is
    // read.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].kind, Kind::failed);
    EXPECT_FALSE(steps[0].error.isEmpty());
    EXPECT_EQ(fake.request_count(), 0);
}

namespace {

// Stands for the window: lives on the UI thread and records what reaches it there.
struct Receiver {
    QObject object;
    std::vector<LookupStep> steps;
    bool all_on_ui_thread = true;
    // Must stay below object, whose address it takes: members are built in declaration order and
    // destroyed in reverse, so this reference is released before object goes.
    std::shared_ptr<LookupChannel> channel = std::make_shared<LookupChannel>(&object);

    // The returned function holds a pointer to this Receiver, which must therefore stay in place
    // while steps can still arrive. The flag is combined with its old value, so one delivery on a
    // wrong thread keeps it false.
    LookupApply apply() {
        return [this](const LookupJob&, const LookupStep& s) {
            all_on_ui_thread = all_on_ui_thread && QThread::currentThread() == object.thread();
            steps.push_back(s);
        };
    }
};

} // namespace

TEST_F(LookupTest, WorkerHandsEveryStepToTheUiThreadInOrder) {
    fake.set_record(QStringLiteral("YC1XYZ"), {QStringLiteral("SITI"), QStringLiteral("BALI")});
    fake.set_delay(std::chrono::milliseconds(200));
    Receiver receiver;
    ASSERT_TRUE(start_lookup_worker(job(QStringLiteral("YC1XYZ")), receiver.channel, receiver.apply()).ok());
    // Nothing arrives while the UI thread does not turn its event loop.
    QThread::msleep(50);
    // msleep blocks without running queued events, so a searching step already sent must still be
    // waiting.
    EXPECT_TRUE(receiver.steps.empty());

    // Turns the event loop until the three steps are in, or gives up after 5 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.steps.size(), 3u, 5000);
    EXPECT_EQ(
        receiver.steps,
        (std::vector{searching, make(Kind::registry_found, QStringLiteral("SITI"), QStringLiteral("BALI")),
                     focus}));
    EXPECT_TRUE(receiver.all_on_ui_thread);
}

TEST_F(LookupTest, ClosedChannelDropsWhatAWorkerStillSends) {
    fake.set_record(QStringLiteral("YC1XYZ"), {QStringLiteral("SITI"), QStringLiteral("BALI")});
    // Leaves time to close the channel after the searching step and before the answer.
    fake.set_delay(std::chrono::milliseconds(300));
    Receiver receiver;
    ASSERT_TRUE(start_lookup_worker(job(QStringLiteral("YC1XYZ")), receiver.channel, receiver.apply()).ok());
    QTRY_COMPARE_WITH_TIMEOUT(receiver.steps.size(), 1u, 5000); // searching
    receiver.channel->close();

    // The worker still finishes its own part: the record lands in the cache.
    QTRY_VERIFY_WITH_TIMEOUT(find_in_local_db(db_file, QStringLiteral("YC1XYZ")).value().has_value(), 5000);
    // Turns the event loop once more, so that a step which got past the closed channel would be
    // recorded before the comparison.
    QTest::qWait(100);
    EXPECT_EQ(receiver.steps, std::vector{searching});
}
