#include "logger/digital/digital_contact.h"

#include "common/band_plan.h"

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

bool fill_contact_details(const FilledContact& contact, const QString& name, const QString& prov) {
    Q_UNUSED(contact);
    Q_UNUSED(name);
    Q_UNUSED(prov);
    return false;
}

} // namespace logger
