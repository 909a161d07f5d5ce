/*
 * Drives PelluxGain stages through a test host and checks their parameter tables, the copying of
 * values to the inner gain, the bypasses, the pre-process hook, the audio level and auto gain. A
 * write made on a stage is read back either from GetInnerGain() or from the samples that Process
 * leaves in the caller's buffers. The tests that count allocations build their stage while the
 * host is initializing and start counting afterwards. StageRun feeds one continuous sine through a
 * stage, so a second run goes on from the state the first one left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "dsp/imager/PelluxGain.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ParamRowCheck.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::ElementParamValue;
using DSP::kDSPSide;
using DSP::kUISide;
using DSP::PelluxGain;
using DSPTest::ParamRow;

// Row numbers are part of what is checked. Rows 0 to 11 are mirrored from the inner gain and rows
// 12 to 15 are the common switches, which gives the count of 16. A parameter inserted in the
// middle moves the rows after it and breaks the table.
TEST(PelluxGain, MirrorsTheInnerGainThenAddsTheCommonSwitches)
{
    DSPTest::TestHost host;
    PelluxGain gain(&host, "Gain Input", 48000.0f, 2, 0, false);
    const ParamRow rows[] = {
        {0, "Gain Input Locked", 'f', -144, 10, 0, 0, "dB"},
        {1, "Gain Input Locked Offset", 'f', -30, 30, 0, 0, "dB"},
        {2, "Gain Input Left", 'f', -144, 10, 0},
        {3, "Gain Input Right", 'f', -144, 10, 0},
        {4, "Input Lock", 'b', 0, 1, 1},
        {5, "Gain Output Locked", 'f', -144, 10, 0},
        {6, "Gain Output Locked Offset", 'f', -30, 30, 0},
        {7, "Gain Output Left", 'f', -144, 10, 0},
        {8, "Gain Output Right", 'f', -144, 10, 0},
        {9, "Output Lock", 'b', 0, 1, 1},
        {10, "Gain Output Trim", 'f', -144, 10, 0, 0, "dB"},
        {11, "Gain Output Trim Enable", 'b', 0, 1, 0},
        {12, "Bypass", 'b', 0, 1, 0, 0},
        {13, "Global Bypass", 'b', 0, 1, 0, 2},
        {14, "Preset Changing Bypass", 'b', 0, 1, 0, 2},
        {15, "Auto Gain Enable", 'b', 0, 1, 0, 1},
    };
    EXPECT_EQ(gain.GetNumParams(), 16u);
    DSPTest::ExpectParamRows(gain, rows);
    EXPECT_EQ(gain.GetInnerGain().GetName(), String("Gain"));
    EXPECT_EQ(gain.GetInnerGain().GetStage(), 0);
    EXPECT_EQ(gain.GetNumChildren(), 1u);
}

// Auto Gain Enable is the last of the common switches, so leaving it out shortens the table from
// 16 to 15 without moving anything: Preset Changing Bypass stays at index 14 in all three cases.
TEST(PelluxGain, OnlyTheTrimStageLacksAutoGain)
{
    struct Case {
        const char* name;
        int kind;
        bool trim;
        unsigned params;
    };
    const Case cases[] = {
        {"Gain Input", 0, false, 16}, {"Gain Output", 1, false, 16}, {"Gain Output Trim", 3, true, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DSPTest::TestHost host;
        PelluxGain gain(&host, c.name, 48000.0f, 2, c.kind, c.trim);
        EXPECT_EQ(gain.GetNumParams(), c.params);
        // Compares two booleans: the lookup must find the name exactly when the case is not a trim
        // stage. A name that is not registered yields kNoParamIndex.
        EXPECT_EQ(gain.GetParamIndex("Auto Gain Enable") != DSP::ElementDispatcher::kNoParamIndex, !c.trim);
        EXPECT_EQ(gain.GetParamIndex("Preset Changing Bypass"), 14u);
        EXPECT_EQ(gain.GetInnerGain().GetStage(), c.kind);
    }
}

// Writes go to the stage and reads come from the inner gain on the same side with no block in
// between, so the value has to be copied by the time SetParamValue returns.
TEST(PelluxGain, ChangesReachTheInnerGain)
{
    DSPTest::TestHost host;
    PelluxGain gain(&host, "Gain Output", 48000.0f, 2, 1, false);
    gain.SetParamValue(kUISide, "Gain Output Left", ElementParamValue(-6.0f));
    gain.SetParamValue(kUISide, "Output Lock", ElementParamValue(false));
    EXPECT_EQ(gain.GetInnerGain().GetFloatValue(kUISide, "Gain Output Left"), -6.0f);
    EXPECT_FALSE(gain.GetInnerGain().GetBoolValue(kUISide, "Output Lock"));
    // Out of range on the stage clamps on both.
    gain.SetParamValue(kDSPSide, "Gain Output Trim", ElementParamValue(40.0f));
    EXPECT_EQ(gain.GetInnerGain().GetFloatValue(kDSPSide, "Gain Output Trim"), 10.0f);
}

// Each bypass gets a new stage, which proves that one switch alone is enough to make the stage
// inactive.
TEST(PelluxGain, ActivityFollowsTheBypasses)
{
    const char* const bypasses[] = {"Bypass", "Global Bypass", "Preset Changing Bypass"};
    for (const char* name : bypasses) {
        SCOPED_TRACE(name);
        DSPTest::TestHost host;
        PelluxGain gain(&host, "Gain Input", 48000.0f, 2, 0, false);
        EXPECT_TRUE(gain.IsActive(0));
        gain.SetParamValue(kDSPSide, name, ElementParamValue(true));
        EXPECT_FALSE(gain.IsActive(0));
    }
}

TEST(PelluxGain, HookRunsBeforeEveryBlockAndAudioPassesWithoutAllocating)
{
    DSPTest::TestHost host;
    // As the instance builds its elements: the bypass crossfade's scratch is reserved meanwhile.
    host.SetInitializing(true);
    PelluxGain gain(&host, "Gain Input", 48000.0f, 2, 0, false);
    host.SetInitializing(false);
    int calls = 0;
    PelluxGain* seen = nullptr;
    gain.SetPreProcessHook(PelluxGain::PreProcessHook([&](PelluxGain& stage) {
        ++calls;
        seen = &stage;
    }));
    // The right channel is 0.25 minus the left one, so the channels differ and a swap between them
    // would show in the comparisons below.
    std::vector<float> left(256), right(256);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = std::sin(0.05f * static_cast<float>(i));
        right[i] = 0.25f - left[i];
    }
    // Process works in place, so the input has to be copied before the first block.
    const std::vector<float> leftIn = left, rightIn = right;
    float* channels[] = {left.data(), right.data()};
    {
        TestSupport::AllocationCounter counter;
        gain.Process(256, channels);
        gain.Process(256, channels);
        EXPECT_EQ(counter.Count(), 0u);
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen, &gain);
    // Exact comparison is possible because the levels are at their default of 0 dB and the
    // bypasses and auto gain are off: the samples must come out bit for bit.
    EXPECT_EQ(left, leftIn);
    EXPECT_EQ(right, rightIn);

    // std::nullopt removes the hook. The block after it must not call the lambda, so the count
    // stays at 2.
    gain.SetPreProcessHook(std::nullopt);
    gain.Process(256, channels);
    EXPECT_EQ(calls, 2);
}

TEST(PelluxGain, HookChangesBetweenBlocksWithoutWaitingAndIsReleasedOffTheProcessingThread)
{
    DSPTest::TestHost host;
    host.SetInitializing(true);
    PelluxGain gain(&host, "Gain Output Trim", 48000.0f, 2, 3, true);
    host.SetInitializing(false);
    int calls = 0;
    // Tracks the hook's lifetime. The lambda holds a copy of this shared_ptr, and once the local
    // one is reset the hook is what keeps the int alive. The weak_ptr then tells whether the hook
    // has been destroyed without prolonging its life.
    auto captured = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = captured;
    gain.SetPreProcessHook(PelluxGain::PreProcessHook([&calls, captured](PelluxGain&) { ++calls; }));
    captured.reset();

    std::vector<float> left(256, 0.5f), right(256, -0.5f);
    float* channels[] = {left.data(), right.data()};
    gain.Process(256, channels);
    EXPECT_EQ(calls, 1);

    // A block holds the processing lock on another thread: the change neither waits nor applies.
    host.busy = true;
    // The two promises fix the order: the thread takes the lock and reports it, the hook is
    // changed, and then the thread may let go. If SetPreProcessHook waited for the lock, release
    // would not be set and the test would hang rather than fail an expectation.
    std::promise<void> locked, release;
    std::thread block([&] {
        Atomic::CriticalSection::ScopedLock lock(host.GetProcessingLock());
        locked.set_value();
        release.get_future().wait();
    });
    locked.get_future().wait();
    gain.SetPreProcessHook(std::nullopt);
    release.set_value();
    block.join();
    EXPECT_FALSE(watch.expired());

    // The next block drops the hook before running and frees nothing; the editor's drain does.
    {
        TestSupport::AllocationCounter counter;
        gain.Process(256, channels);
        EXPECT_EQ(counter.Count(), 0u);
    }
    // Still 1, because the pending removal took effect before the hook's turn in this block.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(watch.expired());
    gain.DrainCommands();
    EXPECT_TRUE(watch.expired());
}

// A stereo sine of amplitude 0.25 through a stage in blocks of 512, block after block.
class StageRun {
public:
    // Keeps a reference, so the stage must outlive the run.
    explicit StageRun(PelluxGain& gain) : gain_(gain) {}

    // The largest absolute output sample over `seconds` of processing, from the last block.
    float Run(double seconds)
    {
        float peak = 0.0f;
        // The fraction is cut off: 0.05 s is 2400 samples, or 4.69 blocks, and gives 4 blocks. A
        // time shorter than one block processes nothing and returns 0.
        const auto blocks = static_cast<unsigned>(seconds * 48000.0 / kBlock);
        for (unsigned b = 0; b < blocks; ++b) {
            for (unsigned i = 0; i < kBlock; ++i) {
                // The phase comes from position_, which is kept between calls, so the sine has no
                // jump at a block border or between two runs.
                left_[i] = 0.25f * std::sin(0.05f * static_cast<float>(position_ + i));
                right_[i] = left_[i];
            }
            position_ += kBlock;
            float* channels[] = {left_.data(), right_.data()};
            gain_.Process(kBlock, channels);
            // Starting again for each block leaves the peak of the last one, after fades and
            // settling. A period is about 126 samples, so 512 samples hold four crests and the
            // peak comes close to the true amplitude.
            peak = 0.0f;
            for (unsigned i = 0; i < kBlock; ++i)
                peak = std::max(peak, std::fabs(left_[i]));
        }
        return peak;
    }

private:
    static constexpr unsigned kBlock = 512;
    PelluxGain& gain_;
    std::vector<float> left_ = std::vector<float>(kBlock);
    std::vector<float> right_ = std::vector<float>(kBlock);
    unsigned position_ = 0;
};

TEST(PelluxGain, AMirroredLevelReachesTheAudio)
{
    DSPTest::TestHost host;
    PelluxGain gain(&host, "Gain Output", 48000.0f, 2, 1, false);
    gain.SetParamValue(kUISide, "Gain Output Locked", ElementParamValue(-6.0f));
    StageRun run(gain);
    // -6 dB is a factor of about 0.501, so the expected peak is about 0.125.
    EXPECT_NEAR(run.Run(0.1), 0.25 * std::pow(10.0, -6.0 / 20.0), 1e-3);
}

TEST(PelluxGain, AutoGainBringsARaisedSignalBackToItsInputLevel)
{
    struct Case {
        bool autoGain;
        double afterOneSecond;  // at most
        double settled;
    };
    // +6 dB doubles the amplitude; with auto gain the output returns to the input's 0.25.
    const Case cases[] = {{false, 0.51, 0.5}, {true, 0.35, 0.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoGain);
        DSPTest::TestHost host;
        PelluxGain gain(&host, "Gain Input", 48000.0f, 2, 0, false);
        // 20 * log10(2) is about 6.02 dB, which makes the factor 2 rather than the 1.995 of a
        // plain 6 dB.
        gain.SetParamValue(kDSPSide, "Gain Input Locked", ElementParamValue(20.0f * std::log10(2.0f)));
        gain.SetParamValue(kDSPSide, "Auto Gain Enable", ElementParamValue(c.autoGain));
        ASSERT_NE(gain.GetAutoGain(), nullptr);
        StageRun run(gain);
        // Just an upper limit, since auto gain may still be settling after one second. The level
        // itself is checked after five more.
        EXPECT_LE(run.Run(1.0), c.afterOneSecond);
        EXPECT_NEAR(run.Run(5.0), c.settled, 0.01);
        const float ratio = gain.GetAutoGain()->GetRatio();
        EXPECT_GE(ratio, DSP::AutoGain::kMinimumRatio);
        EXPECT_LE(ratio, DSP::AutoGain::kMaximumRatio);

        // A reset forgets both levels: the next block is not scaled.
        gain.Reset();
        EXPECT_EQ(gain.GetAutoGain()->GetRatio(), 1.0f);
    }
    DSPTest::TestHost host;
    PelluxGain trim(&host, "Gain Output Trim", 48000.0f, 2, 3, true);
    EXPECT_EQ(trim.GetAutoGain(), nullptr);
}

// -20 dB is a factor of 0.1, so the active stage gives 0.025 and the bypassed one the input's
// 0.25. Each run lasts four blocks and measures the last, which leaves 1536 samples, or 32 ms, for
// the fade to finish. The third run shows that the way back works too.
TEST(PelluxGain, AnInactiveStageFadesToItsInput)
{
    const char* const bypasses[] = {"Bypass", "Global Bypass", "Preset Changing Bypass"};
    for (const char* name : bypasses) {
        SCOPED_TRACE(name);
        DSPTest::TestHost host;
        PelluxGain gain(&host, "Gain Input", 48000.0f, 2, 0, false);
        gain.SetParamValue(kDSPSide, "Gain Input Locked", ElementParamValue(-20.0f));
        StageRun run(gain);
        EXPECT_NEAR(run.Run(0.05), 0.025, 1e-3);
        gain.SetParamValue(kDSPSide, name, ElementParamValue(true));
        EXPECT_NEAR(run.Run(0.05), 0.25, 1e-3);
        gain.SetParamValue(kDSPSide, name, ElementParamValue(false));
        EXPECT_NEAR(run.Run(0.05), 0.025, 1e-3);
    }
}

}  // namespace
