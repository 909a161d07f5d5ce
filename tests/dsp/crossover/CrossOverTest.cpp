/*
 * Drives the whole crossover element through a test host and compares its output buses with
 * independent reference filters, delayed inputs or a second element. Fixture builds the element,
 * sets parameters on the processing side (0) or the UI side (1), and Run feeds both channels block
 * by block and collects the buses. The element keeps its filter state between runs, so successive
 * calls to Run continue one stream. Later tests follow a parameter change through the crossfade
 * between filter sets, the queue from the UI to the processing side, the latency notices and the
 * redrawn curves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/crossover/CrossOver.h"
#include "tests/dsp/crossover/LinkwitzRileyReference.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestElementHost.h"
#include "tests/support/TestSignals.h"

namespace {

using DSP::CrossOver::CrossOver;
using DSP::CrossOver::CrossOverType;

constexpr float kRate = 48000.0f;
// This is the configuration value given to the constructor, not a number of channels; kChannels is
// the count that indexes the buses.
constexpr DSP::ChannelConfig kStereo = 1;
constexpr unsigned kChannels = 2;
// What the bands of silence carry: the anti-denormal offsets, never more.
constexpr float kOffsetSize = 1e-9f;

// A crossover as the wrapper's factory builds it (four bands, Analog unless asked), on a host
// that reserved its memory while it initialized; parameters are set on the processing side
// unless a test says otherwise.
struct Fixture {
    explicit Fixture(unsigned defaultType = 0, unsigned maxBands = 4)
    {
        DSP::CrossOver::CrossOverSettings settings;
        settings.maxBands = maxBands;
        settings.defaultType = defaultType;
        host.SetInitializing(true);
        element = std::make_unique<CrossOver>(&host, kRate, kStereo, settings);
        host.SetInitializing(false);
    }
    // Side 0 holds the values that processing uses and side 1 the UI copies. An edit on one side
    // reaches the other at a later step: a processed block for UI edits, DispatchParamChanges for
    // processing-side ones.
    void SetFloat(unsigned index, float value, unsigned side = 0) { element->SetFloatParamValue(side, index, value); }
    void SetEnum(unsigned index, unsigned value, unsigned side = 0) { element->SetEnumParamValue(side, index, value); }
    // The three cut-offs are written one after the other, so the element passes through mixed
    // sets: going from {120, 2000, 10000} to {2000, 120, 10000} it first sees {2000, 2000, 10000}.
    // The loop needs the three parameter indices to be consecutive.
    void SetCutoffs(std::array<float, 3> cutoffs, unsigned side = 0)
    {
        for (unsigned i = 0; i < 3; ++i)
            SetFloat(CrossOver::kCutoff1 + i, cutoffs[i], side);
    }
    // Both channels through the element in blocks; bands[k][c] collects band k of channel c.
    void Run(const std::vector<float>& input, unsigned block = 512)
    {
        // Replaces what an earlier run collected, so a test that compares two runs of one fixture
        // has to keep its own copy. The state inside the element is not touched.
        bands.assign(4, std::vector<std::vector<float>>(kChannels, std::vector<float>(input.size(), 0.0f)));
        for (size_t done = 0; done < input.size(); done += block) {
            // The last block may be shorter: 4096 samples in blocks of 333 make twelve full blocks
            // and one of 100.
            const auto n = static_cast<unsigned>(std::min<size_t>(block, input.size() - done));
            // Process takes writable channel pointers, so it gets copies and the caller's input
            // stays intact for the comparison afterwards.
            std::vector<float> left(input.begin() + done, input.begin() + done + n);
            std::vector<float> right = left;
            float* channels[] = {left.data(), right.data()};
            // The buses lie flat, with channel c of band k at k * kChannels + c. They are filled
            // with the marker before each block, so a bus that Process leaves alone can be told
            // from one it silences.
            float* const* buses = element->GetOutputBusBuffers();
            for (unsigned k = 0; k < element->GetBusCount(); ++k)
                for (unsigned c = 0; c < kChannels; ++c)
                    std::fill_n(buses[k * kChannels + c], n, kUntouched);
            element->Process(n, channels);
            for (unsigned k = 0; k < element->GetBusCount(); ++k)
                for (unsigned c = 0; c < kChannels; ++c)
                    std::copy_n(buses[k * kChannels + c], n, bands[k][c].begin() + done);
        }
    }
    // Stops at the processing side's band count. The buses above it still hold the marker, and
    // adding a 7 from each would spoil the sum.
    double BandSum(size_t t, unsigned channel = 0) const
    {
        double sum = 0.0;
        for (unsigned k = 0; k < element->Values(0).bandCount; ++k)
            sum += bands[k][channel][t];
        return sum;
    }

    static constexpr float kUntouched = 7.0f;
    // The host is declared before the element and is therefore destroyed after it. The element was
    // given a pointer to the host, so this order must stay.
    DSPTest::TestHost host;
    std::unique_ptr<CrossOver> element;
    std::vector<std::vector<std::vector<float>>> bands;
};

// The position must be below n, since the index is not checked.
std::vector<float> Impulse(size_t n, size_t at = 0)
{
    std::vector<float> x(n, 0.0f);
    x[at] = 1.0f;
    return x;
}

TEST(CrossOver, RegistersItsParametersWithTheirDefaults)
{
    Fixture f;
    CrossOver& e = *f.element;
    const char* names[] = {"Crossover Q",   "Cutoff 1",      "Cutoff 2",      "Cutoff 3",        "Band 1 Bypass",
                           "Band 2 Bypass", "Band 3 Bypass", "Band 4 Bypass", "Band 1 Mute",     "Band 2 Mute",
                           "Band 3 Mute",   "Band 4 Mute",   "Type",          "Number of Bands", "Buffer Size"};
    // The position of a name in this list is its expected parameter index, so reordering the
    // parameters breaks this test and SetCutoffs alike.
    for (unsigned i = 0; i < CrossOver::kParamCount; ++i)
        EXPECT_EQ(e.GetParamIndex(names[i]), i) << names[i];
    EXPECT_EQ(e.GetName(), String("CrossOver"));
    EXPECT_EQ(e.GetNumBandsParamName(), String("Number of Bands"));
    EXPECT_EQ(e.GetCrossoverParamName(2), String("Cutoff 3"));
    const DSP::CrossOver::CrossOverValues values = e.Values(0);
    EXPECT_EQ(values.bandCount, 4u);
    EXPECT_EQ(values.cutoffs, (std::array<float, 3>{120.0f, 2000.0f, 10000.0f}));
    EXPECT_EQ(values.q, 5.0f);
    EXPECT_EQ(e.GetBufferSizeIndex(0), 3u);
    EXPECT_EQ(e.EffectiveBandCount(0), 4u);
    EXPECT_EQ(e.GetParamInfo("Band 1 Mute").kind, 2);
    EXPECT_EQ(e.GetParamInfo("Buffer Size").kind, 1);
    EXPECT_EQ(e.GetParamInfo("Type").kind, 0);
    // 64 * 48000 / 44100 = 69.66, which becomes 70 samples. The crossfade tests below count down
    // from this number.
    EXPECT_EQ(e.GetCrossfadeLength(), 70u);  // 64 samples at 44.1 kHz
    EXPECT_EQ(e.GetExtraScratchBytes(), 16400u);
    // This equals the latency that the digital type reports with its longest buffer, 8192 samples.
    EXPECT_EQ(e.GetMaxLatency(), 8702u);
}

TEST(CrossOver, TwoAnalogBandsMatchAnIndependentCascadeAndSumToAnAllPass)
{
    Fixture f;
    f.SetEnum(CrossOver::kBandCount, 2);
    f.SetCutoffs({1000.0f, 2000.0f, 10000.0f});
    const std::vector<float> input = DSPTest::Noise(8192, 3, 0.5f);
    f.Run(input);
    DSPTest::ReferenceSection low[] = {{kRate, false, 1000}, {kRate, false, 1000}};
    DSPTest::ReferenceSection high[] = {{kRate, true, 1000}, {kRate, true, 1000}};
    // The comparison starts at sample 0, so a crossfade left over from the parameter changes
    // before the run would show up as an error.
    for (size_t t = 0; t < input.size(); ++t) {
        double l = input[t];
        double h = input[t];
        for (auto& s : low)
            l = s.Run(l);
        for (auto& s : high)
            h = s.Run(h);
        ASSERT_NEAR(f.bands[0][1][t], l, 1e-5) << t;
        ASSERT_NEAR(f.bands[1][1][t], h, 1e-5) << t;
    }
    // An all-pass: the sum of the bands has the input's energy.
    double in = 0.0;
    double out = 0.0;
    // The first 1024 samples are left out because the filters start from silence and an all-pass
    // holds energy back while it settles.
    for (size_t t = 1024; t < input.size(); ++t) {
        in += input[t] * input[t];
        out += f.BandSum(t) * f.BandSum(t);
    }
    // These are energies and not amplitudes, hence 10 log10 instead of 20.
    EXPECT_NEAR(10.0 * std::log10(out / in), 0.0, 0.05);
    // With two bands chosen, buses 2 and 3 must not be written at all, not even with zeros.
    for (unsigned k = 2; k < 4; ++k)
        EXPECT_EQ(f.bands[k][0][100], Fixture::kUntouched) << "bus " << k;
}

TEST(CrossOver, FourAnalogBandsMatchAnIndependentCascadeWithTheirLifts)
{
    Fixture f;
    f.SetCutoffs({500.0f, 1000.0f, 6000.0f});
    const std::vector<float> input = DSPTest::Noise(4096, 12, 0.5f);
    // Blocks of 333 do not divide the input evenly, so filter state that got lost between blocks
    // would show against the continuous reference.
    f.Run(input, 333);
    using Section = DSPTest::ReferenceSection;
    std::vector<std::vector<Section>> reference = {
        {{kRate, false, 500}, {kRate, false, 500}},
        {{kRate, false, 1000}, {kRate, false, 1000}, {kRate, true, 500}, {kRate, true, 500}},
        {{kRate, false, 6000}, {kRate, false, 6000}, {kRate, true, 1000}, {kRate, true, 1000}},
        {{kRate, true, 6000}, {kRate, true, 6000}},
    };
    // The middle bands are lifted by 1 + 6 (lower / upper)^3: 500 / 1000 gives 1.75, and 1000 /
    // 6000 gives 1 + 6 / 216, about 1.028. The outer bands have no lift.
    const double lifts[] = {1.0, 1.75, 1.0 + 6.0 / 216.0, 1.0};
    for (unsigned b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        for (size_t t = 0; t < input.size(); ++t) {
            double y = input[t];
            for (Section& s : reference[b])
                y = s.Run(y);
            ASSERT_NEAR(f.bands[b][0][t], y * lifts[b], 1e-5) << t;
        }
    }
}

// The output for silence has to be tiny but not zero. The lower bound shows that the offsets are
// really added, the upper one that they stay far below any signal.
TEST(CrossOver, SilenceGivesAnalogBandsOfTheOffsetsSize)
{
    Fixture f;
    f.Run(std::vector<float>(4096, 0.0f));
    for (unsigned b = 0; b < 4; ++b) {
        float largest = 0.0f;
        for (float x : f.bands[b][1])
            largest = std::max(largest, std::abs(x));
        EXPECT_GT(largest, 0.0f) << b;
        EXPECT_LT(largest, kOffsetSize) << b;
    }
}

TEST(CrossOver, OneBandOrInvalidCutoffsCarryTheInputInBandZero)
{
    struct Case {
        const char* what;
        unsigned type;
        unsigned bands;
        std::array<float, 3> cutoffs;
    };
    // The type is 0 for analog, 1 for digital and 2 for hybrid. Digital with decreasing cut-offs
    // has a test of its own, since its band 0 is not checked against a plain copy of the input.
    const Case cases[] = {
        {"analog, one band", 0, 1, {120.0f, 2000.0f, 10000.0f}},
        {"analog, decreasing", 0, 3, {2000.0f, 120.0f, 10000.0f}},
        {"hybrid, one band", 2, 1, {120.0f, 2000.0f, 10000.0f}},
        {"hybrid, decreasing", 2, 3, {2000.0f, 120.0f, 10000.0f}},
        {"digital, one band", 1, 1, {120.0f, 2000.0f, 10000.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.type);
        f.SetEnum(CrossOver::kBandCount, c.bands);
        f.SetCutoffs(c.cutoffs);
        const std::vector<float> input = DSPTest::Noise(2048, 5, 0.5f);
        f.Run(input);
        // Three outcomes are told apart: band 0 carries the input, bands inside the chosen count
        // that do not form are exactly zero, and buses above the count keep the marker.
        for (size_t t = 0; t < input.size(); ++t) {
            ASSERT_NEAR(f.bands[0][0][t], input[t], kOffsetSize) << t;
            for (unsigned k = 1; k < c.bands; ++k)
                ASSERT_EQ(f.bands[k][1][t], 0.0f) << "band " << k;
            for (unsigned k = c.bands; k < 4; ++k)
                ASSERT_EQ(f.bands[k][1][t], Fixture::kUntouched) << "bus " << k;
        }
    }
}

TEST(CrossOver, DigitalBandsThatFormNoBandStaySilent)
{
    Fixture f(1);
    // Index 0 is the 128-sample buffer with a latency of 638, so most of the 4096 samples come out
    // within the run.
    f.SetEnum(CrossOver::kBufferSize, 0);
    f.SetEnum(CrossOver::kBandCount, 3);
    f.SetCutoffs({2000.0f, 120.0f, 10000.0f});
    ASSERT_EQ(f.element->EffectiveBandCount(0), 1u);
    const std::vector<float> input = DSPTest::Noise(4096, 6, 0.5f);
    f.Run(input);
    double energy = 0.0;
    for (size_t t = 0; t < input.size(); ++t) {
        energy += f.bands[0][0][t] * f.bands[0][0][t];
        ASSERT_EQ(f.bands[1][0][t], 0.0f) << t;
        ASSERT_EQ(f.bands[2][1][t], 0.0f) << t;
    }
    // This is a sum of squares over 4096 samples, so 100 asks for a mean square of about 0.024. It
    // shows that band 0 carries signal without tying it to a waveform.
    EXPECT_GT(energy, 100.0);
}

TEST(CrossOver, LatencyIsWhatAnImpulseTakesThroughTheBands)
{
    struct Case {
        const char* what;
        unsigned type;
        unsigned bands;
        unsigned bufferSize;
        uint32_t latency;
    };
    // The digital latency here is the buffer size plus 510: 128 gives 638 and 8192 gives 8702.
    // With one band it is zero whatever the buffer size.
    const Case cases[] = {
        {"analog", 0, 2, 3, 0},
        {"hybrid, two bands at 1 kHz", 2, 2, 3, 384},
        {"digital at 8192", 1, 2, 6, 8702},
        {"digital at 128", 1, 4, 0, 638},
        {"digital, one band", 1, 1, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.type);
        f.SetEnum(CrossOver::kBufferSize, c.bufferSize);
        f.SetEnum(CrossOver::kBandCount, c.bands);
        f.SetCutoffs({1000.0f, 4000.0f, 10000.0f});
        EXPECT_EQ(f.element->GetLatency(0), c.latency);
        f.element->DispatchParamChanges();  // the UI copies follow
        EXPECT_EQ(f.element->GetLatency(1), c.latency);
        if (c.type == 0)
            continue;  // the analog bands sum to an all-pass, not to a delay
        // The impulse sits at sample 100 and not at 0, so an output that comes too early can be
        // seen as well. The 4096 samples after the latency leave room for the tails of the bands.
        f.Run(Impulse(c.latency + 4096, 100), 1000);
        // The strict comparison keeps the earliest of equal peaks. For the hybrid case the peak is
        // due at 100 + 384 = 484.
        size_t peak = 0;
        for (size_t t = 0; t < c.latency + 4096; ++t)
            if (std::abs(f.BandSum(t)) > std::abs(f.BandSum(peak)))
                peak = t;
        EXPECT_EQ(peak, 100 + c.latency);
        EXPECT_NEAR(f.BandSum(peak), 1.0, 1e-3);
    }
}

TEST(CrossOver, HybridBandsSumToTheInputDelayedByTheLatency)
{
    Fixture f(2);
    f.SetCutoffs({200.0f, 1500.0f, 8000.0f});
    const uint32_t latency = f.element->GetLatency(0);
    // The hybrid latency is the sum of the stages' direct delays but at least 8 ms, so 384 is its
    // lower limit at this rate.
    ASSERT_GE(latency, 384u);
    const std::vector<float> input = DSPTest::Noise(8192, 9, 0.5f);
    f.Run(input, 700);
    for (size_t t = latency; t < input.size(); ++t)
        ASSERT_NEAR(f.BandSum(t, 1), input[t - latency], 1e-5) << t;
}

TEST(CrossOver, NoLatencyNoticeBeforeConstructionEndsNorForAnUnchangedValue)
{
    Fixture f(1);
    // 1534 is the latency of the digital type at the default buffer size, index 3. The constructor
    // has settled on it without telling the host.
    EXPECT_EQ(f.element->GetLatency(0), 1534u);
    EXPECT_EQ(f.host.latencyNotes, 0);
    f.SetEnum(CrossOver::kBufferSize, 6);
    EXPECT_EQ(f.host.latencyNotes, 1);
    // A cut-off moves the filters but not the latency, so the host must not hear of it and the
    // count stays at 1.
    f.SetFloat(CrossOver::kCutoff1, 150.0f);
    EXPECT_EQ(f.host.latencyNotes, 1);
    f.SetEnum(CrossOver::kType, 0);
    EXPECT_EQ(f.host.latencyNotes, 2);
    EXPECT_EQ(f.element->GetLatency(0), 0u);
}

TEST(CrossOver, ACutoffChangeDuringACrossfadeRestartsItInTheSameSet)
{
    Fixture f;
    f.Run(DSPTest::Noise(512, 1, 0.5f));  // the crossfade of construction is dropped
    EXPECT_EQ(f.element->GetCrossfadeRemaining(), 0u);
    const unsigned before = f.element->GetActiveSetIndex();
    // A change outside a crossfade goes to the set that is not in use. That set becomes the active
    // one, and the previous one keeps running as the source of the fade.
    f.SetFloat(CrossOver::kCutoff1, 200.0f);
    const unsigned active = f.element->GetActiveSetIndex();
    EXPECT_NE(active, before);
    EXPECT_EQ(f.element->GetCrossfadeRemaining(), 70u);
    f.Run(DSPTest::Noise(20, 2, 0.5f));
    // The fade counts samples and not blocks: 70 - 20 leaves 50.
    EXPECT_EQ(f.element->GetCrossfadeRemaining(), 50u);
    // The previous set is still needed while the fade runs, so a further change designs the active
    // set again and starts the count over at 70. Switching sets here would overwrite the filters
    // being faded out.
    f.SetFloat(CrossOver::kCutoff1, 300.0f);
    EXPECT_EQ(f.element->GetActiveSetIndex(), active);
    EXPECT_EQ(f.element->GetCrossfadeRemaining(), 70u);
    // 100 samples are more than the 70 that remain, so the count must stop at zero inside the
    // block and not wrap.
    f.Run(DSPTest::Noise(100, 3, 0.5f));
    EXPECT_EQ(f.element->GetCrossfadeRemaining(), 0u);
}

TEST(CrossOver, TheCrossfadeStartsFromThePreviousSetAndResetEndsIt)
{
    const std::vector<float> input = DSPTest::Noise(4096, 4, 0.5f);
    // The same element twice: one switches its cut-off at a block boundary.
    Fixture steady;
    Fixture switched;
    steady.Run(input);
    switched.Run(input);
    // Both elements have processed the same input up to this point, so any later difference comes
    // from the new cut-off.
    steady.Run(input, 256);
    switched.SetFloat(CrossOver::kCutoff1, 400.0f);
    switched.Run(input, 256);
    // The first output samples are the previous filters' and the fade moves away from them.
    EXPECT_NEAR(switched.bands[0][0][0], steady.bands[0][0][0], 1e-4);
    double late = 0.0;
    // The window starts at 200, well after the 70-sample fade, where the new filters play alone.
    for (size_t t = 200; t < 256; ++t)
        late = std::max(late, std::abs(double(switched.bands[0][0][t]) - steady.bands[0][0][t]));
    EXPECT_GT(late, 1e-3);

    Fixture reset;
    reset.Run(input);
    reset.SetFloat(CrossOver::kCutoff1, 400.0f);
    ASSERT_GT(reset.element->GetCrossfadeRemaining(), 0u);
    // Reset drops the filter history and the running fade but keeps the parameters. That is why
    // the comparison is with a new element set to 400 Hz and not with one at the default.
    reset.element->Reset();
    EXPECT_EQ(reset.element->GetCrossfadeRemaining(), 0u);
    EXPECT_EQ(reset.element->GetCrossfadeHold(), 0u);
    // From silence, the new filters alone: a fresh element at 400 Hz gives the same.
    Fixture fresh;
    fresh.SetFloat(CrossOver::kCutoff1, 400.0f);
    fresh.Run(input);
    reset.Run(input);
    for (size_t t = 0; t < input.size(); t += 13)
        ASSERT_NEAR(reset.bands[0][0][t], fresh.bands[0][0][t], 1e-6) << t;
}

// A NaN that the previous filter set runs through during a crossfade does not wait in it for the
// next change, which makes that set the active one again.
TEST(CrossOver, ANaNDuringACrossfadeDoesNotComeBackWithTheNextChange)
{
    for (unsigned type : {0u, 2u}) {
        SCOPED_TRACE(type);
        Fixture f(type);
        f.Run(DSPTest::Noise(2048, 5, 0.5f));
        f.SetFloat(CrossOver::kCutoff1, 150.0f);
        ASSERT_GT(f.element->GetCrossfadeRemaining(), 0u);
        std::vector<float> hit = DSPTest::Noise(1024, 6, 0.5f);
        // Sample 10 lies inside the 70-sample fade, so both filter sets receive the NaN. In a
        // recursive filter it would stay in the state for good unless the state is cleared.
        hit[10] = std::numeric_limits<float>::quiet_NaN();
        f.Run(hit);
        ASSERT_EQ(f.element->GetCrossfadeRemaining(), 0u);
        f.Run(DSPTest::Noise(2048, 7, 0.5f));
        // This change brings back the set that was faded out above, with the other one as the
        // source of the fade. Finite output from the first sample on needs both sets to have
        // recovered.
        f.SetFloat(CrossOver::kCutoff1, 160.0f);
        f.Run(DSPTest::Noise(4096, 8, 0.5f));
        for (unsigned k = 0; k < 4; ++k)
            for (unsigned c = 0; c < kChannels; ++c)
                for (size_t t = 0; t < 4096; ++t)
                    ASSERT_TRUE(std::isfinite(f.bands[k][c][t])) << k << " " << c << " " << t;
    }
}

TEST(CrossOver, ABandCountEditPostsTheCutoffsSorted)
{
    Fixture f;
    // The element starts with four bands, so the count is lowered first to make the later step to
    // four a real change.
    f.SetEnum(CrossOver::kBandCount, 1, 1);
    f.SetCutoffs({10000.0f, 2000.0f, 120.0f}, 1);
    f.host.busy = true;  // queued for the processing thread
    f.SetEnum(CrossOver::kBandCount, 4, 1);
    // The UI copy is sorted as soon as the edit is made, while the processing side still has to
    // wait for the next block.
    EXPECT_EQ(f.element->Values(1).cutoffs, (std::array<float, 3>{120.0f, 2000.0f, 10000.0f}));
    EXPECT_TRUE(f.element->HasPendingUpdate(CrossOver::kCutoff1));
    // One block is enough to take the queued commands. Count and cut-offs arrive together, so the
    // processing side ends up with four valid bands.
    f.Run(DSPTest::Noise(64, 1));
    const DSP::CrossOver::CrossOverValues values = f.element->Values(0);
    EXPECT_EQ(values.bandCount, 4u);
    EXPECT_EQ(values.cutoffs, (std::array<float, 3>{120.0f, 2000.0f, 10000.0f}));
    EXPECT_EQ(f.element->EffectiveBandCount(0), 4u);
    for (unsigned index : CrossOver::kCommandParams)
        EXPECT_FALSE(f.element->HasPendingUpdate(index)) << index;
}

TEST(CrossOver, UIEditsDrawTheCurvesAndSilenceTheBandsAboveTheEffectiveCount)
{
    Fixture f;
    int emitted = 0;
    auto owner = std::make_shared<int>(0);
    f.element->CurvesChanged().ConnectOwned(owner, [&emitted] { ++emitted; });
    std::vector<float>& frequencies = f.element->GetDisplayFrequencies();
    // Every point of the display grid is set to the cut-off, so element 0 of a curve is the level
    // there. This has to come before the edits, because the curves are computed from these
    // frequencies.
    std::fill(frequencies.begin(), frequencies.end(), 1000.0f);
    f.SetEnum(CrossOver::kBandCount, 2, 1);
    f.SetFloat(CrossOver::kCutoff1, 1000.0f, 1);
    f.Run(DSPTest::Noise(64, 1));
    EXPECT_GT(emitted, 0);
    EXPECT_NEAR(f.element->GetCurve(0)[0], -6.02, 0.01);
    EXPECT_NEAR(f.element->GetCurve(1)[0], -6.02, 0.01);

    // Decreasing cut-offs: one effective band, the others drawn silent up to the band count.
    f.SetEnum(CrossOver::kBandCount, 4, 1);
    // A band count edit sorts the cut-offs and a cut-off edit does not, so this line must follow
    // the count. It leaves {1000, 500, 10000}, which forms one band.
    f.SetFloat(CrossOver::kCutoff2, 500.0f, 1);
    f.Run(DSPTest::Noise(64, 1));
    EXPECT_EQ(f.element->EffectiveBandCount(0), 1u);
    EXPECT_NEAR(f.element->GetCurve(0)[0], 0.0, 1e-4);
    for (unsigned k = 1; k < 4; ++k)
        EXPECT_EQ(f.element->GetCurve(k)[0], -400.0f) << k;

    // Puts the cut-offs back in rising order before the type changes, so the digital curve is
    // again drawn for a split at 1000 Hz.
    f.SetFloat(CrossOver::kCutoff2, 4000.0f, 1);
    f.SetEnum(CrossOver::kType, 1, 1);
    f.Run(DSPTest::Noise(64, 1));
    EXPECT_NEAR(f.element->GetCurve(0)[0], -6.02, 0.5);
    EXPECT_EQ(f.element->GetLatency(0), 1534u);
}

TEST(CrossOver, ProcessingSideChangesRedrawTheCurvesWhenTheUICopiesFollow)
{
    Fixture f;
    std::vector<float>& frequencies = f.element->GetDisplayFrequencies();
    std::fill(frequencies.begin(), frequencies.end(), 700.0f);
    f.SetEnum(CrossOver::kBandCount, 2);
    f.SetFloat(CrossOver::kCutoff1, 700.0f);  // automation: no command, no curve yet
    // -400 is the value for silence, and it is still there because a processing-side change draws
    // nothing by itself.
    EXPECT_EQ(f.element->GetCurve(0)[0], -400.0f);
    f.element->DispatchParamChanges();
    EXPECT_NEAR(f.element->GetCurve(0)[0], -6.02, 0.01);
    EXPECT_NEAR(f.element->GetCurve(1)[0], -6.02, 0.01);
}

TEST(CrossOver, ProcessingAllocatesNothingThroughSetSwitchesAndTypeChanges)
{
    Fixture f;
    EXPECT_GE(f.host.GetMemoryStack().GetSize(), f.element->GetExtraScratchBytes());
    f.host.busy = true;
    const std::vector<float> input = DSPTest::Noise(8192, 8, 0.5f);
    std::vector<float> left = input;
    std::vector<float> right = input;
    float* channels[] = {left.data(), right.data()};
    // The first entry keeps the default type. The others go from analog to hybrid, to digital, to
    // analog, to digital and to hybrid, so the switches start from different states.
    const unsigned types[] = {0, 2, 1, 0, 1, 2};
    for (unsigned round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // A UI edit designs on this thread; its command runs at the next block.
        f.SetFloat(CrossOver::kCutoff1 + round % 3, 300.0f + 700.0f * round, 1);
        // Counting starts after the UI edit and the trace message, which may allocate. From here
        // to the check everything belongs to the processing side and has to manage with reserved
        // memory.
        TestSupport::AllocationCounter counter;
        f.element->Process(512, channels);
        f.SetFloat(CrossOver::kCutoff1, 150.0f + 10.0f * round);  // a processing-side set switch
        f.SetEnum(CrossOver::kType, types[round]);
        // The count runs through 2, 3, 4 and again 2, 3, 4, so it changes along with the type in
        // every round.
        f.SetEnum(CrossOver::kBandCount, 2 + round % 3);
        // A long block and then a short one after the switches cover a fade that ends inside a
        // block as well as the steady state after it.
        f.element->Process(8192, channels);
        f.element->Process(100, channels);
        f.element->Reset();
        EXPECT_EQ(counter.Count(), 0u);
        // Temporary memory taken during a block must be given back by its end, or the host's stack
        // would fill up from round to round.
        EXPECT_EQ(f.host.GetUsedProcessingMemory(), 0u);
    }
}

}  // namespace
