// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/digital/digital_contact.h"

#include "common/band_plan.h"

#include <thread>

namespace logger {

ContactDetails find_contact_details(const LookupJob& job) {
    ContactDetails details;
    run_lookup(job, [&details](const LookupStep& step) {
        if (step.kind == LookupStep::Kind::cache_hit || step.kind == LookupStep::Kind::registry_found) {
            details.name = step.name;
            details.prov = step.province;
        }
    });
    return details;
}

common::Status start_details_worker(LookupJob job, std::shared_ptr<LookupChannel> channel,
                                    std::function<void(const ContactDetails&)> done) {
    try {
        std::thread([job = std::move(job), channel = std::move(channel), done = std::move(done)] {
            const ContactDetails details = find_contact_details(job);
            channel->post([done, details] { done(details); });
        }).detach();
    } catch (const std::system_error& e) {
        return common::Status::failure(QString::fromUtf8(e.what()));
    }
    return common::Status::success();
}

SaveRequest digital_save_request(const WsjtxQsoLogged& qso, const ContactDetails& details) {
    SaveRequest request;
    request.call = qso.dx_call;
    request.name = details.name;
    request.prov = details.prov;
    request.grid = qso.dx_grid;
    request.rst_s = qso.report_sent;
    request.rst_r = qso.report_received;
    request.utc = qso.time_on.toUTC();
    request.utc_off = qso.time_off.toUTC();
    // A frequency the sender did not know leaves the station's own.
    if (qso.tx_frequency_hz > 0) {
        request.freq = common::mhz_text(qso.tx_frequency_hz);
        request.band = common::band_of_frequency(qso.tx_frequency_hz);
    }
    if (!qso.mode.trimmed().isEmpty()) {
        request.mode = qso.mode.trimmed();
    }
    if (!qso.operator_call.trimmed().isEmpty()) {
        request.operator_ = qso.operator_call.trimmed();
    }
    return request;
}

} // namespace logger
