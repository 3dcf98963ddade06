// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace common_ui {

// Modal message boxes of the four kinds. Windows call these instead of QMessageBox directly, so
// that tests can record them and script the answers.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    // true for "yes".
    virtual bool question(QWidget* parent, const QString& title, const QString& text) = 0;

    // A yes/no question ("Ya", "Tidak") whose box may also be closed without an answer.
    enum class Answer { yes, no, closed };
    virtual Answer question_or_close(QWidget* parent, const QString& title, const QString& text) {
        return question(parent, title, text) ? Answer::yes : Answer::no;
    }

    // The About box of a program, with its icon.
    virtual void about(QWidget* parent, const QString& title, const QString& text) {
        information(parent, title, text);
    }
};

class QtMessageBoxes final : public MessageBoxes {
public:
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
    bool question(QWidget* parent, const QString& title, const QString& text) override;
    Answer question_or_close(QWidget* parent, const QString& title, const QString& text) override;
    void about(QWidget* parent, const QString& title, const QString& text) override;
};

} // namespace common_ui
