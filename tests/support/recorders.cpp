// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/recorders.h"

#include <QTimeZone>
#include <algorithm>

namespace test_support {

namespace {
const char* kind_name(BoxCall::Kind kind) {
    switch (kind) {
    case BoxCall::Kind::information:
        return "information";
    case BoxCall::Kind::warning:
        return "warning";
    case BoxCall::Kind::error:
        return "error";
    case BoxCall::Kind::question:
        return "question";
    }
    // A value outside the four enumerators matches no case, falls out of the switch and prints as
    // "?".
    return "?";
}
} // namespace

// The parent is left out of the text just as operator== leaves it out of the comparison, so two
// calls that print alike but differ in parent still compare equal.
std::ostream& operator<<(std::ostream& out, const BoxCall& call) {
    return out << kind_name(call.kind) << "(\"" << call.title.toStdString() << "\", \""
               << call.text.toStdString() << "\")";
}

// These four build expected values for comparison with recorded calls. The parent stays null,
// which still matches a box opened on any widget because equality ignores it.
BoxCall information(const QString& title, const QString& text) {
    return {BoxCall::Kind::information, title, text};
}
BoxCall warning(const QString& title, const QString& text) {
    return {BoxCall::Kind::warning, title, text};
}
BoxCall error(const QString& title, const QString& text) {
    return {BoxCall::Kind::error, title, text};
}
BoxCall question(const QString& title, const QString& text) {
    return {BoxCall::Kind::question, title, text};
}

void RecordingMessageBoxes::record(BoxCall call) {
    // The call is stored before on_box runs, so a handler already finds it at the back of calls.
    // The handler gets this function's own copy, not the stored element: a handler that opens
    // another box makes calls grow, which may move its elements.
    calls.push_back(call);
    if (on_box) {
        on_box(call);
    }
}

void RecordingMessageBoxes::information(QWidget* parent, const QString& title, const QString& text) {
    record({BoxCall::Kind::information, title, text, parent});
}
void RecordingMessageBoxes::warning(QWidget* parent, const QString& title, const QString& text) {
    record({BoxCall::Kind::warning, title, text, parent});
}
void RecordingMessageBoxes::error(QWidget* parent, const QString& title, const QString& text) {
    record({BoxCall::Kind::error, title, text, parent});
}
common_ui::MessageBoxes::Answer
RecordingMessageBoxes::question_or_close(QWidget* parent, const QString& title, const QString& text) {
    // With no choice scripted, question() does the work and also records the box. That is why
    // record() comes only after this branch: placed before it, one box would be recorded twice.
    if (choices.empty()) {
        return question(parent, title, text) ? Answer::yes : Answer::no;
    }
    record({BoxCall::Kind::question, title, text, parent});
    const Answer answer = choices.front();
    choices.pop_front();
    return answer;
}

bool RecordingMessageBoxes::question(QWidget* parent, const QString& title, const QString& text) {
    // Recording comes before answers is looked at, so an on_box handler can still queue the answer
    // to this very question.
    record({BoxCall::Kind::question, title, text, parent});
    if (answers.empty()) {
        return default_answer;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

common::Status RecordingShell::open_folder(const QString& absolute_path) {
    // The call is recorded whether or not it is then made to fail, so calls holds attempts, not
    // successes. An empty fail_with means success.
    calls.push_back({ShellCall::Kind::open_folder, absolute_path, {}});
    return fail_with.isEmpty() ? common::Status::success() : common::Status::failure(fail_with);
}

common::Status RecordingShell::start_program(const QString& program, const QString& working_dir) {
    calls.push_back({ShellCall::Kind::start_program, program, working_dir});
    return fail_with.isEmpty() ? common::Status::success() : common::Status::failure(fail_with);
}

// Gives the paths in call order, with repeats kept and failed attempts included.
QStringList RecordingShell::opened_folders() const {
    QStringList result;
    for (const auto& call : calls) {
        if (call.kind == ShellCall::Kind::open_folder) {
            result << call.path;
        }
    }
    return result;
}

// Filters the same shared list as opened_folders(). Only the program is returned; its working
// directory has to be read from calls.
QStringList RecordingShell::started_programs() const {
    QStringList result;
    for (const auto& call : calls) {
        if (call.kind == ShellCall::Kind::start_program) {
            result << call.path;
        }
    }
    return result;
}

std::optional<QString> ScriptedColorPicker::pick(QWidget*, const QString& initial, const QString& title) {
    requests.emplace_back(initial, title);
    // A used-up script and a scripted empty optional both return nullopt, so the caller sees a
    // cancelled dialog either way. The size of requests tells how often it asked.
    if (answers.empty()) {
        return std::nullopt;
    }
    auto answer = answers.front();
    answers.pop_front();
    return answer;
}

FixedClock::FixedClock(QDateTime utc_time) : utc(std::move(utc_time)) {}

// Scripted values are returned as they stand, even outside the range; only the fallback is
// clamped. With fallback 12, a range of 1 to 6 gives 6 and one of 20 to 30 gives 20. The clamp
// needs low to be no greater than high.
int ScriptedRandom::uniform_int(int low, int high) {
    ranges.emplace_back(low, high);
    if (!values.empty()) {
        const int v = values.front();
        values.pop_front();
        return v;
    }
    return std::clamp(fallback, low, high);
}

} // namespace test_support

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads must live in the
// namespace of the Qt types, which these macros open when Qt is built with one.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[';
    // The separator goes before each element but the first, so a list of a and b prints as ["a",
    // "b"] and an empty one as [].
    for (qsizetype i = 0; i < list.size(); ++i) {
        *out << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    }
    *out << ']';
}
void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}
QT_END_NAMESPACE
