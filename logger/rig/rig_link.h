// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"
#include "common/settings_store.h"
#include "logger/log/contact_record.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace logger {

// Hamlib's network model, which talks to a running rigctld.
inline constexpr int default_rig_model = 2;
inline constexpr const char* default_rig_port = "127.0.0.1:4532";
// One attempt to reach the rig waits at most about this long for each answer.
inline constexpr int rig_timeout_ms = 1000;

// Settings `rig_model` (default 2), `rig_port` ("host:port" for model 2, a serial device for
// others) and `rig_speed` (the serial port's speed in baud; 0 or absent: the rig's own default).
struct RigSettings {
    int model = default_rig_model;
    QString port;
    int speed = 0;

    bool operator==(const RigSettings& other) const = default;
};

// The rig of the settings; none without `rig_port` (an empty one included): the logger then has
// no rig. A `rig_model` or `rig_speed` that is not a positive whole number is a failure.
common::Result<std::optional<RigSettings>> rig_settings(const common::SettingsMap& settings);

// A rig that the linked Hamlib can drive, as its list names it.
struct RigModel {
    int number = 0;
    QString maker;
    QString name;
    bool serial = false; // reached through a serial port, whose speed may be set

    // "Maker Name", as a person looks for it.
    QString label() const;
};

// Every rig of the linked Hamlib: rigctld's model 2 first, then by maker and name. Read once.
const std::vector<RigModel>& rig_models();
// The model of that number, if the linked Hamlib has it.
const RigModel* find_rig_model(int number);

// The serial speeds offered for a rig, in baud.
const std::vector<int>& rig_speeds();

// What the rig reports: its frequency and Hamlib's name of its mode ("USB", "PKTUSB", ...).
struct RigReading {
    quint64 freq_hz = 0;
    QString mode;

    bool operator==(const RigReading& other) const = default;
};

// The record's mode for a rig mode: USB/LSB "SSB", CW/CWR "CW", FM/WFM "FM", AM "AM", RTTY/RTTYR
// "RTTY"; the data modes (PKTUSB, PKTLSB, PKTFM, FM-D, ...) give the configured mode (the rig
// cannot tell which digital mode it carries). Any other rig mode is kept under its own name.
QString contact_mode(const QString& rig_mode, const QString& configured_mode);

// The frequency, mode and band that a save takes from a reading; a frequency outside every band
// keeps the station's configured band.
struct RigValues {
    QString freq;
    QString mode;
    QString submode; // "USB" or "LSB" when the rig says so
    QString band;
    // The rig is in a data mode while the station is configured for a mode that is not one: the
    // contact is saved with the configured mode.
    bool saved_as_configured = false;
};
RigValues rig_values(const RigReading& reading, const StationValues& station);

// One connection to the rig: opened with a timeout for every answer, no retries. Not thread-safe;
// each connection is used by one thread at a time.
class RigConnection {
    Q_DECLARE_TR_FUNCTIONS(logger::RigConnection)

public:
    RigConnection() = default;
    ~RigConnection();
    RigConnection(const RigConnection&) = delete;
    RigConnection& operator=(const RigConnection&) = delete;

    common::Status open(const RigSettings& settings, int timeout_ms = rig_timeout_ms);
    bool is_open() const { return rig_ != nullptr; }
    // The frequency, then the mode; the first failure ends the reading.
    common::Result<RigReading> read();
    void close();

private:
    void* rig_ = nullptr; // Hamlib's RIG, kept out of this header
};

// Connects, reads once and disconnects: the settings window's test of a rig.
common::Result<RigReading> read_rig_once(const RigSettings& settings, int timeout_ms = rig_timeout_ms);

} // namespace logger
