// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"
#include "logger/digital/wsjtx_listener.h"
#include "logger/log/event_log.h"
#include "logger/lookup/lookup_pool.h"
#include "logger/lookup/registry_client.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QThread;

namespace logger {

// What became of the datagrams since the program started.
struct DigitalCounts {
    quint64 received = 0;       // every datagram read from the socket
    quint64 saved = 0;          // contacts saved (or handed to the shared event's server)
    quint64 duplicates = 0;     // contacts refused by the duplicate rule
    quint64 invalid = 0;        // not a message of the digital-mode program, or cut short
    quint64 queue_full = 0;     // contacts dropped because too many were waiting
    quint64 kernel_dropped = 0; // datagrams the system dropped before they were read
    quint64 failed = 0;         // contacts that could not be saved
    quint64 waiting = 0;        // contacts read and not yet saved
    qint64 receive_buffer = 0;  // bytes granted by the system; 0 while not listening
};

// Where and how contacts are saved, as the window's state says at the moment.
struct DigitalSaveContext {
    QString log_json;
    QString log_adif;
    common::Json settings = common::Json::object();
    QString db_file; // the callsign cache
    QString salt;
    RegistryOptions registry;
    // The event lives on the shared server: records go to the window, which sends them.
    bool server = false;
};

// The outcome of one contact, for the strip ("FT8 YB1ABC").
struct DigitalOutcome {
    QString contact;
    SaveOutcome::Kind kind = SaveOutcome::Kind::saved;
    QString error;
    QString moved_aside_to;
};

// A record that the window is to send to the shared event's server.
struct DigitalServerSave {
    QString contact;
    common::Json record;
    // Saved with "-": the registry is being asked, and a DigitalServerFill for its callsign follows.
    bool name_pending = false;
};

// The registry's answer for the callsign of contacts sent to the server with "-": the window
// revises them on the server with the name and province, or leaves them when there is none.
struct DigitalServerFill {
    QString callsign;
    std::optional<RegistryDetails> found;
};

// What happened since the window last asked.
struct DigitalNews {
    std::vector<DigitalServerSave> server_saves; // in arrival order
    std::vector<DigitalServerFill> server_fills;
    std::optional<DigitalOutcome> last; // of the latest file save
    bool log_changed = false;           // a save or a filled-in name changed the log
};

// Contacts from the digital-mode program, off the window's thread. The socket has a thread of its
// own, which reads and parses every datagram as it comes and queues the contacts in arrival order,
// each as the datagram it came in: one block of its own size, where the parsed contact is a dozen
// strings and costs several times that.
// A second thread saves them in that order, each at once with the cache's name and province (or
// "-"), and asks the registry on a small pool for callsigns the cache does not hold; an answer
// fills the name and province into the saved record. Everything is counted.
class DigitalPipeline final : public QObject {
    Q_OBJECT
public:
    // Contacts waiting beyond this many, or beyond this many bytes of their datagrams (a valid one
    // may carry 64 KB of text), are dropped and counted.
    static constexpr qsizetype queue_capacity = 5000;
    static constexpr qsizetype queue_bytes = 4 * 1024 * 1024;

    explicit DigitalPipeline(QObject* parent = nullptr);
    // Saves the contacts still waiting (for a few seconds at most), then stops.
    ~DigitalPipeline() override;

    // Binds to `endpoint` on the socket's thread, leaving any earlier one.
    common::Status listen(const WsjtxEndpoint& endpoint);
    void stop();
    // Applies to the contacts saved from now on.
    void set_context(DigitalSaveContext context);
    DigitalCounts counts() const;
    // Takes what happened since the last call; news_ready() comes again after the next change.
    DigitalNews take_news();
    // The server's answer to a record of server_saves.
    void count_server_reply(SaveOutcome::Kind kind);
    // Test hook: how long the registry pool waits before asking a registry that stayed away again.
    void set_registry_retry_waits(std::chrono::milliseconds first, std::chrono::milliseconds longest);

    struct Shared;

signals:
    void news_ready();

private:
    std::shared_ptr<Shared> shared_;
    QThread* socket_thread_ = nullptr;
    WsjtxListener* listener_ = nullptr; // lives on socket_thread_
};

} // namespace logger
