// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/adif_writer.h"
#include "common/event_lock.h"
#include "common/log_journal.h"
#include "common/record_update.h"
#include "logger/log/contact_removal.h"
#include "logger/log/event_log.h"
#include "logger/log/live_adif.h"
#include "tests/support/temp_workdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <set>

using common::Json;

namespace {

// Runs event_log_child as a separate program that saves, removes or corrects contacts, often kills
// it at a random moment, and checks that the log, the live ADIF file and the removed list agree
// afterwards. The lines the child prints before and after a step tell the test what was begun and
// what was acknowledged. After a kill, reconcile_live_adif must run before the log is judged, as
// it is what mends the files. The paths are relative, and the children inherit the current folder,
// so both sides work on the same event.
const QString log_json = QStringLiteral("logs/EV.json");
const QString log_adif = QStringLiteral("logs/EV.adi");

// Looked up beside the test program itself, so the current folder doesn't matter.
QString child_program() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("event_log_child"));
}

// Gives the calls in file order, duplicates included, so that lists can be compared directly.
QStringList calls_of_log() {
    const logger::EventLog log = logger::read_event_log(log_json);
    EXPECT_EQ(log.state, logger::EventLog::State::ok) << log.error.toStdString();
    QStringList calls;
    for (const Json& record : log.records) {
        calls.append(common::text_member(record, "call"));
    }
    return calls;
}

// The calls of the live ADIF file's record lines, each line checked to be whole.
QStringList calls_of_adif(const QByteArray& text) {
    static const QRegularExpression call(QStringLiteral("^<call:(\\d+)>"));
    QStringList calls;
    const QList<QByteArray> lines = text.split('\n');
    // The header ends with its line "<EOH>".
    const qsizetype header_lines = lines.indexOf(QByteArrayLiteral("<EOH>")) + 1;
    // indexOf gives -1 for a missing header end, which the added 1 turns into 0.
    EXPECT_GT(header_lines, 0);
    for (qsizetype i = header_lines; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]);
        // Text that ends in a line break splits into an empty last piece. Only there is an empty
        // line accepted; anywhere else it fails the check for <EOR>.
        if (line.isEmpty() && i == lines.size() - 1) {
            continue;
        }
        EXPECT_TRUE(line.endsWith(QStringLiteral(" <EOR>"))) << "half a line: " << line.toStdString();
        const auto match = call.match(line);
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        // Takes as many characters as the tag declares: in "<call:6>YB1ABC " the match is 8
        // characters long, so the 6 characters from position 8 are the call.
        calls.append(line.mid(match.capturedLength(), match.captured(1).toInt()));
    }
    return calls;
}

class EventLockTest : public test_support::WorkdirTest {
protected:
    void SetUp() override { QDir().mkpath(QStringLiteral("logs")); }
    // Undoes the shortened lock wait even when a test stops early, so it can't carry over into the
    // next test.
    void TearDown() override { common::set_event_lock_wait_for_testing(-1); }

    // What the logger's start does with the event's files, then the check that they agree.
    void start_and_expect_files_agree(const std::set<QString>& present, const std::set<QString>& removed) {
        const common::Status started =
            logger::reconcile_live_adif(log_json, log_adif, QStringLiteral("YB0ZZ"));
        // ASSERT leaves only this helper, not the test that called it; loops that use it therefore
        // check HasFailure.
        ASSERT_TRUE(started.ok()) << started.error().toStdString();
        const QStringList in_log = calls_of_log();
        // A missing ADIF file counts as one without records, which agrees only with an empty log.
        const QStringList in_adif =
            workdir.exists(log_adif) ? calls_of_adif(workdir.read(log_adif)) : QStringList{};
        // Compared as lists, so the order and the number of repeats must match too.
        EXPECT_EQ(in_adif, in_log);
        for (const QString& call : present) {
            EXPECT_TRUE(in_log.contains(call)) << "acknowledged save lost: " << call.toStdString();
        }
        for (const QString& call : removed) {
            EXPECT_FALSE(in_log.contains(call)) << "acknowledged removal undone: " << call.toStdString();
        }
    }
};

TEST_F(EventLockTest, TwoLoggersSavingIntoOneEventKeepEveryContact) {
    // Both children are started before either is waited for, so their saves can compete for the
    // event. Their different prefixes keep the calls apart.
    QProcess first, second;
    first.start(child_program(), {QStringLiteral("save"), QStringLiteral("100"), QStringLiteral("YB1A")});
    second.start(child_program(), {QStringLiteral("save"), QStringLiteral("100"), QStringLiteral("YC2B")});
    for (QProcess* child : {&first, &second}) {
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardError().toStdString();
        EXPECT_EQ(child->readAllStandardOutput().count("saved "), 100);
    }
    const QStringList in_log = calls_of_log();
    EXPECT_EQ(in_log.size(), 200);
    // The size of 200 shows that none is missing, the set that none was written twice in place of
    // another.
    EXPECT_EQ(std::set<QString>(in_log.begin(), in_log.end()).size(), 200u);
    EXPECT_EQ(calls_of_adif(workdir.read(log_adif)), in_log);
}

// A removal cut short by a kill is done or not: the log stays whole in the house style, and a
// contact whose removal began is in the log or in the removed list, never in neither.
TEST_F(EventLockTest, KilledWhileSavingOrRemovingNoContactIsLostAndTheFilesAgreeAtTheNextStart) {
    // The fixed seed repeats the same pauses in each run, though where a kill lands still depends
    // on the machine.
    std::mt19937 random(10);
    // These sets grow over all the rounds, as each round goes on with the files the last one left.
    // They hold the contacts that must be in the log, those that must be gone, and those whose
    // removal was at least begun.
    std::set<QString> present, removed, removing;
    int removals_begun = 0;
    for (int kill = 0; kill < 30; ++kill) {
        SCOPED_TRACE(kill);
        QProcess child;
        child.start(child_program(), {QStringLiteral("churn"), QString::number(kill * 100000)});
        // Waits for the first output, so the kill can't come before the child has done anything.
        ASSERT_TRUE(child.waitForReadyRead(20000)) << child.readAllStandardError().toStdString();
        // A pause of 0 to 39 milliseconds.
        QThread::msleep(random() % 40);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(20000));
        // A normal exit would mean that the child had stopped by itself before the kill.
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
        // Only whole lines were acknowledged before the kill.
        const QByteArray output = child.readAllStandardOutput();
        // Cuts off a line the kill left unfinished: of "saved A" with its line break followed by
        // "sav", only the first line stays. With no line break at all, -1 + 1 gives 0 and nothing
        // is read.
        for (const QByteArray& line : output.left(output.lastIndexOf('\n') + 1).split('\n')) {
            const QString text = QString::fromLatin1(line);
            if (text.startsWith(QStringLiteral("saved "))) {
                present.insert(text.mid(6));
            } else if (text.startsWith(QStringLiteral("removing "))) {
                // Cut short or not: either way the files must agree.
                present.erase(text.mid(9));
                // Remembered apart from the acknowledged removals, since for these it is only
                // certain that the contact must be in one of the two places.
                removing.insert(text.mid(9));
                ++removals_begun;
            } else if (text.startsWith(QStringLiteral("removed "))) {
                removed.insert(text.mid(8));
            }
        }
        // Comes before the checks that read the log, because the kill may have left a half-written
        // record that this start has to roll back.
        start_and_expect_files_agree(present, removed);
        const QByteArray log = workdir.read(log_json);
        // Parsing the log and writing it out again must give the same bytes, which proves both
        // valid JSON and the house style.
        EXPECT_EQ(log.toStdString(), common::to_house_json(Json::parse(log.toStdString())));
        const auto kept = logger::read_removed_contacts(log_json);
        ASSERT_TRUE(kept.ok()) << kept.error().toStdString();
        std::set<QString> kept_calls;
        for (const logger::RemovedContact& contact : kept.value()) {
            kept_calls.insert(common::text_member(contact.record, "call"));
        }
        const QStringList in_log = calls_of_log();
        for (const QString& call : removing) {
            // Being in both places is allowed too, as the kill may fall between keeping the
            // contact and taking it out of the log.
            EXPECT_TRUE(in_log.contains(call) || kept_calls.count(call) > 0)
                << "lost: " << call.toStdString();
        }
        // An acknowledged removal must have kept its contact, a stricter rule than for one only
        // begun.
        for (const QString& call : removed) {
            EXPECT_TRUE(kept_calls.count(call) > 0) << "removed but not kept: " << call.toStdString();
        }
        // Stops at the first bad round, before another child changes the files and buries the
        // cause.
        if (HasFailure()) {
            return;
        }
    }
    // Every round acknowledged a save before its kill (the child's first line); a loaded machine
    // gets fewer done in a round, but the removals must have been reached too.
    EXPECT_FALSE(present.empty());
    EXPECT_GT(removals_begun, 0);
}

TEST_F(EventLockTest, KilledWhileCorrectingARecordTheLogHoldsTheOldOrTheNewAndTheAdifFollows) {
    std::mt19937 random(19);
    std::map<int, int> reports; // position: the report of its last acknowledged correction
    int corrections = 0;
    int cut_short = 0; // kills that came between a correction's start and its end
    for (int kill = 0; kill < 20; ++kill) {
        SCOPED_TRACE(kill);
        QProcess child;
        // Round 0 passes 100 and round 2 passes 200100, numbers well away from the starting report
        // 59 and from those of other rounds.
        child.start(child_program(), {QStringLiteral("edit"), QString::number(100 + kill * 100000)});
        ASSERT_TRUE(child.waitForStarted(20000));
        // Past the first saves and the round's first whole correction: the kill comes at a random
        // moment among the corrections that follow it, however slowly the machine runs them.
        QByteArray output;
        // Collects the output piece by piece, since a word can be split between two reads. The
        // loop also ends after 20 seconds of silence, and the ASSERT below then fails.
        while (!output.contains("edited ") && child.waitForReadyRead(20000)) {
            output += child.readAllStandardOutput();
        }
        ASSERT_TRUE(output.contains("edited ")) << child.readAllStandardError().toStdString();
        QThread::msleep(random() % 30);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(20000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
        // Adds what the child printed between the loop's last read and the kill; without it,
        // acknowledged corrections would be missed.
        output += child.readAllStandardOutput();
        // The correction that was begun but not acknowledged, as position and new report. "editing
        // 7 105" sets it and "edited 7 105" clears it, so after the last line it holds at most the
        // one the kill cut short.
        std::optional<std::pair<int, int>> pending;
        for (const QByteArray& line : output.left(output.lastIndexOf('\n') + 1).split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            // Passes over lines of another form, such as the empty piece after the last line
            // break.
            if (words.size() != 3) {
                continue;
            }
            if (words[0] == "editing") {
                pending = std::pair(words[1].toInt(), words[2].toInt());
            } else if (words[0] == "edited") {
                reports[words[1].toInt()] = words[2].toInt();
                pending.reset();
                ++corrections;
            }
        }
        // As at a real start, the files are reconciled before anything is read from them.
        const common::Status started =
            logger::reconcile_live_adif(log_json, log_adif, QStringLiteral("YB0ZZ"));
        ASSERT_TRUE(started.ok()) << started.error().toStdString();
        const QByteArray log = workdir.read(log_json);
        const Json records = Json::parse(log.toStdString());
        // Corrections neither add nor drop records, and the calls checked below show that none
        // changes places.
        ASSERT_EQ(records.size(), 20u);
        EXPECT_EQ(log.toStdString(), common::to_house_json(records));
        for (int position = 0; position < 20; ++position) {
            const Json& record = records[static_cast<size_t>(position)];
            EXPECT_EQ(record["call"], "ED" + std::to_string(position));
            const QString report = common::text_member(record, "rst_s");
            // A position without an acknowledged correction must still have its first report, 59.
            const QString acknowledged =
                reports.count(position) ? QString::number(reports[position]) : QStringLiteral("59");
            if (pending && pending->first == position) {
                ++cut_short;
                // The old or the new report is right, but nothing else, such as a mixture of the
                // two.
                EXPECT_TRUE(report == acknowledged || report == QString::number(pending->second))
                    << position << ": " << report.toStdString();
                // Whichever of the two the log holds becomes the value the later rounds must find.
                reports[position] = report.toInt();
            } else {
                EXPECT_EQ(report, acknowledged) << position;
            }
        }
        // The live file line for line as the log gives it, the middle records too.
        ASSERT_TRUE(common::rebuild_adif(records, workdir.file(QStringLiteral("logs/expected.adi")),
                                         QStringLiteral("YB0ZZ")));
        // The header carries the time the file was made, which the killed program stamped itself.
        const auto records_of = [](const QByteArray& adif) {
            // Compares from the end of the header onwards. The lower-case copy is used only for
            // the search, so the compared text keeps its own case.
            return adif.mid(adif.toLower().indexOf("<eoh>"));
        };
        EXPECT_EQ(records_of(workdir.read(log_adif)),
                  records_of(workdir.read(QStringLiteral("logs/expected.adi"))));
        // Once reconciled, the live file must have no update outstanding.
        EXPECT_FALSE(common::adif_pending(log_adif));
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_GT(corrections, 0);
    // Without such a kill the old-or-new check would never have run, and the test would prove too
    // little.
    EXPECT_GT(cut_short, 0);
}

TEST_F(EventLockTest, KilledInTheMiddleOfWritingARecordTheLogIsRolledBackAtTheNextStart) {
    QProcess child;
    // The child saves YB3C0 to YB3C4 and then stops partway through writing YB3C5, which gives a
    // kill at a known point instead of a random one.
    child.start(child_program(), {QStringLiteral("stall"), QStringLiteral("5"), QStringLiteral("YB3C")});
    ASSERT_TRUE(child.waitForStarted(20000));
    QByteArray output;
    while (!output.contains("writing ") && child.waitForReadyRead(20000)) {
        output += child.readAllStandardOutput();
    }
    // This must be the very last line: the child is still inside the write and has acknowledged
    // nothing more.
    ASSERT_TRUE(output.endsWith("writing YB3C5\n")) << output.toStdString();
    // The log holds part of the new record behind its journal: unreadable as it stands.
    ASSERT_TRUE(workdir.exists(common::log_journal_path(log_json)));
    // Reading alone reports the state and doesn't repair it; the rollback is left to the next
    // start.
    EXPECT_EQ(logger::read_event_log(log_json).state, logger::EventLog::State::unreadable);
    child.kill();
    ASSERT_TRUE(child.waitForFinished(20000));

    // YB3C5 was never acknowledged, so it must be gone, while the first and last finished saves
    // must still be there.
    start_and_expect_files_agree({QStringLiteral("YB3C0"), QStringLiteral("YB3C4")},
                                 {QStringLiteral("YB3C5")});
    // The journal has to go with the rollback, as the log is whole again without it.
    EXPECT_FALSE(workdir.exists(common::log_journal_path(log_json)));
    const QByteArray log = workdir.read(log_json);
    EXPECT_EQ(calls_of_log().size(), 5);
    EXPECT_EQ(log.toStdString(), common::to_house_json(Json::parse(log.toStdString())));

    // The next save goes on from the log as it was.
    QProcess next;
    next.start(child_program(), {QStringLiteral("save"), QStringLiteral("1"), QStringLiteral("YB4D")});
    ASSERT_TRUE(next.waitForFinished(20000));
    EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().toStdString();
    // The five contacts from before the kill and the new one.
    EXPECT_EQ(calls_of_log().size(), 6);
    EXPECT_EQ(workdir.read(log_json).toStdString(),
              common::to_house_json(Json::parse(workdir.read(log_json).toStdString())));
}

TEST_F(EventLockTest, AnEventHeldByAnotherProgramFailsTheSaveAndWritesNothing) {
    // Held by this very process, yet the save below must be refused: a second taker is shut out
    // even within one program.
    auto held = common::take_event_lock(log_json);
    ASSERT_TRUE(held.ok());
    // Shortens the wait for the lock, so the refusal comes soon.
    common::set_event_lock_wait_for_testing(50);
    logger::SaveRequest request;
    request.log_json = log_json;
    request.log_adif = log_adif;
    request.call = QStringLiteral("YB1ABC");
    request.utc = QDateTime::currentDateTimeUtc();
    const logger::SaveOutcome outcome = logger::save_contact(request, Json{{"my_call", "YB0ZZ"}});
    EXPECT_EQ(outcome.kind, logger::SaveOutcome::Kind::failed);
    EXPECT_EQ(outcome.error, QStringLiteral("event sedang dipakai program lain (logs/EV.lock)"));
    // The lock file is there because the lock was taken above; no log and no ADIF file were begun.
    EXPECT_EQ(workdir.list(QStringLiteral("logs")), QStringList{QStringLiteral("EV.lock")});
    // Assigning an empty lock releases the held one. The same request then succeeds, which shows
    // that the lock was the only obstacle.
    held = common::FileLock::none();
    EXPECT_EQ(logger::save_contact(request, Json{{"my_call", "YB0ZZ"}}).kind,
              logger::SaveOutcome::Kind::saved);
}

} // namespace
