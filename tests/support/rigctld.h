// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QtGlobal>
#include <memory>

namespace test_support {

// A real `rigctld -m 1` (Hamlib's dummy rig) on 127.0.0.1 and a free port, stopped with the
// object. Its frequency and mode are set through rigctld's own text protocol.
class Rigctld {
public:
    Rigctld();
    ~Rigctld();
    Rigctld(const Rigctld&) = delete;
    Rigctld& operator=(const Rigctld&) = delete;

    bool running() const;
    int port() const { return port_; }
    // "127.0.0.1:{port}", as the settings' rig_port holds it.
    QString address() const;
    // Sets the dummy rig's frequency and mode; false when rigctld refused either.
    bool set(quint64 freq_hz, const QString& mode);
    // Kills rigctld at once, as a crash would.
    void kill();

private:
    bool start_on(int port);

    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};

// A loopback TCP port that nothing listened on a moment ago.
int free_tcp_port();

} // namespace test_support
