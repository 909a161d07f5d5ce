/*
 * Exercises the ReWire device from both ends in one process: the test plays the host with raw
 * argument blocks and the panel through a PanelLink connected under the device's name. The panel's
 * 24-byte messages are read by a driven block, or by Idle once the audio thread has been silent
 * for more than 1000 ticks of the injected clock. Fields of the blocks are addressed by byte
 * offset. The library's open count is shared between devices, so a test must give back what it
 * opened.
 */
#include <gtest/gtest.h>

#include "tests/support/TestDefinition.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/ArgumentBlock.h"
#include "platform/rewire/ComBus.h"
#include "plugin/PluginDefinition.h"
#include "plugin/ReWireDevice.h"
#include "tests/support/AllocationCounter.h"

namespace {

using Host::ArgumentBlock;

// Time moves only when a test writes now, so the silence window can be hit to the tick.
class ManualClock final : public Util::TickCount {
public:
    explicit ManualClock(uint32_t start = 0) : now(start) {}
    uint32_t Now() const override { return now; }
    uint32_t now = 0;
};

// The device answers this message with one reply and goes from kConnected to kReplySent.
std::vector<uint8_t> Hello()
{
    std::vector<uint8_t> message(24, 0);
    message[0] = 5;
    message[20] = 1;
    message[21] = 1;
    return message;
}

// A device of its own signature with the panel attached and the link established.
struct ConnectedDevice {
    // The panel connects after Open, and the Idle call then completes the link. A constructor
    // cannot use ASSERT macros, so the results stay in opened and panel for the test to check
    // before it goes on.
    explicit ConnectedDevice(uint32_t startTick) : clock(startTick)
    {
        ArgumentBlock open(16);
        open.Put<uint32_t>(8, 48000);
        opened = device.Open(open.Bytes());
        panel = ReWire::PanelLink::Connect("unit device");
        if (panel)
            device.Idle();
    }
    // The panel has to be released before Close. Member destructors run only after this body, so
    // leaving it to them would reverse the order.
    ~ConnectedDevice()
    {
        panel.reset();
        device.Close();
    }
    // Plays one host block. The event count at offset 16 of out is cleared before the call, so the
    // count read afterwards belongs to this block alone; offset 24 tells the device where to write
    // the events.
    void Drive(int32_t ticks = 15360)
    {
        in.Put<int32_t>(2112, ticks);
        in.Put<uint32_t>(2124, 120000);
        out.Put<uint32_t>(16, 0);
        out.PutPointer(24, events.Data());
        device.DriveAudio(in.Bytes(), out.Bytes());
    }
    // Empties the panel's queue while counting, so the next call sees only what arrived since.
    size_t Received()
    {
        size_t count = 0;
        while (panel->Receive(0))
            ++count;
        return count;
    }

    // Must be declared before device, whose initializer uses it.
    ManualClock clock;
    ReWire::ReWireDevice device{"unit device", clock};
    int32_t opened = 0;
    std::unique_ptr<ReWire::PanelLink> panel;
    ArgumentBlock in{2152};
    ArgumentBlock out{32};
    ArgumentBlock events{24 * 8};
};

TEST(ReWireDeviceTest, IdleExchangesOnlyAfterTheAudioThreadFellSilent)
{
    struct Case {
        uint32_t driveAt;
        uint32_t idleAt;
        bool answered;
    };
    // The window is an unsigned difference, so it holds across the 32-bit wrap of the tick count.
    const Case cases[] = {
        {5000, 6000, false},
        {5000, 6001, true},
        {0xFFFFFF00u, 0x000002E8u, false},
        {0xFFFFFF00u, 0x000002E9u, true},
        {0xFFFFFFFFu, 999, false},
        {0xFFFFFFFFu, 1000, true},
    };
    // An answer needs a difference above 1000: 6000 - 5000 is exactly 1000 and gets none, 6001
    // gets one. Across the wrap, 0x2E8 - 0xFFFFFF00 is 0x100 + 0x2E8 = 1000 in 32 bits, so again
    // only the next tick is answered.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.driveAt << " then " << c.idleAt);
        ConnectedDevice rig(c.driveAt);
        ASSERT_EQ(rig.opened, 1);
        ASSERT_NE(rig.panel, nullptr);
        // The block marks the audio thread as active at driveAt. Draining the queue afterwards
        // leaves only the reply to the hello for the final count.
        rig.Drive();
        rig.Received();
        const auto hello = Hello();
        ASSERT_EQ(rig.panel->Send(1, hello.data(), 24), 1);
        rig.clock.now = c.idleAt;
        rig.device.Idle();
        EXPECT_EQ(rig.device.GetLinkState(),
                  c.answered ? ReWire::ReWireDevice::kReplySent : ReWire::ReWireDevice::kConnected);
        EXPECT_EQ(rig.Received(), c.answered ? 1u : 0u);
    }
}

TEST(ReWireDeviceTest, DrivingTakesNoAllocation)
{
    ConnectedDevice rig(0);
    ASSERT_EQ(rig.opened, 1);
    ASSERT_NE(rig.panel, nullptr);
    std::vector<uint8_t> loop(24, 0);
    loop[0] = 4;
    loop[4] = 7;
    loop[8] = 1;
    ASSERT_EQ(rig.panel->Send(1, loop.data(), 24), 1);
    const auto hello = Hello();
    ASSERT_EQ(rig.panel->Send(1, hello.data(), 24), 1);
    {
        TestSupport::AllocationCounter counter;
        rig.Drive();  // reads both messages, sends the position and the reply
        rig.Drive();  // hands the loop request to the host
        EXPECT_EQ(counter.Count(), 0u);
    }
    // Drive clears the count each time, so this single event comes from the second block. The
    // value 14 in its first two bytes identifies the loop request.
    EXPECT_EQ(rig.out.Get<uint32_t>(16), 1u);
    EXPECT_EQ(rig.events.Get<uint16_t>(0), 14);
    // These are the position and the reply, so the second block, driven at the same position, sent
    // nothing more.
    EXPECT_EQ(rig.Received(), 2u);
}

// A host's audio thread that stalls past the silence window meets Idle's exchange in the middle of
// a block: the requests the panel sends and the position the block reports still pass between the
// threads whole (the thread sanitizer checks that nothing of them is shared unguarded).
TEST(ReWireDeviceTest, AnExchangeOfIdleBesideADrivenBlockLosesNoRequest)
{
    // The idle thread always finds the audio thread silent; the audio thread never does.
    class StalledClock final : public Util::TickCount {
    public:
        // Blocks are stamped 0 while Idle reads 1,000,000, so Idle sees a silence far above 1000
        // ticks although blocks keep running.
        uint32_t Now() const override { return std::this_thread::get_id() == idle ? 1'000'000u : 0u; }
        // Taken at construction, so the clock must be created on the thread that calls Idle.
        std::thread::id idle = std::this_thread::get_id();
    };
    StalledClock clock;
    ReWire::ReWireDevice device{"stalled device", clock};
    ArgumentBlock open(16);
    open.Put<uint32_t>(8, 48000);
    ASSERT_EQ(device.Open(open.Bytes()), 1);
    std::unique_ptr<ReWire::PanelLink> panel = ReWire::PanelLink::Connect("stalled device");
    ASSERT_NE(panel, nullptr);
    device.Idle();

    constexpr int kRequests = 300;
    std::atomic<int> loops{0};
    std::atomic<bool> sent{false};
    std::thread audio([&] {
        ArgumentBlock in(2152);
        in.Put<int32_t>(2112, 15360);
        in.Put<uint32_t>(2124, 120000);
        ArgumentBlock out(32);
        ArgumentBlock events(24 * 8);
        for (;;) {
            // Read before the block, so one whole block still runs after the flag was set.
            const bool last = sent.load();
            out.Put<uint32_t>(16, 0);
            out.PutPointer(24, events.Data());
            device.DriveAudio(in.Bytes(), out.Bytes());
            for (uint32_t e = 0; e < out.Get<uint32_t>(16); ++e)
                if (events.Get<uint16_t>(24 * e) == 14)
                    loops.fetch_add(1);
            if (last)
                break;
        }
    });
    std::vector<uint8_t> loop(24, 0);
    loop[0] = 4;
    for (int i = 0; i < kRequests; ++i) {
        ASSERT_EQ(panel->Send(1, loop.data(), 24), 1);
        device.Idle();
        // Each request reaches the host before the next is sent, whichever thread read it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Request i has arrived once loops reaches i + 1. The deadline turns a lost request into a
        // wrong count at the end instead of an endless wait.
        while (loops.load() <= i && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        if (loops.load() <= i)
            break;
        // Keeps the device's messages from piling up in the panel's queue over the 300 rounds.
        while (panel->Receive(0)) {
        }
    }
    sent.store(true);
    audio.join();
    EXPECT_EQ(loops.load(), kRequests);
    panel.reset();
    device.Close();
}

TEST(ReWireDeviceTest, ListenersSeeEveryEventOfTheHostsBlock)
{
    ManualClock clock;
    ReWire::ReWireDevice device("listened device", clock);
    std::vector<std::pair<uint8_t, size_t>> seen;
    // The second argument is the listener's place, not the event's: event 21 arrives with 0 and 1,
    // and only then event 22 with 0 and 1.
    device.AddDriveAudioListener([&](const uint8_t* event, size_t index) { seen.emplace_back(event[0], index); });
    device.AddDriveAudioListener([&](const uint8_t* event, size_t index) { seen.emplace_back(event[0], index); });
    ArgumentBlock events(24 * 2);
    events.Put<uint8_t>(0, 21);
    events.Put<uint8_t>(24, 22);
    ArgumentBlock in(2152);
    // Incoming events are laid out like outgoing ones, with the count at 16, the pointer at 24 and
    // records 24 bytes apart. The device was not opened, yet its listeners are called.
    in.Put<uint32_t>(16, 2);
    in.PutPointer(24, events.Data());
    ArgumentBlock out(32);
    device.DriveAudio(in.Bytes(), out.Bytes());
    const std::vector<std::pair<uint8_t, size_t>> expected = {{21, 0}, {21, 1}, {22, 0}, {22, 1}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(device.GetTempo(), 0u);
}

TEST(ReWireDeviceTest, OpenKeepsTheHostsValuesAndCloseWithoutALibraryCallsNothing)
{
    ManualClock clock;
    ReWire::ReWireDevice device("kept values", clock);
    ArgumentBlock open(16);
    open.Put<uint32_t>(8, 96000);
    open.Put<uint32_t>(12, 0xABCD);
    EXPECT_EQ(device.Open(open.Bytes()), 1);
    EXPECT_EQ(device.GetSampleRate(), 96000u);
    EXPECT_EQ(device.GetOpenValue(), 0xABCDu);
    ArgumentBlock audioInfo(8);
    audioInfo.Put<uint32_t>(4, 44100);
    // The rate at offset 4 of this block replaces the one that Open stored.
    device.SetAudioInfo(audioInfo.Bytes());
    EXPECT_EQ(device.GetSampleRate(), 44100u);
    device.Close();
    EXPECT_EQ(ReWire::LibraryOpenCount(), 0);
    // A second close finds neither a channel nor a library to call.
    device.Close();
    EXPECT_TRUE(device.IsCloseOK());
    EXPECT_FALSE(device.IsPanelAppLaunched());
    device.Idle();
    EXPECT_EQ(device.GetLinkState(), ReWire::ReWireDevice::kNotConnected);
}

TEST(ReWireDeviceTest, EveryDeviceGivesItsOpenOfTheLibraryBackOnce)
{
    ManualClock clock;
    ReWire::ReWireDevice first("same signature", clock);
    ReWire::ReWireDevice second("same signature", clock);
    ArgumentBlock open(16);
    EXPECT_EQ(first.Open(open.Bytes()), 1);
    // The refused Open has already given its library open back, so the count stays at 1 and
    // second.Close() has nothing to return.
    EXPECT_EQ(second.Open(open.Bytes()), ReWire::kRWDSignatureInUse);
    EXPECT_EQ(ReWire::LibraryOpenCount(), 1);
    second.Close();
    EXPECT_EQ(ReWire::LibraryOpenCount(), 1);
    // Each device gives its open back once, however often it is closed.
    ReWire::ReWireDevice third("third signature", clock);
    EXPECT_EQ(third.Open(open.Bytes()), 1);
    // The count is 2 before this. The first close makes it 1; a second one that counted would use
    // up third's open and leave 0.
    first.Close();
    first.Close();
    EXPECT_EQ(ReWire::LibraryOpenCount(), 1);
    third.Close();
    EXPECT_EQ(ReWire::LibraryOpenCount(), 0);
}

TEST(ReWireDeviceTest, AFailedChannelUnloadsTheLibraryOnlyWhenItsCloseAnswers1)
{
    struct Case {
        const char* name;
        bool anotherOpen;
        int32_t opensLeft;
        bool staysLoaded;
    };
    // The library's close answers 1 only for its last open; otherwise it is still in use.
    const Case cases[] = {
        {"the device held the last open", false, 0, false},
        {"another user holds an open", true, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ReWire::LibraryOpenCount(), 0);
        if (c.anotherOpen) {
            ASSERT_EQ(RWDOpenImp(ReWire::kRWDVersion), ReWire::kRWDOk);
        }
        // Another user's channel holds the signature, so the device's own cannot be made.
        RWDComHandle taken = nullptr;
        ASSERT_EQ(RWDComCreateImp("taken signature", 0, nullptr, &taken), ReWire::kRWDOk);
        ManualClock clock;
        ReWire::ReWireDevice device("taken signature", clock);
        ArgumentBlock open(16);
        // Open takes a library open, fails on the signature and returns it: the count goes 0, 1, 0
        // in the first case and 1, 2, 1 in the second.
        EXPECT_EQ(device.Open(open.Bytes()), ReWire::kRWDSignatureInUse);
        EXPECT_EQ(ReWire::LibraryOpenCount(), c.opensLeft);
        EXPECT_EQ(device.IsLibraryLoaded(), c.staysLoaded);
        // The open was given back already: closing does not give back another.
        device.Close();
        EXPECT_EQ(ReWire::LibraryOpenCount(), c.opensLeft);
        EXPECT_TRUE(device.IsCloseOK());
        // Returns the test's own channel and open, so the next case starts from a count of zero.
        EXPECT_EQ(RWDComDestroyImp(taken), ReWire::kRWDOk);
        if (c.anotherOpen) {
            EXPECT_EQ(RWDCloseImp(), ReWire::kRWDOk);
        }
    }
}

// A product with more channels and longer names than the host's block has room for.
class ChannelDefinition : public PluginTest::TestDefinition {
public:
    ChannelDefinition() : TestDefinition(1) {}

    String GetReWireDeviceName() const override { return String(std::string(40, 'D')); }
    int32_t GetReWireChannelCount() const override { return count; }
    String GetReWireChannelName(int32_t channel) const override
    {
        // Channel 0 gets 40 characters to exceed its 32-byte field, the others three. Letters
        // repeat after 26 channels.
        return String(std::string(channel == 0 ? 40 : 3, static_cast<char>('a' + channel % 26)));
    }
    uint8_t GetReWireChannelBit(int32_t channel) const override { return static_cast<uint8_t>(channel); }
    // Even channels only; 127 is the last bit of the stereo-pair set.
    uint8_t GetReWireStereoPairBit(int32_t channel) const override { return static_cast<uint8_t>(channel / 2 + 27); }
    int32_t GetReWireInfoValue() const override { return 9; }

    int32_t count = 0;
};

TEST(ReWireDeviceInfoTest, CountsBitsAndNamesStayInsideTheirFields)
{
    struct Case {
        int32_t count;
        int32_t written;
    };
    // The block has room for 256 channels, so 300 is cut to 256 and a negative count is written as
    // 0.
    const Case cases[] = {{0, 0}, {3, 3}, {256, 256}, {300, 256}, {-5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        ChannelDefinition definition;
        definition.count = c.count;
        // A guard region behind the block shows any write past its end.
        ArgumentBlock info(8288 + 64, 0);
        // The fill must leave byte 0 alone. The name follows at 4 and the count at 36, then 256
        // names of 32 bytes from 40 to 8232, the channel bits at 8232, the stereo-pair bits at
        // 8264 and two values at 8280 and 8284, ending at 8288.
        info.Put<uint8_t>(0, 0x77);
        ReWire::FillDeviceInfo(definition, info.Bytes());

        EXPECT_EQ(info.Get<uint8_t>(0), 0x77);
        // Of 40 characters 31 are kept, which leaves the field's last byte for the terminator.
        EXPECT_EQ(info.Text(4, 32), std::string(31, 'D'));
        EXPECT_EQ(info.Get<int32_t>(36), c.written);
        EXPECT_EQ(info.Get<int32_t>(8280), 9);
        EXPECT_EQ(info.Get<uint32_t>(8284), 1000000u);
        for (size_t b = 8288; b < info.Size(); ++b)
            ASSERT_EQ(info.Get<uint8_t>(b), 0) << "byte " << b;
        if (c.written > 0) {
            EXPECT_EQ(info.Text(40, 32), std::string(31, 'a'));
        }
        if (c.written > 1) {
            EXPECT_EQ(info.Text(72, 32), "bbb");
        }

        std::array<uint32_t, 8> channelBits{};
        std::array<uint32_t, 4> pairBits{};
        // With three channels, bits 0 to 2 make channel word 0 equal to 7, and channels 0 and 2
        // set pair bits 27 and 28, giving 0x18000000. Channel 200 reaches pair bit 127; from
        // channel 202 on the pair lies outside the four words and no bit is expected.
        for (int32_t i = 0; i < c.written; ++i) {
            channelBits[i / 32] |= 1u << (i % 32);
            const int32_t pair = i / 2 + 27;
            if (i % 2 == 0 && pair < 128)
                pairBits[pair / 32] |= 1u << (pair % 32);
        }
        for (size_t w = 0; w < 8; ++w)
            EXPECT_EQ(info.Get<uint32_t>(8232 + 4 * w), channelBits[w]) << "channel word " << w;
        for (size_t w = 0; w < 4; ++w)
            EXPECT_EQ(info.Get<uint32_t>(8264 + 4 * w), pairBits[w]) << "stereo-pair word " << w;
    }
}

}  // namespace
