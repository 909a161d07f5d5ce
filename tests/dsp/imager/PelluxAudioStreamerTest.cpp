/*
 * Checks a `PelluxAudioStreamer` from outside: its parameters, its two children, the result
 * streams it publishes by name and the audio it passes. Each test builds its own host first and
 * the element on top of it, so the host outlives the element. The constructor's last argument
 * decides whether the element has a stream tap, and two tests run with both values to separate
 * what depends on it from what does not. Streams are found through the `Provider` helper, and the
 * last test subscribes to two of them and compares the delivered samples with the ones sent in.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dsp/imager/PelluxAudioStreamer.h"
#include "dsp/meter/PhaseMeterResults.h"
#include "tests/dsp/meter/StreamProbe.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ElementExpectations.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::PelluxAudioStreamer;
using DSP::Meter::DataStreamResult;
using DSP::Meter::MeterResultProvider;
using DSP::Meter::SingleValueResult;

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
    // The children and the smooth stream are expected with either flag value; the stream tap alone
    // follows the flag.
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
        // The switch is on in a fresh element, so writing false below is a real change. Writing
        // the default would pass even if the call were lost.
        EXPECT_EQ(element.GetParamValue(1, name), DSP::ElementParamValue(true));
        element.SetParamValue(1, name, false);
        EXPECT_FALSE(element.GetBoolValue(1, name));
        // The same name is read on the child itself, which shows that the write went through to
        // the phase meter and was not merely kept by the streamer.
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

// Looks a published stream up by name and gives null when the name is absent. The value form of
// `boost::any_cast` throws when the stored type differs, so the provider must have been stored as
// exactly `MeterResultProvider<R>*`. A stream of another result type therefore ends the test with
// an exception and is not mistaken for a missing one.
template <class R>
MeterResultProvider<R>* Provider(const DSP::Element& element, const char* name)
{
    const DSP::Element::KeyValues values = element.GetKeyValues();
    const auto found = values.find(name);
    return found == values.end() ? nullptr : boost::any_cast<MeterResultProvider<R>*>(found->second);
}

TEST(PelluxAudioStreamer, PublishesThePhaseMetersStreamAndItsTapOnlyWithTheFlag)
{
    for (bool streamerFlag : {false, true}) {
        SCOPED_TRACE(streamerFlag);
        DSPTest::TestHost host;
        PelluxAudioStreamer element(&host, 48000.0f, 1, streamerFlag);
        EXPECT_EQ(Provider<DataStreamResult>(element, "Phase Smooth Data Stream"),
                  element.GetPhaseMeter().GetSmoothDataStream());
        // The phase meter's own streams, under its key path below the streamer.
        EXPECT_EQ(Provider<SingleValueResult>(element, "Phase.Correlation"), &element.GetPhaseMeter().GetCorrelation());
        EXPECT_EQ(Provider<SingleValueResult>(element, "Phase.Stereo Balance"),
                  &element.GetPhaseMeter().GetStereoBalance());
        EXPECT_EQ(Provider<SingleValueResult>(element, "Correlation"), nullptr) << "not under the streamer's own names";
        auto* tap = Provider<DataStreamResult>(element, "SmoothNDimAudioDataStream");
        EXPECT_EQ(tap != nullptr, streamerFlag);
        if (tap != nullptr) {
            // Comparing addresses proves that the published entry is the tap's own delegate and
            // not a second provider with the same name.
            EXPECT_EQ(tap, &element.GetStreamTap()->GetResultDelegate());
        }
    }
}

// A listener of the tap gets every block as the element saw it, in whole blocks of 1024 frames;
// the phase meter's stream flows beside it, and processing allocates nothing.
TEST(PelluxAudioStreamer, ItsTapDeliversTheBlocksToASubscriberWithoutAllocating)
{
    DSPTest::TestHost host;
    host.busy = true;
    PelluxAudioStreamer element(&host, 48000.0f, 1, true);
    // Both probes subscribe before any audio is processed, so the first block is captured too and
    // the block counts below are exact. The lookups are dereferenced without a check, which relies
    // on the flag being true here.
    MeterTest::StreamProbe<DataStreamResult> blocks(*Provider<DataStreamResult>(element, "SmoothNDimAudioDataStream"));
    MeterTest::StreamProbe<DataStreamResult> vectorscope(
        *Provider<DataStreamResult>(element, "Phase Smooth Data Stream"));
    MeterTest::MailboxRounds(host, element);
    MeterTest::MailboxRounds(host, element.GetPhaseMeter());

    constexpr unsigned kFrames = 512;
    std::vector<std::vector<float>> audio;
    for (unsigned call = 0; call < 4; ++call) {
        for (unsigned ch = 0; ch < 2; ++ch) {
            // Buffers are stored in pairs: index 2 * call is the left channel and 2 * call + 1 the
            // right one. The samples form a ramp over the whole run, negated on the right, so a
            // value tells its frame and its channel: call 2, frame 0 holds 1.024 on the left and
            // -1.024 on the right.
            audio.emplace_back(kFrames);
            for (unsigned i = 0; i < kFrames; ++i)
                audio.back()[i] = 0.001f * static_cast<float>(call * kFrames + i) * (ch == 0 ? 1.0f : -1.0f);
        }
    }
    {
        // The counter lives just around the processing calls. The audio was filled beforehand, so
        // its own allocations do not count.
        TestSupport::AllocationCounter counter;
        for (unsigned call = 0; call < 4; ++call) {
            float* channels[] = {audio[2 * call].data(), audio[2 * call + 1].data()};
            element.Process(kFrames, channels);
        }
        EXPECT_EQ(counter.Count(), 0u);
    }
    MeterTest::MailboxRounds(host, element);
    MeterTest::MailboxRounds(host, element.GetPhaseMeter());

    // Four calls of 512 frames make 2048 frames, hence two blocks of 1024. Each block joins two
    // calls.
    ASSERT_EQ(blocks.copies.size(), 2u);
    const auto views = blocks.copies[1].StreamViews();
    ASSERT_EQ(views.count("SmoothNDimAudioDataStream 0"), 1u);
    const auto& view = views.at("SmoothNDimAudioDataStream 0");
    ASSERT_EQ(view.GetNumChannels(), 2u);
    ASSERT_EQ(view.GetNumFrames(), 1024u);
    for (unsigned i = 0; i < 1024; ++i) {
        // The second block starts at frame 1024 of the ramp. Exact comparison is possible because
        // the expected value repeats the float arithmetic that made the input.
        ASSERT_EQ(view.GetChannel(0)[i], 0.001f * static_cast<float>(1024 + i)) << i;
        ASSERT_EQ(view.GetChannel(1)[i], -0.001f * static_cast<float>(1024 + i)) << i;
    }
    EXPECT_EQ(vectorscope.copies.size(), 2u);

    element.Reset();
    // Resetting the element has to reach the tap, whose generation reads 1 after this one call.
    EXPECT_EQ(element.GetStreamTap()->GetState().GetResetGeneration(), 1u);
}

}  // namespace
