// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace common {

// The options both programs take: --help, --version, --station-folder DIR and --lang id|en. A
// program adds its own through `add_own_options` and reads them from `parser()` after `parse`.
// Parsing needs no application object, so that a program can decide before it makes one whether
// it is to open a window at all.
class CommandLine {
public:
    using AddOptions = std::function<void(QCommandLineParser&)>;

    // What the arguments ask for.
    enum class Next { run, print_help, print_version, fail };

    // `command` names the program in the texts (e.g. "7zqk-logger"); `description` is a text
    // marked with QT_TRANSLATE_NOOP("CommandLine", ...), translated when printed.
    CommandLine(QString command, const char* description, AddOptions add_own_options = {});

    Next parse(const QStringList& arguments);

    // Prints the help or the version to stdout, or the error with a hint to stderr, in the
    // language of the translators installed by then; returns the exit status (0, or 2 for an
    // error). Needs a QCoreApplication.
    int print(Next next);

    // As given on the command line: empty when not given.
    QString station_folder() const { return station_folder_; }
    QString language() const { return language_; }
    const QCommandLineParser& parser() const { return *parser_; }

    // For a program's own option `option` that runs a job without a window (an import, a
    // publish): the absolute path its value names, taken from where the command was given, before
    // --station-folder changes the current folder; empty when `argv` does not ask for that job.
    // Such a job has no display, so the platform is set offscreen unless one is chosen.
    QString windowless_job_path(int argc, char** argv, const QString& option);

    // Makes the station folder when missing and makes it the current folder. A leading "~" stands
    // for the home folder, as a menu entry cannot have it expanded. Returns the error to show, if any.
    std::optional<QString> enter_station_folder() const;

private:
    void build_parser();

    QString command_;
    const char* description_;
    AddOptions add_own_options_;
    std::unique_ptr<QCommandLineParser> parser_;
    QStringList arguments_;
    QString error_;
    QString station_folder_;
    QString language_;
};

// The folder `path` names, with a leading "~" or "~/" taken as the home folder.
QString expand_home(const QString& path);

} // namespace common
