/*
 * Builds a CrossoverElementWrapper around a real CrossOver and probe elements, and checks that its
 * parameters, band counts, latency and audio agree with the parts inside. The crossover splits the
 * audio, its outputs go in order to the active bands, each band element scales its own, and the
 * wrapper sums the results. Expected sums come from a second, bare crossover given the same
 * cut-offs and the same blocks. Values set on the processing side act at once, while a change from
 * the UI side needs a processed block and a drain of the commands.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dsp/crossover/CrossOver.h"
#include "dsp/crossover/CrossoverElementWrapper.h"
#include "dsp/crossover/FadeSwitcher.h"
#include "tests/dsp/crossover/ProbeBandElement.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestElementHost.h"
#include "tests/support/TestSignals.h"

namespace {

using DSP::CrossoverElementWrapper;
using DSP::CrossOver::CrossOver;
using DSP::CrossOver::CrossOverType;
using DSPTest::ParamNames;
using DSPTest::ProbeElement;

constexpr float kRate = 48000.0f;
constexpr DSP::ChannelConfig kStereo = 1;
constexpr unsigned kBlock = 256;

// Handed to the wrapper as its crossover factory and also used for the bare reference crossovers,
// so both are built with the same settings.
std::shared_ptr<DSP::ElementDispatcher> MakeCrossover(DSP::ElementHost* host, float rate, DSP::ChannelConfig config,
                                                      unsigned bands)
{
    DSP::CrossOver::CrossOverSettings settings;
    settings.maxBands = bands;
    return std::make_shared<CrossOver>(host, rate, config, settings);
}

// The output buffers form one flat list of channel pointers, band after band: in stereo band 2
// starts at pointer 4. The cast holds because the crossovers passed in here come from
// MakeCrossover.
float* const* CrossoverBand(DSP::ElementDispatcher& crossover, unsigned band)
{
    return static_cast<CrossOver&>(crossover).GetOutputBusBuffers() + band * crossover.GetNumChannels();
}

// The wrapper as the module builds it, with probe band elements (gain, no latency); parameters
// are set on the processing side unless a test says otherwise.
struct Fixture {
    // Mode 1 gives one Active switch per band, mode 0 a single Num Bands value. The latency is
    // given to every probe element.
    explicit Fixture(int bandActiveMode = 1, unsigned latency = 0)
    {
        host.SetInitializing(true);
        DSP::MultibandElementWrapper::Config chain;
        chain.bandCount = 4;
        wrapper = std::make_unique<CrossoverElementWrapper>(
            &host, "Pellux Imager Crossover Wrapper", kRate, kStereo,
            [latency](DSP::ElementHost* h, const String& name, float, DSP::ChannelConfig) {
                return std::make_shared<ProbeElement>(h, name, latency, 1);
            },
            &MakeCrossover, &CrossoverBand, chain, std::vector<float>{140.0f, 2000.0f, 10000.0f}, bandActiveMode);
        host.SetInitializing(false);
    }
    // An unknown name yields kNoParamIndex, which the band count test uses to show that a
    // parameter is absent.
    unsigned Index(const String& name) const { return wrapper->GetParamIndex(name); }
    CrossOver& Crossover() { return static_cast<CrossOver&>(wrapper->GetCrossover()); }
    // Stereo noise through the wrapper in blocks; the left channel comes back.
    std::vector<float> Run(const std::vector<float>& input)
    {
        std::vector<float> out(input.size());
        for (size_t done = 0; done < input.size(); done += kBlock) {
            const auto n = static_cast<unsigned>(std::min<size_t>(kBlock, input.size() - done));
            std::vector<float> left(input.begin() + done, input.begin() + done + n), right = left;
            float* channels[] = {left.data(), right.data()};
            wrapper->Process(n, channels);
            std::copy(left.begin(), left.end(), out.begin() + done);
        }
        return out;
    }

    DSPTest::TestHost host;
    std::unique_ptr<CrossoverElementWrapper> wrapper;
};

TEST(CrossoverElementWrapperTest, BandActiveModeForwardsTheParametersUnderItsNames)
{
    Fixture f;
    EXPECT_EQ(f.wrapper->GetName(), String("Pellux Imager Crossover Wrapper"));
    EXPECT_EQ(f.wrapper->GetNumBandsParamName(), String());
    EXPECT_EQ(f.wrapper->GetCrossoverParamName(0), String("Crossover Cutoff 1"));
    const std::vector<String> names = ParamNames(*f.wrapper);
    // The order counts: first the band chain's own names, then the crossover's with Crossover in
    // front, which turns Crossover Q into Crossover Crossover Q, and last the Active switches. The
    // chain and the switches number bands from 0, the crossover from 1.
    std::vector<String> expected{"Band 0 Bypass", "Band 0 Flip",  "Band 0 Gain",   "Band 0 Solo",   "Band 1 Bypass",
                                 "Band 1 Flip",   "Band 1 Gain",  "Band 1 Solo",   "Band 2 Bypass", "Band 2 Flip",
                                 "Band 2 Gain",   "Band 2 Solo",  "Band 3 Bypass", "Band 3 Flip",   "Band 3 Gain",
                                 "Band 3 Solo",   "Global Bypass"};
    for (unsigned b = 1; b <= 4; ++b) {
        expected.push_back(String("Crossover Band %1 Bypass").Arg(b));
        expected.push_back(String("Crossover Band %1 Mute").Arg(b));
    }
    for (const char* name : {"Crossover Buffer Size", "Crossover Crossover Q", "Crossover Cutoff 1",
                             "Crossover Cutoff 2", "Crossover Cutoff 3", "Crossover Type"})
        expected.push_back(name);
    for (unsigned b = 0; b < 4; ++b)
        expected.push_back(String("Band %1 Active").Arg(b));
    EXPECT_EQ(names, expected);
    EXPECT_EQ(DSP::GetElementFloatParamDefault(*f.wrapper, "Crossover Cutoff 2"), 2000.0f);
    EXPECT_EQ(f.Crossover().Values(DSP::kDSPSide).cutoffs[2], 10000.0f);
    EXPECT_TRUE(DSP::GetElementBoolParamDefault(*f.wrapper, "Band 0 Active"));
}

TEST(CrossoverElementWrapperTest, BandCountModeDrivesBothBandCounts)
{
    Fixture f(0);
    EXPECT_EQ(f.wrapper->GetNumBandsParamName(), String("Num Bands"));
    EXPECT_EQ(f.Index("Band 0 Active"), DSP::ElementDispatcher::kNoParamIndex);
    // boost::get throws if the parameter is of another kind, which ends the test as a failure.
    const DSP::ElementParamEnum numBands = boost::get<DSP::ElementParamEnum>(f.wrapper->FindParam("Num Bands"));
    EXPECT_EQ(numBands.GetDefault(), 1u);
    EXPECT_EQ(numBands.GetRange().maximum, 4u);
    EXPECT_EQ(numBands.GetValueName(1), String("Band 1"));
    EXPECT_EQ(numBands.GetValueName(4), String("Band 4"));
    // All three agree from the start: one band split, one band summed.
    EXPECT_EQ(f.Crossover().EffectiveBandCount(DSP::kDSPSide), 1u);
    EXPECT_EQ(f.wrapper->GetBandChain().GetEnumValue(DSP::kDSPSide, "Num Bands"), 1u);
    const std::vector<float> input = DSPTest::Noise(2 * kBlock, 9);
    const std::vector<float> output = f.Run(input);
    double error = 0.0;
    for (size_t i = 0; i < input.size(); ++i)
        error = std::max(error, std::abs(double(output[i]) - input[i]));
    EXPECT_LT(error, 1e-5);
    // One assignment has to move the wrapper, the crossover and the band chain together; otherwise
    // the crossover would split into a different number of bands than are summed.
    f.wrapper->SetEnumParamValue(DSP::kDSPSide, f.Index("Num Bands"), 3);
    EXPECT_EQ(f.wrapper->ActiveBandCount(DSP::kDSPSide), 3u);
    EXPECT_EQ(f.Crossover().EffectiveBandCount(DSP::kDSPSide), 3u);
    EXPECT_EQ(f.wrapper->GetBandChain().GetEnumValue(DSP::kDSPSide, "Num Bands"), 3u);
    EXPECT_EQ(f.wrapper->BandForSlot(2), 2u);
}

TEST(CrossoverElementWrapperTest, ActiveBandsFeedTheirOwnBandElements)
{
    Fixture f;
    // With bands 1 and 3 off, the remaining ones are packed: crossover output 0 goes to band 0 and
    // output 1 to band 2.
    f.wrapper->SetBoolParamValue(DSP::kDSPSide, f.Index("Band 1 Active"), false);
    f.wrapper->SetBoolParamValue(DSP::kDSPSide, f.Index("Band 3 Active"), false);
    EXPECT_EQ(f.Crossover().EffectiveBandCount(DSP::kDSPSide), 2u);
    EXPECT_EQ(f.wrapper->BandForSlot(0), 0u);
    EXPECT_EQ(f.wrapper->BandForSlot(1), 2u);
    f.wrapper->SetFloatParamValue(DSP::kDSPSide, f.Index("Band 0 Gain"), 0.5f);
    f.wrapper->SetFloatParamValue(DSP::kDSPSide, f.Index("Band 2 Gain"), 2.0f);
    std::vector<unsigned> hooked;
    // The hook runs again for each of the four blocks, so only the first two calls are kept,
    // enough to show which bands were used and in what order.
    f.wrapper->SetBandHook([&](unsigned band, unsigned, float* const*) {
        if (hooked.size() < 2)
            hooked.push_back(band);
    });

    // The reference: a two-band split at cutoff 1, low band × 0.5 plus high band × 2.
    DSPTest::TestHost host;
    host.SetInitializing(true);
    auto reference = MakeCrossover(&host, kRate, kStereo, 4);
    host.SetInitializing(false);
    // Two active bands split at the first cut-off only, 140 Hz, so band element 2 receives
    // everything above that and not just 2000 to 10000 Hz.
    reference->SetEnumParamValue(DSP::kDSPSide, CrossOver::kBandCount, 2);
    for (unsigned i = 0; i < 3; ++i)
        reference->SetFloatParamValue(DSP::kDSPSide, CrossOver::kCutoff1 + i,
                                      f.Crossover().Values(DSP::kDSPSide).cutoffs[i]);

    const std::vector<float> input = DSPTest::Noise(4 * kBlock, 7);
    const std::vector<float> output = f.Run(input);
    EXPECT_EQ(hooked, (std::vector<unsigned>{0, 2}));
    double worst = 0.0;
    // The reference runs in the same blocks as the wrapper, and its band buffers are read before
    // its next Process overwrites them.
    for (size_t done = 0; done < input.size(); done += kBlock) {
        std::vector<float> left(input.begin() + done, input.begin() + done + kBlock), right = left;
        float* channels[] = {left.data(), right.data()};
        reference->Process(kBlock, channels);
        float* const* low = CrossoverBand(*reference, 0);
        float* const* high = CrossoverBand(*reference, 1);
        for (unsigned i = 0; i < kBlock; ++i)
            worst = std::max(worst, std::abs(double(output[done + i]) - (0.5 * low[0][i] + 2.0 * high[0][i])));
    }
    EXPECT_LT(worst, 1e-6);
}

// Every band count from one to all four: the output is the sum of the processed bands, each
// band element scaling its own band, in both channels.
TEST(CrossoverElementWrapperTest, TheOutputSumsEveryProcessedBand)
{
    for (unsigned count = 1; count <= 4; ++count) {
        SCOPED_TRACE(count);
        Fixture f;
        // Switching off from the top keeps band and slot number equal, so reference band b belongs
        // to band element b.
        for (unsigned b = count; b < 4; ++b)
            f.wrapper->SetBoolParamValue(DSP::kDSPSide, f.Index(String("Band %1 Active").Arg(b)), false);
        // Different gains of 0.5, 1.5, 2.5 and 3.5 make a swapped band visible in the sum.
        for (unsigned b = 0; b < count; ++b)
            f.wrapper->SetFloatParamValue(DSP::kDSPSide, f.Index(String("Band %1 Gain").Arg(b)), 0.5f + b);
        DSPTest::TestHost host;
        host.SetInitializing(true);
        auto reference = MakeCrossover(&host, kRate, kStereo, 4);
        host.SetInitializing(false);
        reference->SetEnumParamValue(DSP::kDSPSide, CrossOver::kBandCount, count);
        for (unsigned i = 0; i < 3; ++i)
            reference->SetFloatParamValue(DSP::kDSPSide, CrossOver::kCutoff1 + i,
                                          f.Crossover().Values(DSP::kDSPSide).cutoffs[i]);
        double worst = 0.0;
        for (unsigned block = 0; block < 4; ++block) {
            // Left and right get different noise, and each block does too, so crossed channels or
            // a stale block would not match.
            const std::vector<float> inLeft = DSPTest::Noise(kBlock, 20 + block);
            const std::vector<float> inRight = DSPTest::Noise(kBlock, 40 + block);
            std::vector<float> left = inLeft, right = inRight;
            float* channels[] = {left.data(), right.data()};
            f.wrapper->Process(kBlock, channels);
            std::vector<float> refLeft = inLeft, refRight = inRight;
            float* refChannels[] = {refLeft.data(), refRight.data()};
            reference->Process(kBlock, refChannels);
            for (unsigned c = 0; c < 2; ++c) {
                for (unsigned i = 0; i < kBlock; ++i) {
                    double expected = 0.0;
                    for (unsigned b = 0; b < count; ++b)
                        expected += (0.5 + b) * CrossoverBand(*reference, b)[c][i];
                    worst = std::max(worst, std::abs(double(channels[c][i]) - expected));
                }
            }
        }
        EXPECT_LT(worst, 1e-5);
    }
}

TEST(CrossoverElementWrapperTest, NoActiveBandGivesSilence)
{
    Fixture f;
    for (unsigned b = 0; b < 4; ++b)
        f.wrapper->SetBoolParamValue(DSP::kDSPSide, f.Index(String("Band %1 Active").Arg(b)), false);
    EXPECT_EQ(f.wrapper->ActiveBandCount(DSP::kDSPSide), 0u);
    // Asked for no band, the crossover keeps its least.
    EXPECT_EQ(f.Crossover().EffectiveBandCount(DSP::kDSPSide), 1u);
    const std::vector<float> output = f.Run(DSPTest::Noise(2 * kBlock, 3));
    // Picks the sample of largest magnitude; if that is zero, all are. The crossover still
    // delivers one band here, so the silence comes from summing none of its output.
    EXPECT_EQ(
        *std::max_element(output.begin(), output.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }),
        0.0f);
}

TEST(CrossoverElementWrapperTest, UISideBandSwitchReachesChainAndCrossover)
{
    Fixture f;
    const unsigned index = f.Index("Band 1 Active");
    f.wrapper->SetBoolParamValue(DSP::kUISide, index, false);
    // The UI side shows the new count at once in both wrapper and crossover; the processing side
    // follows only after the commands have run.
    EXPECT_EQ(f.wrapper->ActiveBandCount(DSP::kUISide), 3u);
    EXPECT_EQ(f.Crossover().EffectiveBandCount(DSP::kUISide), 3u);
    // Run the posted commands.
    f.Run(std::vector<float>(kBlock, 0.0f));
    f.wrapper->DrainCommands();
    EXPECT_FALSE(f.wrapper->GetBandChain().IsBandActive(1));
    EXPECT_FALSE(f.wrapper->GetBoolValue(DSP::kDSPSide, "Band 1 Active"));
    EXPECT_FALSE(f.wrapper->HasPendingUpdate(index));
    EXPECT_EQ(f.wrapper->ActiveBandCount(DSP::kDSPSide), 3u);
    EXPECT_EQ(f.Crossover().EffectiveBandCount(DSP::kDSPSide), 3u);
    EXPECT_EQ(f.wrapper->BandForSlot(1), 2u);
}

TEST(CrossoverElementWrapperTest, LatencyAddsCrossoverAndBandChain)
{
    Fixture f(1, 7);
    f.wrapper->SetEnumParamValue(DSP::kDSPSide, f.Index("Crossover Type"),
                                 static_cast<unsigned>(CrossOverType::Hybrid));
    // The bands run side by side, so four probes of 7 samples add 7 and not 28.
    EXPECT_EQ(f.wrapper->GetLatency(0), f.Crossover().GetLatency(0) + 7u);
    EXPECT_GT(f.Crossover().GetLatency(0), 0u);
    EXPECT_EQ(f.wrapper->GetMaxLatency(), f.Crossover().GetMaxLatency() + 17u);
}

// A type change through the fade switcher as the module element does it: out, switch, hold, in,
// all on the processing thread without touching the heap.
TEST(CrossoverElementWrapperTest, TypeChangeThroughTheFadeDoesNotAllocate)
{
    Fixture f;
    auto switcher =
        DSP::FadeSwitcher::Create(2, DSP::FadeLengthSamples(30.0, kRate), DSP::FadeLengthSamples(350.0, kRate),
                                  DSP::FadeLengthSamples(150.0, kRate));
    const unsigned typeIndex = f.Index("Crossover Type");
    unsigned nextType = static_cast<unsigned>(CrossOverType::Digital);
    // Runs within the processing call once the output has faded out. nextType is captured by
    // reference, so the second trigger picks up the new value; the hold can end here because the
    // type is already set.
    switcher->SetSwitchCallback([&](DSP::FadeSwitcher& s) {
        f.wrapper->SetEnumParamValue(DSP::kDSPSide, typeIndex, nextType);
        s.ReleaseHold();
    });
    std::vector<float> left(kBlock), right(kBlock);
    float* channels[] = {left.data(), right.data()};
    const std::vector<float> noise = DSPTest::Noise(kBlock, 11);
    // Refills existing buffers, since processing is in place and must not allocate here. The
    // switcher comes after the wrapper so that the fade covers its output.
    auto block = [&] {
        std::copy(noise.begin(), noise.end(), left.begin());
        std::copy(noise.begin(), noise.end(), right.begin());
        f.wrapper->Process(kBlock, channels);
        switcher->Process(kBlock, channels);
    };
    for (int i = 0; i < 4; ++i)
        block();
    // 530 ms are 25440 samples, or 100 blocks of 256 when rounded up; four more give 104, so that
    // the fade has room to end.
    const unsigned blocks = (DSP::FadeLengthSamples(530.0, kRate) + kBlock - 1) / kBlock + 4;
    {
        TestSupport::AllocationCounter counter;
        switcher->Trigger();
        for (unsigned i = 0; i < blocks; ++i)
            block();
        nextType = static_cast<unsigned>(CrossOverType::Analog);
        switcher->Trigger();
        for (unsigned i = 0; i < blocks; ++i)
            block();
        EXPECT_EQ(counter.Count(), 0u);
    }
    // Idle shows that the second fade finished, and the Analog type below that its callback ran.
    EXPECT_EQ(switcher->GetState(), DSP::FadeSwitcher::kIdle);
    EXPECT_EQ(f.Crossover().ActiveType(DSP::kDSPSide), CrossOverType::Analog);
}

}  // namespace
