// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/digital/digital_pipeline.h"

#include "common/adif_writer.h"
#include "logger/digital/digital_contact.h"
#include "logger/log/batch_save.h"
#include "logger/log/contact_rows.h"
#include "logger/log/live_adif.h"
#include "logger/lookup/callsign_cache.h"
#include "logger/lookup/lookup_pool.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <pthread.h>
#include <set>
#include <thread>

namespace logger {

namespace {

using Clock = std::chrono::steady_clock;

// Contacts saved together at most, when that many wait.
constexpr qsizetype batch_limit = 500;

// How long the end of the program waits for contacts still queued.
constexpr auto drain_limit = std::chrono::seconds(3);

// An answer of the registry pool, for the saving thread.
struct Fill {
    // Looked up as it stands in awaiting and awaiting_server, whose keys are trimmed and
    // upper-case.
    QString callsign;
    std::optional<RegistryDetails> found;
};

// Gives "FT8 YB1ABC" for mode "ft8" and call " yb1abc "; without a mode the outer trim removes the
// leading space. Both values go into one arg call, so a "%2" inside the mode is not taken for a
// placeholder.
QString contact_text(const SaveRequest& request) {
    return QStringLiteral("%1 %2")
        .arg(request.mode.value_or(QString()).toUpper(), request.call.trimmed().toUpper())
        .trimmed();
}

} // namespace

// The state that the window's, socket's, saving and registry pool's threads meet in. The mutex
// guards the queues, context, stop fields and news; the counters are atomic so that they can be
// raised without it. The caches and awaiting maps at the end have no lock because only the saving
// thread touches them, in save and fill.
struct DigitalPipeline::Shared {
    explicit Shared(QObject* receiver) : receiver(receiver) {}

    void arrive(const QByteArray& datagram);
    void run_saver();
    void save(const std::vector<WsjtxQsoLogged>& batch, const DigitalSaveContext& context);
    void fill(const std::deque<Fill>& answers);
    // Tells the window, once until it takes the news.
    void post_news();
    void note(DigitalOutcome outcome);

    QObject* const receiver; // the pipeline, on the window's thread
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QByteArray> arrivals; // datagrams of contacts
    qsizetype arrival_bytes = 0;
    qsizetype in_flight = 0; // taken from arrivals and being saved
    std::deque<Fill> fills;
    // Starts with empty settings, so contacts that arrive before set_context are counted as
    // failed.
    std::shared_ptr<const DigitalSaveContext> context = std::make_shared<DigitalSaveContext>();
    bool stopping = false;
    // Set together with stopping and read only once that is true.
    Clock::time_point drain_until;
    DigitalNews news;
    bool news_posted = false;

    std::atomic<quint64> saved = 0;
    std::atomic<quint64> duplicates = 0;
    std::atomic<quint64> queue_full = 0;
    std::atomic<quint64> failed = 0;

    std::unique_ptr<LookupPool> pool;
    std::thread saver;

    // The saving thread's own.
    ContactRowsCache rows;
    LiveAdifCheck adif_check;
    std::map<QString, std::vector<FilledContact>> awaiting; // callsign: saved records with "-"
    std::set<QString> awaiting_server;                      // callsigns of records sent with "-"
};

// Runs on the socket's thread. When the queue is full the new datagram is dropped and the older
// ones stay; one that brings the total to exactly queue_bytes still fits.
void DigitalPipeline::Shared::arrive(const QByteArray& datagram) {
    std::lock_guard lock(mutex);
    if (static_cast<qsizetype>(arrivals.size()) >= queue_capacity ||
        arrival_bytes + datagram.size() > queue_bytes) {
        ++queue_full;
        return;
    }
    arrivals.push_back(datagram);
    arrival_bytes += datagram.size();
    wake.notify_one();
}

void DigitalPipeline::Shared::run_saver() {
    ::pthread_setname_np(::pthread_self(), "wsjtx-saver");
    // Held except while save or fill runs, so the socket's thread can go on queuing during slow
    // file work. Both of those take the mutex themselves and must be called without it.
    std::unique_lock lock(mutex);
    while (true) {
        if (!arrivals.empty()) {
            // Checked between batches only: a save already under way when the time runs out is
            // finished, and what still waits is counted under queue_full.
            if (stopping && Clock::now() > drain_until) {
                queue_full += arrivals.size();
                arrivals.clear();
                arrival_bytes = 0;
                return;
            }
            // Whatever waits goes in one save, so that a burst costs about what one contact does.
            std::vector<QByteArray> datagrams;
            // With 1200 waiting, three rounds take 500, 500 and 200.
            while (!arrivals.empty() && static_cast<qsizetype>(datagrams.size()) < batch_limit) {
                arrival_bytes -= arrivals.front().size();
                datagrams.push_back(std::move(arrivals.front()));
                arrivals.pop_front();
            }
            // Holding the pointer keeps this batch on one context even if set_context replaces it
            // during the save.
            const std::shared_ptr<const DigitalSaveContext> now = context;
            // Set under the same lock that emptied the queue, so counts() never misses a contact
            // between the two: after the first 500 of 1200 it still reports 700 + 500.
            in_flight = static_cast<qsizetype>(datagrams.size());
            lock.unlock();
            // Each one read well on the socket's thread already.
            std::vector<WsjtxQsoLogged> batch;
            batch.reserve(datagrams.size());
            for (const QByteArray& datagram : datagrams) {
                batch.push_back(read_wsjtx_message(datagram).qso);
            }
            save(batch, *now);
            lock.lock();
            in_flight = 0;
            continue;
        }
        // Reached only with no arrivals left. Answers still in fills are not written at the end of
        // the program, and their records keep "-".
        if (stopping) {
            return;
        }
        // Names wait behind contacts: a save is due within a second, a name whenever.
        if (!fills.empty()) {
            const std::deque<Fill> answers = std::exchange(fills, {});
            lock.unlock();
            fill(answers);
            lock.lock();
            continue;
        }
        // Needs no predicate: a spurious wake just goes round the loop, which checks every queue
        // again under the lock.
        wake.wait(lock);
    }
}

// Prepares every contact first, then takes one of three ways: no settings, the shared server, or
// the log files. The batch must not be empty, since the last entry is used for the strip;
// run_saver calls this only after taking at least one datagram.
void DigitalPipeline::Shared::save(const std::vector<WsjtxQsoLogged>& batch,
                                   const DigitalSaveContext& context) {
    // What is kept of a contact beside its request; pending[i], requests[i] and later outcomes[i]
    // belong together.
    struct Pending {
        QString callsign;
        QString contact;
        bool cached = false;
    };
    std::vector<Pending> pending;
    std::vector<SaveRequest> requests;
    pending.reserve(batch.size());
    requests.reserve(batch.size());
    for (const WsjtxQsoLogged& qso : batch) {
        Pending p;
        p.callsign = qso.dx_call.trimmed().toUpper();
        ContactDetails details;
        // A cache that cannot be read and a callsign it does not hold end alike: the details stay
        // "-" and the registry is asked after the save.
        if (const auto found = find_in_local_db(context.db_file, p.callsign); found && found->has_value()) {
            details.name = _decode_text((*found)->nama_pemilik, context.salt);
            details.prov = _decode_text((*found)->provinsi, context.salt);
            p.cached = true;
        }
        SaveRequest request = digital_save_request(qso, details);
        request.log_json = context.log_json;
        request.log_adif = context.log_adif;
        // These point to the saving thread's own members, which carry what was read of the log and
        // its ADIF file from one batch to the next.
        request.rows_cache = &rows;
        request.adif_check = &adif_check;
        p.contact = contact_text(request);
        pending.push_back(std::move(p));
        requests.push_back(std::move(request));
    }
    const auto lookup = [&context](const QString& callsign) {
        LookupJob job;
        job.callsign = callsign;
        job.db_file = context.db_file;
        job.salt = context.salt;
        job.registry = context.registry;
        return job;
    };

    // Checked only after the requests are built because the strip's news needs a contact text; the
    // whole batch counts as failed, but only its last contact is shown.
    if (context.settings.empty()) {
        failed += batch.size();
        note({pending.back().contact,
              SaveOutcome::Kind::failed,
              QCoreApplication::translate("logger::LoggerApp", "lakukan setting terlebih dahulu"),
              {}});
        return;
    }
    if (context.server) {
        // The server's duplicate rule decides; its answers are counted when the window has them.
        std::lock_guard lock(mutex);
        for (size_t i = 0; i < requests.size(); ++i) {
            // For the cache, and so for the next contact, and for the server's row of this one.
            const bool asked = !pending[i].cached && pool->submit(lookup(pending[i].callsign));
            if (asked) {
                awaiting_server.insert(pending[i].callsign);
            }
            news.server_saves.push_back(
                {pending[i].contact, new_contact_record(requests[i], context.settings).to_json(), asked});
        }
        post_news();
        return;
    }

    const std::vector<SaveOutcome> outcomes = save_contacts(requests, context.settings);
    const common::AdifStation station_call = common::adif_station(context.settings);
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const SaveOutcome& outcome = outcomes[i];
        switch (outcome.kind) {
        case SaveOutcome::Kind::saved:
            ++saved;
            // Only a contact really saved starts a lookup. The entry in awaiting is made after the
            // submit, yet no answer can slip past it: answers are handled by fill on this same
            // thread, after save has returned.
            if (!pending[i].cached && pool->submit(lookup(pending[i].callsign))) {
                FilledContact target;
                target.log_json = context.log_json;
                target.log_adif = context.log_adif;
                target.station_call = station_call;
                // Taken from the record as saved, not from the request, because
                // fill_contact_details finds the row by comparing these three texts with the log.
                target.call = common::text_member(outcome.record, "call");
                target.date = common::text_member(outcome.record, "date");
                target.time = common::text_member(outcome.record, "time");
                awaiting[pending[i].callsign].push_back(std::move(target));
            }
            break;
        case SaveOutcome::Kind::duplicate:
            ++duplicates;
            break;
        case SaveOutcome::Kind::empty_call:
        case SaveOutcome::Kind::failed:
            ++failed;
            break;
        }
    }
    // The strip shows the latest; a log moved aside is worth more than that.
    const auto shown = std::find_if(outcomes.begin(), outcomes.end(),
                                    [](const SaveOutcome& o) { return !o.moved_aside_to.isEmpty(); });
    // The first outcome with a log moved aside wins, otherwise the last of the batch.
    const size_t i =
        shown != outcomes.end() ? static_cast<size_t>(shown - outcomes.begin()) : outcomes.size() - 1;
    note({pending[i].contact, outcomes[i].kind, outcomes[i].error, outcomes[i].moved_aside_to});
}

// Matches answers to the records waiting for them. One answer serves every contact saved under its
// callsign: two records of YB1ABC in the same log become two fills in one update.
void DigitalPipeline::Shared::fill(const std::deque<Fill>& answers) {
    // One reading and writing of each log for every answer that came meanwhile.
    std::map<QString, std::vector<DetailsFill>> by_log;
    std::vector<DigitalServerFill> server_fills;
    for (const Fill& answer : answers) {
        // Passed on even when nothing was found, so that the window learns that the wait for this
        // callsign is over.
        if (awaiting_server.erase(answer.callsign) > 0) {
            server_fills.push_back({answer.callsign, answer.found});
        }
        const auto it = awaiting.find(answer.callsign);
        if (it == awaiting.end()) {
            continue;
        }
        // The list is moved out before the erase, which would destroy it. The entry goes even when
        // the registry found nothing; a later contact with the callsign makes a new one.
        const std::vector<FilledContact> targets = std::move(it->second);
        awaiting.erase(it);
        if (!answer.found) {
            continue;
        }
        // Grouped by log because the context may have changed between saves, so one callsign can
        // have records in different files.
        for (const FilledContact& target : targets) {
            by_log[target.log_json].push_back({target, answer.found->name, answer.found->prov});
        }
    }
    bool changed = false;
    for (const auto& log : by_log) {
        const common::Result<qsizetype> filled = fill_contact_details(log.second, rows);
        changed = changed || (filled && *filled > 0);
    }
    if (changed || !server_fills.empty()) {
        std::lock_guard lock(mutex);
        news.log_changed = news.log_changed || changed;
        news.server_fills.insert(news.server_fills.end(), server_fills.begin(), server_fills.end());
        post_news();
    }
}

void DigitalPipeline::Shared::note(DigitalOutcome outcome) {
    std::lock_guard lock(mutex);
    news.last = std::move(outcome);
    news.log_changed = true;
    post_news();
}

// The caller must hold the mutex. The signal is queued to the pipeline's thread, and changes made
// before take_news clears the flag join the same news without another event.
void DigitalPipeline::Shared::post_news() {
    if (news_posted) {
        return;
    }
    news_posted = true;
    auto* pipeline = static_cast<DigitalPipeline*>(receiver);
    QMetaObject::invokeMethod(
        pipeline, [pipeline] { emit pipeline->news_ready(); }, Qt::QueuedConnection);
}

DigitalPipeline::DigitalPipeline(QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>(this)), socket_thread_(new QThread(this)),
      listener_(new WsjtxListener) {
    // The pool belongs to Shared, so a strong pointer in its callback would form a cycle that
    // keeps both alive forever.
    const std::weak_ptr<Shared> weak = shared_;
    shared_->pool = std::make_unique<LookupPool>(
        [weak](const QString& callsign, const std::optional<RegistryDetails>& found) {
            if (const auto shared = weak.lock()) {
                std::lock_guard lock(shared->mutex);
                shared->fills.push_back({callsign, found});
                shared->wake.notify_one();
            }
        });
    // Started after the pool exists, since save submits to it without a check.
    shared_->saver = std::thread([shared = shared_] { shared->run_saver(); });

    socket_thread_->setObjectName(QStringLiteral("wsjtx-socket"));
    listener_->moveToThread(socket_thread_);
    // The direct connection runs arrive on the thread that emits, so contacts are queued without
    // passing through an event loop.
    connect(
        listener_, &WsjtxListener::qso_logged, listener_,
        [shared = shared_](const WsjtxQsoLogged&, const QByteArray& datagram) { shared->arrive(datagram); },
        Qt::DirectConnection);
    socket_thread_->start();
}

// The order matters: the listener goes first, on its own thread, so nothing new arrives while the
// rest is drained; then the socket's thread ends, and only then is the saver told to stop and
// joined.
DigitalPipeline::~DigitalPipeline() {
    WsjtxListener* listener = listener_;
    QMetaObject::invokeMethod(
        listener, [listener] { delete listener; }, Qt::BlockingQueuedConnection);
    socket_thread_->quit();
    socket_thread_->wait();
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->drain_until = Clock::now() + drain_limit;
        shared_->wake.notify_all();
    }
    shared_->saver.join();
}

common::Status DigitalPipeline::listen(const WsjtxEndpoint& endpoint) {
    common::Status status = common::Status::success();
    WsjtxListener* listener = listener_;
    // Blocks until the listener is done, which is why the lambda may refer to locals. Called from
    // the socket's own thread it would deadlock.
    QMetaObject::invokeMethod(
        listener, [&] { status = listener->listen(endpoint); }, Qt::BlockingQueuedConnection);
    return status;
}

void DigitalPipeline::stop() {
    WsjtxListener* listener = listener_;
    QMetaObject::invokeMethod(
        listener, [listener] { listener->stop(); }, Qt::BlockingQueuedConnection);
}

// The new context is built before the lock is taken, so the saver is held up only for a pointer
// swap.
void DigitalPipeline::set_context(DigitalSaveContext context) {
    auto next = std::make_shared<const DigitalSaveContext>(std::move(context));
    std::lock_guard lock(shared_->mutex);
    shared_->context = std::move(next);
}

// The figures are read one after another while the threads go on, so they need not add up to a
// single moment.
DigitalCounts DigitalPipeline::counts() const {
    DigitalCounts counts;
    counts.received = static_cast<quint64>(listener_->received());
    counts.invalid = static_cast<quint64>(listener_->dropped());
    counts.kernel_dropped = static_cast<quint64>(listener_->kernel_dropped());
    counts.receive_buffer = listener_->receive_buffer();
    counts.saved = shared_->saved;
    counts.duplicates = shared_->duplicates;
    counts.queue_full = shared_->queue_full;
    counts.failed = shared_->failed;
    std::lock_guard lock(shared_->mutex);
    counts.waiting = shared_->arrivals.size() + static_cast<size_t>(shared_->in_flight);
    return counts;
}

// Taking the news and clearing the flag under one lock means that a change made just afterwards
// posts a new event and is not lost.
DigitalNews DigitalPipeline::take_news() {
    std::lock_guard lock(shared_->mutex);
    DigitalNews news = std::move(shared_->news);
    shared_->news = DigitalNews{};
    shared_->news_posted = false;
    return news;
}

// Contacts sent to the server are counted here, by its answer, because save hands them over
// without touching the counters.
void DigitalPipeline::count_server_reply(SaveOutcome::Kind kind) {
    switch (kind) {
    case SaveOutcome::Kind::saved:
        ++shared_->saved;
        return;
    case SaveOutcome::Kind::duplicate:
        ++shared_->duplicates;
        return;
    case SaveOutcome::Kind::empty_call:
    case SaveOutcome::Kind::failed:
        ++shared_->failed;
        return;
    }
}

void DigitalPipeline::set_registry_retry_waits(std::chrono::milliseconds first,
                                               std::chrono::milliseconds longest) {
    shared_->pool->set_retry_waits(first, longest);
}

} // namespace logger
