// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/ui/contact_list_model.h"
#include "tandamo/ui/contact_list_view.h"
#include "tests/support/temp_workdir.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <random>

namespace {

using tandamo::ContactListModel;
using tandamo::ContactListView;
namespace list_layout = tandamo::list_layout;

class ContactListViewTest : public test_support::WorkdirTest {
protected:
    // `count` contacts whose names cycle through `names`; the newest row is the last contact.
    void fill(int count, const QStringList& names) {
        std::vector<tandamo::AdifContact> contacts = write_names(count, names);
        model.set_contacts(std::move(contacts), tandamo::NameIndex::load(workdir.file("names.json")),
                           workdir.file("qsl_output"));
    }

    // The contacts, with their names in "names.json".
    std::vector<tandamo::AdifContact> write_names(int count, const QStringList& names) {
        std::vector<tandamo::AdifContact> contacts;
        common::Json log = common::Json::array();
        for (int i = 0; i < count; ++i) {
            const std::string call = "YB" + std::to_string(i) + "ABC";
            contacts.push_back({{"CALL", call}, {"QSO_DATE", "20260505"}});
            log.push_back({{"call", call}, {"name", names[i % names.size()].toStdString()}});
        }
        workdir.write("names.json", QByteArray::fromStdString(log.dump()));
        return contacts;
    }

    void SetUp() override {
        view.resize(1110, 560);
        view.show();
    }

    ContactListModel model;
    ContactListView view;
};

// Long names wrap onto more lines and their rows grow; every row's height is the one its name asks
// for, on lists short enough to measure on one thread and long enough to measure on several.
TEST_F(ContactListViewTest, EveryRowIsAsTallAsItsWrappedName) {
    const QStringList names = {QStringLiteral("Budi Santoso"),
                               QStringLiteral("Muhammad Rizky Pratama Wibowo"), QStringLiteral("Siti"),
                               QStringLiteral("Raden Mas Haryo Bagus Setiawan Kusumonegoro Adiningrat")};
    view.set_model(&model);
    for (const int count : {7, 20000}) {
        QSignalSpy fitted(&view, &ContactListView::row_heights_fitted);
        fill(count, names);
        // A long list measures its rows below the first screens on other threads.
        EXPECT_EQ(view.fitting_rows(), count > 1000);
        if (view.fitting_rows()) {
            ASSERT_TRUE(fitted.wait(60000));
        }
        EXPECT_FALSE(view.fitting_rows());
        int total = 0;
        for (int row = 0; row < count; ++row) {
            ASSERT_EQ(view.rowHeight(row), view.delegate()->row_height_for(model.name_at(row)))
                << count << " " << row;
            total += view.rowHeight(row);
        }
        EXPECT_EQ(view.verticalHeader()->length(), total);
        // Scrolled to the end, the oldest contact's row is the last one on screen.
        if (total > view.viewport()->height()) {
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
            EXPECT_EQ(view.rowAt(view.viewport()->height() - 1), count - 1);
        }
        // The first contact is the last row.
        const int newest = count - 1;
        const int one_line = list_layout::row_height + list_layout::row_gap;
        EXPECT_EQ(view.rowHeight(newest), one_line);
        EXPECT_GT(view.rowHeight(newest - 1), one_line);
        EXPECT_GT(view.rowHeight(newest - 3), view.rowHeight(newest - 1));
    }
}

// A list shown before its names are read: empty name cells and one-line rows, then the names in
// one update without a reset, every row as tall as its name, and the row at the top kept in place.
TEST_F(ContactListViewTest, NamesArrivingAfterTheContactsFillTheListAndKeepItsTopRow) {
    const QStringList names = {QStringLiteral("Raden Mas Haryo Bagus Setiawan Kusumonegoro Adiningrat"),
                               QStringLiteral("Siti")};
    view.set_model(&model);
    const int count = 20000;
    model.set_contacts(tandamo::AdifContacts::from_list(write_names(count, names)),
                       workdir.file("qsl_output"));
    EXPECT_TRUE(model.names_pending());
    EXPECT_TRUE(view.fitting_rows());
    const int one_line = list_layout::row_height + list_layout::row_gap;
    for (const int row : {0, 1, count - 1}) {
        EXPECT_EQ(model.index(row, ContactListModel::name).data().toString(), QString());
        EXPECT_EQ(view.rowHeight(row), one_line);
    }
    // Scrolled a little into a row past the first screens.
    const int top = 300;
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.verticalScrollBar()->maximum() > 0; }));
    view.verticalScrollBar()->setValue(view.verticalHeader()->sectionPosition(top) + 7);
    ASSERT_EQ(view.rowAt(0), top);
    // The card marks are read on a worker and change the ACTION column when they come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.marks_pending(); }));

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy fitted(&view, &ContactListView::row_heights_fitted);
    const tandamo::NameIndex index = tandamo::NameIndex::load(workdir.file("names.json"));
    model.set_names(index);
    EXPECT_FALSE(model.names_pending());
    ASSERT_TRUE(fitted.wait(60000));
    EXPECT_FALSE(view.fitting_rows());
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.front().at(0).value<QModelIndex>(), model.index(0, ContactListModel::name));
    EXPECT_EQ(changed.front().at(1).value<QModelIndex>(), model.index(count - 1, ContactListModel::name));

    EXPECT_EQ(model.index(count - 1, ContactListModel::name).data().toString(), names[0]);
    EXPECT_EQ(model.index(0, ContactListModel::name).data().toString(), names[1]);
    for (int row = 0; row < count; ++row) {
        ASSERT_EQ(view.rowHeight(row), view.delegate()->row_height_for(model.name_at(row))) << row;
    }
    EXPECT_GT(view.rowHeight(count - 1), one_line);
    EXPECT_EQ(view.rowAt(0), top);
    EXPECT_EQ(view.verticalScrollBar()->value() - view.verticalHeader()->sectionPosition(top), 7);
}

// The height a name's row needs: one line when the name is no wider than the cell's wrap width (as
// the font's whole-pixel metrics round it), else its lines laid out in the cell as they are painted.
int painted_height(const QString& name) {
    if (QFontMetrics(QApplication::font()).horizontalAdvance(name) <= list_layout::name_wrap) {
        return list_layout::row_height + list_layout::row_gap;
    }
    QTextLayout layout(name, QApplication::font());
    QTextOption option(Qt::AlignHCenter | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(list_layout::name_wrap);
        height += line.height();
    }
    layout.endLayout();
    return qMax(list_layout::row_height, qCeil(height) + 2 * list_layout::cell_padding) +
           list_layout::row_gap;
}

// Names of every length and kind, most of them words near the wrap width: each row as tall as its
// name's painted lines.
TEST_F(ContactListViewTest, ARowIsAsTallAsItsNamesPaintedLines) {
    const QStringList words = {"SITI", "Budi", "MUHAMMAD", "Rizky",  "AW",           "Wibowo",
                               "LTA",  "nur",  "IIII",     "WWWWWW", "Kusumonegoro", "H",
                               "17",   "Dr",   "TAVAYA",   "mmm",    "Adiningrat",   "R"};
    const QStringList odd = {QStringLiteral("Budi  Santoso"),
                             QStringLiteral(" Siti"),
                             QStringLiteral("Siti "),
                             QStringLiteral("Haji Muhammad-Rizky Pratama/Wibowo"),
                             QStringLiteral("H. M. Rizky"),
                             QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"),
                             QStringLiteral("\u00c9lodie Dupr\u00e9 Santoso Wibowo"),
                             QStringLiteral(""),
                             QStringLiteral("-")};
    std::mt19937 random(7);
    QStringList names = odd;
    for (int i = 0; i < 3000; ++i) {
        QStringList name;
        for (int w = 0, count = 1 + int(random() % 6); w < count; ++w) {
            name << words[qsizetype(random() % uint32_t(words.size()))];
        }
        names << name.join(u' ');
    }
    for (const QString& name : names) {
        ASSERT_EQ(view.delegate()->row_height_for(name), painted_height(name)) << name.toStdString();
    }
}

} // namespace

// An empty list whose contacts are still being read says so once the reading took half a second,
// and says nothing once they came.
TEST_F(ContactListViewTest, AnEmptyListSaysItIsLoadingUntilItsContactsCome) {
    view.set_model(&model);
    model.expect_contacts();
    view.viewport()->update();
    EXPECT_FALSE(view.showing_loading()) << "nothing is said of a reading done sooner";
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.showing_loading(); }, 10000));
    if (qEnvironmentVariableIsSet("LOOK_DIR")) {
        view.grab().save(qEnvironmentVariable("LOOK_DIR") + QStringLiteral("/list_loading.png"));
    }
    fill(3, {QStringLiteral("Siti")});
    EXPECT_FALSE(view.showing_loading());
    EXPECT_EQ(model.rowCount(), 3);
}
