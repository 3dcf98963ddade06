// SPDX-License-Identifier: GPL-3.0-or-later
// The card maker's main window on a 1,024 x 600 screen, with the programs' own theme.
#include "common/ui/theme.h"
#include "tandamo/ui/contact_list_model.h"
#include "tandamo/ui/contact_list_view.h"
#include "tandamo/ui/logger_app.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_workdir.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class NarrowWindowTest : public test_support::WorkdirTest {
protected:
    test_support::Recorders recorders;
};

QRect in_window(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// The list is wider than a 1,024-px window: it scrolls sideways, and each header label stays over
// its column as it does; the buttons of the status row stay inside the window.
TEST_F(NarrowWindowTest, TheListScrollsSidewaysUnderItsHeader) {
    common_ui::apply_theme(*qApp);
    QByteArray adif = "ADIF Export 7ZQK Logger\n<EOH>\n";
    for (int i = 0; i < 20; ++i) {
        adif += "<call:6>YB1ABC <mode:3>SSB <qso_date:8>20260505 <time_on:6>101500 <band:3>40m "
                "<freq:5>7.135 <EOR>\n";
    }
    workdir.write(QStringLiteral("logs/DAILY.adi"), adif);
    tandamo::LoggerApp app(recorders.services());
    app.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    EXPECT_LE(app.minimumSizeHint().width(), 1024);
    app.resize(1024, 510);
    QTest::qWait(0);
    ASSERT_EQ(app.width(), 1024);

    for (const char* name : {"settings_button", "batch_button", "publish_button"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(app.rect().contains(in_window(app.findChild<QPushButton*>(QLatin1String(name)))));
    }
    tandamo::ContactListView* list = app.contact_list();
    const QLabel* action = nullptr;
    for (const QLabel* label :
         app.findChild<QWidget*>(QStringLiteral("list_header"))->findChildren<QLabel*>()) {
        action = label->text() == QStringLiteral("ACTION") ? label : action;
    }
    ASSERT_NE(action, nullptr);
    QScrollBar* sideways = list->horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), 0);
    for (const int offset : {0, sideways->maximum()}) {
        SCOPED_TRACE(offset);
        sideways->setValue(offset);
        QTest::qWait(0);
        const QRect column = list->visualRect(list->model()->index(0, tandamo::ContactListModel::action));
        const int column_left = list->viewport()->mapTo(&app, column.topLeft()).x();
        EXPECT_EQ(in_window(action).left(), column_left);
    }
    // Fully scrolled, the last column's button is whole inside the list.
    EXPECT_TRUE(list->viewport()->rect().contains(list->button_rect(0)));
}

} // namespace
