#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/DataMuxBenchSupport.h"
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

void BM_MessagesToAnotherProcess(benchmark::State& state)
{
    IPC::MessageClient_Plexhub client(44100.0f, 2, BenchSupport::BuiltRegistry());
    DestructorObserver tracker;
    int ready = 0;
    std::string counted;
    client.AddHandler("ready", &tracker, [&](const IPC::Payload&, uint32_t) { ++ready; });
    client.AddHandler("counted", &tracker, [&](const IPC::Payload& payload, uint32_t) {
        counted.assign(static_cast<const char*>(payload.data), payload.size);
    });
    char* const arguments[] = {const_cast<char*>(QX_DATAMUX_PEER), const_cast<char*>(QX_DATAMUX_LIBRARY), nullptr};
    pid_t peer = -1;
    if (::posix_spawn(&peer, QX_DATAMUX_PEER, nullptr, nullptr, arguments, environ) != 0 ||
        !PumpUntil([&] { return ready > 0; })) {
        state.SkipWithError("no helper process");
        return;
    }
    const std::vector<uint8_t> bytes(kPayload, 0x5A);
    const IPC::Payload payload{bytes.data(), bytes.size()};
    const String count("count");
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            client.Send(count, payload);
        counted.clear();
        client.Send("report", IPC::Payload{});
        if (!PumpUntil([&] { return !counted.empty(); }) || counted != std::to_string(kBatch)) {
            state.SkipWithError("messages were lost");
            break;
        }
    }
    client.Send("quit", IPC::Payload{});
    ::waitpid(peer, nullptr, 0);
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

void BM_PlainSocketLoop(benchmark::State& state)
{
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(sockets[0]);
        CountFrames(sockets[1]);
    }
    ::close(sockets[1]);
    const std::vector<uint8_t> message = Frame("count", kPayload);
    const std::vector<uint8_t> report = Frame("report", 0);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            if (::send(sockets[0], message.data(), message.size(), MSG_NOSIGNAL) != ssize_t(message.size()))
                state.SkipWithError("write failed");
        }
        uint32_t counted = 0;
        if (::send(sockets[0], report.data(), report.size(), MSG_NOSIGNAL) != ssize_t(report.size()) ||
            ::read(sockets[0], &counted, sizeof(counted)) != ssize_t(sizeof(counted)) || counted != kBatch) {
            state.SkipWithError("messages were lost");
            break;
        }
    }
    ::close(sockets[0]);
    ::waitpid(child, nullptr, 0);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PlainSocketLoop)->UseRealTime();

}  // namespace
