// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/lookup/lookup_worker.h"

#include "logger/lookup/callsign_cache.h"
#include "logger/lookup/registry_answer.h"

#include <QMetaObject>
#include <thread>

namespace logger {

namespace {

// Runs one callsign lookup as a series of steps handed to a callback. run_lookup asks the cache
// first and, on a miss, goes through run_registry_query, which passes an answer on to
// take_registry_answer. start_lookup_worker puts this on a thread with its own copy of the job,
// and each step then travels through LookupChannel to the receiver's thread. The worker and the
// channel's owner share only the receiver pointer, which the channel's mutex guards.
const char* kind_name(LookupStep::Kind kind) {
    switch (kind) {
    case LookupStep::Kind::cache_hit:
        return "cache_hit";
    case LookupStep::Kind::registry_searching:
        return "registry_searching";
    case LookupStep::Kind::registry_found:
        return "registry_found";
    case LookupStep::Kind::registry_not_found:
        return "registry_not_found";
    case LookupStep::Kind::registry_failed:
        return "registry_failed";
    case LookupStep::Kind::failed:
        return "failed";
    case LookupStep::Kind::focus:
        return "focus";
    }
    // Reached only by a value outside the enumerators, since every kind above returns.
    return "?";
}

LookupStep step(LookupStep::Kind kind, QString name = {}, QString province = {}) {
    LookupStep s;
    s.kind = kind;
    s.name = std::move(name);
    s.province = std::move(province);
    return s;
}

// A status of 0 means the failure was not an HTTP status: no answer came, or a 200 answer could
// not be read.
LookupStep registry_failure(QString error, long http_status = 0) {
    LookupStep s = step(LookupStep::Kind::registry_failed);
    s.error = std::move(error);
    s.http_status = http_status;
    return s;
}

} // namespace

std::ostream& operator<<(std::ostream& out, const LookupStep& s) {
    out << kind_name(s.kind) << "{name=\"" << s.name.toStdString() << "\", province=\""
        << s.province.toStdString() << "\"";
    // Status and error are printed only when set, so a refused query reads
    // registry_failed{name="", province="", http=503, error="HTTP 503"}.
    if (s.http_status != 0) {
        out << ", http=" << s.http_status;
    }
    if (!s.error.isEmpty()) {
        out << ", error=\"" << s.error.toStdString() << "\"";
    }
    return out << "}";
}

void run_registry_query(const LookupJob& job, const LookupReport& report) {
    report(step(LookupStep::Kind::registry_searching));
    const common::Result<HttpAnswer> answer = query_registry(job.registry, job.callsign);
    if (!answer) {
        report(registry_failure(answer.error()));
        return;
    }
    take_registry_answer(job, *answer, report);
}

bool registry_unreachable(const common::Result<HttpAnswer>& answer) {
    // The failure test must come first, as a failed result has no status to read. So 503 and 429
    // give true, 404 gives false.
    return !answer || answer->status >= 500 || answer->status == 429;
}

void take_registry_answer(const LookupJob& job, const HttpAnswer& answer, const LookupReport& report) {
    if (answer.status != 200) {
        report(registry_failure(QStringLiteral("HTTP %1").arg(answer.status), answer.status));
        return;
    }
    const common::Result<QString> html = html_of_registry_body(answer.body);
    if (!html) {
        report(registry_failure(html.error()));
        return;
    }
    const QStringList fields = meta_details_fields(*html);
    // Must precede the picking: with an empty list, a callsign that is not regular would get "-"
    // for both values and count as found.
    if (fields.isEmpty()) {
        report(step(LookupStep::Kind::registry_not_found));
        return;
    }
    const common::Result<RegistryRecord> record = pick_registry_record(job.callsign, fields);
    if (!record) {
        report(registry_failure(record.error()));
        return;
    }
    // Reported before saving, so the window gets the record without waiting for the database
    // write.
    report(step(LookupStep::Kind::registry_found, record->name, record->province));
    save_to_local_db(job.db_file, job.callsign, record->name, record->province, job.salt);
}

void run_lookup(const LookupJob& job, const LookupReport& report) {
    try {
        // Two layers: the outer result fails when the cache cannot be read, the inner optional is
        // empty when the callsign is not in it.
        const auto cached = find_in_local_db(job.db_file, job.callsign);
        if (!cached) {
            LookupStep failure = step(LookupStep::Kind::failed);
            failure.error = cached.error();
            report(failure);
            return;
        }
        if (cached->has_value()) {
            report(step(LookupStep::Kind::cache_hit, _decode_text((*cached)->nama_pemilik, job.salt),
                        _decode_text((*cached)->provinsi, job.salt)));
        } else {
            run_registry_query(job, report);
        }
        // Also follows registry_not_found and registry_failed; only the two `failed` endings go
        // without it.
        report(step(LookupStep::Kind::focus));
    } catch (const std::exception& e) {
        // An exception leaving the thread's function would end the whole program. Earlier steps
        // may already be out, for example registry_found when the saving throws.
        LookupStep failure = step(LookupStep::Kind::failed);
        failure.error = QString::fromUtf8(e.what());
        report(failure);
    }
}

void LookupChannel::post(std::function<void()> call) {
    // Held while posting, so that close() cannot let the receiver go in between.
    std::lock_guard lock(mutex_);
    if (receiver_ != nullptr) {
        // Queued, so this returns at once and the call runs later in the receiver's event loop;
        // the lock is held only briefly.
        QMetaObject::invokeMethod(receiver_, std::move(call), Qt::QueuedConnection);
    }
}

void LookupChannel::close() {
    std::lock_guard lock(mutex_);
    receiver_ = nullptr;
}

common::Status start_lookup_worker(LookupJob job, std::shared_ptr<LookupChannel> channel, LookupApply apply) {
    try {
        // Detached: a worker waiting on the registry must not keep the program from ending.
        std::thread([job = std::move(job), channel = std::move(channel), apply = std::move(apply)] {
            // The queued call takes copies, because the step and the worker's own objects may be
            // gone by the time the receiver runs it.
            run_lookup(job, [&](const LookupStep& s) { channel->post([job, s, apply] { apply(job, s); }); });
        }).detach();
    } catch (const std::system_error& e) {
        // The thread could not be started, so no step will reach `apply`; this status is the only
        // sign.
        return common::Status::failure(QString::fromUtf8(e.what()));
    }
    return common::Status::success();
}

} // namespace logger
