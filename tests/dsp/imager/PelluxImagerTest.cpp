/*
 * Builds a PelluxImager inside a Fixture and checks its parameter layout, the forwarding of values
 * to its children, its bypass fades, its latency and its crossover switching. The module owns a
 * crossover wrapper, whose band chain holds one imager per band, as well as an adaptation and two
 * level meters. Values written on kDSPSide can be checked right away, while those written on
 * kUISide are posted and may need a block to arrive. Crossover type and buffer size apply at once
 * before the first block or after a reset; once audio runs, a type change goes through a fade.
 * Audio tests use seeded noise, so an input can be generated again for comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dsp/crossover/CrossOver.h"
#include "dsp/imager/Imager.h"
#include "dsp/imager/PelluxImager.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ParamRowCheck.h"
#include "tests/support/TestElementHost.h"
#include "tests/support/TestSignals.h"

namespace {

using DSP::ElementParamValue;
using DSP::kDSPSide;
using DSP::kUISide;
using DSP::PelluxImager;
using DSPTest::ParamRow;

// A host that counts the refresh requests of band changes.
class RefreshCountingHost : public DSPTest::TestHost {
public:
    // Building a module or changing a band may add to this, so tests compare it with an earlier
    // reading or just ask for more than zero.
    int refreshes = 0;
    void RequestDeferredRefresh() override { ++refreshes; }
};

// At this rate 48 samples are 1 ms, the unit in which the fade tests count.
constexpr float kRate = 48000.0f;

// Built as the instance builds its modules: while the host initializes, so that the scratch of
// the bypass crossfade is reserved.
struct Fixture {
    // The comma expression switches the host to initializing before the imager's constructor runs
    // and then passes its address. It has to sit in the initializer list, because the constructor
    // body runs after the imager is built.
    explicit Fixture(unsigned bands = 1, std::optional<unsigned> mode = 1u)
        : imager((host.SetInitializing(true), &host), "Stereo Imager", kRate, 2, bands, mode)
    {
        host.SetInitializing(false);
    }
    // Band b's imager.
    DSP::ElementDispatcher& BandImager(unsigned b = 0)
    {
        return *imager.GetCrossoverWrapper().GetBandChain().GetSubElements().at(b);
    }
    DSP::ElementDispatcher& Crossover() { return imager.GetCrossoverWrapper().GetCrossover(); }
    // One block of stereo noise through the module; the output stays in left and right.
    void Run(unsigned frames, unsigned seed = 1)
    {
        // The right channel takes its seed 1000 higher, so the channels differ. The same seed
        // gives the same noise again, which lets a test rebuild the input after Process has
        // overwritten it.
        left = DSPTest::Noise(frames, seed, 0.5f);
        right = DSPTest::Noise(frames, seed + 1000, 0.5f);
        float* channels[] = {left.data(), right.data()};
        imager.Process(frames, channels);
    }
    // Sum of squares over both channels of the last block. It is exactly 0.0 only when every
    // sample is zero, so it can serve as a test for true silence.
    double Energy() const
    {
        double sum = 0.0;
        for (size_t i = 0; i < left.size(); ++i)
            sum += double(left[i]) * left[i] + double(right[i]) * right[i];
        return sum;
    }

    // Must stay declared ahead of the imager: members are built in this order and destroyed in
    // reverse, so the host exists for the imager's whole life.
    RefreshCountingHost host;
    PelluxImager imager;
    std::vector<float> left, right;
};

// Names count bands in two ways: Width Percent and Band Delay start at Band 1, while Bypass, Solo
// and Active start at Band 0. With one band, Num Bands is confined to 1, yet three cutoffs and
// four Active Band entries are still registered.
TEST(PelluxImager, OneBandLayoutOfTheModuleAndItsBase)
{
    Fixture f;
    const ParamRow rows[] = {
        {0, "SmoothVectorscope Mode", 'e', 0, 2, 1, 0, nullptr, "Rectangular", "PolarPeak"},
        {1, "Currently Visible Meter", 'e', 0, 2, 2, 0, nullptr, "Crossover View", "Correlation Trace"},
        {2, "Enable Crossover Learn", 'b', 0, 1, 0},
        {3, "Enable Stereoizer", 'b', 0, 1, 0},
        {4, "Stereoizer Mode", 'e', 0, 1, 1, 0, nullptr, "Haas", "Velvet"},
        {5, "Prevent Antiphase", 'b', 0, 1, 0},
        {6, "Stereoizer Delay", 'f', 1, 20, 6, 0, "ms"},
        {7, "Module Amount", 'f', 0, 200, 100},
        {8, "Crossover Cutoff 1", 'f', 20, 20000, 140, 0, "Hz"},
        {9, "Crossover Cutoff 2", 'f', 20, 20000, 2000, 0, "Hz"},
        {10, "Crossover Cutoff 3", 'f', 20, 20000, 10000, 0, "Hz"},
        {11, "Num Bands", 'e', 1, 1, 1, 0, nullptr, "Band 1", "Band 1"},
        {12, "Crossover Type", 'e', 0, 2, 2, 0, nullptr, "Analog", "Hybrid"},
        {13, "Crossover Buffer Size", 'e', 0, 6, 3, 0, nullptr, "128", "8192"},
        {14, "Crossover Q", 'f', 1, 40, 5},
        {15, "Link All Bands", 'b', 0, 1, 0},
        {16, "Active Band", 'e', 0, 3, 0, 0, nullptr, "Band 1", "Band 4"},
        {17, "Band 1 Width Percent", 'f', -100, 100, 0, 0, "%"},
        {18, "Band 1 Band Delay", 'f', -30, 30, 0},
        {19, "Band 0 Bypass", 'b', 0, 1, 0},
        {20, "Band 0 Solo", 'b', 0, 1, 0},
        {21, "Band 0 Active", 'b', 0, 1, 1},
        {22, "Solo", 'b', 0, 1, 0, 2},
        {23, "Solo Mute", 'b', 0, 1, 0, 2},
        {24, "Bypass", 'b', 0, 1, 0, 0},
        {25, "Global Bypass", 'b', 0, 1, 0, 2},
        {26, "Preset Changing Bypass", 'b', 0, 1, 0, 2},
        {27, "Auto Gain Enable", 'b', 0, 1, 0, 1},
    };
    EXPECT_EQ(f.imager.GetNumParams(), 28u);
    DSPTest::ExpectParamRows(f.imager, rows);
}

// The per-band rows are grouped by kind, not by band: widths at 17 to 20, delays at 21 to 24, then
// bypasses, solos and active flags. Five kinds for four bands take 20 rows, so Solo lands at 17 +
// 20 = 37. Only band 0 starts active.
TEST(PelluxImager, FourBandsInterleaveThePerBandParameters)
{
    Fixture f(4);
    const ParamRow rows[] = {
        {11, "Num Bands", 'e', 1, 4, 4, 0, nullptr, "Band 1", "Band 4"},
        {17, "Band 1 Width Percent", 'f', -100, 100, 0},
        {20, "Band 4 Width Percent", 'f', -100, 100, 0},
        {21, "Band 1 Band Delay", 'f', -30, 30, 0},
        {25, "Band 0 Bypass", 'b', 0, 1, 0},
        {28, "Band 3 Bypass", 'b', 0, 1, 0},
        {32, "Band 3 Solo", 'b', 0, 1, 0},
        {33, "Band 0 Active", 'b', 0, 1, 1},
        {34, "Band 1 Active", 'b', 0, 1, 0},
        {36, "Band 3 Active", 'b', 0, 1, 0},
        {37, "Solo", 'b', 0, 1, 0, 2},
        {42, "Auto Gain Enable", 'b', 0, 1, 0, 1},
    };
    EXPECT_EQ(f.imager.GetNumParams(), 43u);
    DSPTest::ExpectParamRows(f.imager, rows);
}

TEST(PelluxImager, EveryBandCountRegistersWithoutGaps)
{
    struct Case {
        unsigned bands;
        unsigned solo;
    };
    // Solo follows the per-band rows, at 17 + 5 * bands: 22 for one band, 37 for four. Requests
    // outside 1 to 4 are clamped, so 0 behaves like 1 and 9 like 4.
    const Case cases[] = {{1, 22}, {2, 27}, {3, 32}, {4, 37}, {0, 22}, {9, 37}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bands);
        Fixture f(c.bands);
        // Read back from the module, since the case may hold a count that was clamped.
        const unsigned bands = f.imager.bandCount;
        EXPECT_EQ(f.imager.GetParamIndex("Solo"), c.solo);
        EXPECT_EQ(f.imager.GetNumParams(), c.solo + 6);
        // The active flags are the last of the five groups. With four bands, Band 3 Active is at
        // 17 + 16 + 3 = 36, right before Solo at 37.
        EXPECT_EQ(f.imager.GetParamIndex(String("Band %1 Active").Arg(bands - 1)), 17 + 4 * bands + bands - 1);
        // Going from index to name and back must return the same index, which fails if two
        // parameters share a name or a row is left unnamed.
        for (unsigned i = 0; i < f.imager.GetNumParams(); ++i)
            EXPECT_EQ(f.imager.GetParamIndex(f.imager.GetParamName(i)), i);
    }
}

TEST(PelluxImager, NamesItsBandCountAndCutoffParameters)
{
    Fixture f;
    EXPECT_EQ(f.imager.GetNumBandsParamName(), String("Num Bands"));
    // The argument counts from zero while the name counts from one.
    EXPECT_EQ(f.imager.GetCrossoverParamName(0), String("Crossover Cutoff 1"));
    EXPECT_EQ(f.imager.GetCrossoverParamName(1), String("Crossover Cutoff 2"));
    EXPECT_FALSE(f.imager.AcceptsSetup(44100.0f, 2));
}

TEST(PelluxImager, StereoizerModeDefaultComesFromConstruction)
{
    struct Case {
        std::optional<unsigned> mode;
        unsigned expected;
    };
    // Leaving the mode out gives the same result as passing 0, the "Haas" entry. Fixture itself
    // defaults to 1, so tests that need the other mode pass it explicitly.
    const Case cases[] = {{std::nullopt, 0}, {0u, 0}, {1u, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Fixture f(1, c.mode);
        EXPECT_EQ(f.imager.GetEnumValue(kUISide, "Stereoizer Mode"), c.expected);
        EXPECT_EQ(f.imager.GetStereoizerMode(), c.expected);
    }
}

// The comparison is exact, so trimming the blank at the end of either name would fail here.
TEST(PelluxImager, PreElementMeterNameKeepsItsTrailingBlank)
{
    Fixture f;
    EXPECT_EQ(f.imager.GetPreElementMeter().GetName(), String("Stereo Imager Pre Element Level Meter "));
    EXPECT_EQ(f.imager.GetPostElementMeter().GetName(), String("Stereo Imager Post Element Level Meter "));
}

TEST(PelluxImager, ActivityFollowsEveryBypassAndSoloMute)
{
    struct Case {
        const char* name;
        bool active;
    };
    // Solo itself leaves the module active; Solo Mute is what silences its processing. Auto Gain
    // Enable is listed to show that not every switch counts as a bypass.
    const Case cases[] = {
        {"Bypass", false},    {"Global Bypass", false}, {"Preset Changing Bypass", false},
        {"Solo Mute", false}, {"Solo", true},           {"Auto Gain Enable", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        EXPECT_TRUE(f.imager.IsActive(0));
        f.imager.SetParamValue(kDSPSide, c.name, ElementParamValue(true));
        EXPECT_EQ(f.imager.IsActive(0), c.active);
        // The editor's side has not been told.
        EXPECT_TRUE(f.imager.IsActive(1));
        f.imager.SetParamValue(kDSPSide, c.name, ElementParamValue(false));
        EXPECT_TRUE(f.imager.IsActive(0));
    }
}

// A module switched inactive before its first block (a session restored bypassed, the DSP set's
// global bypass or solo) gives its input bit for bit from the first sample; a later switch
// fades over the framework's 10 ms both ways.
TEST(PelluxImager, InactiveBeforeTheFirstBlockGivesTheInputAtOnceAndLaterSwitchesFade)
{
    constexpr unsigned kBlock = 1024;  // longer than the 480-sample fade
    for (const char* name : {"Bypass", "Global Bypass", "Preset Changing Bypass", "Solo Mute"}) {
        SCOPED_TRACE(name);
        Fixture f;
        // Full width and the stereoizer make the processed signal differ from the input, so a
        // frame equal to the input can be told from a processed one.
        f.imager.SetParamValue(kUISide, "Band 1 Width Percent", ElementParamValue(100.0f));
        f.imager.SetParamValue(kUISide, "Enable Stereoizer", ElementParamValue(true));
        f.imager.SetParamValue(kUISide, name, ElementParamValue(true));
        unsigned seed = 20;
        // One block through the module; answers how many of its frames are the input's.
        auto run = [&]() {
            f.Run(kBlock, seed);
            // Run has already overwritten its buffers with the output, so the input is generated
            // again from the same seeds.
            const std::vector<float> inLeft = DSPTest::Noise(kBlock, seed, 0.5f);
            const std::vector<float> inRight = DSPTest::Noise(kBlock, seed + 1000, 0.5f);
            ++seed;
            unsigned same = 0;
            for (unsigned i = 0; i < kBlock; ++i)
                same += f.left[i] == inLeft[i] && f.right[i] == inRight[i];
            return same;
        };
        EXPECT_EQ(run(), kBlock);
        EXPECT_EQ(run(), kBlock);
        f.imager.SetParamValue(kUISide, name, ElementParamValue(false));
        // The fade back starts from the input: its first frame still is the input.
        const unsigned fadingIn = run();
        EXPECT_GE(fadingIn, 1u);
        // A few frames may still round to the input while the processed share is tiny, hence a
        // small range instead of exactly one.
        EXPECT_LT(fadingIn, 10u);
        EXPECT_EQ(run(), 0u);
        f.imager.SetParamValue(kUISide, name, ElementParamValue(true));
        // The fade takes the first 480 frames and the remaining 1024 - 480 = 544 must equal the
        // input bit for bit.
        EXPECT_EQ(run(), kBlock - 480) << "fades out from the processed signal";
        EXPECT_EQ(f.imager.GetCrossfadeRamp().GetState(), DSP::CrossfadeRamp::State::Dry);
    }
}

// The editor's side answers from its own value at once, while the processing side stays active
// until the posted change reaches it.
TEST(PelluxImager, EditorSideActivityReadsTheEditorValues)
{
    Fixture f;
    f.host.busy = true;  // keeps the posted value away from the processing side
    f.imager.SetParamValue(kUISide, "Solo Mute", ElementParamValue(true));
    EXPECT_FALSE(f.imager.IsActive(1));
    EXPECT_TRUE(f.imager.IsActive(0));
    f.host.busy = false;
}

// Every forwarded parameter reaches the child that processes it, on the side it was set on.
TEST(PelluxImager, ForwardedParametersReachTheirChildren)
{
    struct Case {
        const char* name;
        ElementParamValue value;
        // 'i' band b's imager, 'c' the crossover, 'a' the adaptation, 'w' the wrapper.
        char child;
        const char* childName;
        unsigned band;
    };
    // Each band's imager names its parameters as if it were the first band. Band 3 Width Percent
    // on the module therefore arrives as Band 1 Width Percent in the imager at index 2. The
    // cutoffs lose their "Crossover" prefix on the way, and the wrapper's names stay the same.
    const Case cases[] = {
        {"Enable Crossover Learn", ElementParamValue(true), 'a', "Enable", 0},
        {"Enable Stereoizer", ElementParamValue(true), 'i', "Enable Stereoizer", 0},
        {"Enable Stereoizer", ElementParamValue(true), 'i', "Enable Stereoizer", 3},
        {"Prevent Antiphase", ElementParamValue(true), 'i', "Prevent Antiphase", 2},
        {"Stereoizer Delay", ElementParamValue(12.5f), 'i', "Stereoizer Delay", 1},
        {"Module Amount", ElementParamValue(150.0f), 'i', "Module Amount", 3},
        {"Crossover Cutoff 2", ElementParamValue(3000.0f), 'c', "Cutoff 2", 0},
        {"Crossover Q", ElementParamValue(9.0f), 'c', "Crossover Q", 0},
        {"Band 3 Width Percent", ElementParamValue(55.0f), 'i', "Band 1 Width Percent", 2},
        {"Band 4 Band Delay", ElementParamValue(-4.0f), 'i', "Band 1 Band Delay", 3},
        {"Band 1 Bypass", ElementParamValue(true), 'w', "Band 1 Bypass", 0},
        {"Band 2 Solo", ElementParamValue(true), 'w', "Band 2 Solo", 0},
        {"Band 2 Active", ElementParamValue(true), 'w', "Band 2 Active", 0},
    };
    for (unsigned side : {kDSPSide, kUISide}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " to band " + std::to_string(c.band) + " side " + std::to_string(side));
            // Four bands, because the table addresses imagers up to index 3.
            Fixture f(4);
            // A letter other than 'i', 'c' or 'a' selects the wrapper, and the band number matters
            // just for 'i'. The cast gives the branches a common type.
            DSP::ElementDispatcher& child = c.child == 'i'   ? f.BandImager(c.band)
                                            : c.child == 'c' ? f.Crossover()
                                            : c.child == 'a'
                                                ? static_cast<DSP::ElementDispatcher&>(f.imager.GetAdaptation())
                                                : f.imager.GetCrossoverWrapper();
            f.imager.SetParamValue(side, c.name, c.value);
            // The checks read the processing side, so a value set by the editor needs a block to
            // be taken over. Zero frames are enough for that, and no channel buffers are needed.
            if (side == kUISide)
                f.imager.Process(0, nullptr);
            if (c.value.Holds<float>())
                EXPECT_FLOAT_EQ(child.GetFloatValue(kDSPSide, c.childName), c.value.Get<float>());
            else
                EXPECT_EQ(child.GetBoolValue(kDSPSide, c.childName), c.value.Get<bool>());
        }
    }
}

TEST(PelluxImager, ChildrenStartAtTheModulesDefaults)
{
    Fixture f(2);
    // Both bands are checked, though only band 0 is active: an inactive band's imager must hold
    // the defaults too.
    for (unsigned b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        EXPECT_FLOAT_EQ(f.BandImager(b).GetFloatValue(kDSPSide, "Stereoizer Delay"), 6.0f);
        EXPECT_FLOAT_EQ(f.BandImager(b).GetFloatValue(kUISide, "Stereoizer Delay"), 6.0f);
    }
    EXPECT_FLOAT_EQ(f.Crossover().GetFloatValue(kDSPSide, "Cutoff 1"), 140.0f);
    EXPECT_FLOAT_EQ(f.Crossover().GetFloatValue(kDSPSide, "Cutoff 3"), 10000.0f);
    // The crossover's own default is Analog; the module's Hybrid and "1024" reach it through the
    // switch callbacks at once, since no block has enabled the switchers yet.
    EXPECT_EQ(f.Crossover().GetEnumValue(kDSPSide, "Type"), 2u);
    EXPECT_EQ(f.Crossover().GetEnumValue(kUISide, "Type"), 2u);
    EXPECT_EQ(f.Crossover().GetEnumValue(kDSPSide, "Buffer Size"), 3u);
    // Only band 0 is on: the crossover splits into one band.
    EXPECT_TRUE(f.imager.GetCrossoverWrapper().GetBoolValue(kDSPSide, "Band 0 Active"));
    EXPECT_FALSE(f.imager.GetCrossoverWrapper().GetBoolValue(kDSPSide, "Band 1 Active"));
    EXPECT_EQ(f.imager.GetCrossoverWrapper().ActiveBandCount(kDSPSide), 1u);
}

// A new module of this product is in Velvet mode from its first block on, with the density it
// asks for through the editor's path.
TEST(PelluxImager, NewModuleStereoizesWithVelvetFromTheFirstBlock)
{
    Fixture f;
    // One block has to run first, because the density is posted by the editor's side and not
    // written directly.
    f.Run(64);
    DSP::ElementDispatcher& imager = f.BandImager();
    EXPECT_EQ(imager.GetEnumValue(kDSPSide, "Sterioze Mode"), 1u);
    EXPECT_FLOAT_EQ(imager.GetFloatValue(kDSPSide, "Sterioze Gain"), 0.25f);
    EXPECT_FLOAT_EQ(imager.GetFloatValue(kDSPSide, "Velvet Density"), 2100.0f);
}

TEST(PelluxImager, StereoizerModeSetsTheImagersModeAndGain)
{
    // Starts in mode 0, where the gain is 1.0. The change to mode 1 must bring 0.25.
    Fixture f(2, 0u);
    DSP::ElementDispatcher& imager = f.BandImager(1);
    EXPECT_EQ(imager.GetEnumValue(kDSPSide, "Sterioze Mode"), 0u);
    EXPECT_FLOAT_EQ(imager.GetFloatValue(kDSPSide, "Sterioze Gain"), 1.0f);
    f.imager.SetParamValue(kDSPSide, "Stereoizer Mode", ElementParamValue(1u));
    EXPECT_EQ(imager.GetEnumValue(kDSPSide, "Sterioze Mode"), 1u);
    EXPECT_FLOAT_EQ(imager.GetFloatValue(kDSPSide, "Sterioze Gain"), 0.25f);
    // Puts in a gain that belongs to neither mode. Going back to mode 0 must then write 1.0 over
    // it, which shows that a mode change sets the gain itself instead of leaving the last value.
    imager.SetParamValue(kDSPSide, "Sterioze Gain", ElementParamValue(1.7f));
    f.imager.SetParamValue(kDSPSide, "Stereoizer Mode", ElementParamValue(0u));
    EXPECT_EQ(f.BandImager(0).GetEnumValue(kDSPSide, "Sterioze Mode"), 0u);
    EXPECT_FLOAT_EQ(imager.GetFloatValue(kDSPSide, "Sterioze Gain"), 1.0f);
}

// At -100 percent both channels become the same signal, so the summed difference must be close to
// zero. The energy check rules out silence, which would pass that test as well.
TEST(PelluxImager, WidthActsOnTheSignalWithoutAllocating)
{
    Fixture f(1, 0u);
    f.imager.SetParamValue(kDSPSide, "Band 1 Width Percent", ElementParamValue(-100.0f));
    // Runs before counting starts, so what the first block sets up is not counted.
    f.Run(512);
    std::vector<float> left = DSPTest::Noise(4096, 5, 0.5f), right = DSPTest::Noise(4096, 6, 0.5f);
    float* channels[] = {left.data(), right.data()};
    TestSupport::AllocationCounter counter;
    // The sizes vary between calls and go down to a single frame, so that a buffer sized after the
    // previous block would show as an allocation. The module is then reset and run again under the
    // same count.
    for (unsigned frames : {512u, 512u, 1u, 64u, 4096u})
        f.imager.Process(frames, channels);
    f.imager.Reset();
    f.imager.Process(0, channels);
    f.imager.Process(4096, channels);
    EXPECT_EQ(counter.Count(), 0u);
    double side = 0.0, energy = 0.0;
    for (size_t i = 0; i < left.size(); ++i) {
        side += std::abs(left[i] - right[i]);
        energy += double(left[i]) * left[i];
    }
    EXPECT_LT(side, 1e-3);
    EXPECT_GT(energy, 1.0);
}

// The adaptation and the wrapper run one after the other, so their latencies add up, both the
// current and the maximum one.
TEST(PelluxImager, LatencyIsTheAdaptationsAndTheWrappers)
{
    Fixture f;
    DSP::CrossoverElementWrapper& wrapper = f.imager.GetCrossoverWrapper();
    EXPECT_EQ(f.imager.GetLatency(kDSPSide), wrapper.GetLatency(kDSPSide) + f.imager.GetAdaptation().GetLatency(0));
    EXPECT_EQ(f.imager.GetMaxLatency(), wrapper.GetMaxLatency() + f.imager.GetAdaptation().GetMaxLatency());
    EXPECT_GT(f.imager.GetMaxLatency(), 0u);
}

TEST(PelluxImager, CrossoverChangesBeforeTheFirstBlockApplyAtOnce)
{
    Fixture f;
    EXPECT_EQ(f.imager.GetCrossoverTypeInForce(), 2u);
    EXPECT_EQ(f.imager.GetCrossoverBufferSizeInForce(), 3u);
    // Building the module may already have reported latency, so later readings are compared with
    // this one.
    const int notes = f.host.latencyNotes;
    f.imager.SetParamValue(kDSPSide, "Crossover Type", ElementParamValue(1u));
    EXPECT_EQ(f.imager.GetCrossoverTypeInForce(), 1u);
    EXPECT_EQ(f.Crossover().GetEnumValue(kDSPSide, "Type"), 1u);
    EXPECT_EQ(f.host.latencyNotes, notes + 1);
    f.Run(64);
    // After a reset the module counts as not yet running: the buffer size applies at once and the
    // switcher does not become busy.
    f.imager.Reset();
    f.imager.SetParamValue(kDSPSide, "Crossover Buffer Size", ElementParamValue(6u));
    EXPECT_EQ(f.imager.GetCrossoverBufferSizeInForce(), 6u);
    EXPECT_EQ(f.Crossover().GetEnumValue(kDSPSide, "Buffer Size"), 6u);
    EXPECT_EQ(f.host.latencyNotes, notes + 2);
    EXPECT_FALSE(f.imager.GetBufferSizeSwitcher().IsBusy());
}

// A type change while audio runs: 30 ms fading out, the switch (with its latency note), 350 ms
// of silence, 150 ms fading in. Two requests within the fade-out apply only the last one.
TEST(PelluxImager, CrossoverTypeChangeFadesOutHoldsAndFadesIn)
{
    Fixture f;
    const unsigned block = 48;  // 1 ms
    // 100 ms of audio first, so that the change below meets a running module and takes the fading
    // path rather than applying at once.
    for (unsigned k = 0; k < 100; ++k)
        f.Run(block, k);
    const double steady = f.Energy();
    ASSERT_GT(steady, 0.0);
    const int notes = f.host.latencyNotes;
    // The first request asks for type 0 and must not take effect. If both were carried out, there
    // would be two latency notes instead of one.
    f.imager.SetParamValue(kDSPSide, "Crossover Type", ElementParamValue(0u));
    f.imager.SetParamValue(kDSPSide, "Crossover Type", ElementParamValue(1u));
    // Milliseconds 0..28: fading, nothing switched yet.
    for (unsigned ms = 0; ms < 29; ++ms) {
        f.Run(block, 200 + ms);
        EXPECT_EQ(f.host.latencyNotes, notes) << ms;
    }
    EXPECT_EQ(f.imager.GetCrossoverTypeInForce(), 2u);
    // The fade-out ends with the 30th millisecond, and the switch runs there: the last request,
    // one latency note.
    f.Run(block, 300);
    EXPECT_LT(f.Energy(), 0.01 * steady);
    EXPECT_EQ(f.imager.GetCrossoverTypeInForce(), 1u);
    EXPECT_EQ(f.Crossover().GetEnumValue(kDSPSide, "Type"), 1u);
    EXPECT_EQ(f.host.latencyNotes, notes + 1);
    // The hold counts from the block after the switch: 350 ms of silence.
    for (unsigned ms = 0; ms < 350; ++ms) {
        f.Run(block, 400 + ms);
        // Compares with exactly 0.0: the hold must be digital silence, not a faint remainder. It
        // stops at the first failure rather than reporting each millisecond.
        ASSERT_EQ(f.Energy(), 0.0) << ms;
    }
    f.Run(block, 800);
    EXPECT_GT(f.Energy(), 0.0);
    EXPECT_EQ(f.imager.GetTypeSwitcher().GetState(), DSP::FadeSwitcher::kFadingIn);
    // 160 blocks leave 10 ms to spare beyond the 150 ms fade.
    for (unsigned ms = 0; ms < 160; ++ms)
        f.Run(block, 900 + ms);
    EXPECT_FALSE(f.imager.GetTypeSwitcher().IsBusy());
    // The limit is loose because the noise and the crossover type both differ from the reference
    // block.
    EXPECT_GT(f.Energy(), 0.2 * steady);
    // The switch asked for the editor's values to be refreshed: once they are, an editor change of
    // the crossover (whose command carries the type) keeps the new type.
    EXPECT_GT(f.host.refreshes, 0);
    f.imager.DispatchParamChanges();
    f.imager.SetParamValue(kUISide, "Crossover Cutoff 1", ElementParamValue(300.0f));
    f.Run(block, 2000);
    EXPECT_FLOAT_EQ(f.Crossover().GetFloatValue(kDSPSide, "Cutoff 1"), 300.0f);
    EXPECT_EQ(f.Crossover().GetEnumValue(kDSPSide, "Type"), 1u);
}

TEST(PelluxImager, ActiveBandsGiveTheCutoffCount)
{
    struct Case {
        unsigned bands;
        std::vector<unsigned> switchedOn;
        std::vector<unsigned> switchedOff;
        unsigned expected;
    };
    // The expected count is the number of active bands minus one, and not below zero. Band 0
    // starts on, so switching on 1, 2 and 3 gives four bands and 3 cutoffs. Band 2 alone gives 0,
    // and so does a module with no active band.
    const Case cases[] = {
        {1, {}, {}, 0}, {1, {}, {0}, 0}, {4, {}, {}, 0}, {4, {1, 2, 3}, {}, 3}, {4, {2}, {0}, 0}, {4, {1}, {}, 1},
    };
    for (const Case& c : cases) {
        // Packs the case into one number: 403 stands for four bands and three expected cutoffs.
        SCOPED_TRACE(c.bands * 100 + c.expected);
        Fixture f(c.bands);
        const int refreshes = f.host.refreshes;
        // Bands are switched on before others are switched off, so the case with band 2 alone does
        // not pass through a state without active bands.
        for (unsigned b : c.switchedOn)
            f.imager.SetParamValue(kDSPSide, String("Band %1 Active").Arg(b), ElementParamValue(true));
        for (unsigned b : c.switchedOff)
            f.imager.SetParamValue(kDSPSide, String("Band %1 Active").Arg(b), ElementParamValue(false));
        EXPECT_EQ(f.imager.GetActiveCutoffCount(), c.expected);
        EXPECT_EQ(f.imager.GetAdaptation().GetEnumValue(kDSPSide, "Num Cutoffs"), c.expected);
        // Each change asks for a refresh of the editor's values (the wrapper asks too).
        EXPECT_GE(f.host.refreshes - refreshes, static_cast<int>(c.switchedOn.size() + c.switchedOff.size()));
    }
}

TEST(PelluxImager, BypassSwitchesTheMetersUnlessAutoGainKeepsThemRunning)
{
    Fixture f;
    // Checks that both meters agree before returning their common state, so each call below covers
    // the pair.
    auto metersBypassed = [&f] {
        const bool pre = f.imager.GetPreElementMeter().IsBypassed();
        EXPECT_EQ(f.imager.GetPostElementMeter().IsBypassed(), pre);
        return pre;
    };
    EXPECT_FALSE(metersBypassed());
    f.imager.SetParamValue(kDSPSide, "Bypass", ElementParamValue(true));
    EXPECT_TRUE(metersBypassed());
    // Auto gain is switched while the bypass stays on, so the meters must be updated by a change
    // of either switch, not just by the bypass.
    f.imager.SetParamValue(kDSPSide, "Auto Gain Enable", ElementParamValue(true));
    EXPECT_FALSE(metersBypassed());
    f.imager.SetParamValue(kDSPSide, "Auto Gain Enable", ElementParamValue(false));
    EXPECT_TRUE(metersBypassed());
    f.imager.SetParamValue(kDSPSide, "Bypass", ElementParamValue(false));
    EXPECT_FALSE(metersBypassed());
}

// The flag starts cleared and simply returns what was last set.
TEST(PelluxImager, ProcessingFlagIsStored)
{
    Fixture f;
    EXPECT_FALSE(f.imager.GetProcessingFlag());
    f.imager.SetProcessingFlag(true);
    EXPECT_TRUE(f.imager.GetProcessingFlag());
    f.imager.SetProcessingFlag(false);
    EXPECT_FALSE(f.imager.GetProcessingFlag());
}

}  // namespace
