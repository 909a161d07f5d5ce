#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "QxBase/Network/Http.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/ScopedEnvironment.h"

namespace Network {
namespace {

using TestSupport::LoopbackHttpServer;
using TestSupport::ManualTickCount;

// Polls as a caller does until the request is over; fails the test if it never is.
bool PollUntilOver(Http& http)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!http.Poll()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

String Text(const std::string& text)
{
    return String(std::string(text));
}

class HttpTest : public ::testing::Test {
protected:
    // A proxy named by the environment would take the loopback requests elsewhere.
    TestSupport::ScopedEnvironment httpProxy_{"http_proxy", std::nullopt};
    TestSupport::ScopedEnvironment allProxy_{"all_proxy", std::nullopt};
    TestSupport::ScopedEnvironment allProxyUpper_{"ALL_PROXY", std::nullopt};
};

TEST_F(HttpTest, GetGivesTheBodyAndTheClientCanGoAgainAtOnce)
{
    int served = 0;
    LoopbackHttpServer server([&](const std::string&) {
        return LoopbackHttpServer::Reply("200 OK", "{\"version\":" + std::to_string(++served) + "}");
    });
    Http http;
    for (const char* expected : {"{\"version\":1}", "{\"version\":2}"}) {
        SCOPED_TRACE(expected);
        http.Get(Text(server.Url("/update")), {{"X-Product", "Imager"}}, 10000);
        ASSERT_TRUE(PollUntilOver(http));
        EXPECT_EQ(http.GetError(), "");
        EXPECT_EQ(http.TakeResult(), expected);
    }
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_NE(server.Requests()[0].find("\r\nX-Product: Imager\r\n"), std::string::npos);
    EXPECT_NE(server.Requests()[0].find("\r\nUser-Agent: Tavrion\r\n"), std::string::npos);
}

TEST_F(HttpTest, HeaderLinesFollowTheKeyOrder)
{
    struct Case {
        const char* label;
        std::map<String, String> headers;
        const char* lines;
    };
    const Case cases[] = {
        {"none", {}, ""},
        {"one", {{"Accept", "application/json"}}, "Accept: application/json"},
        {"sorted by name", {{"b", "2"}, {"a", "1"}}, "a: 1\nb: 2"},
        {"empty value", {{"X-Empty", ""}}, "X-Empty: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(HttpHelper::HeaderLines(c.headers), c.lines);
    }

    LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Reply("200 OK", ""); });
    Http http;
    http.Get(Text(server.Url("/")), {{"b", "2"}, {"a", "1"}}, 10000);
    ASSERT_TRUE(PollUntilOver(http));
    const std::string sent = server.Requests().at(0);
    const size_t a = sent.find("\r\na: 1\r\n");
    const size_t b = sent.find("\r\nb: 2\r\n");
    ASSERT_NE(a, std::string::npos) << sent;
    ASSERT_NE(b, std::string::npos) << sent;
    EXPECT_LT(a, b);
}

TEST_F(HttpTest, PostSendsTheBodyAsFormText)
{
    LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Reply("200 OK", "GIF89a"); });
    Http http;
    http.Post(Text(server.Url("/collect")), "v=1&t=event&ec=Start%20up", 5000);
    ASSERT_TRUE(PollUntilOver(http));

    EXPECT_EQ(http.GetError(), "");
    EXPECT_EQ(http.TakeResult(), "GIF89a");
    const std::string sent = server.Requests().at(0);
    EXPECT_EQ(sent.rfind("POST /collect HTTP/1.1\r\n", 0), 0u) << sent;
    EXPECT_NE(sent.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    EXPECT_EQ(LoopbackHttpServer::BodyOf(sent), "v=1&t=event&ec=Start%20up");
}

TEST_F(HttpTest, RepliesGiveTheirTextUpToAZeroByte)
{
    struct Case {
        const char* label;
        std::string body;
        const char* result;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"plain", "abc", "abc"},
        {"zero inside", std::string("abc\0def", 7), "abc"},
        {"zero first", std::string("\0abc", 4), ""},
        {"not ASCII",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LoopbackHttpServer server([&](const std::string&) { return LoopbackHttpServer::Reply("200 OK", c.body); });
        Http http;
        http.Get(Text(server.Url("/")));
        ASSERT_TRUE(PollUntilOver(http));
        EXPECT_EQ(http.GetError(), "");
        EXPECT_EQ(http.TakeResult(), c.result);
    }
}

TEST_F(HttpTest, FailuresAreOverWithTheirOwnText)
{
    const std::string closed = "http://127.0.0.1:" + std::to_string(TestSupport::ClosedPort()) + "/";
    const std::string chunked =
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n3\r\nabc\r\n0\r\n\r\n";
    // Past the few megabytes any reply may have, sent without announcing it.
    const std::string flood = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string((5u << 20), 'x');
    struct Case {
        const char* label;
        bool post;
        std::string reply;
        std::string url;  // the loopback server's when empty
        const char* error;
    };
    const Case cases[] = {
        {"GET not found", false, LoopbackHttpServer::Reply("404 Not Found", "<h1>Not Found</h1>"), "",
         "HTTP status 404"},
        {"POST server error", true, LoopbackHttpServer::Reply("503 Busy", "later"), "", "HTTP status 503"},
        {"GET without a length", false, chunked, "", "Unable to query size information."},
        {"GET cut short", false, "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nabc", "",
         "Unable to read data from the server."},
        {"GET announced huge", false, "HTTP/1.1 200 OK\r\nContent-Length: 3000000000\r\n\r\nabc", "",
         "Response too large."},
        {"POST flood", true, flood, "", "Response too large."},
        {"GET nobody listens", false, "", closed, "Unable to obtain internet file handle."},
        {"POST nobody listens", true, "", closed, "Unable to connect to the server."},
        {"GET other scheme", false, "", "ftp://127.0.0.1/", "Unable to obtain internet file handle."},
        {"POST other scheme", true, "", "ftp://127.0.0.1/", "Unable to open the request."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LoopbackHttpServer server([&](const std::string&) { return c.reply; });
        const String url = Text(c.url.empty() ? server.Url("/x") : c.url);
        Http http;
        if (c.post)
            http.Post(url, "a=1", 10000);
        else
            http.Get(url, {}, 10000);
        ASSERT_TRUE(PollUntilOver(http));
        EXPECT_EQ(http.GetError(), c.error);
        EXPECT_EQ(http.TakeResult(), "");
    }
}

TEST_F(HttpTest, ARequestPastItsTimeOutIsStoppedAndSaysSo)
{
    LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Reply("200 OK", "too late"); });
    server.HoldReplies();
    ManualTickCount clock(4294967000u);  // the time-out reaches across the tick count's wrap-around
    Http http(clock);
    http.Post(Text(server.Url("/collect")), "a=1", 5000);
    ASSERT_TRUE(server.WaitForRequests(1));

    struct Step {
        uint32_t elapsed;
        bool over;
    };
    const Step steps[] = {{0, false}, {4999, false}, {5000, false}, {5001, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.elapsed);
        clock.Set(4294967000u + step.elapsed);
        EXPECT_EQ(http.Poll(), step.over);
    }
    EXPECT_EQ(http.GetError(), "HTTP Timeout");
    EXPECT_TRUE(http.Poll());
    EXPECT_EQ(http.TakeResult(), "");

    // Stopped means gone: the next request starts at once and gets its own reply.
    server.ReleaseReplies();
    http.Get(Text(server.Url("/again")), {}, 5000);
    ASSERT_TRUE(PollUntilOver(http));
    EXPECT_EQ(http.GetError(), "");
    EXPECT_EQ(http.TakeResult(), "too late");
}

TEST_F(HttpTest, ANegativeTimeOutNeverRunsOut)
{
    LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Reply("200 OK", "x"); });
    server.HoldReplies();
    ManualTickCount clock(0);
    Http http(clock);
    http.Get(Text(server.Url("/")), {}, -1);
    ASSERT_TRUE(server.WaitForRequests(1));
    for (uint32_t tick : {1000u, 100000000u, 4000000000u}) {
        clock.Set(tick);
        EXPECT_FALSE(http.Poll());
    }
    EXPECT_EQ(http.GetError(), "");
}

TEST_F(HttpTest, ASecondRequestWhileOneRunsIsRefusedAndTheFirstGoesOn)
{
    LoopbackHttpServer server([](const std::string& request) {
        return LoopbackHttpServer::Reply("200 OK", request.rfind("GET /first ", 0) == 0 ? "first" : "other");
    });
    server.HoldReplies();
    Http http;
    http.Get(Text(server.Url("/first")), {}, 20000);
    ASSERT_TRUE(server.WaitForRequests(1));

    for (bool post : {false, true}) {
        SCOPED_TRACE(post ? "POST" : "GET");
        try {
            if (post)
                http.Post(Text(server.Url("/second")), "a=1", 1000);
            else
                http.Get(Text(server.Url("/second")));
            ADD_FAILURE() << "no exception";
        } catch (const Exception::ConnectionError& error) {
            EXPECT_EQ(error.Message(), "Request already pending.");
            EXPECT_NE(error.Description().Bytes().find("ConnectionError"), std::string::npos);
        }
    }
    EXPECT_FALSE(http.Poll());

    server.ReleaseReplies();
    ASSERT_TRUE(PollUntilOver(http));
    EXPECT_EQ(http.GetError(), "");
    EXPECT_EQ(http.TakeResult(), "first");
    EXPECT_EQ(server.Requests().size(), 1u);
}

// The request is cancelled, not left behind: the server sees the client hang up.
TEST_F(HttpTest, DestroyingABusyClientEndsItsRequest)
{
    LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Reply("200 OK", "x"); });
    server.HoldReplies();
    {
        Http http;
        http.Post(Text(server.Url("/collect")), "a=1", -1);
        ASSERT_TRUE(server.WaitForRequests(1));
    }
    // A request that had survived would be the only one the server still serves.
    server.ReleaseReplies();
    Http next;
    next.Get(Text(server.Url("/after")), {}, 10000);
    ASSERT_TRUE(PollUntilOver(next));
    EXPECT_EQ(next.GetError(), "");
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(HttpTest, AnUnusedClientIsIdle)
{
    Http http;
    EXPECT_FALSE(http.Poll());
    EXPECT_TRUE(http.GetError().IsNull());
    EXPECT_EQ(http.TakeResult(), "");
    http.Stop();
}

// A transfer that does not hear its cancel, as a stuck system call would not. The thread that was
// left finishes later into its own request's state, never into the next one's.
class DeafRequestThread : public HttpHelper {
public:
    DeafRequestThread(std::shared_ptr<HttpExchange> exchange, std::shared_ptr<std::atomic<bool>> release)
        : HttpHelper(std::move(exchange), {}, "http://127.0.0.1:9/deaf", "", Method::Get), release_(std::move(release))
    {
    }
    void Cancel() override {}

protected:
    void Run() override
    {
        while (!release_->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const Atomic::CriticalSection::ScopedLock hold(*GetExchange()->lock);
        GetExchange()->error = "late";
    }

private:
    std::shared_ptr<std::atomic<bool>> release_;
};

class DeafHttp : public Http {
public:
    using Http::Http;

    std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);
    bool deaf = true;

protected:
    std::unique_ptr<HttpHelper> MakeRequestThread(std::shared_ptr<HttpExchange> exchange,
                                                  const std::map<String, String>& headers, const String& url,
                                                  const String& body, HttpHelper::Method method) override
    {
        if (deaf)
            return std::make_unique<DeafRequestThread>(std::move(exchange), release);
        return Http::MakeRequestThread(std::move(exchange), headers, url, body, method);
    }
};

// The poll that finds a request past its time-out runs on the caller's thread, often a host's UI
// thread: it stops the request without waiting for its thread, whether the transfer hears the
// cancel (a server that never answers) or not (a stuck call), and the client goes on at once.
TEST_F(HttpTest, ATimedOutRequestIsStoppedWithoutWaitingForItsThread)
{
    ASSERT_TRUE(Util::Thread::WaitForThreadsLetGo(10000)) << "threads of earlier tests";
    LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Reply("200 OK", "next"); });
    for (const bool deaf : {false, true}) {
        SCOPED_TRACE(deaf ? "a transfer deaf to its cancel" : "a server that never answers");
        ASSERT_EQ(Util::Thread::CountThreadsLetGo(), 0u);
        server.HoldReplies();
        ManualTickCount clock(1000);
        auto http = std::make_unique<DeafHttp>(clock);
        http->deaf = deaf;
        http->Post(Text(server.Url("/collect")), "a=1", 5000);
        if (!deaf) {
            ASSERT_TRUE(server.WaitForRequests(1));
        }

        clock.Set(1000 + 5001);
        ::testing::internal::CaptureStderr();
        const auto before = std::chrono::steady_clock::now();
        EXPECT_TRUE(http->Poll());
        const auto took = std::chrono::steady_clock::now() - before;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a stop is no news";
        // Generous, for a loaded machine: a stop that waited for the deaf thread took seconds.
        EXPECT_LT(took, std::chrono::milliseconds(1000));
        EXPECT_EQ(http->GetError(), "HTTP Timeout");
        if (deaf) {
            EXPECT_EQ(Util::Thread::CountThreadsLetGo(), 1u) << "the thread runs on, let go";
        }

        // Free at once for the next request, which gets its own reply.
        http->deaf = false;
        server.ReleaseReplies();
        http->Get(Text(server.Url("/next")), {}, 10000);
        ASSERT_TRUE(PollUntilOver(*http));
        EXPECT_EQ(http->GetError(), "");
        EXPECT_EQ(http->TakeResult(), "next");
        // The client may go before the thread it left: what that thread uses is its own.
        const std::shared_ptr<std::atomic<bool>> release = http->release;
        http.reset();
        *release = true;
        EXPECT_TRUE(Util::Thread::WaitForThreadsLetGo(10000));
    }
    EXPECT_TRUE(Util::Thread::WaitForThreadsLetGo(10000));
}

// A request handed over with LetFinish outlives its client and still reaches the server, for no
// longer than what was left of its time-out; a client destroyed without it ends its request.
TEST_F(HttpTest, ARequestLetFinishOutlivesItsClientUpToItsTimeOut)
{
    ASSERT_TRUE(Util::Thread::WaitForThreadsLetGo(10000)) << "threads of earlier tests";
    // The server serves one connection at a time: while the first request's reply is held, the
    // second waits unread, so only a request that goes on after its client is gone is received.
    LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Reply("200 OK", ""); });
    server.HoldReplies();
    {
        Http first;
        first.Post(Text(server.Url("/first")), "a=1", 5000);
        ASSERT_TRUE(server.WaitForRequests(1));
        Http second;
        second.Post(Text(server.Url("/second")), "b=2", 5000);
        first.LetFinish();
        second.LetFinish();
        EXPECT_FALSE(second.Poll()) << "as a new client at once";
        EXPECT_TRUE(second.GetError().IsEmpty());
    }
    server.ReleaseReplies();
    ASSERT_TRUE(server.WaitForRequests(2));
    EXPECT_EQ(LoopbackHttpServer::BodyOf(server.Requests()[1]), "b=2");
    EXPECT_TRUE(Util::Thread::WaitForThreadsLetGo(10000));

    // A request with only 30 ms of its time-out left gives a silent server up then.
    server.HoldReplies();
    ManualTickCount clock(0);
    {
        Http late(clock);
        late.Post(Text(server.Url("/late")), "c=3", 5000);
        ASSERT_TRUE(server.WaitForRequests(3));
        clock.Set(4970);
        late.LetFinish();
    }
    EXPECT_TRUE(Util::Thread::WaitForThreadsLetGo(10000)) << "the silent server still holds the reply";
    server.ReleaseReplies();
}

}  // namespace
}  // namespace Network
