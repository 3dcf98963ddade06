// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Answer = common_ui::MessageBoxes::Answer;

// Acts on the box once it is shown, from inside its own event loop.
void when_shown(const std::function<void(QMessageBox&)>& act) {
    // Call this before the box is opened, because the call that opens it returns only after the
    // answer. Until then the timer fires inside the box's own loop.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // The timer stops before `act` runs, so events handled during the act cannot start it
            // a second time. It is deleted later, not here, because its own signal is still being
            // delivered.
            timer->stop();
            timer->deleteLater();
            act(*box);
        }
    });
    // Repeats every 5 ms, as the box may not yet be the active modal window at the first tick.
    timer->start(5);
}

QAbstractButton* button_reading(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons()) {
        // Hidden buttons are passed over: a test may press only what a user can see.
        if (button->isVisible() && button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// The question whose box can be closed: "Ya", "Tidak", and a close or Escape that is neither.
TEST(QtMessageBoxes, QuestionOrCloseTellsTheThreeAnswersApart) {
    struct Case {
        const char* what;
        std::function<void(QMessageBox&)> act;
        Answer expected;
    };
    const Case cases[] = {
        {"Ya", [](QMessageBox& box) { button_reading(box, "Ya")->click(); }, Answer::yes},
        {"Tidak", [](QMessageBox& box) { button_reading(box, "Tidak")->click(); }, Answer::no},
        {"closed", [](QMessageBox& box) { box.close(); }, Answer::closed},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, Answer::closed},
    };
    common_ui::QtMessageBoxes boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList shown;
        // `shown` can be captured by reference because the box is answered before this loop body
        // ends.
        when_shown([&shown, act = c.act](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons()) {
                if (button->isVisible()) {
                    shown << button->text();
                }
            }
            // The act comes after the listing, since it closes the box and its buttons would no
            // longer be visible.
            act(box);
        });
        EXPECT_EQ(boxes.question_or_close(nullptr, "PDF QSL SEMUA", "Buat ulang 2 kartu yang sudah ada?"),
                  c.expected);
        // The order of the buttons depends on the platform's style, so they are sorted before the
        // comparison.
        shown.sort();
        EXPECT_EQ(shown, QStringList({"Tidak", "Ya"}));
    }
}

} // namespace
