// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_support {

// A fresh, empty working directory for each test; the previous current directory is restored.
class TempWorkdir {
public:
    TempWorkdir();
    ~TempWorkdir();
    TempWorkdir(const TempWorkdir&) = delete;
    TempWorkdir& operator=(const TempWorkdir&) = delete;

    QString path() const { return dir_.path(); }
    // Absolute path of `relative` inside the working directory.
    QString file(const QString& relative) const;

    void write(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;
    // Names of the entries in `relative` (sorted), without "." and "..".
    QStringList list(const QString& relative = QStringLiteral(".")) const;

private:
    QTemporaryDir dir_;
    QString previous_;
};

// GoogleTest fixture base that runs every test inside a TempWorkdir.
class WorkdirTest : public ::testing::Test {
protected:
    TempWorkdir workdir;
};

// Contents of a file in tests/data.
QByteArray test_data(const QString& name);
QString test_data_path(const QString& name);

} // namespace test_support
