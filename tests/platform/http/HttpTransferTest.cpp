/*
 * Runs whole HTTP exchanges against a server on the loopback interface and checks both ends of
 * them: the request text the server recorded, and the outcome and body the transfer handed back.
 * The server is given a function that turns request text into the raw reply, so a test can send
 * malformed, oversized or held-back answers. Proxy variables are cleared for the whole fixture,
 * and the proxy tests set them again for themselves. The cancel test runs the exchange on a second
 * thread and waits for the server to see the request before it cancels.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "platform/http/HttpTransfer.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ScopedEnvironment.h"

namespace Inet {
namespace {

using TestSupport::LoopbackHttpServer;

// Copies by range rather than as a C string, so a NUL inside a body would show up in a comparison
// instead of ending it.
std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

class HttpTransferTest : public ::testing::Test {
protected:
    // A proxy named by the environment would take the loopback requests elsewhere.
    TestSupport::ScopedEnvironment httpProxy_{"http_proxy", std::nullopt};
    // libcurl falls back to this name, in either case, when no variable for the scheme is set.
    // http_proxy is cleared in lower case alone, since libcurl ignores its upper-case form.
    TestSupport::ScopedEnvironment allProxy_{"all_proxy", std::nullopt};
    TestSupport::ScopedEnvironment allProxyUpper_{"ALL_PROXY", std::nullopt};
};

TEST_F(HttpTransferTest, GetSendsTheAgentAndTheHeaderLinesInTheirOrder)
{
    LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Reply("200 OK", "hello"); });
    Request request;
    request.url = server.Url("/status?x=1");
    // Listed against alphabetical order, so a transfer that sorted its header lines would fail the
    // order check below.
    request.headerLines = {"X-Second: 2", "X-First: 1"};
    std::vector<uint8_t> body;

    const Outcome outcome = Transfer().Perform(request, body);

    EXPECT_EQ(outcome.failure, Failure::None);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(Text(body), "hello");
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string sent = server.Requests()[0];
    // rfind with position 0 can match only at the very start, which makes it a prefix test for the
    // request line.
    EXPECT_EQ(sent.rfind("GET /status?x=1 HTTP/1.1\r\n", 0), 0u) << sent;
    EXPECT_NE(sent.find("\r\nUser-Agent: Tavrion\r\n"), std::string::npos) << sent;
    // The leading line break ties the match to the start of a header line, so the name cannot
    // match inside some other header.
    const size_t second = sent.find("\r\nX-Second: 2\r\n");
    const size_t first = sent.find("\r\nX-First: 1\r\n");
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(second, first);
    EXPECT_EQ(sent.find("Content-Type"), std::string::npos);
}

TEST_F(HttpTransferTest, PostSendsTheFormTextAtOnce)
{
    LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Reply("200 OK", "ok"); });
    struct Case {
        const char* label;
        std::string body;
    };
    // Past 1024 bytes libcurl would wait for a "100 Continue" that plain servers never send.
    const Case cases[] = {{"short", "v=1&tid=UA-1&cid=a%20b"}, {"long", std::string(3000, 'x')}, {"empty", ""}};
    // One server takes all the requests, so its record grows by one per case and the index picks
    // the request that belongs to this case.
    size_t index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Request request;
        request.method = Method::Post;
        request.url = server.Url("/collect");
        request.body = c.body;
        std::vector<uint8_t> body;

        const Outcome outcome = Transfer().Perform(request, body);

        EXPECT_EQ(outcome.failure, Failure::None);
        EXPECT_EQ(Text(body), "ok");
        ASSERT_EQ(server.Requests().size(), index + 1);
        const std::string sent = server.Requests()[index++];
        EXPECT_EQ(sent.rfind("POST /collect HTTP/1.1\r\n", 0), 0u) << sent;
        EXPECT_NE(sent.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
        // The empty body has to be announced too, as "Content-Length: 0"; a server could otherwise
        // not tell an empty form from a length left out.
        EXPECT_NE(sent.find("\r\nContent-Length: " + std::to_string(c.body.size()) + "\r\n"), std::string::npos);
        EXPECT_EQ(sent.find("Expect:"), std::string::npos);
        EXPECT_EQ(LoopbackHttpServer::BodyOf(sent), c.body);
    }
}

TEST_F(HttpTransferTest, RepliesThatCannotBeUsedAreFailures)
{
    // Carries five bytes of body without a Content-Length; the zero-sized chunk marks the end. Its
    // size is therefore known only once the body has been read.
    const std::string chunked =
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n5\r\nabcde\r\n0\r\n\r\n";
    // The location is a bare path, to be resolved against the server's own address. The zero
    // length tells the client that no body follows the redirect.
    const std::string redirect = "HTTP/1.1 302 Found\r\nLocation: /moved\r\nContent-Length: 0\r\n\r\n";
    struct Case {
        const char* label;
        std::string reply;
        bool requireLength;
        // The limit is inclusive: with a limit of 5, "12345" passes and "123456" is too large. The
        // chunked reply announces no size, so its five bytes have to be caught against a limit of
        // 4 while they arrive.
        size_t limit;
        Failure failure;
        long status;
        std::string body;
    };
    // A failed row expects an empty body even where bytes did arrive, as with "short", which
    // delivers 5 of 100 announced bytes. The status stays filled in for failures: a reply that
    // breaks off after its head still reports 200.
    const Case cases[] = {
        {"success", LoopbackHttpServer::Reply("200 OK", "abc"), true, 100, Failure::None, 200, "abc"},
        {"other 2xx", LoopbackHttpServer::Reply("203 Non-Authoritative", "abc"), true, 100, Failure::None, 203, "abc"},
        {"empty", LoopbackHttpServer::Reply("200 OK", ""), true, 100, Failure::None, 200, ""},
        {"not found", LoopbackHttpServer::Reply("404 Not Found", "<html>gone</html>"), true, 100, Failure::Status, 404,
         ""},
        {"server error", LoopbackHttpServer::Reply("500 Oops", "x"), false, 100, Failure::Status, 500, ""},
        {"no length where one is needed", chunked, true, 100, Failure::NoLength, 200, ""},
        {"no length where none is needed", chunked, false, 100, Failure::None, 200, "abcde"},
        {"exactly at the limit", LoopbackHttpServer::Reply("200 OK", "12345"), false, 5, Failure::None, 200, "12345"},
        {"announced past the limit", LoopbackHttpServer::Reply("200 OK", "123456"), false, 5, Failure::TooLarge, 200,
         ""},
        {"delivered past the limit", chunked, false, 4, Failure::TooLarge, 200, ""},
        {"announced more than it sends", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nshort",
         true, 1000, Failure::Read, 200, ""},
        {"redirect followed", redirect, true, 100, Failure::None, 200, "moved here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The target of the redirect is answered here for every row, so the row's own reply can be
        // the redirect itself without sending the client round in a loop.
        LoopbackHttpServer server([&](const std::string& request) {
            if (request.rfind("GET /moved ", 0) == 0)
                return LoopbackHttpServer::Reply("200 OK", "moved here");
            return c.reply;
        });
        Request request;
        request.url = server.Url("/x");
        request.requireContentLength = c.requireLength;
        request.maxResponseBytes = c.limit;
        std::vector<uint8_t> body;

        const Outcome outcome = Transfer().Perform(request, body);

        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(Text(body), c.body);
    }
}

// A server announcing gigabytes must not make the host reserve them: the reply is refused from its
// head, and the buffer never grew towards the announced size.
TEST_F(HttpTransferTest, AnAnnouncedHugeReplyIsRefusedBeforeItsBody)
{
    // The announced length is 296 short of 2^32, so it still fits an unsigned 32-bit number and is
    // judged by its size, not as an unreadable header. Only 1000 bytes really follow.
    LoopbackHttpServer server([](const std::string&) {
        return std::string("HTTP/1.1 200 OK\r\nContent-Length: 4294967000\r\n\r\n") + std::string(1000, 'x');
    });
    Request request;
    request.url = server.Url("/big");
    request.requireContentLength = true;
    std::vector<uint8_t> body;

    const Outcome outcome = Transfer().Perform(request, body);

    EXPECT_EQ(outcome.failure, Failure::TooLarge);
    EXPECT_TRUE(body.empty());
    // A vector keeps its capacity when it is cleared, so the emptiness check alone would not
    // reveal a large reservation.
    EXPECT_LT(body.capacity(), request.maxResponseBytes);
}

TEST_F(HttpTransferTest, AddressesThatLeadNowhereAreTold)
{
    struct Case {
        const char* label;
        std::string url;
        Failure failure;
    };
    // libcurl can itself speak ftp and file where it is built with them, so these rows need the
    // transfer to refuse the scheme. BadUrl rather than Connect shows that no connection was
    // tried.
    const Case cases[] = {
        {"nobody listens", "http://127.0.0.1:" + std::to_string(TestSupport::ClosedPort()) + "/", Failure::Connect},
        {"other scheme", "ftp://127.0.0.1/file", Failure::BadUrl},
        {"file scheme", "file:///etc/hostname", Failure::BadUrl},
        {"no url at all", "", Failure::BadUrl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Request request;
        request.url = c.url;
        std::vector<uint8_t> body;
        EXPECT_EQ(Transfer().Perform(request, body).failure, c.failure);
    }
}

TEST_F(HttpTransferTest, CancelEndsAWaitingExchangeAndAnyLaterOne)
{
    LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Reply("200 OK", "late"); });
    // Replies must be held before the exchange starts; otherwise the answer could arrive before
    // the cancel and the outcome would depend on timing.
    server.HoldReplies();
    Transfer transfer;
    Request request;
    request.url = server.Url("/slow");
    std::vector<uint8_t> body;

    // Perform blocks until the exchange ends, so it needs a thread of its own. The async policy
    // matters: a deferred call would not start before get(), and the wait for the request would
    // see nothing. The body belongs to that thread until get() returns.
    auto running = std::async(std::launch::async, [&] { return transfer.Perform(request, body); });
    // Once the server holds the request the exchange is surely under way, so the cancel hits a
    // waiting transfer and not one yet to start.
    ASSERT_TRUE(server.WaitForRequests(1));
    transfer.Cancel();

    EXPECT_EQ(running.get().failure, Failure::Cancelled);
    EXPECT_TRUE(body.empty());
    EXPECT_TRUE(transfer.IsCancelled());

    // With replies flowing again the second call could succeed, so its Cancelled outcome shows
    // that the cancel stays in force on this object.
    server.ReleaseReplies();
    EXPECT_EQ(transfer.Perform(request, body).failure, Failure::Cancelled);
    // Still one request: the later call was refused without reaching the server.
    EXPECT_EQ(server.Requests().size(), 1u);
}

// A deadline gives a silent server up as a cancel does, once it has passed; an exchange that ends
// before it is left alone, and a later deadline never moves an earlier one back.
TEST_F(HttpTransferTest, ADeadlineEndsOnlyAnExchangeStillWaitingThen)
{
    struct Case {
        const char* label;
        std::vector<uint32_t> deadlinesMs;
        bool serverSilent;
        Failure failure;
        const char* body;
    };
    // In the second row 50 ms must win over 600000 ms. If the later call replaced the earlier
    // deadline, the exchange would wait ten minutes on the silent server.
    const Case cases[] = {
        {"passes while the server is silent", {50}, true, Failure::Cancelled, ""},
        {"a later one keeps the earlier", {50, 600000}, true, Failure::Cancelled, ""},
        {"far ahead of the reply", {600000}, false, Failure::None, "in time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Reply("200 OK", "in time"); });
        if (c.serverSilent)
            server.HoldReplies();
        Transfer transfer;
        // The deadlines are set before Perform is called, so they have to hold for an exchange
        // that has not begun yet.
        for (const uint32_t deadline : c.deadlinesMs)
            transfer.CancelAfter(deadline);
        Request request;
        request.url = server.Url("/deadline");
        std::vector<uint8_t> body;
        EXPECT_EQ(transfer.Perform(request, body).failure, c.failure);
        EXPECT_EQ(Text(body), c.body);
        server.ReleaseReplies();
    }
}

// The proxy comes from the environment, as everywhere else on the system.
TEST_F(HttpTransferTest, TheEnvironmentsProxyCarriesTheRequest)
{
    LoopbackHttpServer proxy([](const std::string&) { return LoopbackHttpServer::Reply("200 OK", "via proxy"); });
    // Sets again what the fixture cleared, for the length of this test.
    const TestSupport::ScopedEnvironment viaProxy("http_proxy", proxy.Url(""));
    // A no_proxy list that matched the host would send the request around the proxy.
    const TestSupport::ScopedEnvironment noProxy("no_proxy", std::nullopt);
    const TestSupport::ScopedEnvironment noProxyUpper("NO_PROXY", std::nullopt);
    Request request;
    // Names under .invalid are reserved never to resolve, so a reply can only have come through
    // the proxy.
    request.url = "http://updates.invalid/check";
    std::vector<uint8_t> body;

    const Outcome outcome = Transfer().Perform(request, body);

    EXPECT_EQ(outcome.failure, Failure::None);
    EXPECT_EQ(Text(body), "via proxy");
    ASSERT_EQ(proxy.Requests().size(), 1u);
    // A proxy is asked for the whole address, not just the path, since it must learn from the
    // request line which server is meant.
    EXPECT_EQ(proxy.Requests()[0].rfind("GET http://updates.invalid/check HTTP/1.1\r\n", 0), 0u) << proxy.Requests()[0];
}

}  // namespace
}  // namespace Inet

namespace Inet {
namespace {

// Through a tunnel the proxy's own "200" is not the server's answer: here the tunnel leads to no
// secure server, and that is what the outcome tells.
TEST_F(HttpTransferTest, AProxyTunnelIsNotTakenForTheReply)
{
    // Accepts the CONNECT request and then offers no TLS, so the handshake inside the tunnel fails
    // after a "200" has already been received.
    LoopbackHttpServer proxy(
        [](const std::string&) { return std::string("HTTP/1.1 200 Connection established\r\n\r\n"); });
    const TestSupport::ScopedEnvironment viaProxy("https_proxy", proxy.Url(""));
    const TestSupport::ScopedEnvironment noProxy("no_proxy", std::nullopt);
    const TestSupport::ScopedEnvironment noProxyUpper("NO_PROXY", std::nullopt);
    Request request;
    request.url = "https://updates.invalid/check";
    std::vector<uint8_t> body;

    const Outcome outcome = Transfer().Perform(request, body);

    // Taking the proxy's status for the reply would give None with 200 here; Connect says that the
    // server itself was never reached.
    EXPECT_EQ(outcome.failure, Failure::Connect);
    ASSERT_EQ(proxy.Requests().size(), 1u);
    // The address names no port, so the tunnel is asked for on 443, the default for https.
    EXPECT_EQ(proxy.Requests()[0].rfind("CONNECT updates.invalid:443 HTTP/1.1\r\n", 0), 0u) << proxy.Requests()[0];
}

}  // namespace
}  // namespace Inet
