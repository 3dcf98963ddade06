// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/message_boxes.h"

#include <QMessageBox>
#include <QPushButton>

namespace common_ui {

void QtMessageBoxes::information(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
}

void QtMessageBoxes::warning(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::warning(parent, title, text);
}

void QtMessageBoxes::error(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::critical(parent, title, text);
}

// QMessageBox::about shows the parent window's icon when it has one, unlike the base class's
// fallback to information().
void QtMessageBoxes::about(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::about(parent, title, text);
}

// Comparing with Yes makes closing the box count as no; a caller that must tell the two apart uses
// question_or_close.
bool QtMessageBoxes::question(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

MessageBoxes::Answer QtMessageBoxes::question_or_close(QWidget* parent, const QString& title,
                                                       const QString& text) {
    // NoButton starts the box without standard buttons, so that the ones added below carry their
    // own Indonesian texts.
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("Ya"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("Tidak"), QMessageBox::NoRole);
    // Closing the box or Escape is its own answer: a hidden button takes it, as the box would
    // otherwise count a close as "Tidak".
    QPushButton* closed = box.addButton(QMessageBox::Cancel);
    closed->hide();
    box.setEscapeButton(closed);
    box.setDefaultButton(yes);
    // The return value of exec() is of no use with custom buttons, so the answer is read from
    // clickedButton().
    box.exec();
    if (box.clickedButton() == yes) {
        return Answer::yes;
    }
    // The condition covers both comparisons: the hidden button or no button at all means closed,
    // and only "Tidak" is left for no.
    return box.clickedButton() == closed || box.clickedButton() == nullptr ? Answer::closed : Answer::no;
}

} // namespace common_ui
