// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/rig/rig_link.h"

#include "common/band_plan.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// Runs once per process. rig_models calls it before the backends load, so that Hamlib prints
// nothing while loading them.
void quiet_hamlib() {
    static std::once_flag once;
    std::call_once(once, [] { rig_set_debug(RIG_DEBUG_NONE); });
}

// Hamlib's failures in the window's language; a rarer one in Hamlib's own English words.
QString hamlib_error(int code) {
    // Forces the code negative, so that either sign reaches the same case: -5 and 5 both become
    // -5, which is -RIG_ETIMEOUT.
    switch (-std::abs(code)) {
    case -RIG_EINVAL:
        return RigConnection::tr("parameter tidak valid");
    case -RIG_ECONF:
        return RigConnection::tr("konfigurasi tidak valid (port, kecepatan)");
    case -RIG_ETIMEOUT:
        return RigConnection::tr("rig tidak menjawab (waktu habis)");
    case -RIG_EIO:
        return RigConnection::tr("port tidak dapat dibuka atau koneksi terputus");
    case -RIG_EPROTO:
        return RigConnection::tr("jawaban rig tidak dimengerti");
    case -RIG_ERJCTED:
        return RigConnection::tr("perintah ditolak rig");
    case -RIG_ENIMPL:
    case -RIG_ENAVAIL:
        return RigConnection::tr("tidak didukung oleh rig ini");
    case -RIG_EPOWER:
        return RigConnection::tr("rig tidak menyala");
    default:
        return QString::fromUtf8(rigerror2(code)).trimmed();
    }
}

// Gives the void* that RigConnection stores its type back; a null pointer stays null.
RIG* as_rig(void* rig) {
    return static_cast<RIG*>(rig);
}

// The failure text starts with the parameter's name, so a message about "serial_speed" can be told
// from one about "rig_pathname".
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
    // Any name outside the list counts as digital, RTTY included; an empty mode does not. The
    // comparison is case-sensitive, so the caller passes upper case.
    return !mode.isEmpty() && !plain.contains(mode);
}

} // namespace

// Has three outcomes: an empty optional for no rig, a failure for a bad number, or the filled
// settings. The port is tested first, so a bad model or speed is not reported while no port is
// set.
common::Result<std::optional<RigSettings>> rig_settings(const common::SettingsMap& settings) {
    RigSettings rig;
    rig.port = common::text_member(settings, "rig_port").trimmed();
    if (rig.port.isEmpty()) {
        return std::optional<RigSettings>();
    }
    // A positive whole number, where the key is there at all.
    const auto number = [&settings](const char* key, int& value, const char* refusal) -> common::Status {
        // An absent key leaves `value` at the default of RigSettings: model 2, speed 0.
        if (!common::has_member(settings, key)) {
            return common::Status::success();
        }
        const QString text = common::text_member(settings, key).trimmed();
        bool ok = false;
        value = text.toInt(&ok);
        if (!ok || value <= 0) {
            // The text to translate arrives in a variable, which Qt's extraction tool cannot read.
            // The literals are therefore marked with QT_TRANSLATE_NOOP at the calls, under the
            // same context that tr uses here.
            return common::Status::failure(RigConnection::tr(refusal).arg(text));
        }
        return common::Status::success();
    };
    if (common::Status model = number(
            "rig_model", rig.model, QT_TRANSLATE_NOOP("logger::RigConnection", "Model rig tidak valid: %1"));
        !model) {
        return model;
    }
    if (common::Status speed =
            number("rig_speed", rig.speed,
                   QT_TRANSLATE_NOOP("logger::RigConnection", "Kecepatan rig tidak valid: %1"));
        !speed) {
        return speed;
    }
    return std::optional<RigSettings>(rig);
}

QString RigModel::label() const {
    return maker.isEmpty() ? name : QStringLiteral("%1 %2").arg(maker, name);
}

// The list is built by the first call, and other threads calling meanwhile wait for it. Building
// takes hamlib_mutex, which is not recursive, so a caller must not already hold that mutex.
const std::vector<RigModel>& rig_models() {
    static const std::vector<RigModel> models = [] {
        std::vector<RigModel> list;
        quiet_hamlib();
        std::lock_guard lock(hamlib_mutex());
        rig_load_all_backends();
        rig_list_foreach(
            [](const rig_caps* caps, void* data) {
                static_cast<std::vector<RigModel>*>(data)->push_back(
                    {static_cast<int>(caps->rig_model), QString::fromUtf8(caps->mfg_name).trimmed(),
                     QString::fromUtf8(caps->model_name).trimmed(), caps->port_type == RIG_PORT_SERIAL});
                // A nonzero answer keeps the listing going; 0 would end it after this rig.
                return 1;
            },
            &list);
        std::sort(list.begin(), list.end(), [](const RigModel& a, const RigModel& b) {
            // When exactly one of the two is the default model, it goes first. The final
            // comparison by number gives rigs with equal maker and name a fixed order, which
            // std::sort alone does not promise.
            if ((a.number == default_rig_model) != (b.number == default_rig_model)) {
                return a.number == default_rig_model;
            }
            const int maker = a.maker.compare(b.maker, Qt::CaseInsensitive);
            if (maker != 0) {
                return maker < 0;
            }
            const int name = a.name.compare(b.name, Qt::CaseInsensitive);
            return name != 0 ? name < 0 : a.number < b.number;
        });
        return list;
    }();
    return models;
}

// The pointer leads into the static list, which does not change once built, so it stays valid;
// null means that no model has this number.
const RigModel* find_rig_model(int number) {
    const std::vector<RigModel>& models = rig_models();
    const auto found = std::find_if(models.begin(), models.end(),
                                    [number](const RigModel& model) { return model.number == number; });
    return found != models.end() ? &*found : nullptr;
}

const std::vector<int>& rig_speeds() {
    static const std::vector<int> speeds = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return speeds;
}

// Hamlib's data modes: the rig's sound card carries a digital mode.
bool is_rig_data_mode(const QString& mode) {
    static const QStringList data = {
        QStringLiteral("PKTUSB"), QStringLiteral("PKTLSB"), QStringLiteral("PKTFM"), QStringLiteral("PKTAM"),
        QStringLiteral("FM-D"),   QStringLiteral("USB-D"),  QStringLiteral("LSB-D"), QStringLiteral("AM-D")};
    return data.contains(mode.toUpper());
}

// The rig's mode is compared in upper case. For example, "pktusb" with "ft8" configured gives
// "FT8", and with nothing configured "SSB".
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
    // Only plain sideband yields a submode; "PKTUSB" leaves it empty although it is upper sideband
    // too.
    if (rig_mode == QLatin1String("USB") || rig_mode == QLatin1String("LSB")) {
        values.submode = rig_mode;
    }
    // With the rig in PKTUSB, a station set to "SSB" sets the flag and one set to "FT8" does not.
    // An empty station mode sets it as well, and contact_mode then supplies "SSB".
    values.saved_as_configured = is_rig_data_mode(rig_mode) && !is_data_mode(station.mode.toUpper());
    values.band = common::band_of_frequency(reading.freq_hz).value_or(station.band);
    return values;
}

RigConnection::~RigConnection() {
    close();
}

common::Status RigConnection::open(const RigSettings& settings, int timeout_ms) {
    // Must come before the lock below, because close takes the same mutex whenever a rig is open.
    // It also means that a failed open leaves no earlier connection behind.
    close();
    // Every backend is loaded once, before the first rig: Hamlib's tables no longer change after.
    rig_models();
    std::lock_guard lock(hamlib_mutex());
    RIG* rig = rig_init(static_cast<rig_model_t>(settings.model));
    if (rig == nullptr) {
        return common::Status::failure(RigConnection::tr("model rig %1 tidak dikenal").arg(settings.model));
    }
    // The parameters are set before rig_open because it opens the port with them. Each step runs
    // only if the one before succeeded, so `configured` keeps the first failure.
    common::Status configured = set_conf(rig, "rig_pathname", settings.port.toUtf8());
    if (configured) {
        configured = set_conf(rig, "timeout", QByteArray::number(timeout_ms));
    }
    // Without retries a silent rig costs one timeout per request instead of several.
    if (configured) {
        configured = set_conf(rig, "retry", "0");
    }
    // A speed of 0 leaves the backend's own default in place.
    if (configured && settings.speed > 0) {
        configured = set_conf(rig, "serial_speed", QByteArray::number(settings.speed));
    }
    if (!configured) {
        // The port is not open yet, so the handle is only freed and rig_close is not called.
        rig_cleanup(rig);
        return configured;
    }
    if (const int code = rig_open(rig); code != RIG_OK) {
        rig_cleanup(rig);
        return common::Status::failure(hamlib_error(code));
    }
    // Every poll asks the rig itself: a knob turned a moment ago must show.
    rig_set_cache_timeout_ms(rig, HAMLIB_CACHE_ALL, 0);
    // Stored last, so is_open is true only for a rig that was configured and opened completely.
    rig_ = rig;
    return common::Status::success();
}

// Takes no lock: hamlib_mutex guards opening and closing, while reading relies on one thread using
// the connection at a time. A failed reading leaves the connection open, and the caller decides
// whether to close it, as RigPoller does.
common::Result<RigReading> RigConnection::read() {
    RIG* rig = as_rig(rig_);
    if (rig == nullptr) {
        return common::Result<RigReading>::failure(RigConnection::tr("rig tidak terhubung"));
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
    // Hamlib's frequency is floating point: 7074000.4 becomes 7074000. Zero or less becomes 0,
    // since a negative value converted to an unsigned type would turn into a huge frequency.
    reading.freq_hz = freq > 0 ? static_cast<quint64>(std::llround(freq)) : 0;
    reading.mode = QString::fromLatin1(rig_strrmode(mode));
    return reading;
}

// May be called repeatedly, since the pointer is cleared at the end. rig_close has to precede
// rig_cleanup, which frees the handle.
void RigConnection::close() {
    if (RIG* rig = as_rig(rig_)) {
        std::lock_guard lock(hamlib_mutex());
        rig_close(rig);
        rig_cleanup(rig);
        rig_ = nullptr;
    }
}

common::Result<RigReading> read_rig_once(const RigSettings& settings, int timeout_ms) {
    // The local connection disconnects in its destructor, on the failing return as well as after
    // the reading.
    RigConnection connection;
    if (const common::Status opened = connection.open(settings, timeout_ms); !opened) {
        return opened;
    }
    return connection.read();
}

} // namespace logger
