// A second process for the message client's tests and benchmarks: one client over the library it
// is given, answering a few messages until it is told to quit (or killed).
//
//   qx_datamux_peer <library path>
//
// "ping" is answered with "pong" and the same bytes; "count" is counted and "report" answered with
// "counted" and the count as text (which starts the count again); "audio" is answered with an
// "Audio Data" record of two channels and four frames (1 to 8, flag set, stamp 77); "quit" ends
// the process. "publish" makes a remote key-value publisher (of an empty tree) over the client that
// prefers the 16-byte UUID of the payload, and answers "published" with the UUID it took; "relay"
// sends the message that its payload names ("name", NUL, payload); "stall" holds its thread for
// the milliseconds of its payload (as text), as a busy editor would. Once its client is made it
// sends "ready", again and again until a "welcome" whose payload is its client's ID answers it.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "context/messaging/MessageClient_Plexhub.h"
#include "context/messaging/RemoteKVCPublisher.h"
#include "controller/KeyValueCoding.h"
#include "controller/Object.h"
#include "platform/win/Window.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <library path>\n", argv[0]);
        return 2;
    }
    auto library = std::make_shared<const Plexhub::Library>(String(argv[1]));
    if (!library->IsLoaded()) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 3;
    }
    auto client = std::make_shared<IPC::MessageClient_Plexhub>(
        44100.0f, 2,
        std::make_shared<Plexhub::Registry>(IPC::MessageClient_Plexhub::kRegistryName,
                                            IPC::MessageClient_Plexhub::kRegistryKind, library));
    DestructorObserver tracker;
    bool running = true;
    uint64_t counted = 0;
    const float samples[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    client->AddHandler("ping", &tracker, [&](const IPC::Payload& payload, uint32_t) { client->Send("pong", payload); });
    client->AddHandler("count", &tracker, [&](const IPC::Payload&, uint32_t) { ++counted; });
    client->AddHandler("report", &tracker, [&](const IPC::Payload&, uint32_t) {
        client->SendString("counted", String(std::to_string(counted).c_str()));
        counted = 0;
    });
    client->AddHandler("audio", &tracker, [&](const IPC::Payload&, uint32_t) {
        IPC::AudioDataRecord record;
        record.samples = reinterpret_cast<uintptr_t>(samples);
        record.flag = 1;
        record.frameCount = 4;
        record.stamp = 77;
        client->Send(IPC::kAudioDataName, IPC::Payload{&record, sizeof(record)});
    });
    client->AddHandler("stall", &tracker, [&](const IPC::Payload& payload, uint32_t) {
        const auto* text = static_cast<const char*>(payload.data);
        const std::string milliseconds = text != nullptr ? std::string(text, payload.size) : "0";
        std::this_thread::sleep_for(std::chrono::milliseconds(std::strtol(milliseconds.c_str(), nullptr, 10)));
    });
    client->AddHandler("quit", &tracker, [&](const IPC::Payload&, uint32_t) { running = false; });
    Controller::KeyValueCodingMap root;
    std::shared_ptr<RemoteKVC::Publisher> publisher;
    client->AddHandler("publish", &tracker, [&](const IPC::Payload& payload, uint32_t) {
        Util::QxUUID::Bytes bytes{};
        if (payload.size != bytes.size())
            return;
        std::memcpy(bytes.data(), payload.data, bytes.size());
        publisher = RemoteKVC::Publisher::Create(
            root, client, [](RemoteKVC::Publisher&) {}, Util::QxUUID(bytes));
        const Util::QxUUID::Bytes taken = publisher->GetUUID().GetBytes();
        client->Send("published", IPC::Payload{taken.data(), taken.size()});
    });
    client->AddHandler("relay", &tracker, [&](const IPC::Payload& payload, uint32_t) {
        const auto* text = static_cast<const char*>(payload.data);
        const std::size_t nameLength = text != nullptr ? ::strnlen(text, payload.size) : payload.size;
        if (nameLength >= payload.size)
            return;
        client->Send(String(std::string(text, nameLength).c_str()),
                     IPC::Payload{text + nameLength + 1, payload.size - nameLength - 1});
    });
    // A "ready" reaches only a process that has subscribed to this one's source already, which
    // it may not have done yet: said again every 50 ms until the answer "welcome" names this
    // client.
    bool welcomed = false;
    client->AddHandler("welcome", &tracker, [&](const IPC::Payload& payload, uint32_t) {
        uint32_t id = 0;
        if (payload.size == sizeof(id) && payload.data != nullptr) {
            std::memcpy(&id, payload.data, sizeof(id));
            welcomed = welcomed || id == client->ClientId();
        }
    });
    constexpr auto kAgain = std::chrono::milliseconds(50);
    auto nextReady = std::chrono::steady_clock::now();
    while (running) {
        if (!welcomed && std::chrono::steady_clock::now() >= nextReady) {
            client->SendString("ready", "");
            nextReady = std::chrono::steady_clock::now() + kAgain;
        }
        Win::WaitMessageOrTimer(welcomed ? 1000 : static_cast<uint32_t>(kAgain.count()), 0);
        Win::MSG message;
        while (running && Win::PeekMessageW(&message, nullptr, 0, 0, Win::PM_REMOVE)) {
            if (message.message == Win::WM_QUIT)
                return 0;
            Win::DispatchMessageW(message);
        }
    }
    return 0;
}
