// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"
#include "common/result.h"
#include "logger/log/contact_removal.h"
#include "logger/server/change_feed.h"
#include "logger/server/local_mirror.h"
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
    common::AdifStation adif_station_call;
    // Pause between two connection attempts while the server cannot be reached.
    int retry_ms = 2000;
    // The feed is read at least this often, whatever the notifications say.
    int poll_ms = 30'000;
    // Why the setting cannot be used (from event_server_options): the worker then never connects,
    // and the event's contacts wait in the outbox until the setting is mended.
    QString refused;
};

// What the link knows of the record at one position of the local log.
struct ServerRowInfo {
    RowMeta::State state = RowMeta::State::unknown;
    QString uuid;
    QString station;
    qint64 revision = 0; // the server's revision this station holds: the base of a revision
};

// What the strip shows and the table marks.
struct ServerStatus {
    bool connected = false;
    qsizetype contacts = 0; // the event's contacts on the server
    qsizetype stations = 0; // stations that logged them
    qsizetype waiting = 0;  // outbox entries not sent yet
    qsizetype absent = 0;   // other stations' contacts that the server lacks
    QString error;          // why the last connection failed or ended, if it did (passwords masked)
    bool fatal = false;     // a failure that retrying does not mend (schema, TLS, rights), shown once
    // The server is not the one these files were last in step with (re-created, restored from a
    // backup, another database): what it lacked of this station's contacts is being sent back.
    bool new_server = false;
    std::vector<RefusedContact> refused; // kept aside in "{event}.refused.json"
    // Beside each record of the local log.
    std::shared_ptr<const std::vector<ServerRowInfo>> rows;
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

// The answer to contacts imported from another program's file, given by their places.
struct ServerImportReply {
    quint64 request = 0;
    qsizetype saved = 0;                               // on the server
    qsizetype queued = 0;                              // in the outbox, sent when the server is back
    std::vector<qsizetype> duplicates;                 // already in the event, or twice among those given
    std::vector<std::pair<qsizetype, QString>> failed; // refused by the server, and why
};

struct ServerRemoveReply {
    enum class Kind { removed, queued, stale, failed };
    Kind kind = Kind::failed;
    quint64 request = 0;
    QString error;
};

// The answer to a revision of a contact, or to the undoing of its removal.
struct ServerRevisionReply {
    enum class Kind {
        applied,  // the server has it; the local files follow
        queued,   // offline: in the outbox, sent in order when the server is back (its answer then
                  // comes as another reply with the same request number)
        conflict, // the row on the server is not the revision the change started from (or was
                  // removed): `row` is the server's row now, `row.changed_station` and
                  // `row.changed_login` who changed it last; nothing was changed
        failed,   // refused (rights, the duplicate rule, no such contact): `error` says why
    };
    Kind kind = Kind::failed;
    quint64 request = 0;
    QString uuid;
    ServerRow row; // of applied (the row as the server has it now) and conflict
    QString error;
    bool duplicate = false; // failed by the duplicate rule
    bool restore = false;   // the answer to a restore
    common::Json sent;      // of a revision: the record it asked for
};

// The logger's link to a shared event. All server work runs on a worker thread of its own; the
// replies come back as signals on the thread that owns the link. The worker keeps the event's
// local files ("{event}.json", "{event}.adi") as the event as the server has it, plus what only
// this station holds; the outbox while the server cannot be reached; and the refused contacts.
//
// What the server says is read from its change feed: every insert, removal and revision of a row
// has a number, and the worker reads the rows changed after the last number it applied, on every
// notification (a hint only), on every connect and at least every poll_ms. A row the server lacks
// is never taken away: this station's are sent back with their UUIDs, other stations' stay marked
// absent until the server says they were removed. A removal is a mark on the server's row.
//
// For the windows that change a contact after its save (a corrected contact, a card sent):
//   revise(uuid, record, base_revision, request, expected): the thirteen members as they should be
//     now, and the revision (ServerRowInfo::revision of status().rows, or ServerRow::revision of a
//     reply) the change started from. Answered by revision_finished: applied, queued, conflict or
//     failed. A revision travels to the other stations through the feed like an insert. `expected`,
//     when given, is the record as the window that made the change read it: when this station's
//     copy of the contact is another record now, nothing is sent and the answer is a conflict with
//     the row as the server has it (offline: as this station has it).
//   restore(uuid, request): undoes a removal (the row comes back to every station through the
//     feed). Answered by revision_finished as well; a contact logged again meanwhile by any station
//     makes it fail with the duplicate rule's message.
//   list_removed(request): the event's removed rows, for a window that offers to undo them.
//     Answered by removed_listed; offline, with an error.
class EventServerLink final : public QObject {
    Q_OBJECT
public:
    explicit EventServerLink(QObject* parent = nullptr);
    // Sends what is queued and stops the worker.
    ~EventServerLink() override;

    // Starts the worker for `config`; a running worker for another config is closed first.
    void open(const ServerEventConfig& config);
    // Tells the worker to stop without waiting for it: it ends the command it runs (a statement to
    // a server that does not answer takes seconds), writes what it holds and retires in the
    // background. Nothing it answers afterwards reaches the link's signals. A worker opened on the
    // same event's files starts only once the retiring one has ended.
    void close();
    // Closes and waits until every worker, retiring ones included, has ended: at the program's end.
    void finish();
    // Waits for the retiring workers of one event: before the window writes its files itself.
    void wait_for_event(const QString& logs_dir, const QString& event);
    bool is_open() const { return worker_ != nullptr; }
    const ServerEventConfig& config() const { return config_; }

    // A record built by the save (date, times, station values); the duplicate rule runs on the
    // worker against the whole event and then on the server.
    void save(const common::Json& record, quint64 request);
    // Contacts read from another program's file, each as `save` takes it, in one command: the
    // duplicate rule runs against the whole event and then on the server for each, and the local
    // files follow once. Answered by import_finished.
    void import_records(const std::vector<common::Json>& records, quint64 request);
    // Removes the record at `position` of the local log if it still is the one the table showed.
    void remove(qsizetype position, const RowIdentity& shown, quint64 request);
    void revise(const QString& uuid, const common::Json& record, qint64 base_revision, quint64 request,
                const common::Json& expected = common::Json());
    void restore(const QString& uuid, quint64 request);
    void list_removed(quint64 request);

    const ServerStatus& status() const { return status_; }

signals:
    void status_changed(const logger::ServerStatus& status);
    void save_finished(const logger::ServerSaveReply& reply);
    void import_finished(const logger::ServerImportReply& reply);
    void remove_finished(const logger::ServerRemoveReply& reply);
    void revision_finished(const logger::ServerRevisionReply& reply);
    void removed_listed(quint64 request, const std::vector<logger::ServerRow>& rows, const QString& error);
    // The local files were written anew (this station's contacts, other stations', a new order).
    void files_changed();
    // They could not be: the contacts are on the server or in the outbox, and the next write of
    // the files tries again.
    void files_failed(const QString& error);
    // Contacts of the outbox that the server refused: they left the log for "{event}.refused.json".
    void outbox_refused(const QStringList& contacts);

private:
    friend class EventServerWorker;
    void take_status(const ServerStatus& status);
    template <typename Call> void to_worker(Call call);
    // Starts each worker whose event has no earlier worker still running.
    void start_ready();
    void ended(quint64 id);
    void end(size_t index);

    // A worker thread, the current one last; the others retire.
    struct Running {
        quint64 id = 0;
        QThread* thread = nullptr;
        EventServerWorker* worker = nullptr;
        QString files; // the event's files it writes
        bool started = false;
    };

    ServerEventConfig config_;
    ServerStatus status_;
    EventServerWorker* worker_ = nullptr;
    std::vector<Running> running_;
    quint64 next_id_ = 0;
    // Of the current worker: what older ones post carries an older number and is dropped.
    quint64 generation_ = 0;
};

// One connection for the settings window's "Tes": the server's answer (version, schema, the
// event's count), or the failure's own message. Blocks: run it off the UI thread.
common::Result<QString> probe_event_server(const QString& conninfo, const QString& event);

} // namespace logger
