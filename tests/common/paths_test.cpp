// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/paths.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_workdir.h"

#include <QStandardPaths>
#include <gtest/gtest.h>
#include <unistd.h>

using test_support::WorkdirTest;

namespace {

// A program folder counts as installed only inside the package's own layout; a build tree or a
// copied folder keeps its files beside the executable as ever.
TEST_F(WorkdirTest, InstalledProgramsKeepTheCacheInTheUserDataFolder) {
    // Asked from Qt rather than written out, because the folder depends on the user and platform
    // that the test runs under.
    const QString user_data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    struct Case {
        const char* what;
        QStringList folders; // made under the working folder
        QString program_dir;
        bool installed;
    };
    // An installed layout takes two things at once: a program folder with the package's name under
    // libexec, and the package's folder under the share folder beside that libexec. The last two
    // rows each leave out one of the two.
    const Case cases[] = {
        {"build tree", {"build/bin"}, "build/bin", false},
        {"installed",
         {"usr/libexec/7zqk-station-tools", "usr/share/7zqk-station-tools/resources"},
         "usr/libexec/7zqk-station-tools",
         true},
        {"package folder name without the data folder",
         {"opt/libexec/7zqk-station-tools"},
         "opt/libexec/7zqk-station-tools",
         false},
        {"data folder beside another program folder",
         {"usr/libexec/other", "usr/share/7zqk-station-tools"},
         "usr/libexec/other",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& folder : c.folders) {
            // Folders pile up in one working folder from row to row. The third row therefore lives
            // under opt: under usr it would find the data folder made for the second row.
            ASSERT_TRUE(common::ensure_folder(workdir.file(folder)));
        }
        const QString program_dir = workdir.file(c.program_dir);
        const QString data = common::installed_data_dir(program_dir);
        // An empty string is the answer for "not installed".
        EXPECT_EQ(data,
                  c.installed ? workdir.file(QStringLiteral("usr/share/7zqk-station-tools")) : QString());
        EXPECT_EQ(common::program_data_dir(program_dir), c.installed ? user_data : program_dir);
    }
}

TEST_F(WorkdirTest, AProgramFolderThatIsNotWritableKeepsTheCacheInTheUserDataFolder) {
    // The permission bits taken away below do not stop root, so the case cannot be set up for that
    // user.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into any folder";
    }
    const QString program_dir = workdir.file(QStringLiteral("bin"));
    ASSERT_TRUE(common::ensure_folder(program_dir));
    // Without the write bit no file can be created in the folder, though it can still be listed
    // and entered.
    QFile::setPermissions(program_dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(common::program_data_dir(program_dir),
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // The check above is an EXPECT, so a failure there still reaches this line and the folder gets
    // its write bit back.
    QFile::setPermissions(program_dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
