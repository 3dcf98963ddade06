// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"
#include "common/result.h"
#include "logger/log/contact_removal.h"
#include "logger/server/server_settings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QThread;

namespace logger {

class EventServerWorker;

// An event kept on the shared server, as one logger sees it.
struct ServerEventConfig {
    ConnectOptions options; // from event_server_options
    QString event;
    QString logs_dir; // absolute: the worker does not depend on the current directory
    QString station;  // this station's callsign, stored with each of its contacts
    QString adif_station_call;
    // Pause between two connection attempts while the server cannot be reached.
    int retry_ms = 2000;
    // Why the setting cannot be used (from event_server_options): the worker then never connects,
    // and the event's contacts wait in the outbox until the setting is mended.
    QString refused;
};

// What the strip shows and the table marks.
struct ServerStatus {
    bool connected = false;
    qsizetype contacts = 0; // the event's contacts on the server
    qsizetype stations = 0; // stations that logged them
    qsizetype waiting = 0;  // outbox entries not sent yet
    QString error;          // why the last connection failed or ended, if it did
    bool fatal = false;     // a failure that retrying does not mend (schema, TLS), shown once
    std::vector<qsizetype> refused_positions; // log positions kept locally after a refusal
};

struct ServerSaveReply {
    enum class Kind { saved, queued, duplicate, failed };
    Kind kind = Kind::failed;
    quint64 request = 0;
    common::Json record;
    QString duplicate_time;    // of the first record
    QString duplicate_station; // that logged it first
    QString duplicate_operator;
    QString error;
};

struct ServerRemoveReply {
    enum class Kind { removed, queued, stale, failed };
    Kind kind = Kind::failed;
    quint64 request = 0;
    QString error;
};

// Local file names of a server event beside "{event}.json" and "{event}.adi": which server row
// each record is (a JSON object a line: uuid, station, id, refused), and the contacts and
// removals waiting to be sent (a JSON array, an entry a contact).
QString server_rows_path(const QString& logs_dir, const QString& event); // "{event}.server"
QString outbox_path(const QString& logs_dir, const QString& event);      // "{event}.outbox"

// The logger's link to a shared event. All server work runs on a worker thread of its own; the
// replies come back as signals on the thread that owns the link. The worker keeps the event's
// local files ("{event}.json", "{event}.adi") as the full event in the server's order, and the
// outbox while the server cannot be reached.
class EventServerLink final : public QObject {
    Q_OBJECT
public:
    explicit EventServerLink(QObject* parent = nullptr);
    // Sends what is queued and stops the worker.
    ~EventServerLink() override;

    // Starts the worker for `config`; a running worker for another config is stopped first.
    void open(const ServerEventConfig& config);
    void close();
    bool is_open() const { return worker_ != nullptr; }
    const ServerEventConfig& config() const { return config_; }

    // A record built by the save (date, times, station values); the duplicate rule runs on the
    // worker against the whole event and then on the server.
    void save(const common::Json& record, quint64 request);
    // Removes the record at `position` of the local log if it still is the one the table showed.
    void remove(qsizetype position, const RowIdentity& shown, quint64 request);

    const ServerStatus& status() const { return status_; }

signals:
    void status_changed(const logger::ServerStatus& status);
    void save_finished(const logger::ServerSaveReply& reply);
    void remove_finished(const logger::ServerRemoveReply& reply);
    // The local files were written anew (this station's contacts, other stations', a new order).
    void files_changed();
    // They could not be: the contacts are on the server or in the outbox, and the next write of
    // the files tries again.
    void files_failed(const QString& error);
    // Contacts of the outbox that the server refused as duplicates; they stay in the local log.
    void outbox_refused(const QStringList& contacts);

private:
    friend class EventServerWorker;
    void take_status(const ServerStatus& status);

    ServerEventConfig config_;
    ServerStatus status_;
    QThread* thread_ = nullptr;
    EventServerWorker* worker_ = nullptr;
};

// One connection for the settings window's "Tes": the server's answer (version, schema, the
// event's count), or the failure's own message. Blocks: run it off the UI thread.
common::Result<QString> probe_event_server(const QString& conninfo, const QString& event);

} // namespace logger
