// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/command_line.h"
#include "common/ui/program_start.h"
#include "tests/support/temp_workdir.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using test_support::WorkdirTest;

namespace {

// The exit code stays -1 unless the program ended by itself, so a run that crashed, timed out or
// never started cannot pass for one of the statuses 0, 1 or 2 that the tests expect. In the last
// two cases both texts stay empty as well.
struct ProgramRun {
    int exit_code = -1;
    QString out;
    QString err;
};

// Runs a built program in `folder` with `home` as its home.
ProgramRun run_program(const QString& program, const QStringList& arguments, const QString& folder,
                       const QString& home) {
    // Starting from the system's environment keeps what the program needs to run at all, such as
    // search paths; just the four variables below are replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    // The XDG variables win over HOME where both are read, so a value set on the tester's machine
    // would otherwise lead the program out of `home`.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    // The offscreen platform needs no display, so the programs also run on a build machine without
    // one.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    // STATION_BIN_DIR is a string literal that the compiler joins with the "/". The arguments go
    // to the program as a list without a shell, so blanks and "~" arrive as written.
    process.start(QStringLiteral(STATION_BIN_DIR "/") + program, arguments);
    ProgramRun run;
    // The wait also gives false when the program could not be started, so a missing binary takes
    // this branch at once rather than after the 60 seconds.
    if (!process.waitForFinished(60000)) {
        process.kill();
        // kill() does not wait for the end, so this second wait lets the process finish before its
        // QProcess is destroyed.
        process.waitForFinished();
        return run;
    }
    // exitCode() means something only after a normal exit; a crash is turned into -1 here.
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// Help, version and a wrong argument end the program before any window, and neither the current
// folder nor the home gets a file.
TEST(CommandLineTest, HelpVersionAndWrongArgumentsPrintAndEndWithoutWritingAFile) {
    struct Case {
        QStringList arguments;
        int exit_code;
        QString out; // found in stdout, with %1 the program's name
        QString err; // found in stderr
    };
    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, QStringLiteral("--station-folder <DIR>"), QString()},
        {{QStringLiteral("-h")}, 0, QStringLiteral("--lang <id|en>"), QString()},
        {{QStringLiteral("--version")}, 0, QStringLiteral("7zqk-%1 " STATION_VERSION "\n"), QString()},
        {{QStringLiteral("--bogus")}, 2, QString(), QStringLiteral("--help")},
        {{QStringLiteral("--lang"), QStringLiteral("fr")}, 2, QString(), QStringLiteral("fr")},
        {{QStringLiteral("stray")}, 2, QString(), QStringLiteral("stray")},
        {{QStringLiteral("--station-folder")}, 2, QString(), QStringLiteral("station-folder")},
    };
    // Two programs with seven cases each make fourteen runs; the trace names the program and its
    // arguments when one of them fails.
    for (const QString& program : {QStringLiteral("logger"), QStringLiteral("tandamo")}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((program + QLatin1Char(' ') + c.arguments.join(QLatin1Char(' '))).toStdString());
            // Both folders are new for each run, so a file left by one run cannot be blamed on the
            // next. They are removed when the loop body ends.
            QTemporaryDir folder;
            QTemporaryDir home;
            ASSERT_TRUE(folder.isValid() && home.isValid());
            const ProgramRun run = run_program(program, c.arguments, folder.path(), home.path());
            EXPECT_EQ(run.exit_code, c.exit_code) << run.err.toStdString();
            // replace() changes the string it is called on, so it works on a copy: the case is
            // const and its "%1" is needed again for the second program. For the logger, "7zqk-%1
            // " becomes "7zqk-logger ".
            EXPECT_TRUE(run.out.contains(QString(c.out).replace(QStringLiteral("%1"), program)))
                << run.out.toStdString();
            // A case without an `err` text asks nothing of stderr, since contains() finds a null
            // string in any text.
            EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
            if (c.exit_code != 0) {
                EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
            }
            // QDir::Hidden matters here: without it a new ".config" or ".local" would not be
            // listed and the check would miss it.
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList());
            EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList());
        }
    }
}

TEST(CommandLineTest, ReadsTheStationFolderAndTheLanguage) {
    common::CommandLine line(QStringLiteral("7zqk-test"), "test");
    using Next = common::CommandLine::Next;
    // The first element stands for the program's name, as in argv, and is not taken as an
    // argument; the case "stray" above shows that a loose word would be refused.
    ASSERT_EQ(line.parse({QStringLiteral("test"), QStringLiteral("--station-folder"),
                          QStringLiteral("~/7ZQK"), QStringLiteral("--lang"), QStringLiteral("en")}),
              Next::run);
    // The folder is kept as typed. The "~" is replaced by expand_home(), which is checked on its
    // own below.
    EXPECT_EQ(line.station_folder(), QStringLiteral("~/7ZQK"));
    EXPECT_EQ(line.language(), QStringLiteral("en"));
    // A second parse on the same object starts afresh: the folder and language of the first must
    // not linger.
    ASSERT_EQ(line.parse({QStringLiteral("test")}), Next::run);
    EXPECT_EQ(line.station_folder(), QString());
    EXPECT_EQ(line.language(), QString());
    EXPECT_EQ(common::expand_home(QStringLiteral("~/7ZQK")), QDir::homePath() + QStringLiteral("/7ZQK"));
    EXPECT_EQ(common::expand_home(QStringLiteral("~")), QDir::homePath());
    // Only a "~" at the start stands for the home; one inside a path is an ordinary character.
    EXPECT_EQ(common::expand_home(QStringLiteral("a/~b")), QStringLiteral("a/~b"));
}

// The station folder is made with its parents and becomes the current folder; one that cannot be
// made is reported and the current folder stays.
TEST_F(WorkdirTest, TheStationFolderIsMadeAndEntered) {
    common::CommandLine line(QStringLiteral("7zqk-test"), "test");
    // The relative "a/b" is taken from the current folder, which the fixture has set to the work
    // folder. Neither "a" nor "b" exists yet.
    ASSERT_EQ(line.parse({QStringLiteral("test"), QStringLiteral("--station-folder"), QStringLiteral("a/b")}),
              common::CommandLine::Next::run);
    EXPECT_EQ(line.enter_station_folder(), std::nullopt);
    // The temporary folder may lie behind a symbolic link, so the expected path is resolved before
    // it is compared with the current one.
    EXPECT_EQ(QDir::currentPath(), QDir(workdir.file(QStringLiteral("a/b"))).canonicalPath());

    // A plain file in the place of a parent folder makes "file/c" impossible to create.
    workdir.write(QStringLiteral("file"), "x");
    // The path goes through workdir.file() because the current folder is now "a/b", and a bare
    // "file/c" would be looked for there.
    ASSERT_EQ(line.parse({QStringLiteral("test"), QStringLiteral("--station-folder"),
                          workdir.file(QStringLiteral("file/c"))}),
              common::CommandLine::Next::run);
    const std::optional<QString> error = line.enter_station_folder();
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(QStringLiteral("file/c"))) << error->toStdString();
    EXPECT_EQ(QDir::currentPath(), QDir(workdir.file(QStringLiteral("a/b"))).canonicalPath());
}

// "--import-adif FILE" reads FILE, named from where the command was given, into the current event
// of the station folder without a window: the summary on stdout and status 0; what stops it on
// stderr with status 1, and the event's log as it was.
TEST(CommandLineTest, TheLoggerImportsAnAdifFileIntoTheCurrentEventWithoutAWindow) {
    // One folder serves all the cases, so they build on each other: the log written by "imported"
    // is what makes "again" find duplicates.
    QTemporaryDir folder;
    QTemporaryDir home;
    ASSERT_TRUE(folder.isValid() && home.isValid());
    const QDir here(folder.path());
    ASSERT_TRUE(here.mkpath(QStringLiteral("station")));
    // The ADIF file lies beside the station folder, not in it, so it is found only if its name is
    // resolved before the program enters the station folder.
    ASSERT_TRUE(QFile::copy(test_support::test_data_path(
                                QStringLiteral("adif_import_lowercase_crlf_submode_duplicates_refusals.adi")),
                            here.filePath(QStringLiteral("peer.adi"))));
    const QByteArray configured = R"({"event_name": "HUT", "my_call": "YB0XYZ", "mode": "SSB"})";
    // Naming an event_server makes the event a shared one, which the import refuses with status 1.
    const QByteArray shared =
        R"({"event_name": "HUT", "my_call": "YB0XYZ", "event_server": "host=127.0.0.1 dbname=hut"})";
    struct Case {
        const char* what;
        QByteArray settings; // none: no settings file
        QString file;
        int exit_code;
        QString out;    // the start of stdout
        QString err;    // found in stderr
        size_t records; // in the event's log afterwards
    };
    // The order is part of the test. The refused cases come first, while no log exists. The file
    // holds six records: 3 + 1 + 2 on the first import, and 0 + 4 + 2 on the second, when the
    // three stored ones count as duplicates too.
    const Case cases[] = {
        {"not configured",
         {},
         QStringLiteral("peer.adi"),
         1,
         QString(),
         QStringLiteral("Gagal import ADIF: Lakukan setting terlebih dahulu!"),
         0},
        {"shared event", shared, QStringLiteral("peer.adi"), 1, QString(), QStringLiteral("event bersama"),
         0},
        {"no such file", configured, QStringLiteral("none.adi"), 1, QString(),
         QStringLiteral("Gagal import ADIF: ") + here.filePath(QStringLiteral("none.adi")), 0},
        {"imported", configured, QStringLiteral("peer.adi"), 0,
         QStringLiteral("3 diimpor, 1 duplikat, 2 ditolak\nDaftar: "), QString(), 3},
        {"again: duplicates", configured, QStringLiteral("peer.adi"), 0,
         QStringLiteral("0 diimpor, 4 duplikat, 2 ditolak\nDaftar: "), QString(), 3},
    };
    const QString log = here.filePath(QStringLiteral("station/logs/HUT.json"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings of the case before must go, or "not configured" would find some. On the
        // first pass there is nothing to remove, so the result is not checked.
        QFile::remove(here.filePath(QStringLiteral("station/settings.json")));
        if (!c.settings.isEmpty()) {
            // The file object lives only in this block, so it is flushed and closed before the
            // program reads the settings.
            QFile settings(here.filePath(QStringLiteral("station/settings.json")));
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly) &&
                        settings.write(c.settings) == c.settings.size());
        }
        const ProgramRun run = run_program(QStringLiteral("logger"),
                                           {QStringLiteral("--station-folder"), QStringLiteral("station"),
                                            QStringLiteral("--import-adif"), c.file},
                                           folder.path(), home.path());
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err.toStdString();
        // Only the start is compared, as the text after "Daftar: " is not fixed by the case.
        EXPECT_TRUE(run.out.startsWith(c.out)) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
        QFile written(log);
        // Zero records means more than an empty log: a refused import must not even create the
        // file.
        if (c.records == 0) {
            EXPECT_FALSE(written.exists());
            continue;
        }
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // Each record has one "call" key, so counting the key with its quotes counts the records
        // without parsing the log.
        EXPECT_EQ(written.readAll().count("\"call\""), qsizetype(c.records));
    }
}

// Not installed, a program still shows its own icon, not the toolkit's.
TEST(ProgramIconTest, EachProgramHasItsIconWithoutTheTheme) {
    for (const QString& command : {QStringLiteral("7zqk-logger"), QStringLiteral("7zqk-tandamo")}) {
        SCOPED_TRACE(command.toStdString());
        // The icon is set on the application itself, so no window is needed to read it back.
        common_ui::set_program_icon(command);
        EXPECT_FALSE(QApplication::windowIcon().pixmap(48, 48).isNull());
    }
    // The window icon belongs to the whole application, so it is cleared for the tests that run
    // after this one in the same process.
    QApplication::setWindowIcon(QIcon());
}

} // namespace
