#include <gtest/gtest.h>

#include "dsp/imager/PelluxAudioStreamer.h"
#include "tests/support/ElementExpectations.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::PelluxAudioStreamer;

TEST(PelluxAudioStreamer, HoldsTheVectorscopeSettings)
{
    DSPTest::TestHost host;
    PelluxAudioStreamer element(&host, 48000.0f, 1, true);
    EXPECT_EQ(element.GetName(), String("AudioStreamer"));
    MeterTest::ExpectParams(element,
                            {
                                {0, "Vectorscope History", 1, 0, 1, 0, 0},
                                {1, "Vectorscope Auto-Normalize", 1, 0, 1, 1, 0},
                                {2, "Vectorscope Mode", 2, 0, 2, 1, 0, {"Liss.", "Polar S", "Polar L"}},
                                {3, "Vectorscope Detection Method", 2, 0, 2, 0, 1, {"Peak", "RMS", "Envelope"}},
                            });
}

TEST(PelluxAudioStreamer, ItsChildrenAreTheAudioStreamerAndThePhaseMeter)
{
    for (bool streamerFlag : {false, true}) {
        SCOPED_TRACE(streamerFlag);
        DSPTest::TestHost host;
        PelluxAudioStreamer element(&host, 44100.0f, 1, streamerFlag);
        ASSERT_EQ(element.GetNumChildren(), 2u);
        EXPECT_EQ(element.GetChild(0), &element.GetAudioStreamer());
        EXPECT_EQ(element.GetChild(0)->GetName(), String("Audio Streamer"));
        EXPECT_EQ(element.GetChild(1), &element.GetPhaseMeter());
        EXPECT_EQ(element.GetChild(1)->GetName(), String("Phase"));
        EXPECT_TRUE(element.GetPhaseMeter().HasSmoothStream());
        EXPECT_EQ(element.HasStreamTap(), streamerFlag);
    }
}

TEST(PelluxAudioStreamer, ThePhaseMeterSwitchesAreReachedByNameOnThisElement)
{
    const char* const names[] = {"PhaseMeter Enable Balance Meter", "PhaseMeter Enable Correlation Meter",
                                 "PhaseMeter Enable Correlation Trace Meter"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        DSPTest::TestHost host;
        PelluxAudioStreamer element(&host, 48000.0f, 1, true);
        EXPECT_EQ(element.GetParamValue(1, name), DSP::ElementParamValue(true));
        element.SetParamValue(1, name, false);
        EXPECT_FALSE(element.GetBoolValue(1, name));
        EXPECT_FALSE(element.GetPhaseMeter().GetBoolValue(1, name));
        // Its own parameters are untouched, and they are not looked for in the child.
        EXPECT_EQ(element.GetNumParams(), 4u);
        element.SetParamValue(1, "Vectorscope History", true);
        EXPECT_TRUE(element.GetBoolValue(1, "Vectorscope History"));
    }
}

TEST(PelluxAudioStreamer, PassesAudioThroughBothChildrenWithoutAllocating)
{
    DSPTest::TestHost host;
    PelluxAudioStreamer element(&host, 48000.0f, 1, true);
    MeterTest::ExpectTransparentWithoutAllocation(element, host.GetMaxBlockSize());
}

}  // namespace
