// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/rig/rig_link.h"

#include "common/band_plan.h"

#include <QStringList>
#include <cmath>
#include <hamlib/rig.h>
#include <mutex>

namespace logger {

namespace {

// Hamlib keeps a list of its open rigs and loads its backends on first use, unguarded: the
// poller and a settings window's test may open rigs at once.
std::mutex& hamlib_mutex() {
    static std::mutex mutex;
    return mutex;
}

void quiet_hamlib() {
    static std::once_flag once;
    std::call_once(once, [] { rig_set_debug(RIG_DEBUG_NONE); });
}

QString hamlib_error(int code) {
    return QString::fromUtf8(rigerror2(code));
}

RIG* as_rig(void* rig) {
    return static_cast<RIG*>(rig);
}

common::Status set_conf(RIG* rig, const char* name, const QByteArray& value) {
    const int code = rig_set_conf(rig, rig_token_lookup(rig, name), value.constData());
    if (code != RIG_OK) {
        return common::Status::failure(QStringLiteral("%1: %2").arg(QLatin1String(name), hamlib_error(code)));
    }
    return common::Status::success();
}

// A configured mode that names a digital mode ("FT8", "PSK31", ...) rather than voice or CW.
bool is_data_mode(const QString& mode) {
    static const QStringList plain = {QStringLiteral("SSB"), QStringLiteral("USB"), QStringLiteral("LSB"),
                                      QStringLiteral("CW"),  QStringLiteral("FM"),  QStringLiteral("AM"),
                                      QStringLiteral("DATA")};
    return !mode.isEmpty() && !plain.contains(mode);
}

} // namespace

common::Result<std::optional<RigSettings>> rig_settings(const common::SettingsMap& settings) {
    RigSettings rig;
    rig.port = common::text_member(settings, "rig_port").trimmed();
    if (rig.port.isEmpty()) {
        return std::optional<RigSettings>();
    }
    if (common::has_member(settings, "rig_model")) {
        const QString model = common::text_member(settings, "rig_model").trimmed();
        bool ok = false;
        rig.model = model.toInt(&ok);
        if (!ok || rig.model <= 0) {
            return common::Result<std::optional<RigSettings>>::failure(
                QStringLiteral("Model rig tidak valid: %1").arg(model));
        }
    }
    return std::optional<RigSettings>(rig);
}

// Hamlib's data modes: the rig's sound card carries a digital mode.
bool is_rig_data_mode(const QString& mode) {
    static const QStringList data = {
        QStringLiteral("PKTUSB"), QStringLiteral("PKTLSB"), QStringLiteral("PKTFM"), QStringLiteral("PKTAM"),
        QStringLiteral("FM-D"),   QStringLiteral("USB-D"),  QStringLiteral("LSB-D"), QStringLiteral("AM-D")};
    return data.contains(mode.toUpper());
}

QString contact_mode(const QString& rig_mode, const QString& configured_mode) {
    const QString mode = rig_mode.toUpper();
    if (mode == QLatin1String("USB") || mode == QLatin1String("LSB")) {
        return QStringLiteral("SSB");
    }
    if (mode == QLatin1String("CW") || mode == QLatin1String("CWR")) {
        return QStringLiteral("CW");
    }
    if (mode == QLatin1String("FM") || mode == QLatin1String("WFM")) {
        return QStringLiteral("FM");
    }
    if (mode == QLatin1String("AM")) {
        return QStringLiteral("AM");
    }
    if (mode == QLatin1String("RTTY") || mode == QLatin1String("RTTYR")) {
        return QStringLiteral("RTTY");
    }
    if (is_rig_data_mode(mode)) {
        // The rig cannot tell which digital mode it carries; the configured mode is the best
        // word for the contact, whatever it is.
        const QString configured = configured_mode.toUpper();
        return configured.isEmpty() ? QStringLiteral("SSB") : configured;
    }
    return mode;
}

RigValues rig_values(const RigReading& reading, const StationValues& station) {
    RigValues values;
    values.freq = common::mhz_text(reading.freq_hz);
    values.mode = contact_mode(reading.mode, station.mode);
    const QString rig_mode = reading.mode.toUpper();
    if (rig_mode == QLatin1String("USB") || rig_mode == QLatin1String("LSB")) {
        values.submode = rig_mode;
    }
    values.saved_as_configured = is_rig_data_mode(rig_mode) && !is_data_mode(station.mode.toUpper());
    values.band = common::band_of_frequency(reading.freq_hz).value_or(station.band);
    return values;
}

RigConnection::~RigConnection() {
    close();
}

common::Status RigConnection::open(const RigSettings& settings, int timeout_ms) {
    close();
    quiet_hamlib();
    std::lock_guard lock(hamlib_mutex());
    RIG* rig = rig_init(static_cast<rig_model_t>(settings.model));
    if (rig == nullptr) {
        return common::Status::failure(QStringLiteral("model rig %1 tidak dikenal").arg(settings.model));
    }
    common::Status configured = set_conf(rig, "rig_pathname", settings.port.toUtf8());
    if (configured) {
        configured = set_conf(rig, "timeout", QByteArray::number(timeout_ms));
    }
    if (configured) {
        configured = set_conf(rig, "retry", "0");
    }
    if (!configured) {
        rig_cleanup(rig);
        return configured;
    }
    if (const int code = rig_open(rig); code != RIG_OK) {
        rig_cleanup(rig);
        return common::Status::failure(hamlib_error(code));
    }
    // Every poll asks the rig itself: a knob turned a moment ago must show.
    rig_set_cache_timeout_ms(rig, HAMLIB_CACHE_ALL, 0);
    rig_ = rig;
    return common::Status::success();
}

common::Result<RigReading> RigConnection::read() {
    RIG* rig = as_rig(rig_);
    if (rig == nullptr) {
        return common::Result<RigReading>::failure(QStringLiteral("rig tidak terhubung"));
    }
    freq_t freq = 0;
    if (const int code = rig_get_freq(rig, RIG_VFO_CURR, &freq); code != RIG_OK) {
        return common::Result<RigReading>::failure(hamlib_error(code));
    }
    rmode_t mode = RIG_MODE_NONE;
    pbwidth_t width = 0;
    if (const int code = rig_get_mode(rig, RIG_VFO_CURR, &mode, &width); code != RIG_OK) {
        return common::Result<RigReading>::failure(hamlib_error(code));
    }
    RigReading reading;
    reading.freq_hz = freq > 0 ? static_cast<quint64>(std::llround(freq)) : 0;
    reading.mode = QString::fromLatin1(rig_strrmode(mode));
    return reading;
}

void RigConnection::close() {
    if (RIG* rig = as_rig(rig_)) {
        std::lock_guard lock(hamlib_mutex());
        rig_close(rig);
        rig_cleanup(rig);
        rig_ = nullptr;
    }
}

common::Result<RigReading> read_rig_once(const RigSettings& settings, int timeout_ms) {
    RigConnection connection;
    if (const common::Status opened = connection.open(settings, timeout_ms); !opened) {
        return opened;
    }
    return connection.read();
}

} // namespace logger
