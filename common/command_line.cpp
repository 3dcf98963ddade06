// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/command_line.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace common {

namespace {

// Turns a program's arguments into a decision (run, print something or fail) and carries it out.
// parse keeps the arguments and fills in the error, language and station folder that print and
// enter_station_folder work from, so it comes first; windowless_job_path calls it itself. Texts
// are translated while the parser is built, which is why print builds it anew.
const QString station_folder_option = QStringLiteral("station-folder");
const QString lang_option = QStringLiteral("lang");

void write(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

CommandLine::CommandLine(QString command, const char* description, AddOptions add_own_options)
    : command_(std::move(command)), description_(description), add_own_options_(std::move(add_own_options)) {
    build_parser();
}

// Runs at construction and again in print, so add_own_options_ is called more than once, each time
// on a fresh parser. The earlier parser is destroyed: a reference taken from parser() before does
// not outlive print.
void CommandLine::build_parser() {
    parser_ = std::make_unique<QCommandLineParser>();
    parser_->setApplicationDescription(QCoreApplication::translate("CommandLine", description_));
    parser_->addHelpOption();
    parser_->addVersionOption();
    parser_->addOption(QCommandLineOption(
        station_folder_option,
        QCoreApplication::translate("CommandLine", "Bekerja di folder stasiun DIR (dibuat bila belum ada) "
                                                   "alih-alih folder saat ini."),
        QStringLiteral("DIR")));
    parser_->addOption(QCommandLineOption(
        lang_option, QCoreApplication::translate("CommandLine", "Bahasa tampilan: id atau en."),
        QStringLiteral("id|en")));
    if (add_own_options_) {
        add_own_options_(*parser_);
    }
}

CommandLine::Next CommandLine::parse(const QStringList& arguments) {
    // print passes arguments_ itself, so this may be a self-assignment, which leaves the list as
    // it is. The results are cleared because one object can parse several times.
    arguments_ = arguments;
    error_.clear();
    station_folder_.clear();
    language_.clear();
    if (!parser_->parse(arguments)) {
        // Qt's own text where it knows more (a missing value), ours for the common case.
        error_ = parser_->unknownOptionNames().isEmpty()
                     ? parser_->errorText()
                     : QCoreApplication::translate("CommandLine", "Opsi tidak dikenal: %1")
                           .arg(parser_->unknownOptionNames().join(QStringLiteral(", ")));
        return Next::fail;
    }
    // --help-all would add Qt's own options, of little use to an operator: the same help.
    if (parser_->isSet(QStringLiteral("help")) || parser_->isSet(QStringLiteral("help-all"))) {
        return Next::print_help;
    }
    if (parser_->isSet(QStringLiteral("version"))) {
        return Next::print_version;
    }
    // Comes after help and version, so "--help extra" still prints the help, while an unknown
    // option has already failed above.
    if (!parser_->positionalArguments().isEmpty()) {
        error_ = QCoreApplication::translate("CommandLine", "Argumen tidak dikenal: %1")
                     .arg(parser_->positionalArguments().join(QLatin1Char(' ')));
        return Next::fail;
    }
    language_ = parser_->value(lang_option);
    // Without the option the value is empty and accepted; isSet tells that from "--lang=", which
    // fails.
    if (parser_->isSet(lang_option) && language_ != QStringLiteral("id") &&
        language_ != QStringLiteral("en")) {
        error_ = QCoreApplication::translate("CommandLine", "Bahasa tidak dikenal: %1 (id atau en)")
                     .arg(language_);
        language_.clear();
        return Next::fail;
    }
    station_folder_ = parser_->value(station_folder_option);
    // An empty folder later means "not given", so "--station-folder=" must fail here or the
    // program would quietly stay in the current folder.
    if (parser_->isSet(station_folder_option) && station_folder_.isEmpty()) {
        error_ = QCoreApplication::translate("CommandLine", "Folder stasiun kosong.");
        return Next::fail;
    }
    return Next::run;
}

int CommandLine::print(Next next) {
    // Made again, so that the texts come in the language installed since the parse.
    build_parser();
    // Makes error_ again in the present language; the result is ignored, as `next` already holds
    // the decision.
    parse(arguments_);
    switch (next) {
    case Next::print_help:
        write(stdout, parser_->helpText());
        return 0;
    case Next::print_version:
        write(stdout,
              command_ + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QLatin1Char('\n'));
        return 0;
    case Next::fail:
        write(stderr, command_ + QStringLiteral(": ") + error_ + QLatin1Char('\n') +
                          QCoreApplication::translate("CommandLine", "Lihat %1 --help.").arg(command_) +
                          QLatin1Char('\n'));
        return 2;
    case Next::run:
        break;
    }
    return 0;
}

std::optional<QString> CommandLine::enter_station_folder() const {
    if (station_folder_.isEmpty()) {
        return std::nullopt;
    }
    // A relative folder counts from the current one, which the next step changes: a second call
    // with "log" would end in "log/log".
    const QString folder = QDir(expand_home(station_folder_)).absolutePath();
    if (!QDir().mkpath(folder) || !QDir::setCurrent(folder)) {
        return QCoreApplication::translate("CommandLine", "Folder stasiun %1 tidak dapat dibuat atau dibuka.")
            .arg(QDir::toNativeSeparators(folder));
    }
    return std::nullopt;
}

QString CommandLine::windowless_job_path(int argc, char** argv, const QString& option) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    // Help, version and errors give an empty path too, and nothing is printed here; the caller's
    // ordinary start has to report them.
    if (parse(arguments) != Next::run || !parser().isSet(option)) {
        return {};
    }
    // Qt reads this variable when the GUI application object is made, so the call must come before
    // that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return QDir::current().absoluteFilePath(parser().value(option));
}

QString expand_home(const QString& path) {
    if (path == QStringLiteral("~")) {
        return QDir::homePath();
    }
    if (path.startsWith(QStringLiteral("~/"))) {
        // mid(1) keeps the slash, so "~/log" becomes the home folder plus "/log"; "~other/log"
        // does not match and is returned unchanged.
        return QDir::homePath() + path.mid(1);
    }
    return path;
}

} // namespace common
