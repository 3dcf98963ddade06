// SPDX-License-Identifier: GPL-3.0-or-later
// The built Debian package, unpacked into a temporary root and run as a user would: from its
// menu entries and from a terminal, in a temporary home.
#include "common/house_json.h"
#include "tests/support/fake_registry.h"
#include "tests/support/recorders.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>

namespace {

using common::Json;
using test_support::FakeRegistry;

// Unpacks the built Debian package into a temporary root, checks its contents and dependencies
// with the system's tools, and runs its programs with a temporary home. SetUp() unpacks and takes
// a snapshot of the root, after a derived fixture has added its files; TearDown() takes another
// and reports any difference. Program runs go through run(), which preloads a driver that plays
// the operator, and the tests search the "driver:" lines it prints. The paths below are set by the
// build; those of the programs and the data are absolute paths inside the package, which
// installed() moves into the root.
const QString package_file = QStringLiteral(STATION_PACKAGE_FILE);
const QString installed_programs = QStringLiteral(STATION_INSTALLED_PROGRAMS);
const QString data_dir = QStringLiteral(STATION_INSTALLED_DATA);

// Every entry below `folder` with what would show a write to it.
std::map<QString, QString> snapshot(const QString& folder) {
    std::map<QString, QString> entries;
    // Hidden and System are needed to see dot files, sockets and links whose target is missing.
    // Linked folders are listed but not entered.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // The key is relative to the folder. The stamp joins size, modification time in
        // milliseconds and link target, so a file rewritten with the same size still shows by its
        // time, and a link pointed elsewhere by its target.
        entries[QDir(folder).relativeFilePath(info.filePath())] =
            QStringLiteral("%1 %2 %3")
                .arg(info.size())
                .arg(info.lastModified().toMSecsSinceEpoch())
                .arg(info.isSymLink() ? info.symLinkTarget() : QString());
    }
    return entries;
}

// What changed between two snapshots: "+ path", "- path" or "~ path", one per entry.
QStringList changes(const std::map<QString, QString>& before, const std::map<QString, QString>& after) {
    QStringList found;
    // This pass finds what is new or altered. A file added to a folder usually gives two entries,
    // "+ folder/file" and "~ folder", because the folder's own time changes too.
    for (const auto& [path, stamp] : after) {
        const auto it = before.find(path);
        if (it == before.end()) {
            found.append(QStringLiteral("+ ") + path);
        } else if (it->second != stamp) {
            found.append(QStringLiteral("~ ") + path);
        }
    }
    // Removed paths exist only in the older snapshot, so they need a pass of their own.
    for (const auto& [path, stamp] : before) {
        if (after.find(path) == after.end()) {
            found.append(QStringLiteral("- ") + path);
        }
    }
    return found;
}

// What a run leaves behind. The exit code stays -1 when there was no command to run or the program
// did not end by itself; the output holds standard output and standard error together.
struct ProgramRun {
    int exit_code = -1;
    QString output;
};

// Gives each test a fresh base folder with the unpacked package in root and the user's files in
// home, side by side. The base is deleted with the fixture.
class PackageTest : public ::testing::Test {
protected:
    QTemporaryDir base;
    QString root;
    QString home;

    void SetUp() override {
        // Skipping here leaves root empty, which TearDown() takes as a sign that there is nothing
        // to compare.
        if (!QFileInfo::exists(package_file)) {
            GTEST_SKIP() << "no package: run `make package` first";
        }
        // A package older than either program would test yesterday's build, so that is a failure
        // and not a skip. Equal times pass.
        for (const char* program : {"logger", "tandamo"}) {
            const QFileInfo built(QStringLiteral(STATION_BIN_DIR "/") + QLatin1String(program));
            ASSERT_GE(QFileInfo(package_file).lastModified(), built.lastModified())
                << package_file.toStdString() << " is older than the build: run `make package`";
        }
        ASSERT_TRUE(base.isValid());
        root = base.filePath(QStringLiteral("root"));
        home = base.filePath(QStringLiteral("home"));
        // The two folders inside home must exist before a run, since TMPDIR and XDG_RUNTIME_DIR
        // will point to them.
        ASSERT_TRUE(QDir().mkpath(root) && QDir().mkpath(home + QStringLiteral("/tmp")) &&
                    QDir().mkpath(home + QStringLiteral("/run")));
        // The runtime folder has to be accessible to its owner only; Qt complains about wider
        // permissions, and that would end up in the output.
        QFile::setPermissions(home + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcess unpack;
        // Option -x only extracts the files: it needs no root rights, runs no maintainer scripts
        // and leaves the system's package database alone.
        unpack.start(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), package_file, root});
        ASSERT_TRUE(unpack.waitForFinished(60000) && unpack.exitCode() == 0)
            << unpack.readAllStandardError().toStdString();
        // This has to come before the snapshot, or the added files would be reported as written by
        // the programs.
        extend_before_snapshot();
        root_before_ = snapshot(root);
    }

    // What a test adds to the unpacked package before it is run.
    virtual void extend_before_snapshot() {}

    // Nothing was written outside the home: the unpacked tree is as dpkg-deb left it, and the
    // folder in which the programs were started holds nothing but the root and the home.
    void TearDown() override {
        if (root.isEmpty() || IsSkipped()) {
            return;
        }
        EXPECT_EQ(changes(root_before_, snapshot(root)), QStringList())
            << "written into the unpacked package";
        // The list is sorted by name, hence home before root. Programs started in the base folder
        // would leave a file here if they wrote to a relative path.
        EXPECT_EQ(QDir(base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  (QStringList{QStringLiteral("home"), QStringLiteral("root")}));
    }

    // Plain concatenation, so the path must start with a slash.
    QString installed(const QString& path) const { return root + path; }

    // The command of a menu entry, with the installed programs' folder moved into the root.
    QStringList menu_command(const QString& entry) const {
        QFile file(installed(QStringLiteral("/usr/share/applications/") + entry));
        if (!file.open(QIODevice::ReadOnly)) {
            // ASSERT macros cannot be used in a method that returns a value. The empty list
            // returned makes run() give exit code -1, which stops the caller's own assertion.
            ADD_FAILURE() << "no menu entry " << entry.toStdString();
            return {};
        }
        const QString text = QString::fromUtf8(file.readAll());
        // The multiline option lets ^ and $ match at each line; without it they would match only
        // at the ends of the whole text.
        const QRegularExpressionMatch exec =
            QRegularExpression(QStringLiteral("^Exec=(.*)$"), QRegularExpression::MultilineOption)
                .match(text);
        if (!exec.hasMatch()) {
            ADD_FAILURE() << entry.toStdString() << " has no Exec line";
            return {};
        }
        QStringList command = QProcess::splitCommand(exec.captured(1));
        bool moved = false;
        for (QString& part : command) {
            // The folder is replaced wherever it occurs in an argument, not only at its start, so
            // a command wrapped in a shell call is moved as well.
            if (part.contains(installed_programs)) {
                part.replace(installed_programs, installed(installed_programs));
                moved = true;
            }
        }
        // Without a replacement the entry would start something outside the unpacked package, and
        // the test would prove nothing about it.
        EXPECT_TRUE(moved) << entry.toStdString() << " does not start a program of "
                           << installed_programs.toStdString();
        return command;
    }

    // Runs `command` in `folder` with the driver playing the operator (see package_driver.cpp).
    ProgramRun run(const QStringList& command, const QString& folder, const QString& driver) const {
        if (command.isEmpty()) {
            return {};
        }
        // Starts empty instead of copying the caller's environment, so settings of the developer's
        // session, such as XDG_DATA_HOME or Qt variables, cannot change the result. Whatever a
        // program needs must be added here.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        // As if installed: the icon theme holds the package's icons.
        env.insert(QStringLiteral("XDG_DATA_DIRS"),
                   installed(QStringLiteral("/usr/share")) + QStringLiteral(":/usr/share"));
        // Draws into memory, so the tests need no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The loader brings the driver into each dynamically linked process that inherits this
        // variable; the driver then reads STATION_DRIVER to learn its task.
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(STATION_PACKAGE_DRIVER));
        env.insert(QStringLiteral("STATION_DRIVER"), driver);
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder);
        // The driver reports on standard error, so both channels are read as one.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(command.first(), command.mid(1));
        ProgramRun result;
        // 60 seconds is more than the driver's own limit of 30, so a window that gets stuck is
        // normally reported by the driver with exit code 3. The kill is for a program whose event
        // loop no longer runs; the second wait collects its exit status.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
        }
        result.output = QString::fromLocal8Bit(process.readAll());
        // exitCode() has a meaning only after a normal exit, so a crash or a kill is turned into
        // -1.
        result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return result;
    }

private:
    // The state of the root after unpacking, taken once in SetUp() and compared in TearDown().
    std::map<QString, QString> root_before_;
};

TEST_F(PackageTest, HoldsTheProgramsTheirMenuEntriesAndIconsTheResourcesAndTheReadme) {
    for (const QString& path :
         {installed_programs + QStringLiteral("/logger"), installed_programs + QStringLiteral("/tandamo")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(QFileInfo(installed(path)).isExecutable());
    }
    for (const char* command : {"logger", "tandamo"}) {
        // Both sides are resolved to the real file. The link must lead to it inside the unpacked
        // root; an absolute link would point into the running system and fail here.
        const QFileInfo link(installed(QStringLiteral("/usr/bin/7zqk-") + QLatin1String(command)));
        EXPECT_EQ(link.canonicalFilePath(),
                  QFileInfo(installed(installed_programs + QStringLiteral("/") + QLatin1String(command)))
                      .canonicalFilePath());
        const QString entry = QStringLiteral("7zqk-%1.desktop").arg(QLatin1String(command));
        QFile desktop(installed(QStringLiteral("/usr/share/applications/") + entry));
        ASSERT_TRUE(desktop.open(QIODevice::ReadOnly)) << entry.toStdString();
        const QString text = QString::fromUtf8(desktop.readAll());
        EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n"))) << entry.toStdString();
        // The line breaks on both sides make the search match a whole line, not part of a longer
        // key or value.
        EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
        // The icon is given by theme name, without folder or extension, so it has to agree with
        // the name of the SVG file checked below.
        EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=7zqk-%1\n").arg(QLatin1String(command))));
        // The class of the program's windows.
        EXPECT_TRUE(text.contains(QStringLiteral("\nStartupWMClass=%1\n").arg(QLatin1String(command))));
        EXPECT_TRUE(QFileInfo(installed(QStringLiteral("/usr/share/icons/hicolor/scalable/apps/7zqk-%1.svg")
                                            .arg(QLatin1String(command))))
                        .isFile());
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(QStringLiteral("desktop-file-validate"), {desktop.fileName()});
        // Also fails when the tool is not installed, in which case errorString() says so.
        ASSERT_TRUE(validate.waitForFinished(30000))
            << "desktop-file-validate: " << validate.errorString().toStdString();
        const QString said = QString::fromLocal8Bit(validate.readAll());
        EXPECT_EQ(validate.exitCode(), 0) << said.toStdString();
        // The validator exits with 0 when it has only warnings or hints, so the exit code alone is
        // not enough and the output must be empty.
        EXPECT_EQ(said, QString()) << "hints or warnings";
        EXPECT_TRUE(
            QFileInfo(
                installed(QStringLiteral("/usr/share/man/man1/7zqk-%1.1.gz").arg(QLatin1String(command))))
                .isFile());
    }
    EXPECT_TRUE(QFileInfo(installed(data_dir + QStringLiteral("/resources"))).isDir());
    EXPECT_TRUE(QFileInfo(installed(data_dir + QStringLiteral("/resources/image/gambar.jpg"))).isFile());
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("/usr/share/doc/7zqk-station-tools/README.md"))).isFile());
}

// Debian's own checks of a package find no error, and the package carries its licence and the
// changelog of its version.
TEST_F(PackageTest, LintianFindsNoErrorAndTheLicenceAndChangelogAreThere) {
    QProcess lintian;
    // A display limit of 0 makes lintian print each occurrence of a tag instead of cutting the
    // list short.
    lintian.start(QStringLiteral("lintian"),
                  {QStringLiteral("--tag-display-limit"), QStringLiteral("0"), package_file});
    ASSERT_TRUE(lintian.waitForFinished(240000)) << "lintian: " << lintian.errorString().toStdString();
    const QString found = QString::fromLocal8Bit(lintian.readAllStandardOutput());
    // Only lines that start with "E: " count; warnings do not fail the test. The output is
    // searched instead of relying on the exit code.
    EXPECT_FALSE(QRegularExpression(QStringLiteral("^E: "), QRegularExpression::MultilineOption)
                     .match(found)
                     .hasMatch())
        << found.toStdString();

    const QString doc = installed(QStringLiteral("/usr/share/doc/7zqk-station-tools/"));
    QFile copyright(doc + QStringLiteral("copyright"));
    ASSERT_TRUE(copyright.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copyright.readAll().contains("License: GPL-3+"));
    QProcess changelog;
    // With -dc the text goes to standard output and the packed file stays as it is, which the
    // comparison in TearDown() requires.
    changelog.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), doc + QStringLiteral("changelog.gz")});
    ASSERT_TRUE(changelog.waitForFinished(30000));
    // The version is the part of the file name between the first and second underscore:
    // tools_1.2-1_amd64.deb would give 1.2-1. A changelog entry starts with the package name and
    // the version in brackets.
    EXPECT_TRUE(changelog.readAllStandardOutput().startsWith(
        QByteArrayLiteral("7zqk-station-tools (") +
        QFileInfo(package_file).fileName().section(QLatin1Char('_'), 1, 1).toUtf8() + ") "))
        << "the changelog's first entry is not the package's version";
}

// Every library that an installed program loads belongs to a package that the package depends on.
TEST_F(PackageTest, DependsOnThePackageOfEveryLibraryTheProgramsLoad) {
    // Returns standard output only, so a tool's complaints on standard error do not mix with the
    // lines parsed below.
    const auto output_of = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    };
    QStringList depends;
    // Each relation is cut at its first blank, which removes a version condition: "libc6 (>=
    // 2.34)" becomes "libc6". Of alternatives such as "a | b" only the first is kept.
    for (const QString& relation : output_of(QStringLiteral("dpkg-deb"),
                                             {QStringLiteral("-f"), package_file, QStringLiteral("Depends")})
                                       .split(QLatin1Char(','))) {
        depends.append(relation.trimmed().section(QLatin1Char(' '), 0, 0));
    }
    // The libraries the programs name themselves (those load their own, which their packages
    // declare), by the path they load from.
    std::map<QString, QString> needed_by; // library path -> the program needing it
    for (const char* program : {"logger", "tandamo"}) {
        const QString path = installed(installed_programs + QStringLiteral("/") + QLatin1String(program));
        // ldd tells where each library is found on this machine but also lists indirect ones;
        // readelf names only the direct ones. The two are combined below.
        const QString ldd = output_of(QStringLiteral("ldd"), {path});
        QRegularExpressionMatchIterator names =
            QRegularExpression(QStringLiteral("\\(NEEDED\\).*\\[(.+)\\]"))
                .globalMatch(output_of(QStringLiteral("readelf"), {QStringLiteral("-d"), path}));
        // Without this check, readelf output that the pattern does not match would leave nothing
        // to test and the test would pass.
        ASSERT_TRUE(names.hasNext()) << program;
        while (names.hasNext()) {
            const QString soname = names.next().captured(1);
            if (soname.startsWith(QStringLiteral("ld-linux"))) {
                continue; // the loader, part of libc6
            }
            // In a line such as "libm.so.6 => /lib/x86_64-linux-gnu/libm.so.6 (0x...)" the path up
            // to the blank is captured. The name is escaped because names like libstdc++.so.6
            // contain pattern characters. "not found" does not match, since a path must start with
            // a slash.
            const QRegularExpressionMatch found =
                QRegularExpression(
                    QStringLiteral("^\\s*%1 => (/\\S+)").arg(QRegularExpression::escape(soname)),
                    QRegularExpression::MultilineOption)
                    .match(ldd);
            ASSERT_TRUE(found.hasMatch()) << program << " cannot load " << soname.toStdString();
            // A library that both programs need keeps the name of the last one, which serves only
            // for the failure message.
            needed_by[found.captured(1)] = QLatin1String(program);
        }
    }
    // dpkg knows a library by the path it was installed under, /lib or /usr/lib: ask for both.
    QStringList paths;
    for (const auto& [library, program] : needed_by) {
        // For a path already under /usr this also asks for one starting with /usr/usr. dpkg
        // reports such misses on standard error, which output_of() leaves out.
        paths << library << QStringLiteral("/usr") + library;
    }
    std::map<QString, QString> owner; // library path -> package
    for (const QString& line : output_of(QStringLiteral("dpkg"), QStringList{QStringLiteral("-S")} + paths)
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A line reads "libc6:amd64: /lib/...". Searching for the colon together with the blank
        // and slash skips the one before the architecture.
        const qsizetype colon = line.indexOf(QStringLiteral(": /"));
        if (colon > 0) {
            QString path = line.mid(colon + 2);
            // ldd may have said /lib/... where dpkg knows /usr/lib/...; dropping the four
            // characters "/usr" restores the key used in needed_by.
            if (path.startsWith(QStringLiteral("/usr/lib/")) && !needed_by.count(path)) {
                path = path.mid(4);
            }
            // Drops the architecture, as Depends is compared by bare package name: "libc6:amd64"
            // becomes "libc6".
            owner[path] = line.left(colon).section(QLatin1Char(':'), 0, 0);
        }
    }
    for (const auto& [library, program] : needed_by) {
        SCOPED_TRACE((program + QStringLiteral(" needs ") + library).toStdString());
        const auto it = owner.find(library);
        // Has to be an assertion that stops the test, because the next line reads through the
        // iterator.
        ASSERT_NE(it, owner.end()) << "from no package";
        EXPECT_TRUE(depends.contains(it->second)) << it->second.toStdString() << " is not in Depends";
    }
}

// What the issue asks of the installed programs: from their menu entries both work in ~/7ZQK,
// made by the first one started; the logger saves its contacts there and caches its lookups in
// the user's data folder; the card maker lists them.
TEST_F(PackageTest, MenuEntriesShareTheStationFolderAndTheCacheGoesToTheDataFolder) {
    FakeRegistry fake;
    fake.set_record(QStringLiteral("YB1AA"), {QStringLiteral("BUDI SANTOSO"), QStringLiteral("JAWA TIMUR")});
    const QString station = home + QStringLiteral("/7ZQK");

    // The home is still empty, so this run has to create the station folder itself, and with no
    // log there are no rows.
    const ProgramRun first =
        run(menu_command(QStringLiteral("7zqk-tandamo.desktop")), base.path(), QStringLiteral("list"));
    ASSERT_EQ(first.exit_code, 0) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(QStringLiteral("driver: rows=0"))) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(QStringLiteral("driver: desktop=7zqk-tandamo icon=7zqk-tandamo\n")))
        << first.output.toStdString();
    for (const char* folder : {"logs", "qsl_output", "image"}) {
        EXPECT_TRUE(QFileInfo(station + QStringLiteral("/") + QLatin1String(folder)).isDir()) << folder;
    }
    // Under .local/share because run() sets HOME but not XDG_DATA_HOME. The folder must still be
    // missing, since the card maker looks nothing up.
    const QString cache = home + QStringLiteral("/.local/share/7ZQK/logger/excent.dat");
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(cache).absolutePath())) << "made before it is needed";

    // Written only now because the first run made the folder it goes into. The event name decides
    // the log's file name, TEST.json, and registry_url sends the lookup to the local registry.
    const Json settings{{"event_name", "TEST"}, {"my_call", "YB0XYZ"},
                        {"operator", "YC1OP"},  {"my_grid", "OI33"},
                        {"freq", "7.135"},      {"mode", "SSB"},
                        {"band", "40m"},        {"registry_url", fake.base_url().toStdString()}};
    QFile settings_file(station + QStringLiteral("/settings.json"));
    ASSERT_TRUE(settings_file.open(QIODevice::WriteOnly));
    settings_file.write(common::to_house_json_bytes(settings));
    // Closing writes out the buffered bytes before the logger starts and reads them.
    settings_file.close();

    const ProgramRun logged =
        run(menu_command(QStringLiteral("7zqk-logger.desktop")), base.path(), QStringLiteral("log:YB1AA"));
    ASSERT_EQ(logged.exit_code, 0) << logged.output.toStdString();
    // The driver prints the name label once the lookup has answered, so the registry's name in the
    // output shows that the answer reached the window.
    EXPECT_TRUE(logged.output.contains(QStringLiteral("BUDI SANTOSO"))) << logged.output.toStdString();
    EXPECT_TRUE(logged.output.contains(QStringLiteral("driver: desktop=7zqk-logger icon=7zqk-logger\n")))
        << logged.output.toStdString();
    // One contact must cost exactly one request.
    EXPECT_EQ(fake.request_count(), 1);
    EXPECT_TRUE(QFileInfo(cache).isFile());
    QFile log(station + QStringLiteral("/logs/TEST.json"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("\"call\": \"YB1AA\""));
    EXPECT_TRUE(QFileInfo(station + QStringLiteral("/logs/TEST.adi")).isFile());

    // The same command as the first run, so the change from 0 rows to 1 comes from the contact the
    // logger saved in the shared folder.
    const ProgramRun listed =
        run(menu_command(QStringLiteral("7zqk-tandamo.desktop")), base.path(), QStringLiteral("list"));
    ASSERT_EQ(listed.exit_code, 0) << listed.output.toStdString();
    EXPECT_TRUE(listed.output.contains(QStringLiteral("driver: rows=1"))) << listed.output.toStdString();
}

// Returns nothing so that ASSERT_TRUE can be used. A failed save is recorded as a failure but ends
// only this helper, not the test that called it.
void write_picture(const QString& path, const QColor& color) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(160, 90, QImage::Format_RGB32);
    picture.fill(color);
    ASSERT_TRUE(picture.save(path, "JPEG")) << path.toStdString();
}

// The preview's corner colour printed by the driver, e.g. "#fe0000".
QColor preview_color(const QString& output) {
    // If the driver printed no colour, the result is an invalid QColor, which is_near() rejects.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("preview=(#[0-9a-f]{6})")).match(output);
    return match.hasMatch() ? QColor(match.captured(1)) : QColor();
}

// JPEG and scaling shift colours slightly, so each channel may differ by up to 23: red 183 passes
// for a wanted 200, 176 does not. The two test colours are 170 apart in red and blue and cannot be
// confused.
bool is_near(const QColor& shown, const QColor& wanted) {
    return shown.isValid() && std::abs(shown.red() - wanted.red()) < 24 &&
           std::abs(shown.green() - wanted.green()) < 24 && std::abs(shown.blue() - wanted.blue()) < 24;
}

// A background shipped in the installed resources, as a packager may add one.
class PackageWithBackgroundTest : public PackageTest {
protected:
    // Replaces the picture that the package ships with a plain red one. Running before the
    // snapshot, it does not count as a change.
    void extend_before_snapshot() override {
        write_picture(installed(data_dir + QStringLiteral("/resources/image/gambar.jpg")),
                      QColor(200, 30, 30));
    }
};

TEST_F(PackageWithBackgroundTest, CardBackgroundComesFromTheStationFolderThenTheInstalledResources) {
    const QStringList menu = menu_command(QStringLiteral("7zqk-tandamo.desktop"));
    const ProgramRun shipped = run(menu, base.path(), QStringLiteral("preview"));
    ASSERT_EQ(shipped.exit_code, 0) << shipped.output.toStdString();
    EXPECT_TRUE(is_near(preview_color(shipped.output), QColor(200, 30, 30))) << shipped.output.toStdString();

    // The red picture stays in the installed resources, so blue in the second run shows that the
    // station folder comes first, not merely that it is searched.
    write_picture(home + QStringLiteral("/7ZQK/image/gambar.jpg"), QColor(30, 30, 200));
    const ProgramRun own = run(menu, base.path(), QStringLiteral("preview"));
    ASSERT_EQ(own.exit_code, 0) << own.output.toStdString();
    EXPECT_TRUE(is_near(preview_color(own.output), QColor(30, 30, 200))) << own.output.toStdString();
}

TEST_F(PackageTest, FromATerminalAProgramWorksInTheCurrentFolder) {
    // Lies inside home, so what the program creates there does not disturb the check of the base
    // folder in TearDown().
    const QString folder = home + QStringLiteral("/somewhere");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Started through the link in /usr/bin and not through the menu entry; the working directory
    // is what decides where the files go.
    const ProgramRun started =
        run({installed(QStringLiteral("/usr/bin/7zqk-tandamo"))}, folder, QStringLiteral("list"));
    ASSERT_EQ(started.exit_code, 0) << started.output.toStdString();
    // The list must match exactly, so any other visible file or folder created at start would fail
    // the test.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("image"), QStringLiteral("logs"), QStringLiteral("qsl_output")}));
    // The folder in the home belongs to starts from the menu and must not appear here.
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/7ZQK")));
}

} // namespace
