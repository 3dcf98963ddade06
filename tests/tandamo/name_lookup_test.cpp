#include "tandamo/cards/name_lookup.h"
#include "tests/support/temp_workdir.h"

#include <gtest/gtest.h>

using tandamo::get_guest_name_from_event;
using tandamo::NameIndex;

namespace {

class NameLookupTest : public test_support::WorkdirTest {
protected:
    QString log_path() const { return workdir.file(QStringLiteral("logs/EVENT.json")); }
    void write_log(const char* json) const { workdir.write(QStringLiteral("logs/EVENT.json"), json); }
};

TEST_F(NameLookupTest, GivesTheFirstRecordsNameAsStoredOrADash) {
    write_log(R"([
        {"call": "yb1abc", "name": "Budi Santoso"},
        {"call": "YB1ABC", "name": "Someone Else"},
        {"call": "YC2NON"},
        {"call": "YD3EMP", "name": ""},
        {"call": "YD3EMP", "name": "Later"}
    ])");
    const NameIndex names = NameIndex::load(log_path());
    struct Case {
        const char* call;
        const char* name;       // in the contact list
        const char* guest_name; // on the card, nullptr for nothing
    };
    const Case cases[] = {
        {"YB1ABC", "Budi Santoso", "BUDI SANTOSO"},
        {"yb1abc", "Budi Santoso", "BUDI SANTOSO"},
        {"YC2NON", "-", nullptr},
        {"YD3EMP", "", nullptr},
        {"YE4ABS", "-", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(names.name_for(QString::fromLatin1(c.call)), QString::fromLatin1(c.name));
        const std::optional<QString> guest =
            get_guest_name_from_event(QString::fromLatin1(c.call), log_path());
        if (c.guest_name == nullptr) {
            EXPECT_FALSE(guest.has_value());
        } else {
            EXPECT_EQ(guest, QString::fromLatin1(c.guest_name));
        }
    }
}

TEST_F(NameLookupTest, MissingOrBrokenLogGivesNoNames) {
    EXPECT_EQ(NameIndex::load(log_path()).name_for(QStringLiteral("YB1ABC")), QStringLiteral("-"));
    for (const char* broken : {"[{\"call\": \"YB1ABC\", \"name\": \"Budi\"", "{\"call\": \"YB1ABC\"}"}) {
        SCOPED_TRACE(broken);
        write_log(broken);
        EXPECT_EQ(NameIndex::load(log_path()).name_for(QStringLiteral("YB1ABC")), QStringLiteral("-"));
        EXPECT_FALSE(get_guest_name_from_event(QStringLiteral("YB1ABC"), log_path()).has_value());
    }
}

} // namespace
