// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/lookup/registry_client.h"
#include "tests/support/fake_registry.h"
#include "tests/support/recorders.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace logger;
using test_support::FakeRegistry;
using test_support::RegistryReply;

namespace {

// Drives query_registry against a FakeRegistry on this machine and checks both outcomes: an answer
// with its status and body, and a failure. A 404 still counts as an answer; an oversized body, a
// missed deadline, a port nobody listens on, an unknown certificate and a forbidden address are
// failures. Tests that send requests build their own fake, so its request count starts at zero and
// shows whether a refused query got as far as the server. options_for points the client at that
// fake with a three-second deadline, shorter than the default of seven.
RegistryOptions options_for(const FakeRegistry& fake, int timeout_ms = 3000) {
    RegistryOptions options;
    options.base_url = fake.base_url();
    options.timeout_ms = timeout_ms;
    return options;
}

} // namespace

TEST(RegistryClient, DefaultsAreThePublicRegistryOverHttpsWithASevenSecondDeadline) {
    const RegistryOptions options;
    EXPECT_EQ(options.base_url, QStringLiteral("https://iar-ikrap.postel.go.id"));
    EXPECT_EQ(options.timeout_ms, 7000);
    EXPECT_TRUE(options.ca_file.isEmpty());
    // An empty settings object falls back to the default address; a "registry_url" key replaces
    // it, as the next check shows.
    EXPECT_EQ(registry_base_url(common::SettingsMap::object()), options.base_url);
    EXPECT_EQ(registry_base_url(common::SettingsMap{{"registry_url", "http://127.0.0.1:9"}}),
              QStringLiteral("http://127.0.0.1:9"));
}

TEST(RegistryClient, SendsTheCallsignPercentEncodedAndReturnsStatusAndBody) {
    FakeRegistry fake;
    fake.set_reply(QStringLiteral("YB1ABC/P"), RegistryReply{200, QByteArrayLiteral(R"("record")")});
    // Sent raw, the & and = would start a second parameter and the # would cut the rest off as a
    // fragment. The reply is keyed by the whole text, and the recorded callsigns must match it
    // character for character.
    fake.set_reply(QStringLiteral("A B&callsign=X#Y?"), RegistryReply{404, QByteArrayLiteral("missing")});

    const auto found = query_registry(options_for(fake), QStringLiteral("YB1ABC/P"));
    ASSERT_TRUE(found.ok()) << found.error().toStdString();
    EXPECT_EQ(found->status, 200);
    EXPECT_EQ(found->body, QByteArrayLiteral(R"("record")"));

    // A 404 is the registry's answer, so the query succeeds and the caller judges by the status.
    const auto odd = query_registry(options_for(fake), QStringLiteral("A B&callsign=X#Y?"));
    ASSERT_TRUE(odd.ok()) << odd.error().toStdString();
    EXPECT_EQ(odd->status, 404);
    EXPECT_EQ(odd->body, QByteArrayLiteral("missing"));
    EXPECT_EQ(fake.requested_callsigns(),
              (QStringList{QStringLiteral("YB1ABC/P"), QStringLiteral("A B&callsign=X#Y?")}));
}

TEST(RegistryClient, BaseAddressMayEndInASlash) {
    FakeRegistry fake;
    RegistryOptions options = options_for(fake);
    options.base_url += QStringLiteral("/");
    EXPECT_TRUE(query_registry(options, QStringLiteral("YB1ABC")).ok());
    EXPECT_EQ(fake.request_count(), 1);
}

TEST(RegistryClient, BodyOverOneMebibyteIsAFailure) {
    FakeRegistry fake;
    const qsizetype limit = 1024 * 1024;
    struct Case {
        const char* what;
        qsizetype size;
        bool chunked;
        bool ok;
    };
    // The limit itself is allowed: 1048576 bytes pass and 1048577 fail. With a length the excess
    // is known from the header; without one only counting the received bytes can reveal it, hence
    // the chunked pair.
    const Case cases[] = {
        {"exactly the limit", limit, false, true},
        {"one byte over, with a length", limit + 1, false, false},
        {"far over, without a length", 8 * limit, true, false},
        {"exactly the limit, without a length", limit, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake.set_default_reply(RegistryReply{200, QByteArray(c.size, 'x'), c.chunked});
        const auto answer = query_registry(options_for(fake), QStringLiteral("YB1ABC"));
        ASSERT_EQ(answer.ok(), c.ok) << answer.error().toStdString();
        // Only a successful answer has a body to measure.
        if (c.ok) {
            EXPECT_EQ(answer->body.size(), c.size);
        }
    }
}

TEST(RegistryClient, NoAnswerWithinTheDeadlineIsAFailureWellBeforeNineSeconds) {
    FakeRegistry fake;
    // The delay is far longer than the deadline, so only the client's own timer can end the query
    // in time.
    fake.set_delay(std::chrono::seconds(20));
    // Built by hand, as options_for would replace the default deadline of 7000 ms that is measured
    // here.
    RegistryOptions options;
    options.base_url = fake.base_url();
    QElapsedTimer clock;
    clock.start();
    const auto answer = query_registry(options, QStringLiteral("YB1ABC"));
    const qint64 elapsed = clock.elapsed();
    EXPECT_FALSE(answer.ok());
    // The lower bound tells a real timeout from an early error; the upper one leaves 1.5 seconds
    // for a slow machine.
    EXPECT_GE(elapsed, 6500);
    EXPECT_LT(elapsed, 8500);
}

TEST(RegistryClient, NoListenerIsAFailure) {
    int closed_port = 0;
    {
        // The fake lives only in this block, so its port number outlives its listener.
        FakeRegistry fake;
        closed_port = fake.port();
    }
    RegistryOptions options;
    options.base_url = QStringLiteral("http://127.0.0.1:%1").arg(closed_port);
    EXPECT_FALSE(query_registry(options, QStringLiteral("YB1ABC")).ok());
}

TEST(RegistryClient, RefusesAnUntrustedCertificateAndAcceptsItsAuthority) {
    FakeRegistry fake(FakeRegistry::Transport::tls_self_signed);
    fake.set_reply(QStringLiteral("YB1ABC"), RegistryReply{200, QByteArrayLiteral(R"("ok")")});

    const auto refused = query_registry(options_for(fake), QStringLiteral("YB1ABC"));
    EXPECT_FALSE(refused.ok());
    // The failed handshake comes before any HTTP request, so the callsign was never sent.
    EXPECT_EQ(fake.request_count(), 0);

    RegistryOptions trusting = options_for(fake);
    // Same server and same certificate: only the named authority differs from the refused query.
    trusting.ca_file = fake.certificate_file();
    const auto accepted = query_registry(trusting, QStringLiteral("YB1ABC"));
    ASSERT_TRUE(accepted.ok()) << accepted.error().toStdString();
    EXPECT_EQ(accepted->body, QByteArrayLiteral(R"("ok")"));
    EXPECT_EQ(fake.request_count(), 1);
}

TEST(RegistryClient, PlainHttpOnlyToLoopbackAndNoOtherScheme) {
    FakeRegistry fake;
    const QString port = QString::number(fake.port());
    struct Case {
        QString base;
        bool ok;
    };
    const Case cases[] = {
        {QStringLiteral("http://127.0.0.1:") + port, true},
        {QStringLiteral("http://localhost:") + port, true},
        // 0.0.0.0 reaches this machine too, so a slip here would still stay local.
        {QStringLiteral("http://0.0.0.0:") + port, false},
        {QStringLiteral("ftp://127.0.0.1:") + port, false},
        {QStringLiteral("file:///etc/hosts"), false},
        {QStringLiteral("127.0.0.1:") + port, false},
        {QString(), false},
    };
    int expected_requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base.toStdString());
        RegistryOptions options;
        options.base_url = c.base;
        options.timeout_ms = 3000;
        EXPECT_EQ(query_registry(options, QStringLiteral("YB1ABC")).ok(), c.ok);
        // The count rises to 2 with the two loopback addresses and must stay there, so a refused
        // address has to fail without contacting the fake, whose port most of the refused ones
        // carry.
        expected_requests += c.ok ? 1 : 0;
        EXPECT_EQ(fake.request_count(), expected_requests);
    }
}
