// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/temp_workdir.h"

#include "common/adif_writer.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

namespace test_support {

TempWorkdir::TempWorkdir() : previous_(QDir::currentPath()) {
    // ADIF headers carry the time they were written: a file written twice in a test must be the
    // same bytes whatever the clock did in between.
    common::set_adif_created_time_for_testing(QDateTime(QDate(2026, 5, 5), QTime(0, 0), QTimeZone::utc()));
    // ADD_FAILURE marks the test failed without stopping it; the early return leaves the current
    // directory as it was.
    if (!dir_.isValid()) {
        ADD_FAILURE() << "cannot create a temporary working directory";
        return;
    }
    QDir::setCurrent(dir_.path());
}

TempWorkdir::~TempWorkdir() {
    // The destructor body runs before dir_ is destroyed, so the process has left the temporary
    // directory by the time QTemporaryDir removes it.
    QDir::setCurrent(previous_);
}

QString TempWorkdir::file(const QString& relative) const {
    // Built from dir_ rather than the current directory, so a test that changes directory still
    // reaches the same files.
    return QDir(dir_.path()).filePath(relative);
}

void TempWorkdir::write(const QString& relative, const QByteArray& bytes) const {
    const QString target = file(relative);
    // The result of mkpath is not checked here; a missing parent directory shows up as a failed
    // open below.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile f(target);
    // A write of fewer bytes than given counts as a failure too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write " << target.toStdString();
    }
}

QByteArray TempWorkdir::read(const QString& relative) const {
    QFile f(file(relative));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << relative.toStdString();
        // An empty file returns the same value, but without a recorded failure.
        return {};
    }
    return f.readAll();
}

bool TempWorkdir::exists(const QString& relative) const {
    return QFileInfo::exists(file(relative));
}

QStringList TempWorkdir::list(const QString& relative) const {
    // Without the Hidden flag, dot files would be missing from the list.
    return QDir(file(relative)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QString test_data_path(const QString& name) {
    // The macro must expand to a string literal, since it is joined to "/" at compile time.
    return QStringLiteral(STATION_TEST_DATA_DIR "/") + name;
}

QByteArray test_data(const QString& name) {
    QFile f(test_data_path(name));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing test data " << name.toStdString();
        return {};
    }
    return f.readAll();
}

} // namespace test_support
