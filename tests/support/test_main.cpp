// SPDX-License-Identifier: GPL-3.0-or-later
// GoogleTest main with a QApplication on the offscreen platform, so that tests can drive the real
// windows headless.
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keep the tests from reading or writing the developer's own Qt settings.
    qputenv("XDG_CONFIG_HOME", "/tmp/station-tests-config");
    QLocale::setDefault(QLocale::c());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
