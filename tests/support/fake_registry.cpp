// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/fake_registry.h"

#include <QProcess>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace test_support {

namespace {

// Makes a self-signed certificate for 127.0.0.1 in `folder`; the key never leaves the run.
void make_self_signed_certificate(const QString& folder) {
    // openssl writes key.pem and cert.pem under relative names, so the working directory decides
    // where they land. -nodes leaves the key without a passphrase, which the server could not
    // supply, and the address stands in subjectAltName because clients match an IP host against
    // that entry.
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), QStringLiteral("key.pem"), QStringLiteral("-out"),
                   QStringLiteral("cert.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        throw std::runtime_error("openssl could not make a test certificate: " +
                                 openssl.readAllStandardError().toStdString());
    }
}

} // namespace

QString meta_details_html(const QStringList& fields) {
    QString html = QStringLiteral("<div class=\"card\">\n<h4 class=\"title\">Data IAR</h4>\n");
    for (const QString& field : fields) {
        // Escaping keeps a field with < or & as text instead of markup that would change the
        // number of blocks.
        html += QStringLiteral("  <div class=\"meta-details\">%1</div>\n").arg(field.toHtmlEscaped());
    }
    return html + QStringLiteral("</div>\n");
}

QByteArray registry_json_body(const QString& html) {
    // A json value made from a string dumps as one quoted JSON string, so class="title" goes out
    // as class=\"title\" and line breaks as \n. toStdString() gives UTF-8, the encoding dump()
    // requires.
    return QByteArray::fromStdString(nlohmann::json(html.toStdString()).dump());
}

RegistryReply record_reply(const QStringList& fields) {
    return html_reply(meta_details_html(fields));
}

RegistryReply html_reply(const QString& html) {
    return RegistryReply{200, registry_json_body(html), false};
}

FakeRegistry::FakeRegistry(Transport transport) {
    // Set without the lock, since no server thread exists yet.
    default_reply_ = html_reply(QStringLiteral("<div class=\"card\"><p>Data tidak ditemukan</p></div>"));
    if (transport == Transport::tls_self_signed) {
        make_self_signed_certificate(cert_dir_.path());
        const std::string cert = (cert_dir_.path() + QStringLiteral("/cert.pem")).toStdString();
        const std::string key = (cert_dir_.path() + QStringLiteral("/key.pem")).toStdString();
        server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
        scheme_ = QStringLiteral("https");
    } else {
        server_ = std::make_unique<httplib::Server>();
        scheme_ = QStringLiteral("http");
    }
    // For the TLS server this is where a certificate or key that could not be loaded shows up.
    if (!server_->is_valid()) {
        throw std::runtime_error("the fake registry could not start");
    }
    // The handler runs on the server's own threads and uses this, so the destructor has to end
    // them before the members go. Shared state is reached through answer(), which takes the lock.
    server_->Get("/registrant/searchDataIar/",
                 [this](const httplib::Request& request, httplib::Response& response) {
                     int status = 200;
                     std::string body;
                     bool chunked = false;
                     answer(request.get_param_value("callsign"), status, body, chunked);
                     response.status = status;
                     if (!chunked) {
                         response.set_content(body, "application/json");
                         return;
                     }
                     // The provider is called after this handler has returned, so the body must
                     // live on in shared ownership rather than in a local.
                     auto shared = std::make_shared<std::string>(std::move(body));
                     response.set_chunked_content_provider(
                         "application/json", [shared](size_t offset, httplib::DataSink& sink) {
                             // offset counts the bytes sent so far. A body of 150000 bytes goes
                             // out as 65536, 65536 and 18928, and the call at offset 150000 ends
                             // the stream; an empty body ends it at the first call.
                             if (offset >= shared->size()) {
                                 sink.done();
                                 return true;
                             }
                             const size_t piece = std::min<size_t>(64 * 1024, shared->size() - offset);
                             return sink.write(shared->data() + offset, piece);
                         });
                 });
    // Binding here, before the thread starts, means port_ is settled when base_url() reads it
    // without a lock.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("the fake registry found no free port");
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() is ignored until the accept loop runs, so the fake is only handed out once it does.
    for (int waited_ms = 0; !server_->is_running(); ++waited_ms) {
        if (waited_ms > 10000) {
            throw std::runtime_error("the fake registry did not start listening");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

FakeRegistry::~FakeRegistry() {
    {
        // The flag changes under the mutex so that an answer between its check and its wait cannot
        // miss the notification. Waking the waiting answers comes before the join, which would
        // otherwise last as long as their delay.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopping_cv_.notify_all();
    server_->stop();
    thread_.join();
}

void FakeRegistry::answer(const std::string& callsign, int& status, std::string& body, bool& chunked) {
    std::unique_lock lock(mutex_);
    const QString call = QString::fromStdString(callsign);
    // Noted before the delay, so a test can see a request that is still waiting for its answer.
    requests_.append(call);
    // A delay shortened meanwhile lets the waiting answers go too, as a registry that is back would.
    const auto asked = std::chrono::steady_clock::now();
    // The deadline is worked out anew after each wake-up, which covers spurious ones and a changed
    // delay. With 5000 ms set and then 200 ms set one second into the wait, the answer leaves at
    // once. The wait releases the mutex, so setters and other requests get through.
    while (!stopping_ && std::chrono::steady_clock::now() < asked + delay_) {
        stopping_cv_.wait_until(lock, asked + delay_);
    }
    // Looked up after the wait, so a reply set during the delay is the one sent. The reference
    // stays valid because the lock is held until the body is copied.
    const auto found = replies_.find(call);
    const RegistryReply& reply = found != replies_.end() ? found->second : default_reply_;
    status = reply.status;
    body = reply.body.toStdString();
    chunked = reply.chunked;
}

QString FakeRegistry::base_url() const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme_).arg(port_);
}

QString FakeRegistry::certificate_file() const {
    // With the http transport no certificate is made, and this path names no file.
    return cert_dir_.path() + QStringLiteral("/cert.pem");
}

void FakeRegistry::set_record(const QString& callsign, const QStringList& fields) {
    set_reply(callsign, record_reply(fields));
}

void FakeRegistry::set_reply(const QString& callsign, RegistryReply reply) {
    std::lock_guard lock(mutex_);
    replies_[callsign] = std::move(reply);
}

void FakeRegistry::set_default_reply(RegistryReply reply) {
    std::lock_guard lock(mutex_);
    default_reply_ = std::move(reply);
}

void FakeRegistry::set_delay(std::chrono::milliseconds delay) {
    {
        std::lock_guard lock(mutex_);
        delay_ = delay;
    }
    // Without this wake-up, waiting answers would notice a shorter delay no sooner than their old
    // deadline. A longer one extends their wait too.
    stopping_cv_.notify_all();
}

int FakeRegistry::request_count() const {
    std::lock_guard lock(mutex_);
    // Counts repeated callsigns again and includes requests whose answer is still delayed.
    return static_cast<int>(requests_.size());
}

QStringList FakeRegistry::requested_callsigns() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

} // namespace test_support
