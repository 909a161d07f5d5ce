#include <gtest/gtest.h>

#include <vector>

#include "dsp/imager/ChannelOps.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ElementExpectations.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::ChannelOps::ChannelOps;

struct Switches {
    bool mono = false;
    bool swap = false;
    bool invertLeft = false;
    bool invertRight = false;
};

void Apply(ChannelOps& element, const Switches& s)
{
    element.SetBoolParamValue(0, element.GetParamIndex("Mono"), s.mono);
    element.SetBoolParamValue(0, element.GetParamIndex("Switch L/R"), s.swap);
    element.SetBoolParamValue(0, element.GetParamIndex("Invert L"), s.invertLeft);
    element.SetBoolParamValue(0, element.GetParamIndex("Invert R"), s.invertRight);
}

TEST(ChannelOps, RegistersSixSavedParametersThatStartTransparent)
{
    DSPTest::TestHost host;
    ChannelOps element(&host, 48000.0f, 1);
    EXPECT_EQ(element.GetName(), String("ChannelOps"));
    EXPECT_FALSE(element.AcceptsSetup(96000.0f, 1));
    MeterTest::ExpectParams(element, {
                                         {0, "Phase Rotation Amount", 0, 0, 100, 0, 0},
                                         {1, "Mono", 1, 0, 1, 0, 0},
                                         {2, "Switch L/R", 1, 0, 1, 0, 0},
                                         {3, "Invert L", 1, 0, 1, 0, 0},
                                         {4, "Invert R", 1, 0, 1, 0, 0},
                                         {5, "Rotate Phase", 1, 0, 1, 0, 0},
                                     });
    MeterTest::ExpectTransparentWithoutAllocation(element, host.GetMaxBlockSize());
}

TEST(ChannelOps, StereoOperationsApplyInOrderSwapInvertFold)
{
    struct Case {
        const char* name;
        Switches switches;
        std::vector<float> left, right;  // input
        std::vector<float> outLeft, outRight;
    };
    const Case cases[] = {
        {"all off", {}, {1, 2}, {3, 4}, {1, 2}, {3, 4}},
        {"swap", {false, true}, {1, 2}, {3, 4}, {3, 4}, {1, 2}},
        {"invert left", {false, false, true}, {1, -2}, {3, 4}, {-1, 2}, {3, 4}},
        {"invert right", {false, false, false, true}, {1, 2}, {3, -4}, {1, 2}, {-3, 4}},
        // The inversion acts on the swapped buffers: left is the right input inverted.
        {"swap and invert left", {false, true, true}, {1, 2}, {3, 4}, {-3, -4}, {1, 2}},
        {"mono", {true}, {1, 2}, {3, -4}, {2, -1}, {2, -1}},
        // Right is inverted before the fold-down: identical channels cancel.
        {"mono and invert right", {true, false, false, true}, {0.5f, -1}, {0.5f, -1}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DSPTest::TestHost host;
        ChannelOps element(&host, 48000.0f, 1);
        Apply(element, c.switches);
        std::vector<float> left = c.left, right = c.right;
        float* channels[] = {left.data(), right.data()};
        element.Process(static_cast<unsigned>(left.size()), channels);
        EXPECT_EQ(left, c.outLeft);
        EXPECT_EQ(right, c.outRight);
    }
}

TEST(ChannelOps, OtherThanTwoChannelsAndEmptyBlocksAreLeftAlone)
{
    DSPTest::TestHost host;
    ChannelOps mono(&host, 48000.0f, 0);
    Apply(mono, {true, true, true, true});
    std::vector<float> only = {0.5f, -0.25f};
    float* monoChannels[] = {only.data()};
    mono.Process(2, monoChannels);
    EXPECT_EQ(only, (std::vector<float>{0.5f, -0.25f}));

    ChannelOps stereo(&host, 48000.0f, 1);
    Apply(stereo, {false, true});
    std::vector<float> left = {1}, right = {2};
    float* channels[] = {left.data(), right.data()};
    stereo.Process(0, channels);
    EXPECT_EQ(left, std::vector<float>{1});
    EXPECT_EQ(right, std::vector<float>{2});
}

TEST(ChannelOps, ProcessingWithEverySwitchOnAllocatesNothing)
{
    DSPTest::TestHost host;
    ChannelOps element(&host, 48000.0f, 1);
    Apply(element, {true, true, true, true});
    element.SetBoolParamValue(0, element.GetParamIndex("Rotate Phase"), true);
    MeterTest::StereoBlock block(host.GetMaxBlockSize());
    TestSupport::AllocationCounter counter;
    for (unsigned frames : {1u, 256u, host.GetMaxBlockSize()})
        element.Process(frames, block.Pointers());
    EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
