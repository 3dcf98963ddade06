// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/card_index.h"
#include "tandamo/cards/file_stamp.h"
#include "tests/support/temp_workdir.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using tandamo::CardIndex;

class CardIndexTest : public test_support::WorkdirTest {
protected:
    QString folder() const { return QDir(workdir.path()).absoluteFilePath("qsl_output"); }

    // A card file in the folder and its stamp as the index stores it.
    QByteArray card(const char* file) {
        workdir.write(QStringLiteral("qsl_output/%1").arg(QLatin1String(file)), "card");
        const auto stamp = tandamo::stamp_of(QDir(folder()).filePath(QLatin1String(file)));
        EXPECT_TRUE(stamp.has_value());
        return QByteArray::number(qlonglong(stamp->size)) + ", \"modified\": " +
               QByteArray::number(qlonglong(stamp->modified));
    }
};

// What a stored index lists: only cards whose file is still the one written, and nothing from an
// index that cannot be read.
TEST_F(CardIndexTest, ListsTheCardsWhoseFilesAreAsWritten) {
    const QByteArray a = card("QSL_A.pdf");
    const QByteArray b = card("QSL_B.pdf");
    QByteArray nul_inside = "{\"QSL_A.pdf\": {\"size\": " + a + ", \"contacts\": [\"a1\"]}}";
    nul_inside.append('\0');
    nul_inside.append("{}");
    struct Case {
        const char* what;
        QByteArray index;
        QStringList listed; // of "a1", "a2", "b1"
    };
    const Case cases[] = {
        {"both cards", "{\"QSL_A.pdf\": {\"size\": " + a + ", \"contacts\": [\"a1\", \"a2\"]}, \"QSL_B.pdf\": {\"size\": " + b +
                           ", \"contacts\": [\"b1\"]}}",
         {"a1", "a2", "b1"}},
        {"a card replaced since", "{\"QSL_A.pdf\": {\"size\": 99, \"modified\": 1, \"contacts\": [\"a1\"]}, \"QSL_B.pdf\": {\"size\": " +
                                      b + ", \"contacts\": [\"b1\"]}}",
         {"b1"}},
        {"a card deleted since", "{\"QSL_GONE.pdf\": {\"size\": " + a + ", \"contacts\": [\"a1\"]}}", {}},
        {"a stamp that is no whole number", "{\"QSL_A.pdf\": {\"size\": \"4\", \"modified\": 1.5, \"contacts\": [\"a1\"]}}", {}},
        {"keys that are not text are left out", "{\"QSL_A.pdf\": {\"size\": " + a + ", \"contacts\": [1, \"a2\", null]}}", {"a2"}},
        {"no index object", "[1, 2]", {}},
        {"text after the index", "{\"QSL_A.pdf\": {\"size\": " + a + ", \"contacts\": [\"a1\"]}} x", {}},
        {"a NUL byte after the index", nul_inside, {}},
        {"invalid JSON", "{\"QSL_A.pdf\": {", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        workdir.write("qsl_output/" + CardIndex::file_name(), c.index);
        const CardIndex index = CardIndex::load(folder());
        QStringList listed;
        for (const char* key : {"a1", "a2", "b1"}) {
            if (index.lists(QLatin1String(key))) {
                listed << QLatin1String(key);
            }
        }
        EXPECT_EQ(listed, c.listed);
    }
}

// A new record keeps the cards already listed that are still as written, forgets the others, and
// takes the new ones with their stamps now; the index read back lists what was recorded.
TEST_F(CardIndexTest, RecordKeepsTheCardsStillAsWrittenAndAddsTheNewOnes) {
    const QByteArray a = card("QSL_A.pdf");
    workdir.write("qsl_output/" + CardIndex::file_name(),
                  "{\"QSL_A.pdf\": {\"size\": " + a +
                      ", \"contacts\": [\"a1\"]}, \"QSL_OLD.pdf\": {\"size\": 1, \"modified\": 2, \"contacts\": [\"o1\"]}}");
    card("QSL_B.pdf");
    ASSERT_TRUE(CardIndex::record(folder(), {{"QSL_B.pdf", {"b1", "b2"}}, {"QSL_MISSING.pdf", {"m1"}}}).ok());
    const CardIndex index = CardIndex::load(folder());
    EXPECT_TRUE(index.holds("QSL_A.pdf", {"a1"}));
    EXPECT_TRUE(index.holds("QSL_B.pdf", {"b1", "b2"}));
    EXPECT_FALSE(index.holds("QSL_B.pdf", {"b2", "b1"}));
    EXPECT_FALSE(index.lists("o1"));
    EXPECT_FALSE(index.lists("m1"));
    const QByteArray stored = workdir.read("qsl_output/" + CardIndex::file_name());
    EXPECT_FALSE(stored.contains("QSL_OLD.pdf")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("QSL_MISSING.pdf")) << stored.toStdString();
}

} // namespace
