// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logger/lookup/lookup_worker.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace logger {

// The name and province that the registry gave for a callsign.
struct RegistryDetails {
    QString name;
    QString prov;
};

// Registry queries for contacts that are already saved, on a small fixed set of threads: however
// many callsigns wait, at most `workers` queries run at once. A callsign already waiting or being
// asked is not queued twice. A registry that does not answer (or answers with its own trouble) is
// asked again later, one query at a time and less often the longer it stays away, until it answers;
// then every waiting callsign goes. A found record is stored in the cache as by a typed lookup.
class LookupPool {
public:
    // For every callsign asked, once: the record found, or none when the registry holds none or
    // its answer could not be read. Called on a worker thread.
    using Done = std::function<void(const QString& callsign, const std::optional<RegistryDetails>& found)>;

    static constexpr int default_workers = 4;
    static constexpr qsizetype capacity = 10000;

    explicit LookupPool(Done done, int workers = default_workers);
    // Queued callsigns are dropped; a query still waiting on the registry ends with the registry's
    // deadline and reaches nothing. Never waits for one.
    ~LookupPool();
    LookupPool(const LookupPool&) = delete;
    LookupPool& operator=(const LookupPool&) = delete;

    // Queues the registry query of `job.callsign`; false when `capacity` callsigns already wait.
    bool submit(LookupJob job);
    // Callsigns waiting or being asked.
    qsizetype pending() const;
    // The first wait after the registry stayed away, doubled after each further miss up to `longest`.
    void set_retry_waits(std::chrono::milliseconds first, std::chrono::milliseconds longest);

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace logger
