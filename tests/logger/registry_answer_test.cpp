// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/lookup/registry_answer.h"
#include "tests/support/fake_registry.h"
#include "tests/support/recorders.h"

#include <gtest/gtest.h>

using namespace logger;

// Follows a registry reply through its three stages, each tested alone with hand-written input.
// html_of_registry_body decodes the body, a JSON string, into HTML; meta_details_fields collects
// the text of the matching divs; pick_registry_record chooses name and province from those fields
// by position and callsign prefix. The first and last stage can report an error, while the middle
// one answers with an empty list when nothing matches.
TEST(RegistryBody, OnlyAJsonTextIsAnAnswer) {
    struct Case {
        const char* what;
        QByteArray body;
        bool ok;
        QString html;
    };
    // The body must be exactly one JSON string. An empty string passes, an empty body does not,
    // and nothing may follow the closing quote. The NUL case gives its length, 7, because a
    // QByteArray built from a plain C string would end at the NUL and hold just the valid "a".
    const Case cases[] = {
        {"JSON text", QByteArrayLiteral(R"("<div class=\"meta-details\">A<\/div>")"), true,
         QStringLiteral("<div class=\"meta-details\">A</div>")},
        {"escaped non-ASCII", QByteArrayLiteral(R"("\u00d1o\u00f1o")"), true, QStringLiteral("Ñoño")},
        {"raw UTF-8", QByteArray("\"\xc3\x91o\xc3\xb1o\""), true, QStringLiteral("Ñoño")},
        {"empty text", QByteArrayLiteral(R"("")"), true, QString()},
        {"number", QByteArrayLiteral("42"), false, {}},
        {"null", QByteArrayLiteral("null"), false, {}},
        {"object", QByteArrayLiteral(R"({"html": "<div></div>"})"), false, {}},
        {"bare HTML", QByteArrayLiteral("<div class=\"meta-details\">A</div>"), false, {}},
        {"empty body", QByteArray(), false, {}},
        {"text cut short", QByteArrayLiteral(R"("<div)"), false, {}},
        {"invalid UTF-8 in the text", QByteArray("\"\xff\xfe name\""), false, {}},
        {"text followed by junk", QByteArrayLiteral(R"("a" "b")"), false, {}},
        {"text followed by a NUL byte and more", QByteArray("\"a\"\0\"b\"", 7), false, {}},
        {"nested deeper than any answer", QByteArray(100000, '[') + "\"a\"" + QByteArray(100000, ']'), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto html = html_of_registry_body(c.body);
        ASSERT_EQ(html.ok(), c.ok) << html.error().toStdString();
        // The text exists only on success, so failed cases are not dereferenced.
        if (c.ok) {
            EXPECT_EQ(*html, c.html);
        }
    }
}

// A div matches when meta-details is one whole word of its class list, split at any whitespace, so
// meta-details-x and xmeta-details do not count, nor does the same class on a span.
TEST(RegistryFields, TextOfEveryMetaDetailsDivInDocumentOrder) {
    struct Case {
        const char* what;
        QString html;
        QStringList fields;
    };
    // Each piece of text is stripped at its ends and the pieces are joined with nothing between
    // them: " BUDI " and "SANTOSO" give "BUDISANTOSO". Whitespace inside one piece stays, as in
    // "JAWA   TIMUR". A nested match adds its text to the outer field and then gives a field of
    // its own, hence "AB" and "B".
    const Case cases[] = {
        {"the registry's shape",
         test_support::meta_details_html({QStringLiteral("BUDI, ST"), QStringLiteral("BALI")}),
         {QStringLiteral("BUDI, ST"), QStringLiteral("BALI")}},
        {"no meta-details", QStringLiteral("<div class=\"card\"><p>Data tidak ditemukan</p></div>"), {}},
        {"empty answer", QString(), {}},
        {"nested elements, pieces stripped and joined",
         QStringLiteral("<div class=\"meta-details\"> <b> BUDI </b>\n  <span>SANTOSO</span> </div>"),
         {QStringLiteral("BUDISANTOSO")}},
        {"entities",
         QStringLiteral("<div class=\"meta-details\">A &amp; B &lt;C&gt; &#209;O&ntilde;O&nbsp;</div>"),
         {QStringLiteral("A & B <C> ÑOñO")}},
        {"extra whitespace around and inside",
         QStringLiteral("<div class=\"meta-details\">\n\t  JAWA   TIMUR \r\n</div>"),
         {QStringLiteral("JAWA   TIMUR")}},
        {"one of several classes",
         QStringLiteral(
             "<div class=\"col meta-details other\">A</div><div class=\"\tmeta-details\n\">B</div>"),
         {QStringLiteral("A"), QStringLiteral("B")}},
        {"look-alike classes and other elements",
         QStringLiteral("<div class=\"meta-details-x\">A</div><div class=\"xmeta-details\">B</div>"
                        "<span class=\"meta-details\">C</span><div id=\"meta-details\">D</div><div>E</div>"),
         {}},
        {"upper-case tag", QStringLiteral("<DIV CLASS=\"meta-details\">A</DIV>"), {QStringLiteral("A")}},
        {"empty field keeps its place",
         QStringLiteral("<div class=\"meta-details\"> </div><div class=\"meta-details\">B</div>"),
         {QString(), QStringLiteral("B")}},
        {"nested meta-details count twice, outer first",
         QStringLiteral("<div class=\"meta-details\">A<div class=\"meta-details\">B</div></div>"),
         {QStringLiteral("AB"), QStringLiteral("B")}},
        {"comments are not text",
         QStringLiteral("<div class=\"meta-details\">A<!-- note -->B</div>"),
         {QStringLiteral("AB")}},
        {"broken markup recovered",
         QStringLiteral(
             "<table><tr><td><div class=\"meta-details\">A<div class=\"meta-details\">B</td></table>"),
         {QStringLiteral("AB"), QStringLiteral("B")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empty fields are part of the comparison because the next stage picks by position:
        // dropping one would shift the later fields and put a province where the name belongs.
        EXPECT_EQ(meta_details_fields(c.html), c.fields);
    }
}

TEST(RegistryFields, DeeplyNestedAnswerDoesNotExhaustTheStack) {
    QString html = QStringLiteral("<div class=\"meta-details\">X");
    // None of the 100,000 spans is closed, so they nest that deep, and a walk that recursed once
    // per level could run out of stack.
    html += QStringLiteral("<span>").repeated(100000);
    // value(0) gives an empty string for an empty list, so a lost field shows up as a mismatch and
    // not as an access out of range.
    EXPECT_EQ(meta_details_fields(html).value(0), QStringLiteral("X"));
}

// Regular prefixes take the name from the first field and the province from the second; other
// callsigns use the second and the fourth. Commas are removed from the name only.
TEST(RegistryRecordPick, NameAndProvinceByPositionAndPrefix) {
    const QStringList one = {QStringLiteral("F1, A")};
    const QStringList three = {QStringLiteral("F1, A"), QStringLiteral("F2, B"), QStringLiteral("F3")};
    // The second field ends in a comma to show both treatments: as a province it stays "F2, B,",
    // as a name it becomes "F2 B".
    const QStringList five = {QStringLiteral("F1"), QStringLiteral("F2, B,"), QStringLiteral("F3"),
                              QStringLiteral("F4, D"), QStringLiteral("F5")};
    struct Case {
        QString callsign;
        QStringList fields;
        QString name;
        QString province;
    };
    // For 8A1ABC with three fields the name is "F2 B" and the fourth field is missing, so the
    // province is a dash. Four fields are enough to fill both. A suffix such as /P does not change
    // which rule applies.
    const Case cases[] = {
        {QStringLiteral("YB1ABC"), three, QStringLiteral("F1 A"), QStringLiteral("F2, B")},
        {QStringLiteral("YB1ABC/P"), three, QStringLiteral("F1 A"), QStringLiteral("F2, B")},
        {QStringLiteral("YB0ZZ"), three, QStringLiteral("F1 A"), QStringLiteral("F2, B")},
        {QStringLiteral("YD9XX"), five, QStringLiteral("F1"), QStringLiteral("F2, B,")},
        {QStringLiteral("YH1A"), three, QStringLiteral("F1 A"), QStringLiteral("F2, B")},
        {QStringLiteral("8A1ABC"), five, QStringLiteral("F2 B"), QStringLiteral("F4, D")},
        {QStringLiteral("PK1ABC"), five, QStringLiteral("F2 B"), QStringLiteral("F4, D")},
        {QStringLiteral("8A1ABC"), five.mid(0, 4), QStringLiteral("F2 B"), QStringLiteral("F4, D")},
        {QStringLiteral("8A1ABC"), three, QStringLiteral("F2 B"), QStringLiteral("-")},
        {QStringLiteral("PK1ABC"), one, QStringLiteral("-"), QStringLiteral("-")},
        // Only the seven prefixes are regular, whatever else starts with Y.
        {QStringLiteral("YA1ABC"), three, QStringLiteral("F2 B"), QStringLiteral("-")},
        {QStringLiteral("Y1ABC"), three, QStringLiteral("F2 B"), QStringLiteral("-")},
    };
    for (const Case& c : cases) {
        // Callsigns repeat in the table, so the field count is needed to tell which case failed.
        SCOPED_TRACE(c.callsign.toStdString() + " with " + std::to_string(c.fields.size()) + " fields");
        const auto record = pick_registry_record(c.callsign, c.fields);
        ASSERT_TRUE(record.ok()) << record.error().toStdString();
        EXPECT_EQ(record->name, c.name);
        EXPECT_EQ(record->province, c.province);
    }
}

// Regular callsigns get no dash for a missing province: the pick fails, which the lookup reports
// as a registry failure, and nothing is cached.
TEST(RegistryRecordPick, RegularCallsignWithASingleFieldFails) {
    for (const QString& call :
         {QStringLiteral("YB1ABC"), QStringLiteral("YC1A"), QStringLiteral("YE0ZZ/P")}) {
        SCOPED_TRACE(call.toStdString());
        EXPECT_FALSE(pick_registry_record(call, {QStringLiteral("F1")}).ok());
    }
}
