#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include "context/messaging/MessageClient_Plexhub.h"
#include "controller/Object.h"
#include "tests/context/messaging/DataMuxTestSupport.h"
#include "tests/support/ScratchFolder.h"

namespace {

using IPC::MessageClient_Plexhub;
using IPC::Payload;

std::string Text(const Payload& payload)
{
    return payload.data == nullptr ? std::string() : std::string(static_cast<const char*>(payload.data), payload.size);
}

Payload View(const std::string& text)
{
    return Payload{text.data(), text.size()};
}

// ---- against a recording stand-in of the library's functions ----

// Records every call the client makes, answers as configured and keeps the callbacks it is given.
struct Spy {
    struct Posted {
        std::string name;
        const void* data;
        uint64_t size;
        std::string bytes;
    };
    struct PostedAudio {
        const float* samples;
        uint32_t flag;
        uint32_t channels;
        uint32_t frames;
        uint64_t stamp;
    };

    static inline std::vector<std::string> calls;
    static inline std::vector<uint32_t> sources;
    static inline bool sourceRegisters = true;
    static inline bool hasDataInput = true;
    static inline std::vector<Posted> posted;
    static inline std::vector<PostedAudio> postedAudio;
    static inline DataMux::SinkCallback sink = nullptr;
    static inline void* sinkContext = nullptr;
    static inline DataMux::AudioCallback audio = nullptr;
    static inline DataMux::MessageCallback message = nullptr;
    static inline void* subscriberContext = nullptr;

    static constexpr uint32_t kOwnId = 7;
    static constexpr uint32_t kSinkId = 3;

    static void Reset()
    {
        calls.clear();
        sources = {9, kOwnId, 4};
        sourceRegisters = true;
        hasDataInput = true;
        posted.clear();
        postedAudio.clear();
    }

    static Plexhub::Functions Functions()
    {
        Plexhub::Functions f;
        f.createRegistry = [](const char* name, uint32_t kind) -> DataMux::RegistryHandle {
            calls.push_back(std::string("CreateRegistry ") + name + " " + std::to_string(kind));
            return reinterpret_cast<DataMux::RegistryHandle>(0x100);
        };
        f.registerSource = [](DataMux::RegistryHandle, uint32_t* id, uint32_t channels, float rate) -> int32_t {
            calls.push_back("RegisterSource " + std::to_string(channels) + " " + std::to_string(int(rate)));
            if (!sourceRegisters)
                return 0;
            *id = kOwnId;
            return 1;
        };
        f.registerSink = [](DataMux::RegistryHandle, DataMux::SinkCallback callback, void* context,
                            uint32_t* id) -> int32_t {
            calls.push_back("RegisterSink");
            sink = callback;
            sinkContext = context;
            *id = kSinkId;
            return 1;
        };
        f.getSources = [](DataMux::RegistryHandle, DataMux::AllocateFunction allocate, uint32_t* count) {
            calls.push_back("GetSources");
            auto* list = static_cast<uint32_t*>(allocate(sources.size() * 4));
            std::memcpy(list, sources.data(), sources.size() * 4);
            *count = static_cast<uint32_t>(sources.size());
            return list;
        };
        f.subscribe = [](DataMux::RegistryHandle, uint32_t source, uint32_t sinkId, DataMux::AudioCallback a,
                         DataMux::StatusCallback, DataMux::MessageCallback m, void* context) -> int32_t {
            calls.push_back("Subscribe " + std::to_string(source) + " " + std::to_string(sinkId));
            audio = a;
            message = m;
            subscriberContext = context;
            return 1;
        };
        f.getDataInput = [](DataMux::RegistryHandle, uint32_t source) -> DataMux::DataInputHandle {
            calls.push_back("GetDataInput " + std::to_string(source));
            return hasDataInput ? reinterpret_cast<DataMux::DataInputHandle>(0x200) : nullptr;
        };
        f.postMessageData = [](DataMux::RegistryHandle, DataMux::DataInputHandle, uint32_t source, const char* name,
                               const DataMux::MessageData* data) -> int32_t {
            calls.push_back("PostMessageData " + std::to_string(source));
            posted.push_back({name, data->data, data->size,
                              data->data ? std::string(static_cast<const char*>(data->data), data->size) : ""});
            return 1;
        };
        f.postAudioData = [](DataMux::RegistryHandle, DataMux::DataInputHandle, uint32_t source, const float* samples,
                             uint32_t flag, uint32_t channels, uint32_t frames, uint64_t stamp) -> int32_t {
            calls.push_back("PostAudioData " + std::to_string(source));
            postedAudio.push_back({samples, flag, channels, frames, stamp});
            return 1;
        };
        f.unregisterSink = [](DataMux::RegistryHandle, uint32_t id) -> int32_t {
            calls.push_back("UnregisterSink " + std::to_string(id));
            return 1;
        };
        f.unregisterSource = [](DataMux::RegistryHandle, uint32_t id) -> int32_t {
            calls.push_back("UnregisterSource " + std::to_string(id));
            return 1;
        };
        return f;
    }
};

class MessageClientWithSpy : public ::testing::Test {
protected:
    void SetUp() override { Spy::Reset(); }

    std::unique_ptr<MessageClient_Plexhub> Make(const Plexhub::Functions& functions = Spy::Functions())
    {
        auto registry = std::make_shared<Plexhub::Registry>(MessageClient_Plexhub::kRegistryName,
                                                            MessageClient_Plexhub::kRegistryKind,
                                                            std::make_shared<const Plexhub::Library>(functions));
        return std::make_unique<MessageClient_Plexhub>(48000.0f, 2, registry);
    }
};

TEST_F(MessageClientWithSpy, RegistersSubscribesToOthersAndUnregistersSinkBeforeSource)
{
    struct Case {
        bool sourceRegisters;
        uint32_t clientId;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true,
         Spy::kOwnId,
         {"CreateRegistry TavrionDataMux 1", "RegisterSource 2 48000", "RegisterSink", "GetSources", "Subscribe 9 3",
          "Subscribe 4 3", "GetDataInput 7", "UnregisterSink 3", "UnregisterSource 7"}},
        // Without an own source nothing is its own: every listed source is subscribed to.
        {false,
         0,
         {"CreateRegistry TavrionDataMux 1", "RegisterSource 2 48000", "RegisterSink", "GetSources", "Subscribe 9 3",
          "Subscribe 7 3", "Subscribe 4 3", "GetDataInput 0", "UnregisterSink 3", "UnregisterSource 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sourceRegisters);
        Spy::Reset();
        Spy::sourceRegisters = c.sourceRegisters;
        auto client = Make();
        EXPECT_EQ(client->ClientId(), c.clientId);
        client.reset();
        EXPECT_EQ(Spy::calls, c.expected);
    }
}

TEST_F(MessageClientWithSpy, SendPostsNameAndBytesAsTheyAre)
{
    auto client = Make();
    EXPECT_TRUE(client->Send("name", View("abc")));
    client->SendString("text", "hey");
    client->SendString("empty", "");
    client->SendString(String(), "x");
    ASSERT_EQ(Spy::posted.size(), 4u);
    EXPECT_EQ(Spy::posted[0].name, "name");
    EXPECT_EQ(Spy::posted[0].bytes, "abc");
    // No terminator travels with a text.
    EXPECT_EQ(Spy::posted[1].bytes, "hey");
    EXPECT_EQ(Spy::posted[1].size, 3u);
    EXPECT_EQ(Spy::posted[2].data, nullptr);
    EXPECT_EQ(Spy::posted[2].size, 0u);
    EXPECT_EQ(Spy::posted[3].name, "");
    EXPECT_EQ(Spy::calls.back(), "PostMessageData 7");
}

TEST_F(MessageClientWithSpy, AudioDataNeedsItsRecordAndAFrameCountWithinBounds)
{
    const float samples[4] = {};
    struct Case {
        const char* what;
        std::size_t size;
        uint32_t frames;
        bool dataInput;
        bool answer;
        bool posted;
    };
    const Case cases[] = {
        {"record", 32, 8192, true, true, true},        {"short payload", 31, 16, true, false, false},
        {"long payload", 33, 16, true, false, false},  {"too many frames", 32, 8193, true, true, false},
        {"no data input", 32, 16, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Spy::Reset();
        Spy::hasDataInput = c.dataInput;
        auto client = Make();
        IPC::AudioDataRecord record;
        record.samples = reinterpret_cast<uintptr_t>(samples);
        record.flag = 0xFF;
        record.frameCount = c.frames;
        record.stamp = 0x1122334455667788ull;
        uint8_t bytes[40] = {};
        std::memcpy(bytes, &record, sizeof(record));
        EXPECT_EQ(client->Send(IPC::kAudioDataName, Payload{bytes, c.size}), c.answer);
        ASSERT_EQ(Spy::postedAudio.size(), c.posted ? 1u : 0u);
        if (c.posted) {
            const auto& audio = Spy::postedAudio[0];
            EXPECT_EQ(audio.samples, samples);
            EXPECT_EQ(audio.flag, 0xFFu);
            EXPECT_EQ(audio.channels, 2u);  // the construction's, not the record's
            EXPECT_EQ(audio.frames, c.frames);
            EXPECT_EQ(audio.stamp, 0x1122334455667788ull);
        }
    }
}

TEST_F(MessageClientWithSpy, WithoutADataInputNothingIsPostedAndSendStillAnswersTrue)
{
    Spy::hasDataInput = false;
    auto client = Make();
    EXPECT_TRUE(client->Send("name", View("abc")));
    EXPECT_TRUE(Spy::posted.empty());
}

TEST_F(MessageClientWithSpy, MissingFunctionsAreSkipped)
{
    Plexhub::Functions functions = Spy::Functions();
    functions.registerSource = nullptr;
    functions.postMessageData = nullptr;
    functions.unregisterSource = nullptr;
    auto client = Make(functions);
    EXPECT_EQ(client->ClientId(), 0u);
    EXPECT_TRUE(client->Send("name", View("abc")));
    client.reset();
    EXPECT_EQ(Spy::calls.back(), "UnregisterSink 3");
}

TEST_F(MessageClientWithSpy, SourceNoticesSubscribeAndEmit)
{
    auto client = Make();
    Trackable watcher;
    std::vector<std::string> seen;
    client->SourceAdded.Connect(watcher, [&](unsigned id) { seen.push_back("added " + std::to_string(id)); });
    client->SourceRemoved.Connect(watcher, [&](unsigned id) { seen.push_back("removed " + std::to_string(id)); });
    Spy::calls.clear();

    Spy::sink(12, DataMux::kSourceRegistered, Spy::sinkContext);
    EXPECT_EQ(Spy::calls, std::vector<std::string>{"Subscribe 12 3"});
    Spy::sink(12, DataMux::kSourceUnregistered, Spy::sinkContext);
    // Other notices, unknown events and a missing context do nothing.
    Spy::sink(12, DataMux::kSinkNotice, Spy::sinkContext);
    Spy::sink(12, 9, Spy::sinkContext);
    Spy::sink(13, DataMux::kSourceRegistered, nullptr);
    EXPECT_EQ(Spy::calls, std::vector<std::string>{"Subscribe 12 3"});
    EXPECT_EQ(seen, (std::vector<std::string>{"added 12", "removed 12"}));
}

TEST_F(MessageClientWithSpy, ReceivedAudioReachesItsHandlerAsTheRecordAndTheDispatchFlag)
{
    auto client = Make();
    DestructorObserver tracker;
    std::vector<uint8_t> seen;
    uint32_t from = 0;
    client->AddHandler(IPC::kAudioDataName, &tracker, [&](const Payload& payload, uint32_t source) {
        const auto* bytes = static_cast<const uint8_t*>(payload.data);
        seen.assign(bytes, bytes + payload.size);
        from = source;
    });
    const float samples[2] = {0.5f, -0.5f};
    Spy::audio(9, samples, 5, 2, 1, 0x0102030405060708ull, Spy::subscriberContext);
    ASSERT_EQ(seen.size(), 40u);
    MessageClient_Plexhub::ReceivedAudio received;
    std::memcpy(&received, seen.data(), sizeof(received));
    EXPECT_EQ(received.record.samples, reinterpret_cast<uintptr_t>(samples));
    EXPECT_EQ(received.record.flag, 1u);
    EXPECT_EQ(received.record.frameCount, 1u);
    EXPECT_EQ(received.record.stamp, 0x0102030405060708ull);
    EXPECT_EQ(received.inDispatch, 1u);
    EXPECT_EQ(from, 9u);
}

TEST(MessageClientWithoutLibrary, StaysInert)
{
    for (const char* path : {"", "/nonexistent/libTavrionDataMux.so"}) {
        SCOPED_TRACE(path);
        auto registry = std::make_shared<Plexhub::Registry>(MessageClient_Plexhub::kRegistryName,
                                                            MessageClient_Plexhub::kRegistryKind,
                                                            std::make_shared<const Plexhub::Library>(String(path)));
        MessageClient_Plexhub client(44100.0f, 2, registry);
        const IPC::AudioDataRecord record;
        EXPECT_FALSE(client.Send("any", View("x")));
        EXPECT_FALSE(client.Send(IPC::kAudioDataName, Payload{&record, sizeof(record)}));
        EXPECT_EQ(client.ClientId(), 0u);
        EXPECT_FALSE(registry->IsLoaded());
        EXPECT_EQ(registry->Handle(), nullptr);
    }
}

// ---- two clients of this process over the library ----

class MessageClientInProcess : public ::testing::Test {
protected:
    std::unique_ptr<MessageClient_Plexhub> Make()
    {
        return std::make_unique<MessageClient_Plexhub>(44100.0f, 2, TestSupport::BuiltRegistry());
    }
};

TEST_F(MessageClientInProcess, AMessageReachesTheOtherClientInsideSendButNeverItsSender)
{
    ASSERT_TRUE(TestSupport::BuiltDataMux()->IsLoaded());
    auto a = Make();
    auto b = Make();
    ASSERT_NE(a->ClientId(), 0u);
    ASSERT_NE(a->ClientId(), b->ClientId());
    DestructorObserver tracker;
    std::vector<std::pair<std::string, uint32_t>> atA, atB;
    a->AddHandler("hello", &tracker, [&](const Payload& p, uint32_t from) { atA.emplace_back(Text(p), from); });
    b->AddHandler("hello", &tracker, [&](const Payload& p, uint32_t from) { atB.emplace_back(Text(p), from); });

    EXPECT_TRUE(a->Send("hello", View("from a")));
    EXPECT_EQ(atB, (std::vector<std::pair<std::string, uint32_t>>{{"from a", a->ClientId()}}));
    EXPECT_TRUE(atA.empty());
    // A name nobody handles is dropped.
    EXPECT_TRUE(a->Send("nobody", View("x")));
    EXPECT_EQ(atB.size(), 1u);
}

TEST_F(MessageClientInProcess, AReplyFromInsideADeliveryArrivesBeforeTheOuterSendReturns)
{
    auto a = Make();
    auto b = Make();
    DestructorObserver tracker;
    b->AddHandler("ping", &tracker, [&](const Payload& p, uint32_t) { b->Send("pong", p); });
    std::string reply;
    uint32_t from = 0;
    a->AddHandler("pong", &tracker, [&](const Payload& p, uint32_t source) {
        reply = Text(p);
        from = source;
    });
    ASSERT_TRUE(a->Send("ping", View("42")));
    EXPECT_EQ(reply, "42");
    EXPECT_EQ(from, b->ClientId());
}

TEST_F(MessageClientInProcess, HandlerRegistrationRules)
{
    auto a = Make();
    auto b = Make();
    std::vector<std::string> calls;
    DestructorObserver keeper;
    b->AddHandler("m", &keeper, [&](const Payload&, uint32_t) { calls.push_back("first"); });
    b->AddHandler("m", &keeper, [&](const Payload&, uint32_t) { calls.push_back("second"); });
    b->AddHandler("untracked", nullptr, [&](const Payload&, uint32_t) { calls.push_back("untracked"); });
    // A null name is the empty one.
    b->AddHandler("", &keeper, [&](const Payload&, uint32_t) { calls.push_back("empty"); });
    auto shortLived = std::make_unique<DestructorObserver>();
    b->AddHandler("tracked", shortLived.get(), [&](const Payload&, uint32_t) { calls.push_back("tracked"); });

    for (const char* name : {"m", "untracked", "tracked"})
        a->Send(name, Payload{});
    a->Send(String(), Payload{});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "tracked", "empty"}));

    calls.clear();
    shortLived.reset();
    a->Send("tracked", Payload{});
    EXPECT_TRUE(calls.empty());
    DestructorObserver next;
    b->AddHandler("tracked", &next, [&](const Payload&, uint32_t) { calls.push_back("again"); });
    a->Send("tracked", Payload{});
    EXPECT_EQ(calls, std::vector<std::string>{"again"});

    // A handler removed by hand stays removed when its old tracker goes later.
    calls.clear();
    auto oldTracker = std::make_unique<DestructorObserver>();
    b->RemoveHandler("m");
    b->AddHandler("m", oldTracker.get(), [&](const Payload&, uint32_t) { calls.push_back("old"); });
    b->RemoveHandler("m");
    b->AddHandler("m", &keeper, [&](const Payload&, uint32_t) { calls.push_back("new"); });
    oldTracker.reset();
    a->Send("m", Payload{});
    EXPECT_EQ(calls, std::vector<std::string>{"new"});
}

TEST_F(MessageClientInProcess, AHandlerThatThrowsLosesOnlyThatDelivery)
{
    auto a = Make();
    auto b = Make();
    DestructorObserver tracker;
    int calls = 0;
    b->AddHandler("bad alloc", &tracker, [&](const Payload&, uint32_t) {
        ++calls;
        throw std::bad_alloc();
    });
    b->AddHandler("bad read", &tracker, [&](const Payload&, uint32_t) {
        ++calls;
        throw std::runtime_error("cannot read");
    });
    b->AddHandler("bad weak", &tracker, [&](const Payload&, uint32_t) {
        ++calls;
        throw std::bad_weak_ptr();
    });
    for (const char* name : {"bad alloc", "bad read", "bad weak", "bad alloc"})
        EXPECT_TRUE(a->Send(name, View("x")));
    EXPECT_EQ(calls, 4);
}

TEST_F(MessageClientInProcess, SourcesOfLaterClientsAreAnnouncedAndTheirEndReported)
{
    auto a = Make();
    Trackable watcher;
    std::vector<std::pair<char, unsigned>> seen;
    a->SourceAdded.Connect(watcher, [&](unsigned id) { seen.emplace_back('+', id); });
    a->SourceRemoved.Connect(watcher, [&](unsigned id) { seen.emplace_back('-', id); });
    auto b = Make();
    const uint32_t id = b->ClientId();
    // The later client is subscribed to: its messages arrive.
    DestructorObserver tracker;
    int received = 0;
    a->AddHandler("m", &tracker, [&](const Payload&, uint32_t) { ++received; });
    b->Send("m", Payload{});
    EXPECT_EQ(received, 1);
    b.reset();
    EXPECT_EQ(seen, (std::vector<std::pair<char, unsigned>>{{'+', id}, {'-', id}}));
}

TEST_F(MessageClientInProcess, ASourceNoticeSlotThatThrowsStaysOnItsOwnSide)
{
    auto a = Make();
    Trackable watcher;
    int notices = 0;
    a->SourceAdded.Connect(watcher, [&](unsigned) {
        ++notices;
        throw std::runtime_error("added");
    });
    a->SourceRemoved.Connect(watcher, [&](unsigned) {
        ++notices;
        throw std::bad_alloc();
    });
    // The notices reach `a` inside the library's calls that `b` makes: the throws must not come
    // out of b's registering and unregistering, nor leave the registry waiting for a's sink.
    std::unique_ptr<MessageClient_Plexhub> b;
    EXPECT_NO_THROW(b = Make());
    EXPECT_NO_THROW(b.reset());
    EXPECT_EQ(notices, 2);
    auto c = Make();
    DestructorObserver tracker;
    int received = 0;
    a->AddHandler("m", &tracker, [&](const Payload&, uint32_t) { ++received; });
    c->Send("m", Payload{});
    EXPECT_EQ(received, 1);
    EXPECT_NO_THROW(a.reset());
}

// A folder whose socket path cannot be bound leaves the registry to this process: it still
// carries messages here, and no thread of the library spins on the socket it could not bind.
TEST(DataMuxWithoutAFolder, AnUnboundLinkKeepsTheProcessBusQuiet)
{
    const Plexhub::Functions& f = TestSupport::BuiltDataMux()->Get();
    const char* const previous = std::getenv(DataMux::kFolderVariable);
    const std::string kept = previous != nullptr ? previous : "";
    TestSupport::ScratchFolder scratch("qx-datamux-long");
    // Longer than a socket address holds.
    const std::string folder = (scratch.Path() / std::string(120, 'f')).string();
    ::setenv(DataMux::kFolderVariable, folder.c_str(), 1);
    const DataMux::RegistryHandle registry = f.createRegistry("UnboundLinkTest", 1);
    if (previous != nullptr)
        ::setenv(DataMux::kFolderVariable, kept.c_str(), 1);
    else
        ::unsetenv(DataMux::kFolderVariable);
    ASSERT_NE(registry, nullptr);

    uint32_t source = 0, sink = 0;
    ASSERT_NE(f.registerSource(registry, &source, 2, 48000.0f), 0);
    ASSERT_NE(f.registerSink(
                  registry, [](uint32_t, uint32_t, void*) {}, nullptr, &sink),
              0);
    static std::vector<std::string> received;
    received.clear();
    const auto onMessage = [](uint32_t, const char* name, const DataMux::MessageData*, void*) {
        received.emplace_back(name);
    };
    ASSERT_NE(f.subscribe(registry, source, sink, nullptr, nullptr, onMessage, nullptr), 0);
    const DataMux::MessageData empty{nullptr, 0};
    EXPECT_NE(f.postMessageData(registry, f.getDataInput(registry, source), source, "here", &empty), 0);
    EXPECT_EQ(received, std::vector<std::string>{"here"});

    timespec before{}, after{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    const double busy = (after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) * 1e-9;
    EXPECT_LT(busy, 0.1) << "seconds of processor time while every thread should be waiting";
    f.unregisterSink(registry, sink);
    f.unregisterSource(registry, source);
}

TEST_F(MessageClientInProcess, AudioDataOfAnotherClientPointsAtTheSendersSamples)
{
    auto a = Make();
    auto b = Make();
    DestructorObserver tracker;
    std::optional<MessageClient_Plexhub::ReceivedAudio> received;
    b->AddHandler(IPC::kAudioDataName, &tracker, [&](const Payload& payload, uint32_t) {
        ASSERT_EQ(payload.size, 40u);
        received.emplace();
        std::memcpy(&*received, payload.data, sizeof(*received));
    });
    const float samples[2 * 3] = {1, 2, 3, 4, 5, 6};
    IPC::AudioDataRecord record;
    record.samples = reinterpret_cast<uintptr_t>(samples);
    record.flag = 1;
    record.frameCount = 3;
    record.stamp = 99;
    ASSERT_TRUE(a->Send(IPC::kAudioDataName, Payload{&record, sizeof(record)}));
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->record.samples, reinterpret_cast<uintptr_t>(samples));
    EXPECT_EQ(received->record.frameCount, 3u);
    EXPECT_EQ(received->record.stamp, 99u);
    EXPECT_EQ(received->inDispatch, 1u);
}

TEST_F(MessageClientInProcess, AClientOfAnotherThreadIsHeardWhenThisThreadPumps)
{
    auto a = Make();
    DestructorObserver tracker;
    std::vector<std::pair<std::string, std::thread::id>> received;
    a->AddHandler("m", &tracker,
                  [&](const Payload& p, uint32_t) { received.emplace_back(Text(p), std::this_thread::get_id()); });
    std::atomic<bool> sent{false};
    std::atomic<bool> done{false};
    std::thread other([&] {
        auto b = Make();
        for (int i = 0; i < 50; ++i)
            b->Send("m", View(std::to_string(i)));
        sent.store(true);
        while (!done.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!sent.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return received.size() == 50; }));
    done.store(true);
    other.join();
    ASSERT_EQ(received.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(received[i].first, std::to_string(i));
        EXPECT_EQ(received[i].second, std::this_thread::get_id());
    }
}

}  // namespace
