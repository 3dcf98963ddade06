// SPDX-License-Identifier: GPL-3.0-or-later
// The one filter that every text from libpq or the event_server setting passes before it is shown.
#include "logger/server/secret_mask.h"

#include <gtest/gtest.h>

namespace {

TEST(SecretMask, PasswordsAreMaskedWhereverTheyStand) {
    struct Case {
        const char* text;
        const char* masked;
    };
    const std::vector<Case> cases = {
        {"host=10.0.0.5 dbname=hut81 user=op8a password=rahasia sslmode=require",
         "host=10.0.0.5 dbname=hut81 user=op8a password=***** sslmode=require"},
        {"password = 'ra has\\'ia' dbname=x", "password = ***** dbname=x"},
        {"sslpassword=kunci host=x", "sslpassword=***** host=x"},
        {"PASSWORD=Rahasia", "PASSWORD=*****"},
        {"password=\"rahasia\" host=x", "password=***** host=x"},
        {"password=\"rahasia host=x", "password=***** host=x"},
        {"postgresql://op8a:rahasia@10.0.0.5:54x32/hut81", "postgresql://op8a:*****@10.0.0.5:54x32/hut81"},
        {"invalid port number: \"postgres://op:r@h@sia@db/x\"",
         "invalid port number: \"postgres://op:*****@db/x\""},
        {"postgresql://db.example.org/hut81?user=op&password=rahasia&sslmode=require",
         "postgresql://db.example.org/hut81?user=op&password=*****&sslmode=require"},
        {"missing \"=\" after \"password=rahasia\" in connection info string",
         "missing \"=\" after \"password=*****\" in connection info string"},
        // A keyword left without a value takes no other keyword as its value.
        {"password= password = rahasia", "password=***** password = *****"},
        {"password= sslpassword = 'ra has'ia host=x", "password=***** sslpassword = *****ia host=x"},
        {"sslpassword=\tPASSWORD=rahasia", "sslpassword=*****\tPASSWORD=*****"},
        // Nothing to hide: left as it is.
        {"postgresql://op8a@10.0.0.5/hut81", "postgresql://op8a@10.0.0.5/hut81"},
        {"FATAL:  password authentication failed for user \"op8a\"",
         "FATAL:  password authentication failed for user \"op8a\""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(logger::mask_secrets(QString::fromLatin1(c.text)).toStdString(), c.masked);
    }
}

// A lone half of a surrogate pair (a text cut in the middle of a character) anywhere in the text
// hides no password; it comes out as U+FFFD.
TEST(SecretMask, ALoneSurrogateHidesNoPassword) {
    const QString high(QChar(0xd83d)), low(QChar(0xde00)), pair = high + low,
                                                           bad(QChar::ReplacementCharacter);
    const struct {
        QString text, masked;
    } cases[] = {
        {high + QStringLiteral(" password=rahasia"), bad + QStringLiteral(" password=*****")},
        {QStringLiteral("password=rahasia ") + low, QStringLiteral("password=***** ") + bad},
        {low + high + QStringLiteral("postgresql://op:rahasia@db/x"),
         bad + bad + QStringLiteral("postgresql://op:*****@db/x")},
        {pair + QStringLiteral(" password=rahasia"), pair + QStringLiteral(" password=*****")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(logger::mask_secrets(c.text), c.masked);
        EXPECT_EQ(logger::mask_secrets(c.text, high + QStringLiteral("host=x password=rahasia")), c.masked);
    }
}

TEST(SecretMask, PasswordsOfTheSettingAreMaskedWhereAMessageQuotesThemAlone) {
    const QString setting = QStringLiteral("postgresql://op8a:rah%zzsia@10.0.0.5/hut81");
    EXPECT_EQ(logger::mask_secrets(QStringLiteral("invalid percent-encoded token: \"rah%zzsia\""), setting),
              QStringLiteral("invalid percent-encoded token: \"*****\""));
    EXPECT_EQ(logger::mask_secrets(QStringLiteral("near 'ra has' here"),
                                   QStringLiteral("host=x password='ra has' sslpassword=kunci")),
              QStringLiteral("near '*****' here"));
    EXPECT_EQ(logger::mask_secrets(QStringLiteral("near rahasia here"),
                                   QStringLiteral("host=x password=\"rahasia\"")),
              QStringLiteral("near ***** here"));
    EXPECT_EQ(logger::mask_secrets(QStringLiteral("kunci"), QStringLiteral("host=x sslpassword=kunci")),
              QStringLiteral("*****"));
    EXPECT_EQ(logger::mask_secrets(QStringLiteral("kunci"), QStringLiteral("password= password = kunci")),
              QStringLiteral("*****"));
    EXPECT_EQ(logger::mask_secrets(QStringLiteral("host x"), QStringLiteral("host=x dbname=y")),
              QStringLiteral("host x"));
}

} // namespace
