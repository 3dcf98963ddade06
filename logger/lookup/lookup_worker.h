// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"
#include "logger/lookup/registry_client.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>

namespace logger {

// Everything one lookup needs, copied, so that the worker never reads the window's state.
struct LookupJob {
    QString callsign; // upper case, no surrounding blanks
    // Numbers the window's lookups, so that the window can tell the latest one.
    quint64 sequence = 0;
    QString db_file;
    QString salt;
    RegistryOptions registry;
};

// One change that a lookup asks of the window, in the order in which the window applies them.
struct LookupStep {
    enum class Kind {
        cache_hit,          // name, province
        registry_searching, // the registry is being asked
        registry_found,     // name, province
        registry_not_found, // the registry holds no record
        registry_failed,    // http_status: the answer's status when not 200, else 0; error
        failed,             // error: the cache could not be read; the pending details stay
        focus,              // the last step: focus by the pending name
    };
    Kind kind = Kind::failed;
    QString name;
    QString province;
    long http_status = 0;
    QString error;

    bool operator==(const LookupStep& other) const = default;
};
std::ostream& operator<<(std::ostream& out, const LookupStep& step);

using LookupReport = std::function<void(const LookupStep&)>;

// The lookup itself, synchronous: the cache first, the registry on a miss. A found registry
// record is stored in the cache after it has been emitted.
void run_lookup(const LookupJob& job, const LookupReport& report);
// The registry half of run_lookup.
void run_registry_query(const LookupJob& job, const LookupReport& report);
// run_registry_query once the registry has answered: the steps of that answer.
void take_registry_answer(const LookupJob& job, const HttpAnswer& answer, const LookupReport& report);
// No answer, or the registry's own trouble (a server error, too many requests): worth asking the
// same again later, unlike an answer that holds no record.
bool registry_unreachable(const common::Result<HttpAnswer>& answer);

// Carries calls from lookup workers to an object on the UI thread. The owner closes it before it
// goes away; calls posted after that are dropped, and calls already queued die with the receiver.
class LookupChannel {
public:
    explicit LookupChannel(QObject* receiver) : receiver_(receiver) {}
    void post(std::function<void()> call);
    void close();

private:
    std::mutex mutex_;
    QObject* receiver_;
};

// The window's end of a LookupChannel: closes it when the window goes away, so that a worker
// still waiting on the registry then reaches nothing.
class LookupInbox {
public:
    explicit LookupInbox(QObject* receiver) : channel_(std::make_shared<LookupChannel>(receiver)) {}
    ~LookupInbox() { channel_->close(); }
    LookupInbox(const LookupInbox&) = delete;
    LookupInbox& operator=(const LookupInbox&) = delete;
    const std::shared_ptr<LookupChannel>& channel() const { return channel_; }

private:
    std::shared_ptr<LookupChannel> channel_;
};

using LookupApply = std::function<void(const LookupJob&, const LookupStep&)>;

// Runs run_lookup on a background thread of its own that never delays the program's exit. Every
// step reaches `apply` on the receiver's thread through `channel`, in order.
common::Status start_lookup_worker(LookupJob job, std::shared_ptr<LookupChannel> channel, LookupApply apply);

} // namespace logger
