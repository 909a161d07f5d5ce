#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/DataMuxBenchSupport.h"
#include "bench/PairedRatios.h"
#include "context/messaging/MessageClient_Plexhub.h"
#include "controller/Object.h"
#include "platform/datamux/DataMux.h"
#include "platform/win/Window.h"

// The message client over the shared-data library of this build.
// - One process: a 100-byte message from one client to another's handler, beside a direct call of
//   the same handler through a std::function.
// - Two processes: messages per second to the tests' helper process, which counts them and answers
//   once per batch; beside a plain loop that writes the same frames over a Unix-domain stream
//   socket to a child process, which reads them and answers once per batch in the same way.
// - Peers that do not answer: a helper's start until it is ready, with a stopped helper and a
//   socket that never accepts in the meeting folder (stalled:1) beside a folder without them; 400
//   Sends of 60 kB to a stopped helper until its link is cut (stopped:1, the longest Send as a
//   counter) beside the same Sends to one that reads; a ping's round trip while another connection
//   floods the helper (flooded:1) beside one without the flood.

extern char** environ;

namespace {

constexpr int kBatch = 1000;
constexpr std::size_t kPayload = 100;

const BenchSupport::DataMuxSandbox sandbox("qx-datamux-bench");

template <class Condition>
bool PumpUntil(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Win::MSG message;
        if (Win::PeekMessageW(&message, nullptr, 0, 0, Win::PM_REMOVE))
            Win::DispatchMessageW(message);
        else
            std::this_thread::yield();
    }
    return true;
}

void BM_InProcessMessage(benchmark::State& state)
{
    IPC::MessageClient_Plexhub sender(44100.0f, 2, BenchSupport::BuiltRegistry());
    IPC::MessageClient_Plexhub receiver(44100.0f, 2, BenchSupport::BuiltRegistry());
    DestructorObserver tracker;
    uint64_t received = 0;
    receiver.AddHandler("bench", &tracker, [&](const IPC::Payload& payload, uint32_t) { received += payload.size; });
    const std::vector<uint8_t> bytes(kPayload, 0x5A);
    const IPC::Payload payload{bytes.data(), bytes.size()};
    const String name("bench");
    for (auto _ : state)
        sender.Send(name, payload);
    if (received != kPayload * state.iterations())
        state.SkipWithError("messages were lost");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InProcessMessage);

void BM_DirectHandlerCall(benchmark::State& state)
{
    uint64_t received = 0;
    const IPC::MessageHandler handler = [&](const IPC::Payload& payload, uint32_t) { received += payload.size; };
    const std::vector<uint8_t> bytes(kPayload, 0x5A);
    const IPC::Payload payload{bytes.data(), bytes.size()};
    for (auto _ : state) {
        benchmark::DoNotOptimize(&payload);
        handler(payload, 1);
    }
    benchmark::DoNotOptimize(received);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectHandlerCall);

// Batches of "count" messages to the helper process through the message client, each batch
// answered by the helper's count.
class PeerRun {
public:
    PeerRun() : client_(44100.0f, 2, BenchSupport::BuiltRegistry())
    {
        // The helper says "ready" until it is welcomed.
        client_.AddHandler("ready", &tracker_, [this](const IPC::Payload&, uint32_t from) {
            client_.Send("welcome", IPC::Payload{&from, sizeof(from)});
            ++ready_;
        });
        client_.AddHandler("counted", &tracker_, [this](const IPC::Payload& payload, uint32_t) {
            counted_.assign(static_cast<const char*>(payload.data), payload.size);
        });
        char* const arguments[] = {const_cast<char*>(QX_DATAMUX_PEER), const_cast<char*>(QX_DATAMUX_LIBRARY), nullptr};
        if (::posix_spawn(&peer_, QX_DATAMUX_PEER, nullptr, nullptr, arguments, environ) != 0)
            peer_ = -1;
        else if (!PumpUntil([this] { return ready_ > 0; }))
            Stop();
    }
    ~PeerRun() { Stop(); }
    bool Valid() const { return peer_ > 0; }
    // False when messages were lost.
    bool Batch()
    {
        for (int i = 0; i < kBatch; ++i)
            client_.Send(count_, payload_);
        counted_.clear();
        client_.Send("report", IPC::Payload{});
        return PumpUntil([this] { return !counted_.empty(); }) && counted_ == std::to_string(kBatch);
    }

private:
    void Stop()
    {
        if (peer_ <= 0)
            return;
        client_.Send("quit", IPC::Payload{});
        ::waitpid(peer_, nullptr, 0);
        peer_ = -1;
    }
    IPC::MessageClient_Plexhub client_;
    DestructorObserver tracker_;
    int ready_ = 0;
    std::string counted_;
    pid_t peer_ = -1;
    const std::vector<uint8_t> bytes_ = std::vector<uint8_t>(kPayload, 0x5A);
    const IPC::Payload payload_{bytes_.data(), bytes_.size()};
    const String count_ = String("count");
};

void BM_MessagesToAnotherProcess(benchmark::State& state)
{
    PeerRun run;
    if (!run.Valid()) {
        state.SkipWithError("no helper process");
        return;
    }
    for (auto _ : state) {
        if (!run.Batch()) {
            state.SkipWithError("messages were lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_MessagesToAnotherProcess)->UseRealTime();

// The same frames as the library writes for a "count" message: a 5-byte header, the source ID,
// the name length, the name with its NUL and the payload.
std::vector<uint8_t> Frame(const char* name, std::size_t payload)
{
    const uint32_t nameLength = static_cast<uint32_t>(std::strlen(name) + 1);
    const uint32_t body = 8 + nameLength + static_cast<uint32_t>(payload);
    std::vector<uint8_t> frame(5 + body, 0x5A);
    std::memcpy(frame.data(), &body, 4);
    frame[4] = 3;
    const uint32_t source = 1;
    std::memcpy(frame.data() + 5, &source, 4);
    std::memcpy(frame.data() + 9, &nameLength, 4);
    std::memcpy(frame.data() + 13, name, nameLength);
    return frame;
}

// The child of the plain loop: reads frames in chunks, counts them, and answers a frame without a
// payload (the report) with the count.
[[noreturn]] void CountFrames(int socket)
{
    std::vector<uint8_t> input;
    uint32_t counted = 0;
    uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(socket, chunk, sizeof(chunk));
        if (got <= 0)
            ::_exit(0);
        input.insert(input.end(), chunk, chunk + got);
        std::size_t offset = 0;
        while (input.size() - offset >= 5) {
            uint32_t body = 0;
            std::memcpy(&body, input.data() + offset, 4);
            if (input.size() - offset - 5 < body)
                break;
            uint32_t nameLength = 0;
            std::memcpy(&nameLength, input.data() + offset + 9, 4);
            if (body > 8 + nameLength) {
                ++counted;
            } else {
                [[maybe_unused]] const ssize_t written = ::write(socket, &counted, sizeof(counted));
                counted = 0;
            }
            offset += 5 + body;
        }
        input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(offset));
    }
}

// The same batches as plain frames over a socket pair to a forked child that counts them.
class SocketRun {
public:
    SocketRun()
    {
        int sockets[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0)
            return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(sockets[0]);
            CountFrames(sockets[1]);
        }
        ::close(sockets[1]);
        socket_ = sockets[0];
    }
    ~SocketRun()
    {
        if (socket_ >= 0)
            ::close(socket_);
        if (child_ > 0)
            ::waitpid(child_, nullptr, 0);
    }
    bool Valid() const { return socket_ >= 0 && child_ > 0; }
    // False when a write failed or frames were lost.
    bool Batch()
    {
        for (int i = 0; i < kBatch; ++i) {
            if (::send(socket_, message_.data(), message_.size(), MSG_NOSIGNAL) != ssize_t(message_.size()))
                return false;
        }
        uint32_t counted = 0;
        return ::send(socket_, report_.data(), report_.size(), MSG_NOSIGNAL) == ssize_t(report_.size()) &&
               ::read(socket_, &counted, sizeof(counted)) == ssize_t(sizeof(counted)) && counted == kBatch;
    }

private:
    int socket_ = -1;
    pid_t child_ = -1;
    const std::vector<uint8_t> message_ = Frame("count", kPayload);
    const std::vector<uint8_t> report_ = Frame("report", 0);
};

void BM_PlainSocketLoop(benchmark::State& state)
{
    SocketRun run;
    if (!run.Valid()) {
        state.SkipWithError("no socket pair");
        return;
    }
    for (auto _ : state) {
        if (!run.Batch()) {
            state.SkipWithError("messages were lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PlainSocketLoop)->UseRealTime();

// The two in turn, a batch of each per iteration, so that both meet the same machine: the two
// runs above, minutes apart on a shared machine, gave ratios from 1.7 to 4. The one that goes
// first changes every iteration (the second meets the processes as the first left them), and 401
// pairs hold the median where 201 in one order let it move from 1.14 to 1.51 between runs.
// "ratio" is the median of the pairs' ratios (the message client over the plain loop), the figure
// to quote, with the quartiles and the least and largest; the time is the message client's.
void BM_MessagesAgainstPlainSocket(benchmark::State& state)
{
    PeerRun messages;
    SocketRun plain;
    if (!messages.Valid() || !plain.Valid()) {
        state.SkipWithError("no helper process");
        return;
    }
    // The first batches warm both paths up.
    if (!messages.Batch() || !plain.Batch()) {
        state.SkipWithError("messages were lost");
        return;
    }
    const auto timed = [](auto& run, bool& ok) {
        const auto start = std::chrono::steady_clock::now();
        ok = run.Batch();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> ratios;
    bool plainFirst = true;
    for (auto _ : state) {
        bool sent = false;
        bool delivered = false;
        double plainSeconds = 0.0;
        double messageSeconds = 0.0;
        if (plainFirst) {
            plainSeconds = timed(plain, sent);
            messageSeconds = timed(messages, delivered);
        } else {
            messageSeconds = timed(messages, delivered);
            plainSeconds = timed(plain, sent);
        }
        plainFirst = !plainFirst;
        if (!sent || !delivered) {
            state.SkipWithError("messages were lost");
            return;
        }
        state.SetIterationTime(messageSeconds);
        ratios.push_back(messageSeconds / plainSeconds);
    }
    BenchSupport::ReportPairedRatios(state, ratios, "ratio");
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_MessagesAgainstPlainSocket)->Iterations(401)->UseManualTime();

// This process's client with what it heard of the helpers: who said ready, the pongs, the
// sources that came.
class Watcher {
public:
    Watcher() : client(44100.0f, 2, BenchSupport::BuiltRegistry())
    {
        // A helper says "ready" until it is welcomed: heard once from each.
        client.AddHandler("ready", &tracker_, [this](const IPC::Payload&, uint32_t from) {
            client.Send("welcome", IPC::Payload{&from, sizeof(from)});
            if (std::find(readyFrom.begin(), readyFrom.end(), from) == readyFrom.end())
                readyFrom.push_back(from);
        });
        client.AddHandler("pong", &tracker_, [this](const IPC::Payload&, uint32_t) { ++pongs; });
        client.SourceAdded.Connect(trackable_, [this](unsigned id) { added.push_back(id); });
    }
    // The source ID of the next helper to say it is ready.
    std::optional<uint32_t> AwaitReady()
    {
        const std::size_t before = readyFrom.size();
        if (!PumpUntil([&] { return readyFrom.size() > before; }))
            return std::nullopt;
        return readyFrom.back();
    }

    IPC::MessageClient_Plexhub client;
    std::vector<uint32_t> readyFrom;
    std::vector<unsigned> added;
    int pongs = 0;

private:
    DestructorObserver tracker_;
    Trackable trackable_;
};

// A helper process, killed when this goes.
class Helper {
public:
    Helper()
    {
        char* const arguments[] = {const_cast<char*>(QX_DATAMUX_PEER), const_cast<char*>(QX_DATAMUX_LIBRARY), nullptr};
        if (::posix_spawn(&pid_, QX_DATAMUX_PEER, nullptr, nullptr, arguments, environ) != 0)
            pid_ = -1;
    }
    ~Helper()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

std::filesystem::path SocketOf(pid_t pid)
{
    return std::filesystem::path(sandbox.folder) / "TavrionDataMux-1" / (std::to_string(pid) + ".sock");
}

int Connect(const std::filesystem::path& path, bool blocking)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Connections the kernel queues without an accept, until the socket's backlog is full.
std::vector<int> FillBacklog(const std::filesystem::path& path)
{
    std::vector<int> waiting;
    for (int i = 0; i < 1000; ++i) {
        const int fd = Connect(path, false);
        if (fd < 0)
            break;
        waiting.push_back(fd);
    }
    return waiting;
}

void CloseAll(const std::vector<int>& fds)
{
    for (const int fd : fds)
        ::close(fd);
}

void BM_StartAmongPeersThatDoNotAnswer(benchmark::State& state)
{
    const bool stalled = state.range(0) != 0;
    Watcher watcher;
    std::optional<Helper> stopped;
    std::vector<int> backlogs;
    pid_t sleeper = -1;
    int deaf = -1;
    if (stalled) {
        // A helper that met this process and stopped, its backlog full; a socket that listens and
        // never accepts under the name of a live process.
        stopped.emplace();
        if (!watcher.AwaitReady()) {
            state.SkipWithError("no helper process");
            return;
        }
        ::kill(stopped->Pid(), SIGSTOP);
        backlogs = FillBacklog(SocketOf(stopped->Pid()));
        sleeper = ::fork();
        if (sleeper == 0) {
            // Without this process's descriptors: the link thread may hold the folder's join lock
            // right now, and a copy of its descriptor would hold it for as long as this child lives.
            ::close_range(3, ~0u, 0);
            ::pause();
            ::_exit(0);
        }
        deaf = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, SocketOf(sleeper).c_str(), sizeof(address.sun_path) - 1);
        ::bind(deaf, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        ::listen(deaf, 1);
        const std::vector<int> more = FillBacklog(SocketOf(sleeper));
        backlogs.insert(backlogs.end(), more.begin(), more.end());
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Helper fresh;
        if (!watcher.AwaitReady()) {
            state.SkipWithError("the helper never became ready");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    CloseAll(backlogs);
    if (deaf >= 0) {
        ::close(deaf);
        std::filesystem::remove(SocketOf(sleeper));
    }
    if (sleeper > 0) {
        ::kill(sleeper, SIGKILL);
        ::waitpid(sleeper, nullptr, 0);
    }
}
BENCHMARK(BM_StartAmongPeersThatDoNotAnswer)
    ->ArgName("stalled")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SendToAStoppedPeer(benchmark::State& state)
{
    const bool stop = state.range(0) != 0;
    Watcher watcher;
    Helper helper;
    const std::optional<uint32_t> id = watcher.AwaitReady();
    if (!id) {
        state.SkipWithError("no helper process");
        return;
    }
    const std::vector<uint8_t> block(60000, 7);
    const IPC::Payload payload{block.data(), block.size()};
    const String count("count");
    double longest = 0.0;
    for (auto _ : state) {
        if (stop)
            ::kill(helper.Pid(), SIGSTOP);
        double total = 0.0;
        for (int i = 0; i < 400; ++i) {
            const auto start = std::chrono::steady_clock::now();
            watcher.client.Send(count, payload);
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            total += took;
            longest = std::max(longest, took);
        }
        state.SetIterationTime(total);
        if (stop) {
            // The link was cut; the helper is met again once it reads again.
            const auto met = std::count(watcher.added.begin(), watcher.added.end(), *id);
            ::kill(helper.Pid(), SIGCONT);
            if (!PumpUntil([&] { return std::count(watcher.added.begin(), watcher.added.end(), *id) > met; })) {
                state.SkipWithError("the helper was not met again");
                break;
            }
        }
    }
    state.counters["longest_send_ms"] = longest * 1000.0;
    state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(BM_SendToAStoppedPeer)->ArgName("stopped")->Arg(0)->Arg(1)->Iterations(5)->UseManualTime();

// A "count" message of 8 bytes from the source.
std::vector<uint8_t> CountFrame(uint32_t source)
{
    std::vector<uint8_t> frame = Frame("count", 8);
    std::memcpy(frame.data() + 5, &source, 4);
    return frame;
}

void BM_PingDuringAFlood(benchmark::State& state)
{
    const bool flooded = state.range(0) != 0;
    Watcher watcher;
    Helper helper;
    if (!watcher.AwaitReady()) {
        state.SkipWithError("no helper process");
        return;
    }
    // A connection of its own that announces a source and then sends nothing but its messages,
    // as fast as the helper reads them.
    constexpr uint32_t kFlooder = 0x7FFF0001;
    const int wire = flooded ? Connect(SocketOf(helper.Pid()), true) : -1;
    std::atomic<bool> stop{false};
    std::thread flood;
    if (wire >= 0) {
        std::vector<uint8_t> announce(9);
        const uint32_t length = 4;
        std::memcpy(announce.data(), &length, 4);
        announce[4] = 1;
        std::memcpy(announce.data() + 5, &kFlooder, 4);
        std::vector<uint8_t> batch = announce;
        const std::vector<uint8_t> one = CountFrame(kFlooder);
        for (int i = 0; i < 4096; ++i)
            batch.insert(batch.end(), one.begin(), one.end());
        flood = std::thread([&stop, wire, batch, skip = announce.size()] {
            std::size_t from = 0;
            while (!stop.load()) {
                const ssize_t written = ::send(wire, batch.data() + from, batch.size() - from, MSG_NOSIGNAL);
                if (written <= 0)
                    return;
                from += static_cast<std::size_t>(written);
                // After the first batch only the messages again, never the announcement.
                if (from == batch.size())
                    from = skip;
            }
        });
    } else if (flooded) {
        state.SkipWithError("no connection to the helper");
        return;
    }
    const String ping("ping");
    for (auto _ : state) {
        const int before = watcher.pongs;
        watcher.client.Send(ping, IPC::Payload{"x", 1});
        if (!PumpUntil([&] { return watcher.pongs > before; })) {
            state.SkipWithError("a ping went unanswered");
            break;
        }
    }
    stop = true;
    if (wire >= 0) {
        ::shutdown(wire, SHUT_RDWR);
        flood.join();
        ::close(wire);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PingDuringAFlood)->ArgName("flooded")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
