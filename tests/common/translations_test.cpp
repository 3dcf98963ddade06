// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/translations.h"
#include "tests/support/temp_workdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <set>

using test_support::WorkdirTest;

namespace {

struct Message {
    QString context;
    QString source;
    QString translation;
    bool finished = true;
};

std::vector<Message> read_ts(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    std::vector<Message> messages;
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == QStringLiteral("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QStringLiteral("message")) {
            messages.push_back({context, {}, {}, true});
        } else if (xml.name() == QStringLiteral("source") && !messages.empty()) {
            messages.back().source = xml.readElementText();
        } else if (xml.name() == QStringLiteral("translation") && !messages.empty()) {
            const QStringView type = xml.attributes().value(QStringLiteral("type"));
            messages.back().finished = type.isEmpty();
            messages.back().translation = xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

std::multiset<QString> placeholders(const QString& text) {
    std::multiset<QString> found;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("%\\d+")).globalMatch(text);
    while (it.hasNext()) {
        found.insert(it.next().captured());
    }
    return found;
}

// Every text of every translation file has a translation, finished, with the same placeholders
// and the same line breaks as its source, so that no window shows an untranslated or broken text.
TEST(TranslationsTest, EveryTextHasAFinishedTranslationWithItsPlaceholders) {
    const QStringList files = QDir(QStringLiteral(STATION_SOURCE_DIR "/translations"))
                                  .entryList({QStringLiteral("*.ts")}, QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral("qt_id.ts"), QStringLiteral("station_en.ts")}));
    for (const QString& name : files) {
        const std::vector<Message> messages = read_ts(QStringLiteral(STATION_SOURCE_DIR "/translations/") + name);
        EXPECT_GT(messages.size(), 10u) << name.toStdString();
        for (const Message& message : messages) {
            SCOPED_TRACE((name + QLatin1Char(' ') + message.context + QStringLiteral(": ") + message.source)
                             .toStdString());
            EXPECT_TRUE(message.finished);
            EXPECT_FALSE(message.translation.trimmed().isEmpty());
            EXPECT_EQ(placeholders(message.translation), placeholders(message.source));
            EXPECT_EQ(message.translation.count(QLatin1Char('\n')), message.source.count(QLatin1Char('\n')));
        }
    }
}

// Indonesian unless the command line or the settings file asks for English.
TEST_F(WorkdirTest, TheLanguageIsIndonesianUnlessAskedFor) {
    const QString file = workdir.file(QStringLiteral("settings.json"));
    EXPECT_EQ(common_ui::chosen_language({}, file), QStringLiteral("id"));
    workdir.write(QStringLiteral("settings.json"), R"({"language": "en"})");
    EXPECT_EQ(common_ui::chosen_language({}, file), QStringLiteral("en"));
    EXPECT_EQ(common_ui::chosen_language(QStringLiteral("id"), file), QStringLiteral("id"));
    workdir.write(QStringLiteral("settings.json"), R"({"language": "fr"})");
    EXPECT_EQ(common_ui::chosen_language({}, file), QStringLiteral("id"));
    workdir.write(QStringLiteral("settings.json"), "{");
    EXPECT_EQ(common_ui::chosen_language(QStringLiteral("en"), file), QStringLiteral("en"));
    EXPECT_EQ(common_ui::chosen_language({}, file), QStringLiteral("id"));
}

// Removes every translator that a test installed.
class InstalledTranslations : public ::testing::Test {
protected:
    void TearDown() override {
        for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
};

// Qt's own buttons speak the program's language: Indonesian ones that Qt does not ship, and the
// program's texts in English for an English operator.
TEST_F(InstalledTranslations, QtsButtonsAndTheProgramsTextsFollowTheLanguage) {
    common_ui::install_translations(QStringLiteral("id"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ya"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Batal"));
    EXPECT_EQ(QCoreApplication::translate("logger::LoggerApp", "CARI"), QStringLiteral("CARI"));
    TearDown();

    common_ui::install_translations(QStringLiteral("en"));
    EXPECT_EQ(QCoreApplication::translate("logger::LoggerApp", "CARI"), QStringLiteral("LOOK UP"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
}

} // namespace
