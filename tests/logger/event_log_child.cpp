// SPDX-License-Identifier: GPL-3.0-or-later
// A logger reduced to its core: saves and removes contacts of one event in the current directory
// through the same functions as the window, and prints a line for every one that succeeded. The
// tests run several at once or kill it at random moments.
//
//   event_log_child save COUNT PREFIX   saves COUNT contacts PREFIX0, PREFIX1, ...
//   event_log_child churn FIRST         saves FIRST, FIRST+1, ... and after every third save
//                                       removes a contact, in turn the oldest and the one before
//                                       the newest, until killed; "removing CALL" comes before a
//                                       removal, "removed CALL" after it
//   event_log_child edit FIRST          saves 20 contacts ED0 to ED19 into a new log, then corrects
//                                       them in turn, one report after the other, FIRST, FIRST+1,
//                                       ..., until killed; "editing POSITION REPORT" comes before a
//                                       correction, "edited POSITION REPORT" after it
//   event_log_child stall COUNT PREFIX  saves COUNT contacts, then stops in the middle of writing
//                                       the next one into the log, says "writing CALL" and waits
//                                       to be killed
//   event_log_child import FILE         imports the ADIF file FILE, says "importing" before and
//                                       "imported N" after
#include "common/adif_writer.h"
#include "common/log_journal.h"
#include "logger/log/adif_import.h"
#include "logger/log/contact_edit.h"
#include "logger/log/contact_removal.h"
#include "logger/log/contact_rows.h"
#include "logger/log/event_log.h"
#include "logger/log/live_adif.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QThread>
#include <cstdio>

namespace {

const QString log_json = QStringLiteral("logs/EV.json");
const QString log_adif = QStringLiteral("logs/EV.adi");
const common::Json settings = {{"my_call", "YB0ZZ"}, {"mode", "SSB"}, {"band", "40m"}, {"freq", "7.135"}};

void say(const char* what, const QString& call) {
    std::printf("%s %s\n", what, call.toLatin1().constData());
    std::fflush(stdout);
}

bool save(const QString& call, logger::ContactRowsCache& rows, logger::LiveAdifCheck& adif) {
    logger::SaveRequest request;
    request.log_json = log_json;
    request.log_adif = log_adif;
    request.call = call;
    request.rst_s = QStringLiteral("59");
    request.rst_r = QStringLiteral("59");
    request.utc = QDateTime::currentDateTimeUtc();
    request.draw_seconds = [] { return 10; };
    request.rows_cache = &rows;
    request.adif_check = &adif;
    const logger::SaveOutcome outcome = logger::save_contact(request, settings);
    if (outcome.kind != logger::SaveOutcome::Kind::saved) {
        std::fprintf(stderr, "save %s: %s\n", call.toLatin1().constData(),
                     outcome.error.toLocal8Bit().constData());
        return false;
    }
    say("saved", call);
    return true;
}

// The oldest contact, or the one before the newest: the log is written from there on.
bool remove_one(bool oldest) {
    const logger::EventLog log = logger::read_event_log(log_json);
    if (log.state != logger::EventLog::State::ok || log.records.empty()) {
        return log.state == logger::EventLog::State::ok;
    }
    const size_t index = oldest || log.records.size() < 2 ? 0 : log.records.size() - 2;
    const common::Json& record = log.records[index];
    const logger::RowIdentity shown{common::text_member(record, "call", QStringLiteral("-")),
                                    common::text_member(record, "date", QStringLiteral("-")),
                                    common::text_member(record, "time", QStringLiteral("-"))};
    // A kill from here on may or may not take the contact away.
    say("removing", shown.call);
    const logger::RemovalOutcome outcome = logger::remove_contact(
        log_json, log_adif, static_cast<qsizetype>(index), shown, common::station_callsign(settings));
    if (outcome.kind == logger::RemovalOutcome::Kind::removed) {
        say("removed", shown.call);
        return true;
    }
    // Stale: another writer changed the log between the reading and the removal.
    return outcome.kind == logger::RemovalOutcome::Kind::stale;
}

// Corrects the report sent of the record at `position` to `report`, through the kept rows as the
// window does.
bool edit(qsizetype position, int report, logger::ContactRowsCache& rows) {
    const std::optional<common::Json> before = logger::read_contact_record(log_json, position, &rows);
    if (!before) {
        std::fprintf(stderr, "no record at %lld\n", static_cast<long long>(position));
        return false;
    }
    logger::ContactEdit change;
    change.log_json = log_json;
    change.log_adif = log_adif;
    change.station_call = common::station_callsign(settings);
    change.position = position;
    change.before = *before;
    change.values = logger::contact_values(*before);
    change.values.rst_s = QString::number(report);
    change.bands = {QStringLiteral("40M")};
    change.rows_cache = &rows;
    const QString what = QStringLiteral("%1 %2").arg(position).arg(report);
    say("editing", what);
    const logger::EditOutcome outcome = logger::edit_contact(change);
    if (outcome.kind != logger::EditOutcome::Kind::saved || !outcome.adif_error.isEmpty()) {
        std::fprintf(stderr, "edit %s: %s%s\n", what.toLatin1().constData(),
                     outcome.error.toLocal8Bit().constData(), outcome.adif_error.toLocal8Bit().constData());
        return false;
    }
    outcome.splice.apply_to(rows);
    say("edited", what);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    logger::ContactRowsCache rows;
    logger::LiveAdifCheck adif;
    if (args.size() == 4 && args[1] == QLatin1String("save")) {
        const int count = args[2].toInt();
        for (int i = 0; i < count; ++i) {
            if (!save(args[3] + QString::number(i), rows, adif)) {
                return 1;
            }
            // Far faster than any operator, yet with a moment between saves in which the other
            // logger's wait for the event can end: back to back, one could keep it for seconds.
            QThread::msleep(3);
        }
        return 0;
    }
    if (args.size() == 3 && args[1] == QLatin1String("churn")) {
        for (int i = args[2].toInt();; ++i) {
            if (!save(QStringLiteral("YB%1").arg(i), rows, adif)) {
                return 1;
            }
            if (i % 3 == 2 && !remove_one(i % 6 == 2)) {
                return 1;
            }
        }
    }
    if (args.size() == 3 && args[1] == QLatin1String("edit")) {
        if (!QFile::exists(log_json)) {
            for (int i = 0; i < 20; ++i) {
                if (!save(QStringLiteral("ED%1").arg(i), rows, adif)) {
                    return 1;
                }
            }
        }
        for (int i = args[2].toInt();; ++i) {
            if (!edit(i % 20, i, rows)) {
                return 1;
            }
        }
    }
    if (args.size() == 4 && args[1] == QLatin1String("stall")) {
        const int count = args[2].toInt();
        for (int i = 0; i < count; ++i) {
            if (!save(args[3] + QString::number(i), rows, adif)) {
                return 1;
            }
        }
        const QString last = args[3] + QString::number(count);
        common::set_log_tail_fault_for_testing([&last](const QString&) {
            say("writing", last);
            for (;;) {
                QThread::sleep(60);
            }
            return QString();
        });
        save(last, rows, adif);
        return 1;
    }
    if (args.size() == 3 && args[1] == QLatin1String("import")) {
        say("importing", args[2]);
        const logger::ImportOutcome outcome =
            logger::import_adif_file(args[2], log_json, log_adif, settings, QDateTime::currentDateTimeUtc());
        if (!outcome.error.isEmpty() || !outcome.live_file_error.isEmpty()) {
            std::fprintf(stderr, "import: %s%s\n", outcome.error.toLocal8Bit().constData(),
                         outcome.live_file_error.toLocal8Bit().constData());
            return 1;
        }
        say("imported", QString::number(outcome.imported));
        return 0;
    }
    std::fprintf(stderr, "usage: event_log_child save COUNT PREFIX | churn FIRST | edit FIRST | stall COUNT "
                         "PREFIX | import FILE\n");
    return 2;
}
