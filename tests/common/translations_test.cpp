// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/settings_store.h"
#include "common/ui/translations.h"
#include "tests/support/temp_workdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <cerrno>
#include <set>

using test_support::WorkdirTest;

namespace {

struct Message {
    QString context;
    QString source;
    QString translation;
    bool finished = true;
    // A text that counts (%n): its translation in one form per grammatical number.
    QStringList forms;
};

// Reads the file in one pass and relies on its order: a context's name comes before its messages,
// and source and translation belong to the message opened last. The guards on an empty list keep
// back() from being called before a message has begun.
std::vector<Message> read_ts(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    std::vector<Message> messages;
    QString context;
    bool numerus = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == QStringLiteral("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QStringLiteral("message")) {
            // Remembered until the next message, because it decides further down how the
            // translation element is read.
            numerus = xml.attributes().value(QStringLiteral("numerus")) == QStringLiteral("yes");
            messages.push_back({context, {}, {}, true, {}});
        } else if (xml.name() == QStringLiteral("source") && !messages.empty()) {
            messages.back().source = xml.readElementText();
        } else if (xml.name() == QStringLiteral("translation") && !messages.empty()) {
            const QStringView type = xml.attributes().value(QStringLiteral("type"));
            // A finished translation has no type attribute; one marked as unfinished, or with
            // another type, does not count.
            messages.back().finished = type.isEmpty();
            // The translation of a counting text contains numerusform elements, and
            // readElementText would raise an error on such children. It is left unread here, so
            // the loop reaches the forms one by one.
            if (messages.back().forms.isEmpty() && !numerus) {
                messages.back().translation = xml.readElementText();
            }
        } else if (xml.name() == QStringLiteral("numerusform") && !messages.empty()) {
            messages.back().forms << xml.readElementText();
        }
    }
    // Broken XML also ends the loop, since atEnd() is true after an error; without this check a
    // half-read file would look complete.
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// A multiset ignores the order, which a translation may change, but keeps the number of uses: "%1
// of %2, %1" gives %1 twice and %2 once.
std::multiset<QString> placeholders(const QString& text) {
    std::multiset<QString> found;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("%(\\d+|n)")).globalMatch(text);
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
    // The exact list makes a missing or added file show up here. An empty list would otherwise let
    // the loop below pass without checking anything.
    EXPECT_EQ(files, (QStringList{QStringLiteral("qt_id.ts"), QStringLiteral("station_en.ts")}));
    for (const QString& name : files) {
        const std::vector<Message> messages = read_ts(QStringLiteral(STATION_SOURCE_DIR "/translations/") + name);
        // Guards against a file that was read without yielding its messages, for which the inner
        // loop would check next to nothing.
        EXPECT_GT(messages.size(), 10u) << name.toStdString();
        for (const Message& message : messages) {
            SCOPED_TRACE((name + QLatin1Char(' ') + message.context + QStringLiteral(": ") + message.source)
                             .toStdString());
            EXPECT_TRUE(message.finished);
            // A counting text is checked in each of its forms. If it has none, the empty
            // translation is taken and fails the first check below.
            const QStringList translations = message.forms.isEmpty() ? QStringList{message.translation} : message.forms;
            for (const QString& translation : translations) {
                EXPECT_FALSE(translation.trimmed().isEmpty());
                EXPECT_EQ(placeholders(translation), placeholders(message.source));
                EXPECT_EQ(translation.count(QLatin1Char('\n')), message.source.count(QLatin1Char('\n')));
            }
        }
    }
}

// Indonesian unless the command line or the settings file asks for English.
TEST_F(WorkdirTest, TheLanguageIsIndonesianUnlessAskedFor) {
    const QString file = workdir.file(QStringLiteral("settings.json"));
    // The settings file does not exist yet, so this is the answer without any settings.
    EXPECT_EQ(common_ui::chosen_language({}, file), QStringLiteral("id"));
    workdir.write(QStringLiteral("settings.json"), R"({"language": "en"})");
    EXPECT_EQ(common_ui::chosen_language({}, file), QStringLiteral("en"));
    // The command line wins over the file, which still asks for English here.
    EXPECT_EQ(common_ui::chosen_language(QStringLiteral("id"), file), QStringLiteral("id"));
    workdir.write(QStringLiteral("settings.json"), R"({"language": "fr"})");
    // A language that the program does not offer falls back to Indonesian.
    EXPECT_EQ(common_ui::chosen_language({}, file), QStringLiteral("id"));
    // The file is no longer valid JSON. The command line's choice still holds, and without one the
    // answer is Indonesian, not a failure.
    workdir.write(QStringLiteral("settings.json"), "{");
    EXPECT_EQ(common_ui::chosen_language(QStringLiteral("en"), file), QStringLiteral("en"));
    EXPECT_EQ(common_ui::chosen_language({}, file), QStringLiteral("id"));
}

// Removes every translator that a test installed.
class InstalledTranslations : public ::testing::Test {
protected:
    // Finds the translators through their parent, the application, and takes each out of use
    // before deleting it. The tests also call this between two languages; the call that the
    // framework makes afterwards then clears whatever was installed last.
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
    // The program's source texts are Indonesian, so this one comes back as it is.
    EXPECT_EQ(QCoreApplication::translate("logger::LoggerApp", "CARI"), QStringLiteral("CARI"));
    // The Indonesian translators have to go first, or a text without an English translation could
    // still be answered by them.
    TearDown();

    common_ui::install_translations(QStringLiteral("en"));
    EXPECT_EQ(QCoreApplication::translate("logger::LoggerApp", "CARI"), QStringLiteral("LOOK UP"));
    // The English wording is Qt's own source text, so getting it back also shows that no
    // Indonesian translator is left.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
}

// The core's failures and the system's words inside them follow the language too, so that no
// message mixes the two: the settings file's refusal, and a file that is not there.
TEST_F(InstalledTranslations, FailuresOfTheCoreAndOfTheSystemFollowTheLanguage) {
    QTemporaryDir dir;
    const QString not_an_object = dir.filePath(QStringLiteral("settings.json"));
    QFile written(not_an_object);
    // The content is valid JSON but an array, so loading fails because of its kind and not because
    // of its syntax. The write must report all 3 bytes.
    ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write("[1]") == 3);
    // Closing flushes the text to disk before load_settings opens the file by its path.
    written.close();
    const struct {
        const char* language;
        const char* core;
        const char* system;
    } cases[] = {{"id", "isi file bukan objek JSON", "File atau folder tidak ada"},
                 {"en", "the file's content is not a JSON object", "No such file or directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Installed before the failures are provoked, because the messages are compared in the
        // language in force at that moment.
        common_ui::install_translations(QString::fromLatin1(c.language));
        const auto loaded = common::load_settings(not_an_object);
        ASSERT_FALSE(loaded.ok());
        // Looks for the phrase within the message, which may have more text around it; the
        // system's words below must match exactly.
        EXPECT_TRUE(loaded.error().contains(QString::fromUtf8(c.core))) << loaded.error().toStdString();
        QFile missing(dir.filePath(QStringLiteral("nowhere.json")));
        EXPECT_FALSE(missing.open(QIODevice::ReadOnly));
        EXPECT_EQ(missing.errorString(), QString::fromUtf8(c.system));
        // The same error number asked for directly must give the same words as the failed open, so
        // both ways to a system message follow the language.
        EXPECT_EQ(qt_error_string(ENOENT), QString::fromUtf8(c.system));
        // Clears this language's translators before the next round installs its own.
        TearDown();
    }
}

} // namespace
