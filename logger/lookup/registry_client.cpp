// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/lookup/registry_client.h"

#include <QUrl>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace logger {

namespace {

// Sends one blocking GET for a callsign and returns the status and body, or the reason why there
// is none. query_registry checks the address first, then sets up a curl handle of its own, while
// collect_body gathers the answer into a local Download under the size limit. Concurrent calls
// share only the one-time libcurl setup, which must come before a handle is created.
// registry_base_url supplies the address from the settings.
void init_curl_once() {
    // curl_global_init is not thread-safe; the first worker does it for all.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Judges the text of the host alone, without resolving it.
bool is_loopback_host(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
        host == QStringLiteral("::1")) {
        return true;
    }
    const QStringList parts = host.split(QLatin1Char('.'));
    // Needs exactly four parts starting with 127, so a longer name that merely begins with
    // "127.0.0.1." is no loopback address. The loop below then refuses parts that are not numbers
    // or exceed 255, as in 127.0.0.256.
    if (parts.size() != 4 || parts.first() != QStringLiteral("127")) {
        return false;
    }
    for (const QString& part : parts) {
        bool number = false;
        const int value = part.toInt(&number);
        if (!number || value < 0 || value > 255) {
            return false;
        }
    }
    return true;
}

common::Status check_base_url(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) {
        return common::Status::failure(QStringLiteral("invalid registry address"));
    }
    // Plain http is unencrypted, so it is accepted only for a loopback host.
    if (url.scheme() == QStringLiteral("https") ||
        (url.scheme() == QStringLiteral("http") && is_loopback_host(url.host()))) {
        return common::Status::success();
    }
    return common::Status::failure(QStringLiteral("the registry address must use https"));
}

struct Download {
    QByteArray body;
    bool too_large = false;
};

size_t collect_body(char* data, size_t size, size_t count, void* user) {
    auto* download = static_cast<Download*>(user);
    const size_t bytes = size * count;
    // libcurl may deliver the body in many pieces, so the total is tested before each append.
    // Exactly 1048576 bytes pass; 1048570 held and 10 more are refused.
    if (download->body.size() + static_cast<qsizetype>(bytes) > registry_body_limit) {
        download->too_large = true;
        return 0; // makes libcurl stop with a write error
    }
    download->body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

} // namespace

QString registry_base_url(const common::SettingsMap& settings) {
    // A setting of blanks only counts as unset and gives the default.
    const QString url = common::text_member(settings, "registry_url").trimmed();
    return url.isEmpty() ? QString::fromLatin1(default_registry_url) : url;
}

common::Result<HttpAnswer> query_registry(const RegistryOptions& options, const QString& callsign) {
    QString base = options.base_url.trimmed();
    // The search path begins with a slash, so the base must not end with one; "host//" becomes
    // "host".
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    if (const common::Status checked = check_base_url(QUrl(base)); !checked) {
        return checked;
    }
    init_curl_once();
    CurlHandle curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        return common::Result<HttpAnswer>::failure(QStringLiteral("cannot start an HTTP request"));
    }
    const QByteArray call_utf8 = callsign.toUtf8();
    // Percent-encodes what would otherwise change the query: "AB/P" becomes "AB%2FP". The text is
    // allocated by libcurl and must go back through curl_free.
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(curl.get(), call_utf8.constData(), static_cast<int>(call_utf8.size())), &curl_free);
    if (!escaped) {
        return common::Result<HttpAnswer>::failure(QStringLiteral("cannot encode the callsign"));
    }
    const QByteArray url =
        base.toUtf8() + registry_search_path + QByteArrayLiteral("?callsign=") + QByteArray(escaped.get());
    const QByteArray ca_file = options.ca_file.toUtf8();

    // libcurl holds pointers to this and to the error buffer during the transfer, so both must
    // outlive curl_easy_perform.
    Download download;
    char error_text[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is returned as an answer with its own status, since its target has not passed
    // check_base_url.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // A worker thread must not take signals for time-outs.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout_ms));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to name the host; the option above checks that a known
    // authority issued it.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca_file.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, ca_file.constData());
    }
    // Loopback requests go direct even when the environment names a proxy.
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // Refuses a body whose announced size is over the limit; collect_body catches one that gave no
    // size beforehand.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(registry_body_limit));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &collect_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &download);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);

    const CURLcode code = curl_easy_perform(handle);
    // Tested before the general error, because stopping in collect_body surfaces as a plain write
    // error that would hide the cause.
    if (download.too_large || code == CURLE_FILESIZE_EXCEEDED) {
        return common::Result<HttpAnswer>::failure(QStringLiteral("the registry answer is too large"));
    }
    if (code != CURLE_OK) {
        // libcurl may leave the buffer empty; the generic text for the code then takes its place.
        const QString detail = error_text[0] != '\0' ? QString::fromUtf8(error_text)
                                                     : QString::fromUtf8(curl_easy_strerror(code));
        return common::Result<HttpAnswer>::failure(detail);
    }
    HttpAnswer answer;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &answer.status);
    answer.body = std::move(download.body);
    return answer;
}

} // namespace logger
