// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of what the server sends: a notification's payload (a hint) and a row of the feed.
#include "logger/server/change_feed.h"

#include <gtest/gtest.h>

namespace {

// The event must be a string and the change a whole number: "1" and 1.5 are both refused. Further
// members and the order of members do not matter. Whatever cannot be read gives no hint, without
// an exception.
TEST(ChangeFeed, NotificationIsAHintOfEventAndNumberOrNothing) {
    struct Case {
        const char* payload;
        bool read;
        const char* event;
        qint64 change;
    };
    const std::vector<Case> cases = {
        {R"({"event" : "HUT81", "change" : 42})", true, "HUT81", 42},
        {R"({"change": 7, "event": "A B", "op": "delete", "id": 3})", true, "A B", 7},
        {R"({"op": "delete", "id": 3, "uuid": "x", "event": "HUT81"})", false, "", 0}, // a version 1 note
        {R"({"event": 5, "change": 1})", false, "", 0},
        {R"({"event": "X", "change": "1"})", false, "", 0},
        {R"({"event": "X", "change": 1.5})", false, "", 0},
        {R"(["event", "X"])", false, "", 0},
        {"not json", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        const auto hint = logger::read_change_hint(c.payload);
        // An assertion, so that a hint that should be absent ends the test before its members are
        // compared.
        ASSERT_EQ(hint.has_value(), c.read);
        if (hint) {
            EXPECT_EQ(hint->event.toStdString(), c.event);
            EXPECT_EQ(hint->change, c.change);
        }
    }
}

// One good row of 21 text columns: eight about the change (0 to 7), then the contact's thirteen
// members from date (8) to grid (20). The tests below address columns by these indexes.
QStringList row_fields() {
    return {QStringLiteral("12"),       QStringLiteral("40"),
            QStringLiteral("2"),        QStringLiteral("6f0c2f5e-3b1a-4c1e-9a57-0c6e4b7f2d11"),
            QStringLiteral("YB0PG1"),   QStringLiteral("f"),
            QStringLiteral("YB0PG1"),   QStringLiteral("op8a"),
            QStringLiteral("20260505"), QStringLiteral("101500"),
            QStringLiteral("101512"),   QStringLiteral("YC1ABC"),
            QStringLiteral("BUDI"),     QStringLiteral("JAWA BARAT"),
            QStringLiteral("YB0OP"),    QStringLiteral("SSB"),
            QStringLiteral("40M"),      QStringLiteral("7.135"),
            QStringLiteral("59"),       QStringLiteral("59"),
            QStringLiteral("")};
}

TEST(ChangeFeed, RowIsReadFromItsColumnsOrRefused) {
    const auto row = logger::parse_server_row(row_fields());
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->id, 12);
    EXPECT_EQ(row->change, 40);
    EXPECT_EQ(row->revision, 2);
    // Column 5 holds "f". The word "true" is refused in the cases below, so the long spelling is
    // not accepted.
    EXPECT_FALSE(row->removed);
    EXPECT_EQ(row->changed_login, QStringLiteral("op8a"));
    EXPECT_EQ(row->record.size(), 13u);
    EXPECT_EQ(row->record["call"], "YC1ABC");
    EXPECT_EQ(row->record.begin().key(), "date"); // the log's order of members

    struct Case {
        int field;
        const char* value;
    };
    for (const Case& c :
         std::vector<Case>{{0, "x"}, {1, "0"}, {1, ""}, {2, "1e3"}, {3, "not-a-uuid"}, {5, "true"}}) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.value);
        // Every case starts from a fresh good row, so the refusal can only come from the one
        // column changed.
        QStringList fields = row_fields();
        fields[c.field] = QString::fromLatin1(c.value);
        EXPECT_FALSE(logger::parse_server_row(fields).has_value());
    }
    // Twenty columns instead of 21. The dropped one is the empty grid, so reading a missing column
    // as empty would hide the fault.
    QStringList short_row = row_fields();
    short_row.removeLast();
    EXPECT_FALSE(logger::parse_server_row(short_row).has_value());
}

} // namespace
