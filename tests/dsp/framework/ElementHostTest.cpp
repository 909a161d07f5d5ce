/*
 * Drives an element host the way an audio callback would and checks what it answers its elements:
 * scratch memory, busy state, transport, tracked commands and FFT setups. The memory, command and
 * FFT tests use TestHost, whose busy state is set by hand, while the timing, thread and transport
 * tests use ClockedHost and a clock they move themselves. Transport answers exist between
 * BeginProcessingCall and EndProcessingCall, so those tests open a call, ask, and close it again.
 * Scratch memory is reserved while the host is initializing, and each block is given back with its
 * size, the latest first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "dsp/framework/HostTransport.h"
#include "dsp/framework/PooledBuffer.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSPTest::PlainElement;
using DSPTest::TestHost;

// The real busy state, driven by a clock the test moves.
class ClockedHost : public DSP::ElementHostImpl {
public:
    // Each test declares its clock before the host, so the clock is still alive when the host is
    // destroyed.
    explicit ClockedHost(const Util::TickCount& clock) : DSP::ElementHostImpl("Clocked CritSec", clock) {}
    void NotifyLatencyChanged(int) override {}
    Util::TaskQueue* GetTaskQueue() override { return nullptr; }
    bool IsEditorOpen() override { return false; }
    void BeginParamGesture(DSP::Element*, const String&) override {}
    void EndParamGesture(DSP::Element*, const String&) override {}
    void NotifyParamValueChanged(DSP::Element*, const String&) override {}
};

TEST(ElementHostTest, ScratchStackHandsOutStackBlocksWhileTheyFitAndHeapBlocksBeyond)
{
    TestHost host;
    // A reservation takes effect only in this state, so the flag is raised around it and lowered
    // before blocks are handed out.
    host.SetInitializing(true);
    host.ReserveProcessingMemory(1000);
    host.SetInitializing(false);
    ASSERT_EQ(host.GetMemoryStack().GetSize(), 1000u);

    void* first = host.AllocateProcessingMemory(400);
    EXPECT_EQ(host.GetUsedProcessingMemory(), 400u);
    // 400 + 700 = 1100 exceeds the 1000 reserved. The request is still served, but not from the
    // stack, so the used count stays at 400.
    void* heap = host.AllocateProcessingMemory(700);
    EXPECT_EQ(host.GetUsedProcessingMemory(), 400u) << "700 more do not fit: heap";
    // The heap block left no gap: the next stack block starts right behind the first one, and 400
    // + 600 = 1000 shows that the limit is inclusive.
    void* exact = host.AllocateProcessingMemory(600);
    EXPECT_EQ(static_cast<uint8_t*>(exact), static_cast<uint8_t*>(first) + 400) << "exactly the rest fits";
    EXPECT_EQ(host.GetUsedProcessingMemory(), 1000u);
    // The stack is full at this point, yet a request for zero bytes must still give a pointer that
    // can be freed.
    void* empty = host.AllocateProcessingMemory(0);
    EXPECT_NE(empty, nullptr);

    // Blocks go back in reverse order, each with its own size. The count falls from 1000 to 400
    // with the 600 bytes, and the 700 bytes from the heap must not be subtracted as well.
    host.FreeProcessingMemory(empty, 0);
    host.FreeProcessingMemory(exact, 600);
    host.FreeProcessingMemory(heap, 700);
    EXPECT_EQ(host.GetUsedProcessingMemory(), 400u) << "the heap block leaves the count alone";
    host.FreeProcessingMemory(first, 400);
    EXPECT_EQ(host.GetUsedProcessingMemory(), 0u);

    // A free with a larger count than is in use lowers nothing.
    void* again = host.AllocateProcessingMemory(100);
    // Subtracting 500 from 100 would wrap an unsigned count to a huge value, after which no
    // request would seem to fit.
    host.FreeProcessingMemory(again, 500);
    EXPECT_EQ(host.GetUsedProcessingMemory(), 100u);
}

TEST(ElementHostTest, AnEmptyStackServesEverythingFromTheHeap)
{
    TestHost host;
    std::vector<void*> blocks;
    // Nothing was reserved, so the stack size is zero and even a single byte does not fit.
    for (uint32_t bytes : {1u, 64u, 4096u})
        blocks.push_back(host.AllocateProcessingMemory(bytes));
    EXPECT_EQ(host.GetUsedProcessingMemory(), 0u);
    for (void* block : blocks)
        EXPECT_NE(block, nullptr);
    host.FreeProcessingMemory(blocks[2], 4096);
    host.FreeProcessingMemory(blocks[1], 64);
    host.FreeProcessingMemory(blocks[0], 1);
    EXPECT_EQ(host.GetUsedProcessingMemory(), 0u);
}

TEST(ElementHostTest, ReservingOutsideInitialisationOrSmallerChangesNothing)
{
    TestHost host;
    // The host is not initializing yet, so this request is ignored and the size stays zero.
    host.ReserveProcessingMemory(512);
    EXPECT_EQ(host.GetMemoryStack().GetSize(), 0u);
    host.SetInitializing(true);
    host.ReserveProcessingMemory(512);
    // A smaller request must not shrink the stack, since an earlier caller relies on the 512
    // bytes.
    host.ReserveProcessingMemory(100);
    EXPECT_EQ(host.GetMemoryStack().GetSize(), 512u);
    host.SetInitializing(false);
    // Larger than the current stack, but initialisation is over: replacing the memory now could
    // pull it from under blocks in use.
    host.ReserveProcessingMemory(4096);
    EXPECT_EQ(host.GetMemoryStack().GetSize(), 512u);
}

TEST(ElementHostTest, PooledBuffersAlignTheirDataAndGiveBackTheirBytes)
{
    TestHost host;
    host.SetInitializing(true);
    // The buffers below need 3 + 44 + 24 + 40 = 111 bytes in all, so 256 keeps every one of them
    // on the stack.
    host.ReserveProcessingMemory(256);
    // Put the stack top at an odd address so that the buffers have to move up.
    void* odd = host.AllocateProcessingMemory(3);
    {
        // Created after the reservation, so that only allocations made by the buffers are counted.
        TestSupport::AllocationCounter counter;
        DSP::PooledFloatBuffer floats(&host, 10);
        // Each buffer asks for its data plus one alignment unit of slack, which leaves room to
        // move the start up. Ten floats take 40 + 4 = 44 bytes, so 47 are in use.
        EXPECT_EQ(host.GetUsedProcessingMemory(), 3u + 10 * 4 + 4);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(floats.GetData()) % 4, 0u);
        DSP::PooledPointerArray pointers(&host, 2);
        // Two pointers of 8 bytes plus 8 of slack make 24, so 71 bytes are in use.
        EXPECT_EQ(host.GetUsedProcessingMemory(), 3u + 44 + 2 * 8 + 8);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointers.GetData()) % 8, 0u);
        DSP::PooledDoubleBuffer doubles(&host, 3);
        // Doubles are aligned to 16 rather than to their own size of 8, hence 24 + 16 = 40 bytes
        // and 111 in use.
        EXPECT_EQ(host.GetUsedProcessingMemory(), 3u + 44 + 24 + 3 * 8 + 16);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(doubles.GetData()) % 16, 0u);
        // Writing the last item of each buffer checks that moving the start up did not push the
        // end out of the block.
        floats.GetData()[9] = 1.0f;
        pointers.GetData()[1] = nullptr;
        doubles.GetData()[2] = 1.0;
        // Unlike AllocateProcessingMemory(0), an empty buffer has no data pointer at all, so
        // callers must not read through it.
        DSP::PooledFloatBuffer none(&host, 0);
        EXPECT_EQ(none.GetData(), nullptr);
        EXPECT_EQ(counter.Count(), 0u) << "stack blocks allocate nothing";
    }
    // The destructors have run in reverse order of construction, which is the order the stack
    // needs, and only the 3 odd bytes remain.
    EXPECT_EQ(host.GetUsedProcessingMemory(), 3u);
    host.FreeProcessingMemory(odd, 3);

    // Without a host the buffer finds its memory elsewhere; it must be usable to its last item and
    // leave the host's count untouched.
    DSP::PooledFloatBuffer unpooled(nullptr, 5);
    unpooled.GetData()[4] = 2.0f;
    EXPECT_EQ(host.GetUsedProcessingMemory(), 0u);
}

TEST(ElementHostTest, BusyFromTheStartOfABlockFor2500Milliseconds)
{
    TestSupport::ManualTickCount clock(0xFFFFF000u);  // a block just before the tick wraps
    ClockedHost host(clock);
    EXPECT_FALSE(host.IsBusy());
    host.BeginProcessingCall(std::nullopt, false, false);
    // The tick passes 2^32 here: 4096 ticks remain before the wrap, so 5000 more land on 904. A
    // plain comparison of tick values would go wrong, a difference in unsigned arithmetic does
    // not.
    clock.Advance(5000);
    EXPECT_TRUE(host.IsBusy()) << "inside a call, however long";
    host.EndProcessingCall();
    // The window is measured from the start of the block, not from its end. 5000 ms have passed
    // since then, so closing the call leaves no busy time over.
    EXPECT_FALSE(host.IsBusy());

    host.BeginProcessingCall(std::nullopt, false, false);
    host.EndProcessingCall();
    // The limit is exclusive: 2499 ms after the start is still busy, 2500 is not.
    clock.Advance(2499);
    EXPECT_TRUE(host.IsBusy());
    clock.Advance(1);
    EXPECT_FALSE(host.IsBusy());

    host.BeginProcessingCall(std::nullopt, false, false);
    host.EndProcessingCall();
    // The clock has not moved since the block began, so only StopBusy can have ended the window.
    host.StopBusy();
    EXPECT_FALSE(host.IsBusy()) << "re-preparation ends the busy window at once";
}

TEST(ElementHostTest, OnlyTheCallingThreadIsOnTheProcessingThread)
{
    TestSupport::ManualTickCount clock;
    ClockedHost host(clock);
    // With no call open there is no processing thread, so even the thread that will make the call
    // counts as off it.
    EXPECT_TRUE(host.IsOffProcessingThread());
    host.BeginProcessingCall(std::nullopt, true, true);
    EXPECT_FALSE(host.IsOffProcessingThread());
    EXPECT_TRUE(host.IsDirectAccessSafe());
    EXPECT_TRUE(host.GetBlockFlag());
    EXPECT_TRUE(host.IsNewStreamPosition());
    // Both start at the opposite of what is expected, so a lambda that stored nothing would fail
    // the checks.
    bool offThread = false, directSafe = true;
    std::thread ui([&] {
        offThread = host.IsOffProcessingThread();
        directSafe = host.IsDirectAccessSafe();
    });
    // Joining before the results are read orders the writes of the other thread before the reads
    // here.
    ui.join();
    EXPECT_TRUE(offThread);
    EXPECT_FALSE(directSafe) << "busy, and neither initializing nor reconfiguring";
    // The call is still open and the host still busy, so reconfiguring alone must be enough to let
    // another thread in.
    host.SetReconfiguring(true);
    std::thread ui2([&] { directSafe = host.IsDirectAccessSafe(); });
    ui2.join();
    EXPECT_TRUE(directSafe);
    host.EndProcessingCall();
}

TEST(ElementHostTest, TransportAnswersComeFromTheCallsRecord)
{
    constexpr int kIntMin = std::numeric_limits<int>::min();
    constexpr int kIntMax = std::numeric_limits<int>::max();
    constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        DSP::HostTransport record;
        // Rounded to the nearest sample, halves away from zero: 2.5 gives 3 and -2.5 gives -3. A
        // position that does not fit int64_t, or is NaN, is dropped rather than converted, because
        // such a conversion is undefined in C++.
        std::optional<int64_t> position;
        bool playing;
        // States 1 to 4 are known, and 2 and 3 of them mean playing. 0 and 9 are unknown and count
        // as not playing.
        bool known;
        // Both halves must be above zero or neither is given: 4 over 0 loses its 4 too. Casting a
        // negative value to unsigned would instead yield a huge number.
        std::optional<unsigned> numerator;
        std::optional<unsigned> denominator;
        // Given only when finite and above zero; there is no upper limit, so 1e300 passes.
        std::optional<double> tempo;
    };
    auto make = [](std::optional<double> position, std::optional<int> state, std::optional<int> num,
                   std::optional<int> den, std::optional<double> tempo) {
        DSP::HostTransport record;
        record.samplePosition = position;
        record.transportState = state;
        record.timeSignatureNumerator = num;
        record.timeSignatureDenominator = den;
        record.tempo = tempo;
        return record;
    };
    // The rows around 2^63 sit on neighbouring doubles. Below 2^63 doubles are 1024 apart, so the
    // largest one that fits is 2^63 - 1024. -2^63 is itself a valid int64_t, and the next double
    // beyond it is 2048 lower and no longer fits.
    const Case cases[] = {
        {"half up", make(2.5, 2, 4, 4, 120.0), 3, true, true, 4u, 4u, 120.0},
        {"half down", make(-2.5, 1, 3, 8, 90.0), -3, false, true, 3u, 8u, 90.0},
        {"just below half", make(2.4999, 3, 7, 8, std::nullopt), 2, true, true, 7u, 8u, std::nullopt},
        {"paused, no numerator", make(10.0, 4, 0, 4, 0.0), 10, false, true, std::nullopt, std::nullopt, std::nullopt},
        {"no state, no denominator", make(std::nullopt, 0, 4, 0, -5.0), std::nullopt, false, false, std::nullopt,
         std::nullopt, std::nullopt},
        {"unknown state", make(1.0, 9, -3, -4, 60.0), 1, false, false, std::nullopt, std::nullopt, 60.0},
        // What a broken host may send: nothing wraps, nothing overflows a conversion.
        {"negative numerator", make(0.0, 2, -4, 4, 120.0), 0, true, true, std::nullopt, std::nullopt, 120.0},
        {"lowest numerator", make(0.0, 2, kIntMin, 4, 120.0), 0, true, true, std::nullopt, std::nullopt, 120.0},
        {"lowest denominator", make(0.0, 2, 4, kIntMin, 120.0), 0, true, true, std::nullopt, std::nullopt, 120.0},
        {"largest signature", make(0.0, 2, kIntMax, kIntMax, 120.0), 0, true, true, 2147483647u, 2147483647u, 120.0},
        {"position 2^63", make(9223372036854775808.0, 2, 4, 4, 120.0), std::nullopt, true, true, 4u, 4u, 120.0},
        {"largest position below 2^63", make(9223372036854774784.0, 2, 4, 4, 120.0), 9223372036854774784, true, true,
         4u, 4u, 120.0},
        {"position -2^63", make(-9223372036854775808.0, 2, 4, 4, 120.0), kInt64Min, true, true, 4u, 4u, 120.0},
        {"position -2^63 - 2048", make(-9223372036854777856.0, 2, 4, 4, 120.0), std::nullopt, true, true, 4u, 4u,
         120.0},
        {"huge position", make(1e300, 2, 4, 4, 120.0), std::nullopt, true, true, 4u, 4u, 120.0},
        {"huge negative position", make(-1e300, 2, 4, 4, 120.0), std::nullopt, true, true, 4u, 4u, 120.0},
        {"NaN position and tempo", make(kNaN, 2, 4, 4, kNaN), std::nullopt, true, true, 4u, 4u, std::nullopt},
        {"infinite position and tempo", make(kInf, 2, 4, 4, kInf), std::nullopt, true, true, 4u, 4u, std::nullopt},
        {"huge tempo", make(1.0, 2, 4, 4, 1e300), 1, true, true, 4u, 4u, 1e300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::ManualTickCount clock;
        ClockedHost host(clock);
        host.BeginProcessingCall(c.record, false, false);
        EXPECT_EQ(host.GetSamplePosition(), c.position);
        const DSP::PlayState state = host.GetPlayState();
        EXPECT_EQ(state.playing, c.playing);
        EXPECT_EQ(state.known, c.known);
        // The play state carries its own copy of the position, which must go through the same
        // rounding and range check.
        EXPECT_EQ(state.samplePosition, c.position);
        const DSP::TimeSignature signature = host.GetTimeSignature();
        EXPECT_EQ(signature.numerator, c.numerator);
        EXPECT_EQ(signature.denominator, c.denominator);
        EXPECT_EQ(host.GetTempo(), c.tempo);
        host.EndProcessingCall();

        // Outside a call nothing is known.
        EXPECT_EQ(host.GetSamplePosition(), std::nullopt);
        EXPECT_FALSE(host.GetPlayState().known);
        // This getter has no empty value; 0 doubles as the unknown state, as in the row without a
        // state.
        EXPECT_EQ(host.GetTransportState(), 0);
        EXPECT_EQ(host.GetTempo(), std::nullopt);
    }
}

TEST(ElementHostTest, LoopEndsBeyondTheFloatRangeAreLeftOut)
{
    struct Case {
        double value;
        // Empty when the finite double lies beyond the largest float, about 3.4e38, or is
        // infinite. The largest float itself still fits, so the limit is inclusive.
        std::optional<float> narrowed;
    };
    const Case cases[] = {
        {2.5, 2.5f},
        {-3.0e38, -3.0e38f},
        {static_cast<double>(std::numeric_limits<float>::max()), std::numeric_limits<float>::max()},
        {1e39, std::nullopt},
        {-1e300, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        DSP::HostTransport record;
        record.looping = true;
        record.loopStart = c.value;
        record.loopEnd = c.value;
        // GetLoop works on a record alone, so no host and no open call are needed.
        const DSP::LoopRange loop = DSP::Transport::GetLoop(&record);
        EXPECT_EQ(loop.start, c.narrowed);
        EXPECT_EQ(loop.end, c.narrowed);
    }
    // NaN is kept out of the table because it never equals itself, so EXPECT_EQ would fail even on
    // a correct result.
    DSP::HostTransport record;
    record.loopStart = std::numeric_limits<double>::quiet_NaN();
    const std::optional<float> start = DSP::Transport::GetLoop(&record).start;
    ASSERT_TRUE(start);
    EXPECT_TRUE(std::isnan(*start)) << "a NaN has a float";
}

TEST(ElementHostTest, SamplesToTheNextBeatAndPositionsFollowTheSubBlocks)
{
    TestSupport::ManualTickCount clock;
    ClockedHost host(clock);
    host.SetSampleRate(48000.0);
    DSP::HostTransport record;
    record.tempo = 120.0;  // 24000 samples per beat
    record.samplePosition = 1000.0;
    record.loopStart = 1.25;
    record.loopEnd = 2.5;
    record.looping = true;
    host.BeginProcessingCall(record, false, false);
    // Position 1000 lies in the first beat of 24000 samples, which leaves 23000.
    EXPECT_EQ(host.GetSamplesToNextBeat(), 23000.0);
    // Processed frames advance the position within the call: 1000 + 23000 = 24000. Exactly on a
    // beat the distance is 0, not a whole beat.
    host.AddProcessedFrames(23000);
    EXPECT_EQ(host.GetSamplePosition(), 24000);
    EXPECT_EQ(host.GetSamplesToNextBeat(), 0.0) << "on the beat";
    EXPECT_EQ(host.GetSampleTime(), 23000u);
    // Sample time counts processed frames plus the sub-block offset, 23000 + 64, and leaves out
    // the host's starting position of 1000.
    host.SetSubBlockOffset(64);
    EXPECT_EQ(host.GetSampleTime(), 23064u);
    const DSP::LoopRange loop = host.GetLoop();
    EXPECT_EQ(loop.looping, true);
    EXPECT_EQ(loop.start, 1.25f);
    EXPECT_EQ(loop.end, 2.5f);
    host.EndProcessingCall();
    EXPECT_EQ(host.GetSubBlockOffset(), 0u);

    // A given value wins; without a tempo there is nothing to work it out from.
    record.samplesToNextBeat = 7.0;
    host.BeginProcessingCall(record, false, false);
    EXPECT_EQ(host.GetSamplesToNextBeat(), 7.0);
    host.EndProcessingCall();
    // The given value goes first, so that the empty answer below can only come from the missing
    // tempo.
    record.samplesToNextBeat.reset();
    record.tempo.reset();
    host.BeginProcessingCall(record, false, false);
    EXPECT_EQ(host.GetSamplesToNextBeat(), std::nullopt);
    host.EndProcessingCall();
}

TEST(ElementHostTest, TrackedCommandsAreCancelledAndHandedToTheirElements)
{
    class Finishing : public PlainElement {
    public:
        using PlainElement::PlainElement;
        std::vector<DSP::DSPCommand*> finished;

    protected:
        void DoFinishCancelledCommand(DSP::DSPCommand* command) override
        {
            finished.push_back(command);
            // The command is marked as no longer pending once it has been handed over, before the
            // element flushes and drains below.
            command->SetPending(false);
        }
    };
    class Idle : public DSP::DSPCommand {
    public:
        bool ExecuteLocked() override { return true; }
    };
    TestHost host;
    Finishing element(&host);
    // Being busy keeps the posted commands open, so both are still there to be tracked and
    // cancelled.
    host.busy = true;
    // The test never deletes the commands; posting them hands them to the element.
    auto* first = new Idle;
    auto* second = new Idle;
    element.PostCommand(first);
    element.PostCommand(second);
    // Tracking needs both an element and a command. The two entries counted below come from
    // PostCommand alone.
    host.TrackCommand(nullptr, first);
    host.TrackCommand(&element, nullptr);
    ASSERT_EQ(host.GetTrackedCommands().size(), 2u) << "null halves are not tracked";

    host.CancelTrackedCommands(false);
    EXPECT_TRUE(first->IsCancelled());
    EXPECT_TRUE(element.finished.empty()) << "closing the editor only cancels";
    // Cancelling again with true also passes each command to its element, in the order they were
    // posted.
    host.CancelTrackedCommands(true);
    EXPECT_EQ(element.finished, (std::vector<DSP::DSPCommand*>{first, second}));
    EXPECT_EQ(host.GetTrackedCommands().size(), 2u) << "untracked only when the element deletes them";

    {
        // Flushing happens under the processing lock, while draining waits until the scope has
        // released it. Only after both steps is the tracking list empty.
        Atomic::CriticalSection::ScopedLock lock(host.GetProcessingLock());
        element.FlushCommands();
    }
    element.DrainCommands();
    EXPECT_TRUE(host.GetTrackedCommands().empty());
    host.UntrackCommand(&element, first);  // no pair: nothing
}

TEST(ElementHostTest, FFTSetupsArePreparedOncePerOrder)
{
    TestHost host;
    EXPECT_EQ(host.GetWorkBuffer(), nullptr);
    // Order 32 is out of range. The prepared mask keeps one bit per order, and a 32-bit mask has
    // no bit 32, so both asking and preparing must leave it alone.
    EXPECT_EQ(host.GetFFT(32), nullptr);
    host.PrepareFFT(32);
    EXPECT_EQ(host.GetFFTPool().GetPreparedMask(), 0u);

    const VMath::RealFFTSetup* viaGet = host.GetFFT(4);
    ASSERT_NE(viaGet, nullptr);
    EXPECT_EQ(host.GetFFTPool().GetPreparedMask(), 0u) << "asking does not mark the order";
    host.PrepareFFT(4);
    host.PrepareFFT(4);
    EXPECT_EQ(host.GetFFTPool().GetPreparedMask(), 1u << 4);
    // Asking and preparing twice all lead to the same setup, so a pointer obtained earlier stays
    // valid.
    EXPECT_EQ(host.GetFFT(4), viaGet);
    EXPECT_NE(host.GetWorkBuffer(), nullptr);
}

}  // namespace
