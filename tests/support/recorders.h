// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/clock.h"
#include "common/ui/services.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

class QWidget;

namespace test_support {

struct BoxCall {
    enum class Kind { information, warning, error, question };
    Kind kind;
    QString title;
    QString text;
    QWidget* parent = nullptr;

    bool operator==(const BoxCall& other) const {
        return kind == other.kind && title == other.title && text == other.text;
    }
};
std::ostream& operator<<(std::ostream& out, const BoxCall& call);

BoxCall information(const QString& title, const QString& text);
BoxCall warning(const QString& title, const QString& text);
BoxCall error(const QString& title, const QString& text);
BoxCall question(const QString& title, const QString& text);

// Records every box; questions take their answers from `answers` (front first), else
// `default_answer`. `on_box` runs inside each box, as a modal box would let events run.
class RecordingMessageBoxes final : public common_ui::MessageBoxes {
public:
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
    bool question(QWidget* parent, const QString& title, const QString& text) override;
    // Takes its answer from `choices` (front first), else from `answers` as yes or no.
    Answer question_or_close(QWidget* parent, const QString& title, const QString& text) override;

    std::vector<BoxCall> calls;
    std::deque<bool> answers;
    std::deque<Answer> choices;
    bool default_answer = true;
    std::function<void(const BoxCall&)> on_box;

private:
    void record(BoxCall call);
};

struct ShellCall {
    enum class Kind { open_folder, start_program };
    Kind kind;
    QString path;
    QString working_dir;
};

class RecordingShell final : public common_ui::DesktopShell {
public:
    common::Status open_folder(const QString& absolute_path) override;
    common::Status start_program(const QString& program, const QString& working_dir) override;

    std::vector<ShellCall> calls;
    // When set, every call fails with this message.
    QString fail_with;

    QStringList opened_folders() const;
    QStringList started_programs() const;
};

// Answers with the scripted colours (front first); an empty optional is a cancelled dialog.
class ScriptedColorPicker final : public common_ui::ColorPicker {
public:
    std::optional<QString> pick(QWidget* parent, const QString& initial, const QString& title) override;

    std::deque<std::optional<QString>> answers;
    std::vector<std::pair<QString, QString>> requests; // initial colour, title
};

class FixedClock final : public common::Clock {
public:
    explicit FixedClock(QDateTime utc = QDateTime(QDate(2026, 5, 5), QTime(10, 20, 30), QTimeZone::utc()));
    QDateTime now_utc() const override { return utc; }
    QDateTime now_local() const override { return utc.toLocalTime(); }
    void advance(int seconds) { utc = utc.addSecs(seconds); }
    QDateTime utc;
};

// Returns the scripted numbers (front first), then `fallback` clamped into the range.
class ScriptedRandom final : public common::RandomSource {
public:
    int uniform_int(int low, int high) override;
    std::deque<int> values;
    int fallback = 12;
    std::vector<std::pair<int, int>> ranges;
};

// All recorders together, and the Services that point at them.
struct Recorders {
    RecordingMessageBoxes boxes;
    RecordingShell shell;
    ScriptedColorPicker colors;
    FixedClock clock;
    ScriptedRandom random;

    common_ui::Services services() { return common_ui::Services{&boxes, &shell, &colors, &clock, &random}; }
};

} // namespace test_support

// Printers so that failures show Qt text.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QStringList& list, std::ostream* out);
void PrintTo(const QByteArray& bytes, std::ostream* out);
QT_END_NAMESPACE
