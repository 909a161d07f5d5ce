#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/ArgumentBlock.h"
#include "platform/rewire/ComBus.h"

// The device entries driven through the shared library as a ReWire host drives them. This
// program carries the ReWire library (and exports it), so the device inside the loaded library
// talks to the panel end that the tests hold.
namespace {

using Host::ArgumentBlock;

struct Entries {
    void (*getNameAndVersion)(int32_t*, char*);
    void (*getInfo)(void*);
    void (*getSignature)(char*);
    int32_t (*open)(const void*);
    int32_t (*isCloseOK)();
    void (*close)();
    void (*drive)(const void*, void*);
    void (*idle)();
    void (*setAudioInfo)(const void*);
    int32_t (*launchPanel)();
    int32_t (*isPanelLaunched)();
    int32_t (*quitPanel)();
    void (*getEventInfo)(void*);
    void (*getEventBusInfo)(uint16_t, void*);
    void (*getEventChannelInfo)(const void*, void*);
    void (*getEventControllerInfo)(const void*, uint16_t, void*);
    void (*getEventNoteInfo)(const void*, uint16_t, void*);
};

template <typename Function>
void Resolve(void* library, Function& function, const char* name)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr)
        ADD_FAILURE() << name << " is not exported";
}

// The library of this build, loaded once, as the ReWire host loads it.
const Entries& Library()
{
    static const Entries entries = [] {
        Entries e{};
        void* library = dlopen(QX_PLUGIN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            ADD_FAILURE() << dlerror();
            return e;
        }
        Resolve(library, e.getNameAndVersion, "RWDEFGetDeviceNameAndVersion");
        Resolve(library, e.getInfo, "RWDEFGetDeviceInfo");
        Resolve(library, e.getSignature, "RWDEFGetDeviceSignature");
        Resolve(library, e.open, "RWDEFOpenDevice");
        Resolve(library, e.isCloseOK, "RWDEFIsCloseOK");
        Resolve(library, e.close, "RWDEFCloseDevice");
        Resolve(library, e.drive, "RWDEFDriveAudio");
        Resolve(library, e.idle, "RWDEFIdle");
        Resolve(library, e.setAudioInfo, "RWDEFSetAudioInfo");
        Resolve(library, e.launchPanel, "RWDEFLaunchPanelApp");
        Resolve(library, e.isPanelLaunched, "RWDEFIsPanelAppLaunched");
        Resolve(library, e.quitPanel, "RWDEFQuitPanelApp");
        Resolve(library, e.getEventInfo, "RWDEFGetEventInfo");
        Resolve(library, e.getEventBusInfo, "RWDEFGetEventBusInfo");
        Resolve(library, e.getEventChannelInfo, "RWDEFGetEventChannelInfo");
        Resolve(library, e.getEventControllerInfo, "RWDEFGetEventControllerInfo");
        Resolve(library, e.getEventNoteInfo, "RWDEFGetEventNoteInfo");
        return e;
    }();
    return entries;
}

using Bytes = std::vector<uint8_t>;

// A panel message: type, then each value only when present.
Bytes Message(uint32_t type, std::optional<int32_t> first = {}, std::optional<int32_t> second = {},
              std::optional<uint8_t> flag = {})
{
    Bytes message(24, 0);
    std::memcpy(&message[0], &type, 4);
    if (first) {
        std::memcpy(&message[4], &*first, 4);
        message[8] = 1;
    }
    if (second) {
        std::memcpy(&message[12], &*second, 4);
        message[16] = 1;
    }
    if (flag) {
        message[20] = *flag;
        message[21] = 1;
    }
    return message;
}

struct Event {
    uint16_t type;
    uint32_t first;
    uint32_t second;
    uint8_t flag;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e)
{
    return out << "{" << e.type << ", " << e.first << ", " << e.second << ", " << int(e.flag) << "}";
}

class ReWireEntryTest : public ::testing::Test {
protected:
    // Events a host's drive-out array holds.
    static constexpr uint32_t kRoom = 64;

    const Entries& host = Library();

    void SetUp() override
    {
        ASSERT_NE(host.open, nullptr);
        host.close();
    }
    void TearDown() override
    {
        panel.reset();
        host.close();
        EXPECT_EQ(ReWire::LibraryOpenCount(), 0);
    }

    int32_t Open(uint32_t sampleRate, uint32_t value = 0)
    {
        ArgumentBlock block(16);
        block.Put<uint32_t>(8, sampleRate);
        block.Put<uint32_t>(12, value);
        return host.open(block.Data());
    }
    // Opens at 48 kHz and attaches the panel; the next idle tick sees it.
    void OpenConnected()
    {
        ASSERT_EQ(Open(48000), 1);
        panel = ReWire::PanelLink::Connect("");
        ASSERT_NE(panel, nullptr);
        host.idle();
        ASSERT_EQ(host.isPanelLaunched(), 1);
    }
    void Post(const Bytes& message)
    {
        ASSERT_EQ(panel->Send(1, message.data(), static_cast<uint32_t>(message.size())), 1);
    }

    // One audio block with the transport given; answers the events the device appended after
    // the `existing` ones the host already had in its array, which has room for kRoom events and
    // a guard region behind them.
    std::vector<Event> Drive(int32_t ticks, uint32_t tempo, uint32_t existing = 0)
    {
        ArgumentBlock in(2152);
        in.Put<int32_t>(2112, ticks);
        in.Put<uint32_t>(2124, tempo);
        ArgumentBlock out(32);
        ArgumentBlock events(24 * (kRoom + 4), 0xCD);
        out.Put<uint32_t>(16, existing);
        out.PutPointer(24, events.Data());
        host.drive(in.Data(), out.Data());
        std::vector<Event> appended;
        const uint32_t count = out.Get<uint32_t>(16);
        EXPECT_LE(count, std::max(existing, kRoom));
        for (size_t b = 24 * kRoom; b < events.Size(); ++b)
            EXPECT_EQ(events.Bytes()[b], 0xCD) << "written behind the array, byte " << b;
        for (uint32_t i = existing; i < count && i < kRoom; ++i) {
            const size_t at = 24 * i;
            for (size_t b = 13; b < 24; ++b)
                EXPECT_EQ(events.Bytes()[at + b], 0) << "event " << i << " byte " << b;
            EXPECT_EQ(events.Get<uint16_t>(at + 2), 0) << "event " << i << ": the type is a u16";
            appended.push_back({events.Get<uint16_t>(at), events.Get<uint32_t>(at + 4), events.Get<uint32_t>(at + 8),
                                events.Bytes()[at + 12]});
        }
        for (uint32_t i = 0; i < existing && i < kRoom; ++i)
            EXPECT_EQ(events.Bytes()[24 * i], 0xCD) << "the host's own event " << i << " was overwritten";
        return appended;
    }
    std::vector<Bytes> Received()
    {
        std::vector<Bytes> messages;
        while (auto message = panel->Receive(0))
            messages.push_back(*message);
        return messages;
    }

    std::unique_ptr<ReWire::PanelLink> panel;
};

TEST_F(ReWireEntryTest, WithoutADeviceEveryEntryGivesItsNeutralAnswer)
{
    EXPECT_EQ(host.isCloseOK(), 1);
    EXPECT_EQ(host.isPanelLaunched(), 0);
    EXPECT_EQ(host.launchPanel(), 202);
    EXPECT_EQ(host.quitPanel(), 1);

    ArgumentBlock block(2152, 0xAB);
    const ArgumentBlock untouched(2152, 0xAB);
    host.drive(block.Data(), block.Data());
    host.idle();
    host.setAudioInfo(block.Data());
    host.getEventInfo(block.Data());
    host.getEventBusInfo(0, block.Data());
    host.getEventChannelInfo(block.Data(), block.Data());
    host.getEventControllerInfo(block.Data(), 1, block.Data());
    host.getEventNoteInfo(block.Data(), 60, block.Data());
    host.close();
    EXPECT_EQ(std::memcmp(block.Bytes(), untouched.Bytes(), block.Size()), 0);
}

TEST_F(ReWireEntryTest, TheDeviceDescribesItselfFromTheProductDefinition)
{
    int32_t version = 0;
    std::array<char, 32> name;
    name.fill('x');
    host.getNameAndVersion(&version, name.data());
    EXPECT_EQ(version, 1000000);
    EXPECT_EQ(name[0], '\0');
    std::array<char, 32> signature;
    signature.fill('x');
    host.getSignature(signature.data());
    EXPECT_EQ(signature[0], '\0');

    // No channels, an empty name, no bits, information value 2, version 1000000; byte 0 is
    // the host's.
    ArgumentBlock info(8288, 0);
    info.Put<uint8_t>(0, 0x5A);
    info.PutText(4, 32, "host text");
    info.Put<int32_t>(36, 77);
    host.getInfo(info.Data());
    ArgumentBlock expected(8288, 0);
    expected.Put<uint8_t>(0, 0x5A);
    expected.PutText(4, 32, "host text");
    expected.Put<uint8_t>(4, 0);
    expected.Put<int32_t>(8280, 2);
    expected.Put<uint32_t>(8284, 1000000);
    EXPECT_EQ(std::memcmp(info.Bytes(), expected.Bytes(), info.Size()), 0);
}

TEST_F(ReWireEntryTest, OneDeviceAtATime)
{
    EXPECT_EQ(Open(44100), 1);
    EXPECT_EQ(Open(44100), 4);
    EXPECT_EQ(ReWire::LibraryOpenCount(), 1);
    host.close();
    EXPECT_EQ(ReWire::LibraryOpenCount(), 0);
    EXPECT_EQ(Open(44100), 1);
}

TEST_F(ReWireEntryTest, ThePanelEndFollowsTheConnection)
{
    ASSERT_EQ(Open(48000), 1);
    EXPECT_EQ(host.isPanelLaunched(), 0);
    EXPECT_EQ(host.isCloseOK(), 1);
    EXPECT_EQ(host.launchPanel(), 1);
    panel = ReWire::PanelLink::Connect("");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(host.isPanelLaunched(), 1);
    EXPECT_EQ(host.isCloseOK(), 0);
    EXPECT_EQ(host.quitPanel(), 666);
    panel.reset();
    EXPECT_EQ(host.isPanelLaunched(), 0);
    EXPECT_EQ(host.isCloseOK(), 1);
    EXPECT_EQ(host.quitPanel(), 666);

    panel = ReWire::PanelLink::Connect("");
    ASSERT_NE(panel, nullptr);
    host.close();
    EXPECT_FALSE(panel->IsChannelOpen());
}

TEST_F(ReWireEntryTest, ThePlayPositionGoesToThePanelInSamples)
{
    OpenConnected();
    EXPECT_TRUE(Drive(15360, 120000).empty());
    // Message 3, position 24000 present, second value and flag absent.
    const Bytes expected = {3, 0, 0, 0, 0xC0, 0x5D, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Received(), std::vector<Bytes>{expected});
}

TEST_F(ReWireEntryTest, APositionWithoutTempoOrSampleRateIsNotSent)
{
    struct Case {
        uint32_t tempo;
        uint32_t sampleRate;
        std::optional<int32_t> position;
    };
    const Case cases[] = {
        {120000, 48000, 24000}, {0, 48000, std::nullopt}, {120000, 0, std::nullopt},
        {0, 0, std::nullopt},   {60000, 44100, 44100},
    };
    OpenConnected();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tempo << " at " << c.sampleRate);
        ArgumentBlock audioInfo(8);
        audioInfo.Put<uint32_t>(4, c.sampleRate);
        host.setAudioInfo(audioInfo.Data());
        Drive(15360, c.tempo);
        const auto messages = Received();
        if (!c.position) {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        int32_t position = 0;
        std::memcpy(&position, &messages[0][4], 4);
        EXPECT_EQ(position, *c.position);
    }
}

TEST_F(ReWireEntryTest, PanelRequestsBecomeHostEvents)
{
    struct Case {
        const char* name;
        std::vector<Bytes> messages;
        std::vector<Event> events;
    };
    // At 120 quarter notes per minute and 48 kHz, 24000 samples are one quarter: 15360 ticks.
    const Case cases[] = {
        {"play then stop", {Message(1), Message(2)}, {{16, 0, 0, 0}}},
        {"stop then play", {Message(2), Message(1)}, {{15, 0, 0, 0}}},
        {"tempo", {Message(0, 90000)}, {{13, 90000, 0, 0}}},
        {"reposition", {Message(3, 24000)}, {{11, 15360, 0, 0}}},
        {"loop", {Message(4, 24000, 48000, 1)}, {{14, 15360, 30720, 1}}},
        {"loop without values", {Message(4)}, {{14, 0, 0, 0}}},
        {"all in order",
         {Message(4, 0, 12000, 0), Message(3, 48000), Message(1), Message(0, 100000)},
         {{13, 100000, 0, 0}, {15, 0, 0, 0}, {11, 30720, 0, 0}, {14, 0, 7680, 0}}},
        {"wrong type", {Message(9, 1)}, {}},
        {"hello without flag", {Message(5, {}, {}, 0)}, {}},
    };
    OpenConnected();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& message : c.messages)
            Post(message);
        // The messages are read in this block and handed to the host in the next one.
        EXPECT_TRUE(Drive(0, 120000, 2).empty());
        EXPECT_EQ(Drive(0, 120000, 2), c.events);
        EXPECT_TRUE(Drive(0, 120000).empty());
        Received();
    }
}

TEST_F(ReWireEntryTest, MessagesOfAnotherLengthAreSkipped)
{
    OpenConnected();
    Bytes shorter = Message(1);
    shorter.pop_back();
    Bytes longer = Message(1);
    longer.push_back(0);
    Post(shorter);
    Post(longer);
    Post(Message(0, 5000));
    Drive(0, 120000);
    EXPECT_EQ(Drive(0, 120000), (std::vector<Event>{{13, 5000, 0, 0}}));
}

TEST_F(ReWireEntryTest, AHelloIsAnsweredOnceUntilTheLinkIsReestablished)
{
    OpenConnected();
    Post(Message(5, {}, {}, 1));
    Drive(15360, 120000);
    const Bytes reply = {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0};
    const auto first = Received();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0][0], 3);
    EXPECT_EQ(first[1], reply);

    // After the reply: neither positions nor requests cross, however long the host drives.
    Post(Message(1));
    for (int block = 0; block < 3; ++block)
        EXPECT_TRUE(Drive(15360, 120000).empty());
    host.idle();
    EXPECT_TRUE(Received().empty());

    // The link drops and comes back: the queued request is read and positions flow again.
    panel.reset();
    host.idle();
    panel = ReWire::PanelLink::Connect("");
    ASSERT_NE(panel, nullptr);
    host.idle();
    Drive(15360, 120000);
    EXPECT_EQ(Drive(15360, 120000), (std::vector<Event>{{15, 0, 0, 0}}));
    EXPECT_EQ(Received().size(), 2u);
}

TEST_F(ReWireEntryTest, AFullPipeKeepsTheLinkAndTheLatestPositionGoesOnceThereIsRoom)
{
    OpenConnected();
    // Pipe 0 holds 8192 bytes (and a length word): 292 messages with their length words.
    for (int block = 0; block < 300; ++block)
        Drive(15360 * block, 120000);
    const auto queued = Received();
    EXPECT_EQ(queued.size(), 292u);
    EXPECT_EQ(host.isPanelLaunched(), 1);
    Drive(15360 * 1000, 120000);
    const auto next = Received();
    ASSERT_EQ(next.size(), 1u);
    int32_t position = 0;
    std::memcpy(&position, &next[0][4], 4);
    EXPECT_EQ(position, 24000000);
}

TEST_F(ReWireEntryTest, ALostPanelStopsTheExchangeUntilIdleSeesItAgain)
{
    OpenConnected();
    panel.reset();
    Drive(15360, 120000);  // the fit check answers "not connected"
    panel = ReWire::PanelLink::Connect("");
    ASSERT_NE(panel, nullptr);
    Drive(15360, 120000);
    EXPECT_TRUE(Received().empty());
    host.idle();
    Drive(15360, 120000);
    EXPECT_EQ(Received().size(), 1u);
}

TEST_F(ReWireEntryTest, PositionsTooFarForTheMessageAreHeldToItsRange)
{
    OpenConnected();
    // 2^31 - 1 ticks at 1 quarter a minute and 48 kHz is far beyond an i32 of samples.
    Drive(2147483647, 1000);
    const auto messages = Received();
    ASSERT_EQ(messages.size(), 1u);
    int32_t position = 0;
    std::memcpy(&position, &messages[0][4], 4);
    EXPECT_EQ(position, 2147483647);
}

TEST_F(ReWireEntryTest, RequestsInSamplesWithoutASampleRateGiveTickZero)
{
    OpenConnected();
    ArgumentBlock audioInfo(8);
    host.setAudioInfo(audioInfo.Data());
    Post(Message(3, 24000));
    Post(Message(4, 24000, 48000, 1));
    Drive(0, 120000);
    EXPECT_EQ(Drive(0, 120000), (std::vector<Event>{{11, 0, 0, 0}, {14, 0, 0, 1}}));
}

TEST_F(ReWireEntryTest, EventsStayInsideTheHostsArrayAndWaitThereForRoom)
{
    OpenConnected();
    Post(Message(0, 90000));
    Post(Message(1));
    Post(Message(3, 24000));
    Post(Message(4, 24000, 48000, 1));
    EXPECT_TRUE(Drive(0, 120000).empty());
    // A full array, or a count no array of the host's can have, takes nothing and loses nothing.
    for (const uint32_t existing : {kRoom, kRoom + 1, 0xFFFFFFFFu}) {
        SCOPED_TRACE(existing);
        EXPECT_TRUE(Drive(0, 120000, existing).empty());
    }
    EXPECT_EQ(Drive(0, 120000, kRoom - 1), (std::vector<Event>{{13, 90000, 0, 0}}));
    EXPECT_EQ(Drive(0, 120000, kRoom - 2), (std::vector<Event>{{15, 0, 0, 0}, {11, 15360, 0, 0}}));
    EXPECT_EQ(Drive(0, 120000), (std::vector<Event>{{14, 15360, 30720, 1}}));
    EXPECT_TRUE(Drive(0, 120000).empty());
}

// The host's audio thread drives without pause while its main thread opens and closes the
// device: a close waits for the block in flight and never frees the device under it.
TEST_F(ReWireEntryTest, ClosingWhileTheAudioThreadDrivesIsSafe)
{
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> blocks{0};
    std::thread audio([&] {
        ArgumentBlock in(2152);
        in.Put<int32_t>(2112, 15360);
        in.Put<uint32_t>(2124, 120000);
        ArgumentBlock out(32);
        ArgumentBlock events(24 * kRoom);
        out.PutPointer(24, events.Data());
        while (!stop.load()) {
            out.Put<uint32_t>(16, 0);
            host.drive(in.Data(), out.Data());
            blocks.fetch_add(1);
        }
    });
    // Each open is driven a few blocks before it is closed again, with messages in both ways.
    const auto waitForBlocks = [&](uint64_t count) {
        const uint64_t target = blocks.load() + count;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (blocks.load() < target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    };
    for (int round = 0; round < 200 && !HasFailure(); ++round) {
        ASSERT_EQ(Open(48000), 1);
        panel = ReWire::PanelLink::Connect("");
        ASSERT_NE(panel, nullptr);
        host.idle();
        Post(Message(round % 2 == 0 ? 1 : 2));
        waitForBlocks(3);
        host.close();
        panel.reset();
        waitForBlocks(1);
    }
    stop.store(true);
    audio.join();
    EXPECT_GT(blocks.load(), 800u);
}

}  // namespace
