/*
 * Tests the behaviour that `PelluxChainElement` gives to modules derived from it, using small
 * modules and children that do almost nothing themselves. One group covers extra bytes, which are
 * written as consecutive slices in child order and handed back by the same layout. Another follows
 * latency from the module's virtual methods into the delay of the meter ahead of it. The rest
 * covers default parameters, muting and the auto-gain level followers, where a module that doubles
 * its input is run beside a fresh one for comparison. The test modules register their parameters
 * at the end of construction, before any test looks one up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "dsp/imager/PelluxChainElement.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::PelluxChainElement;

// A child whose extra bytes are a fixed pattern, and that notes what it was asked to read.
class BytesChild : public DSP::ElementImpl {
public:
    BytesChild(DSP::ElementHost* host, unsigned size, uint8_t pattern, bool variable)
        : DSP::ElementImpl(host, "Child", 48000.0f, 2, Settings{}), size_(size), pattern_(pattern), variable_(variable)
    {
    }
    // Marks the child's size as variable. The module then cannot rely on `GetExtraBytesSize` to
    // find where this child's slice ends, which drives the cases of the reading test.
    bool HasExtraBytes() override { return variable_; }
    unsigned GetExtraBytesSize() override { return size_; }
    unsigned GetDefaultExtraBytesSize() override { return size_; }
    void WriteExtraBytes(std::span<uint8_t> buffer) override
    {
        for (uint8_t& byte : buffer)
            byte = pattern_;
    }
    // One above the normal pattern, so that default bytes and current bytes can be told apart:
    // 0x11 becomes 0x12.
    void WriteDefaultExtraBytes(std::span<uint8_t> buffer) override
    {
        for (uint8_t& byte : buffer)
            byte = static_cast<uint8_t>(pattern_ + 1);
    }
    void ReadExtraBytes(std::span<const uint8_t> buffer) override
    {
        // Keeps the latest slice, while the counter records that a call happened at all. Both are
        // needed, since a call with an empty buffer leaves the vector as empty as no call does.
        read.assign(buffer.begin(), buffer.end());
        ++readCalls;
    }

    std::vector<uint8_t> read;
    int readCalls = 0;

private:
    unsigned size_;
    uint8_t pattern_;
    bool variable_;
};

// A chain element whose module is nothing but children with extra bytes.
class BytesModule : public PelluxChainElement {
public:
    // Takes plain pointers to children that the tests own. The tests declare the children before
    // the module, so they are destroyed after it.
    BytesModule(DSP::ElementHost* host, std::vector<BytesChild*> children)
        : PelluxChainElement(host, "Module", 48000.0f, 2, ChainSettings{0, 0, 0, 0, 1, true})
    {
        // The order of the vector becomes the child order, and with it the order of the byte
        // slices.
        for (BytesChild* child : children)
            AddChild(child);
        FinishParamRegistration();
    }
};

// A module whose latency the test sets, up to a fixed maximum.
class LatencyModule : public PelluxChainElement {
public:
    explicit LatencyModule(DSP::ElementHost* host)
        : PelluxChainElement(host, "Module", 48000.0f, 2, ChainSettings{0, 0, 0, 0, 1, true})
    {
        FinishParamRegistration();
        // Called from this constructor and not from the base class's, because virtual calls made
        // while the base is being constructed would not reach the overrides below.
        SizePreMeterDelays();
    }
    // Public and mutable, so that a test can change the reported latency between two blocks. The
    // audio itself is not delayed by it.
    unsigned latency = 0;

protected:
    unsigned DoGetLatency(int) override { return latency; }
    unsigned DoGetMaxLatency() override { return 2048; }
};

TEST(PelluxChainElement, PreElementMeterFollowsTheModuleLatencyUpToItsMaximum)
{
    DSPTest::TestHost host;
    // As the instance builds its modules: the bypass crossfade's scratch is reserved meanwhile.
    host.SetInitializing(true);
    LatencyModule module(&host);
    host.SetInitializing(false);
    // Read from the meter instead of being assumed to be 2048, since the delay line may hold more
    // than was asked for. The clamped case below is measured against this actual capacity.
    const unsigned maximum = module.GetPreElementMeter().GetDelays().front().GetMaxSamples();
    EXPECT_GE(maximum, 2048u);
    struct Case {
        unsigned latency;
        unsigned expected;
    };
    // The cases run in order on one module, so each is a change from the one before. The delay
    // must drop from 1024 to 0, stop at the maximum for 1048576, and come back down to 5 after
    // having been limited.
    const Case cases[] = {{1024, 1024}, {0, 0}, {1 << 20, maximum}, {5, 5}};
    std::vector<float> left(64, 0.25f), right(64, 0.5f);
    float* channels[] = {left.data(), right.data()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latency);
        module.latency = c.latency;
        // Counts from after the latency change through the block, so adjusting the delay while
        // processing must not allocate either.
        TestSupport::AllocationCounter counter;
        module.Process(64, channels);
        EXPECT_EQ(counter.Count(), 0u);
        for (const DSP::DelayLine& delay : module.GetPreElementMeter().GetDelays())
            EXPECT_EQ(delay.GetDelaySamples(), c.expected);
        // The meter after the module measures the output as it is.
        EXPECT_EQ(module.GetPostElementMeter().GetDelays().front().GetDelaySamples(), 0u);
    }
    // After four blocks in place the samples are unchanged: the latency delays what the meter
    // sees, not the audio.
    EXPECT_EQ(left, std::vector<float>(64, 0.25f));
    EXPECT_EQ(right, std::vector<float>(64, 0.5f));
}

TEST(PelluxChainElement, DefaultLayoutPutsSoloFirstAndTheCommonSwitchesAfter)
{
    DSPTest::TestHost host;
    BytesModule module(&host, {});
    const char* const names[] = {
        "Solo", "Solo Mute", "Bypass", "Global Bypass", "Preset Changing Bypass", "Auto Gain Enable"};
    for (unsigned i = 0; i < std::size(names); ++i)
        EXPECT_EQ(module.GetParamName(i), String(names[i]));
    EXPECT_EQ(module.GetNumParams(), 6u);
}

TEST(PelluxChainElement, ExtraBytesAreTheChildrenSlicesInChildOrder)
{
    DSPTest::TestHost host;
    BytesChild first(&host, 3, 0x11, false);
    // A child without bytes between two that have some must not shift the next slice: the sizes
    // add up as 3 + 0 + 2 = 5.
    BytesChild empty(&host, 0, 0x99, false);
    BytesChild second(&host, 2, 0x22, false);
    BytesModule module(&host, {&first, &empty, &second});

    EXPECT_FALSE(module.HasExtraBytes());
    EXPECT_EQ(module.GetExtraBytesSize(), 5u);
    EXPECT_EQ(module.GetDefaultExtraBytesSize(), 5u);

    // The filler 0xEE is neither child's pattern, so a byte that was left unwritten would show up
    // in the comparison.
    std::vector<uint8_t> written(5, 0xEE);
    module.WriteExtraBytes(written);
    EXPECT_EQ(written, (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x22, 0x22}));
    module.WriteDefaultExtraBytes(written);
    EXPECT_EQ(written, (std::vector<uint8_t>{0x12, 0x12, 0x12, 0x23, 0x23}));
}

TEST(PelluxChainElement, ShortBufferIsZeroedAndNeverWrittenPast)
{
    DSPTest::TestHost host;
    BytesChild first(&host, 3, 0x11, false);
    BytesChild second(&host, 2, 0x22, false);
    BytesModule module(&host, {&first, &second});
    // One byte short of the 5 needed. The first child takes 3, and the single byte left cannot
    // hold the second child's 2, so it is set to zero instead of receiving part of the slice or
    // keeping the filler 0xEE.
    std::vector<uint8_t> written(4, 0xEE);
    module.WriteExtraBytes(written);
    EXPECT_EQ(written, (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x00}));
}

TEST(PelluxChainElement, EachChildReadsItsSliceWhereItWasWritten)
{
    struct Child {
        unsigned size;
        bool variable;
    };
    struct Case {
        const char* name;
        std::vector<Child> children;
        size_t stored;
        // What each child was handed; absent: not asked to read.
        std::vector<std::optional<std::vector<uint8_t>>> read;
    };
    using Bytes = std::vector<uint8_t>;
    // An empty `Bytes` and `nullopt` mean different things: the first child of an empty record is
    // still called, with no bytes, while the second is not called. In the short record of 4 bytes
    // the first child gets 3, the second gets the 1 that remains of its 2, and the third is
    // skipped. A variable child in last place gets 5 - 2 = 3 bytes although it reports a size of
    // 1.
    const Case cases[] = {
        {"two fixed children", {{3, false}, {0, false}, {2, false}}, 5, {Bytes{1, 2, 3}, std::nullopt, Bytes{4, 5}}},
        {"a variable child last gets the rest", {{2, false}, {1, true}}, 5, {Bytes{1, 2}, Bytes{3, 4, 5}}},
        // After a variable child nothing can be found: only the first reads, the whole buffer.
        {"a variable child first", {{3, true}, {2, false}}, 5, {Bytes{1, 2, 3, 4, 5}, std::nullopt}},
        {"a variable child in between", {{1, false}, {1, true}, {1, false}}, 3, {Bytes{1}, std::nullopt, std::nullopt}},
        // A shorter record restores what it holds.
        {"a short record", {{3, false}, {2, false}, {2, false}}, 4, {Bytes{1, 2, 3}, Bytes{4}, std::nullopt}},
        {"an empty record", {{3, false}, {2, false}}, 0, {Bytes{}, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DSPTest::TestHost host;
        // Owns the children for the length of one case, while the module sees them through the
        // plain pointers. Declared before the module, so it is released after it.
        std::vector<std::unique_ptr<BytesChild>> owned;
        std::vector<BytesChild*> children;
        for (const Child& child : c.children) {
            owned.push_back(std::make_unique<BytesChild>(&host, child.size, 0x40, child.variable));
            children.push_back(owned.back().get());
        }
        BytesModule module(&host, children);
        Bytes stored(c.stored);
        // Each byte holds its position plus one, so the contents of a slice reveal its offset: {4,
        // 5} was cut from offset 3.
        for (size_t i = 0; i < stored.size(); ++i)
            stored[i] = static_cast<uint8_t>(i + 1);
        module.ReadExtraBytes(stored);
        for (size_t i = 0; i < children.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(children[i]->readCalls > 0, c.read[i].has_value());
            if (c.read[i]) {
                EXPECT_EQ(children[i]->read, *c.read[i]);
            }
        }
    }
}

TEST(PelluxChainElement, TwoChildrensBytesSurviveARoundTrip)
{
    DSPTest::TestHost host;
    BytesChild first(&host, 3, 0x11, false);
    BytesChild second(&host, 2, 0x22, false);
    BytesModule module(&host, {&first, &second});
    std::vector<uint8_t> written(module.GetExtraBytesSize());
    module.WriteExtraBytes(written);

    // The receiving children have the same sizes as the writing ones, because the record carries
    // no sizes and is split by what the children report.
    BytesChild restoredFirst(&host, 3, 0, false);
    BytesChild restoredSecond(&host, 2, 0, false);
    BytesModule restored(&host, {&restoredFirst, &restoredSecond});
    restored.ReadExtraBytes(written);
    EXPECT_EQ(restoredFirst.read, (std::vector<uint8_t>{0x11, 0x11, 0x11}));
    EXPECT_EQ(restoredSecond.read, (std::vector<uint8_t>{0x22, 0x22}));
}

TEST(PelluxChainElement, SoloMuteSilencesTheModuleOnItsSideOnly)
{
    DSPTest::TestHost host;
    BytesModule module(&host, {});
    EXPECT_TRUE(module.IsActive(0));
    // The first argument selects the side. Each side holds its own value, so the mute has to be
    // set once for side 1 and once for side 0.
    module.SetBoolParamValue(1, module.GetParamIndex("Solo Mute"), true);
    EXPECT_FALSE(module.IsActive(1));
    module.SetBoolParamValue(0, module.GetParamIndex("Solo Mute"), true);
    EXPECT_FALSE(module.IsActive(0));
    // "Solo" itself does not change the module's own activity.
    module.SetBoolParamValue(0, module.GetParamIndex("Solo Mute"), false);
    module.SetBoolParamValue(0, module.GetParamIndex("Solo"), true);
    // Side 1 is still muted at this point, so this also shows that a mute on one side leaves the
    // other one active.
    EXPECT_TRUE(module.IsActive(0));
}

TEST(PelluxChainElement, AResetClearsTheAutoGainLevels)
{
    DSPTest::TestHost host;
    LatencyModule module(&host);
    // Needed before the block: the followers do not move while this is off, and the levels would
    // then have nothing to reset.
    module.SetBoolParamValue(0, module.GetParamIndex("Auto Gain Enable"), true);
    std::vector<float> left(256, 0.5f), right(256, -0.5f);
    float* channels[] = {left.data(), right.data()};
    module.Process(256, channels);
    ASSERT_NE(module.GetAutoGain(), nullptr);
    // The levels must be above zero first, otherwise the zeros after the reset would prove
    // nothing.
    EXPECT_GT(module.GetAutoGain()->GetInputLevel(), 0.0f);
    EXPECT_GT(module.GetAutoGain()->GetOutputLevel(), 0.0f);
    module.Reset();
    EXPECT_EQ(module.GetAutoGain()->GetInputLevel(), 0.0f);
    EXPECT_EQ(module.GetAutoGain()->GetOutputLevel(), 0.0f);
}

// A module that doubles its input, so that the auto-gain ratio has something to restore.
class DoublingModule : public LatencyModule {
public:
    using LatencyModule::LatencyModule;

protected:
    // Works in place between the input and output measurements, so the two levels differ by the
    // factor 2.
    void ProcessModule(unsigned frames, float* const* channels) override
    {
        for (unsigned ch = 0; ch < 2; ++ch) {
            for (unsigned i = 0; i < frames; ++i)
                channels[ch][i] *= 2.0f;
        }
    }
};

// Blocks of a tone through the module from frame `start` on; the output of every block.
std::vector<float> RunTone(PelluxChainElement& module, unsigned start, unsigned blocks, unsigned frames)
{
    std::vector<float> output;
    std::vector<float> left(frames), right(frames);
    for (unsigned b = 0; b < blocks; ++b) {
        for (unsigned i = 0; i < frames; ++i) {
            // Time counts across blocks and calls, so a later call that passes the right `start`
            // continues the tone without a jump.
            const float t = static_cast<float>(start + b * frames + i);
            left[i] = 0.3f * std::sin(0.01f * t);
            right[i] = 0.2f * std::cos(0.013f * t);
        }
        // The block is processed in place, so both buffers are filled anew for each block and hold
        // the output afterwards.
        float* channels[] = {left.data(), right.data()};
        module.Process(frames, channels);
        // Appends one block of left samples and then one of right, so the result is not
        // interleaved across frames. Two runs compare correctly only with equal block sizes.
        output.insert(output.end(), left.begin(), left.end());
        output.insert(output.end(), right.begin(), right.end());
    }
    return output;
}

// While "Auto Gain Enable" is off nothing reads the followers: they rest where they were. Switched
// on again, the element follows and scales exactly as one that had it on from that block.
TEST(PelluxChainElement, TheAutoGainFollowersRestWhileItIsOffAndStartAnewWhenSwitchedOn)
{
    for (unsigned frames : {32u, 256u, 300u}) {
        SCOPED_TRACE(frames);
        // Separate hosts keep the two modules from sharing any host state, which could otherwise
        // make them agree.
        DSPTest::TestHost host, freshHost;
        DoublingModule resting(&host), fresh(&freshHost);
        const unsigned enable = resting.GetParamIndex("Auto Gain Enable");
        resting.SetBoolParamValue(0, enable, true);
        RunTone(resting, 0, 10, frames);
        resting.SetBoolParamValue(0, enable, false);
        // Captured after switching off and before more audio runs, so the 20 blocks that follow
        // must leave both values exactly as they are.
        const float input = resting.GetAutoGain()->GetInputLevel();
        const float output = resting.GetAutoGain()->GetOutputLevel();
        // With an output level of zero the comparisons after the pause could pass without the
        // followers ever having run.
        ASSERT_GT(output, 0.0f);
        RunTone(resting, 10 * frames, 20, frames);
        EXPECT_EQ(resting.GetAutoGain()->GetInputLevel(), input);
        EXPECT_EQ(resting.GetAutoGain()->GetOutputLevel(), output);

        resting.SetBoolParamValue(0, enable, true);
        fresh.SetBoolParamValue(0, enable, true);
        // Both modules continue after the 10 blocks with auto gain and the 20 without it. With 300
        // frames per block that is frame 9000.
        const unsigned start = 30 * frames;
        // `fresh` has not processed anything before this, so exact equality over 40 blocks means
        // that `resting` starts without any trace of the levels it held. The order in which the
        // two arguments are evaluated does not matter, as each run touches its own module.
        EXPECT_EQ(RunTone(resting, start, 40, frames), RunTone(fresh, start, 40, frames));
        EXPECT_EQ(resting.GetAutoGain()->GetInputLevel(), fresh.GetAutoGain()->GetInputLevel());
        EXPECT_EQ(resting.GetAutoGain()->GetOutputLevel(), fresh.GetAutoGain()->GetOutputLevel());
    }
}

}  // namespace
