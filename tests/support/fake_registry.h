// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace test_support {

// One scripted answer of the fake registry.
struct RegistryReply {
    int status = 200;
    QByteArray body;
    // Sent without a length, in chunks, so that only the client's own count can stop it.
    bool chunked = false;
};

// The registry's shape: a JSON text holding HTML with one `div class="meta-details"` per field.
QString meta_details_html(const QStringList& fields);
QByteArray registry_json_body(const QString& html);
RegistryReply record_reply(const QStringList& fields);
RegistryReply html_reply(const QString& html);

// A stand-in for the licence registry on 127.0.0.1 and a free port: GET
// /registrant/searchDataIar/?callsign=... answers with the reply set for that callsign, else with
// the default reply (a page without a record). It counts the requests it answers.
class FakeRegistry {
public:
    enum class Transport {
        http,
        // HTTPS with a certificate made for this run and signed by nobody: a client with default
        // trust must refuse it; one given certificate_file() as its authority accepts it.
        tls_self_signed,
    };

    explicit FakeRegistry(Transport transport = Transport::http);
    ~FakeRegistry();
    FakeRegistry(const FakeRegistry&) = delete;
    FakeRegistry& operator=(const FakeRegistry&) = delete;

    QString base_url() const;
    int port() const { return port_; }
    QString certificate_file() const;

    void set_record(const QString& callsign, const QStringList& fields);
    void set_reply(const QString& callsign, RegistryReply reply);
    void set_default_reply(RegistryReply reply);
    // Every answer waits this long first (a delay set shorter meanwhile counts for the answers
    // already waiting); the wait ends early when the fake stops.
    void set_delay(std::chrono::milliseconds delay);

    int request_count() const;
    QStringList requested_callsigns() const;

private:
    void answer(const std::string& callsign, int& status, std::string& body, bool& chunked);

    QTemporaryDir cert_dir_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    QString scheme_;

    mutable std::mutex mutex_;
    std::condition_variable stopping_cv_;
    bool stopping_ = false;
    std::chrono::milliseconds delay_{0};
    std::map<QString, RegistryReply> replies_;
    RegistryReply default_reply_;
    QStringList requests_;
};

} // namespace test_support
