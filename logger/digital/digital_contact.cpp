#include "logger/digital/digital_contact.h"

#include "common/band_plan.h"
#include "common/event_lock.h"
#include "common/house_json.h"

namespace logger {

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

common::Result<qsizetype> fill_contact_details(const QString& log_json,
                                               const std::vector<DetailsFill>& fills) {
    auto lock = common::take_event_lock(log_json);
    if (!lock) {
        return common::Result<qsizetype>::failure(lock.error());
    }
    EventLog log = read_event_log(log_json);
    if (log.state != EventLog::State::ok) {
        return qsizetype(0);
    }
    const QString missing = QStringLiteral("-");
    qsizetype changed = 0;
    for (const DetailsFill& fill : fills) {
        const FilledContact& c = fill.contact;
        // The contact is among the latest records.
        for (auto it = log.records.rbegin(); it != log.records.rend(); ++it) {
            if (!it->is_object() || common::text_member(*it, "call") != c.call ||
                common::text_member(*it, "date") != c.date || common::text_member(*it, "time") != c.time) {
                continue;
            }
            if (common::text_member(*it, "name") == missing && common::text_member(*it, "prov") == missing) {
                (*it)["name"] = fill.name.toStdString();
                (*it)["prov"] = fill.prov.toStdString();
                ++changed;
            }
            break;
        }
    }
    if (changed > 0) {
        if (const common::Status written = write_event_log(log_json, log.records); !written) {
            return written;
        }
    }
    return changed;
}

} // namespace logger
