// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/atomic_file.h"
#include "common/house_json.h"
#include "common/step_runner.h"
#include "logger/ui/logger_app.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_workdir.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace logger_test {

using common::Json;
using test_support::BoxCall;

// A configured station on event TEST, 40 m SSB at 7.135 MHz.
inline Json station_settings() {
    return Json{{"event_name", "TEST"}, {"my_call", "YB0XYZ"}, {"operator", "YC1OP"}, {"my_grid", "OI33"},
                {"freq", "7.135"},      {"mode", "SSB"},       {"band", "40m"}};
}

inline Json contact(const char* call, const char* date, const char* time) {
    return Json{{"date", date},   {"time", time},         {"time_off", "000000"}, {"call", call},
                {"name", "BUDI"}, {"prov", "JAWA BARAT"}, {"operator", "YC1OP"},  {"mode", "SSB"},
                {"band", "40M"},  {"freq", "7.135"},      {"rst_s", "59"},        {"rst_r", "57"},
                {"grid", ""}};
}

// An ADIF file read back with its own small grammar: header up to <EOH>, then records of
// "<tag:length>value" fields, each followed by exactly one space, closed by <EOR> and a line end.
// A length that does not match its value leaves the scanner off the next "<" and fails.
struct AdifFile {
    std::string header;
    std::vector<std::map<std::string, std::string>> records;
    std::string error; // empty when the grammar holds
};

inline AdifFile parse_adif(const QByteArray& bytes) {
    AdifFile file;
    const std::string text = bytes.toStdString();
    const size_t eoh = text.find("<EOH>");
    if (eoh == std::string::npos) {
        file.error = "no <EOH>";
        return file;
    }
    file.header = text.substr(0, eoh);
    size_t pos = eoh + 5;
    std::map<std::string, std::string> record;
    const auto fail = [&](const std::string& why) {
        file.error = why + " at byte " + std::to_string(pos);
        return file;
    };
    while (true) {
        while (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r')) {
            ++pos;
        }
        if (pos >= text.size()) {
            return record.empty() ? file : fail("record without <EOR>");
        }
        if (text[pos] != '<') {
            return fail("expected '<'");
        }
        const size_t close = text.find('>', pos);
        if (close == std::string::npos) {
            return fail("unclosed tag");
        }
        const std::string tag = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        if (tag == "EOR") {
            if (pos >= text.size() || (text[pos] != '\n' && text[pos] != '\r')) {
                return fail("no line end after <EOR>");
            }
            file.records.push_back(record);
            record.clear();
            continue;
        }
        const size_t colon = tag.find(':');
        if (colon == std::string::npos || colon + 1 >= tag.size()) {
            return fail("tag without length: " + tag);
        }
        const std::string length_text = tag.substr(colon + 1);
        if (length_text.find_first_not_of("0123456789") != std::string::npos) {
            return fail("bad length: " + tag);
        }
        const size_t length = std::stoul(length_text);
        if (pos + length + 2 > text.size() || text[pos + length] != ' ' || text[pos + length + 1] != '<') {
            return fail("length " + length_text + " does not end the value of " + tag);
        }
        record[tag.substr(0, colon)] = text.substr(pos, length);
        pos += length + 1;
    }
}

// Runs each test in a fresh working directory with recorders for every seam.
class LoggerWindowTest : public test_support::WorkdirTest {
protected:
    test_support::Recorders rec;
    std::unique_ptr<logger::LoggerApp> app;

    // A write fault that a test injects never outlives it.
    void SetUp() override { common::set_atomic_write_fault_for_testing({}); }
    void TearDown() override {
        app.reset();
        common::set_atomic_write_fault_for_testing({});
    }

    void write_settings(const Json& settings) {
        workdir.write(QStringLiteral("settings.json"), common::to_house_json_bytes(settings));
    }
    void write_log(const QString& event, const Json& records) {
        workdir.write(QStringLiteral("logs/%1.json").arg(event), common::to_house_json_bytes(records));
    }
    Json read_log(const QString& event = QStringLiteral("TEST")) const {
        const QByteArray bytes = workdir.read(QStringLiteral("logs/%1.json").arg(event));
        return Json::parse(bytes.begin(), bytes.end());
    }

    // Built on the event, with its table filled (a big log is read after the window paints).
    logger::LoggerApp& start() {
        app = std::make_unique<logger::LoggerApp>(rec.services());
        EXPECT_TRUE(app->steps() == nullptr || app->steps()->wait_idle());
        return *app;
    }
    // Started and shown, so that focus and geometry behave as on a desktop.
    logger::LoggerApp& start_shown() {
        start();
        app->show();
        app->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app.get()));
        return *app;
    }
    template <typename T> T* find(const char* name) const {
        T* widget = app->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* entry(const char* name) const { return find<QLineEdit>(name); }
    // Waits until the steps started on the window's worker (a correction, a restore, ...) are done.
    void finish_steps() const { EXPECT_TRUE(app->steps() == nullptr || app->steps()->wait_idle()); }
    // Clicks `button` and waits until the steps it started on the window's worker are done.
    void click(const char* button) const {
        QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
        EXPECT_TRUE(app->steps() == nullptr || app->steps()->wait_idle());
    }
    // Clicks `button` of a configured station without a log, with an empty log and with an unreadable
    // one: the first two give just their warnings, the last an error box beginning with
    // `error_prefix` and a cause; none makes `folder` or asks the shell for anything.
    void expect_log_refusals(const char* button, const QString& folder, const BoxCall& no_log,
                             const BoxCall& empty_log, const QString& error_prefix) {
        write_settings(station_settings());
        const std::vector<std::pair<const char*, BoxCall>> refusals = {{nullptr, no_log}, {"[]", empty_log}};
        for (const auto& [log, box] : refusals) {
            SCOPED_TRACE(log == nullptr ? "no log" : "empty log");
            rec.boxes.calls.clear();
            if (log != nullptr) {
                workdir.write(QStringLiteral("logs/TEST.json"), log);
            }
            start();
            click(button);
            EXPECT_EQ(rec.boxes.calls, std::vector<BoxCall>{box});
        }

        rec.boxes.calls.clear();
        workdir.write(QStringLiteral("logs/TEST.json"), "[{");
        start();
        click(button);
        ASSERT_EQ(rec.boxes.calls.size(), 1u);
        EXPECT_EQ(rec.boxes.calls[0].kind, BoxCall::Kind::error);
        EXPECT_EQ(rec.boxes.calls[0].title, QStringLiteral("Error"));
        EXPECT_TRUE(rec.boxes.calls[0].text.startsWith(error_prefix)) << rec.boxes.calls[0];
        EXPECT_GT(rec.boxes.calls[0].text.size(), error_prefix.size());
        EXPECT_FALSE(workdir.exists(folder));
        EXPECT_TRUE(rec.shell.calls.empty());
    }

    // Types `call` and the reports into the form.
    void type_contact(const QString& call, const QString& rst_s = QStringLiteral("59"),
                      const QString& rst_r = QStringLiteral("59")) const {
        entry("callsign_entry")->clear();
        QTest::keyClicks(entry("callsign_entry"), call);
        entry("rst_s_entry")->setText(rst_s);
        entry("rst_r_entry")->setText(rst_r);
    }
};

} // namespace logger_test
