/*
 * Checks a SpectrumUI from outside: the tests feed it made-up spectra and read back its curves,
 * bin-to-column mapping, hold times, dirty rectangles and painted shapes. The fixture owns the
 * frame, a fake result provider, a manual tick clock and the display, and its tests build the
 * display with Make before sending results. Deliver goes through the provider, while Hand calls
 * the display directly, which lets a test stay at the constructor's 44100 Hz, because attaching
 * the provider brings 48000 Hz. Order matters inside a test, since a delivery acts on the state
 * the earlier ones left.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/ParamTypes.h"
#include "dsp/spectrum/SpectrumMeterResult.h"
#include "platform/system/TickCount.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/views/meters/MeterTestSupport.h"
#include "ui/controls/FreqScale.h"
#include "ui/controls/MagScale.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "views/spectrum/SpectrumUI.h"

namespace UI {
namespace {

using Result = DSP::Meter::SpectrumMeter::SpectrumMeterResult;
using Provider = MeterUITest::FakeProvider<Result>;

// A result of `bands` values per channel (an FFT of 2 (bands - 1) points), each channel filled
// by its own function of the bin index.
Result MakeResult(uint32_t bands, float (*mid)(uint32_t), float (*right)(uint32_t) = nullptr)
{
    Result r;
    r.uBands = bands;
    // 513 bands stand for 1024 points and 4097 for 8192; bands must be at least 1, or the
    // subtraction wraps.
    r.uFFTSize = 2 * (bands - 1);
    for (auto* array : {&r.fMidResults, &r.fSideResults, &r.fLeftResults, &r.fRightResults})
        array->assign(bands, 0.0f);
    for (uint32_t i = 0; i < bands; ++i) {
        // Mid and left get the same values, side gets half of them, and right stays zero unless a
        // test passes its own function.
        r.fMidResults[i] = mid(i);
        r.fLeftResults[i] = mid(i);
        r.fSideResults[i] = mid(i) * 0.5f;
        r.fRightResults[i] = right != nullptr ? right(i) : 0.0f;
    }
    return r;
}

float Silent(uint32_t)
{
    return 0.0f;
}
float Flat(uint32_t)
{
    return 0.01f;
}

// Members are destroyed in reverse order, so the display goes first, while the frame, provider and
// clock still exist. Keep it last when adding members.
struct SpectrumFixture : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Provider provider{"Spectrum meter stream"};
    TestSupport::ManualTickCount clock{1000};
    Win::ScopedTickClock installed{clock};
    std::unique_ptr<SpectrumUI> display;

    // Replaces any earlier display, so a reference from a previous Make dangles afterwards. With
    // bind false no provider is attached and the sample rate stays at the 44100 Hz passed here.
    SpectrumUI& Make(SpectrumUI::Setup setup = {}, int32_t width = 200, int32_t height = 75, bool bind = true)
    {
        display = std::make_unique<SpectrumUI>(&f.frame, nullptr, "Spectrum", setup, 44100.0f);
        if (bind)
            display->SetResultDelegate(&provider, String(SpectrumUI::kResultName));
        display->SetBounds(0, 0, width, height);
        return *display;
    }
    // Straight to the display, as its mix-in hands a batch on.
    void Hand(const Result& r)
    {
        // The copy ends when this call returns, so what a test reads afterwards has to be the
        // display's own values.
        Result copy = r;
        std::vector<Result*> batch = {&copy};
        display->OnNewResults(batch, MeterResultTag{});
    }
    void Deliver(const Result& r)
    {
        Result copy = r;
        provider.Deliver({&copy});
    }
    // A paint into a recording context; returns its shapes.
    std::vector<std::string> Paint()
    {
        // A new context for each call keeps the shapes of an earlier paint out of the list.
        TestSupport::RecordingDrawContext dc;
        display->Paint(dc);
        return dc.shapes;
    }
    double Row(float amplitude) const
    {
        return display->GetMagScale().DecibelsToPixel(AmplitudeToDecibels(amplitude), false);
    }
};

TEST(SpectrumDisplay, StartsAt200By75WithRoomForTheLargestSpectrum)
{
    TestSupport::FrameOnCanvas f;
    SpectrumUI display(&f.frame, nullptr, "Spectrum", SpectrumUI::Setup(), 44100.0f);
    EXPECT_EQ(display.GetWidth(), 200);
    EXPECT_EQ(display.GetHeight(), 75);
    // No result has arrived yet, so this size comes from construction alone; 4097 is the bin count
    // of an 8192-point transform.
    EXPECT_EQ(display.GetCurveA().size(), 4097u);
    EXPECT_EQ(display.GetCurveMax().size(), 4097u);
    EXPECT_EQ(display.GetChannel(), 0);
    EXPECT_TRUE(display.GetColumnOfBin().empty()) << "nothing to map before a result tells the bin count";
    EXPECT_NE(f.canvas.GetPropertyTypeRegistry().FindType("Spectrum Fill Behavior"), nullptr);
}

TEST_F(SpectrumFixture, LinearBinsBelowAndAboveTheAxisAreMarkedAndNotCounted)
{
    SpectrumUI& d = Make({}, 200, 75, false);
    Hand(MakeResult(4097, Flat));
    ASSERT_EQ(d.GetSampleRate(), 44100.0f);
    const std::vector<int>& columns = d.GetColumnOfBin();
    ASSERT_EQ(columns.size(), 4097u);
    // Bins are 22050 / 4097, about 5.38 Hz, apart. Bins 0 to 3 lie below 20 Hz (bin 3 is at 16.1
    // Hz), bins 4 to 3716 fall into the 200 columns, and bin 3717 is the first above 20000 Hz, so
    // 3713 bins are counted.
    const double binHz = 22050.0 / 4097.0;
    int counted = 0;
    bool seenTop = false;
    for (uint32_t i = 0; i < 4097; ++i) {
        SCOPED_TRACE(i);
        const double hz = i * binHz;
        if (hz < 20.0) {
            EXPECT_EQ(columns[i], -1);
        } else if (hz >= 20000.0) {
            // The first bin past the top gets column 200 and the later ones 221, which is outside
            // the 220 entries of the per-column array checked below.
            EXPECT_EQ(columns[i], seenTop ? 200 + 21 : 200);
            seenTop = true;
        } else {
            EXPECT_GE(columns[i], 0);
            EXPECT_LT(columns[i], 200);
            ++counted;
        }
    }
    EXPECT_TRUE(seenTop);
    const std::vector<uint32_t>& perColumn = d.GetBinsPerColumn();
    ASSERT_EQ(perColumn.size(), 220u);
    // An equal sum shows that the bins marked -1, 200 or 221 added nothing to a column.
    EXPECT_EQ(std::accumulate(perColumn.begin(), perColumn.end(), 0), counted);
    EXPECT_EQ(perColumn[200], 0u) << "the first bin at the top is not counted";
    EXPECT_EQ(d.GetPeakHoldY().size(), 220u);
    EXPECT_EQ(d.GetPeakHoldY()[0], 150) << "two heights down: every hold starts expired";
}

TEST_F(SpectrumFixture, BandTypesMapTheirBandFrequencies)
{
    struct Case {
        unsigned type;
        size_t bands;
        unsigned drawnBars;
    };
    // The result has 32 bands each time, yet the mapping has 32, 26 or 11 entries, so its size
    // follows the type and not the result. Fewer bars are drawn than bands are mapped, for example
    // 25 of 26 for type 2.
    for (const Case c : {Case{1, 32, 30}, Case{2, 26, 25}, Case{3, 11, 10}}) {
        SCOPED_TRACE(c.type);
        Controller::EnumParamMemory type(c.type, value_range<unsigned int>(0, 3));
        SpectrumUI::Setup setup;
        setup.typeController = &type;
        SpectrumUI& d = Make(setup);
        Deliver(MakeResult(32, Flat));
        EXPECT_EQ(d.GetMappedType(), static_cast<int>(c.type));
        ASSERT_EQ(d.GetColumnOfBin().size(), c.bands);
        EXPECT_EQ(d.GetColumnOfBin().front(), 0);
        EXPECT_EQ(d.GetColumnOfBin().back(), 199) << "clamped to the last column";
        const std::vector<std::string> shapes = Paint();
        // Calling rfind with position 0 tests for a prefix. Each bar is expected as one fill and
        // one frame.
        const auto fills = std::count_if(shapes.begin(), shapes.end(),
                                         [](const std::string& s) { return s.rfind("rect fill", 0) == 0; });
        const auto frames = std::count_if(shapes.begin(), shapes.end(),
                                          [](const std::string& s) { return s.rfind("rect frame", 0) == 0; });
        EXPECT_EQ(fills, c.drawnBars);
        EXPECT_EQ(frames, c.drawnBars);
        // The display was given a pointer to type, which ends with this pass of the loop, so the
        // display has to go first.
        display.reset();
    }
}

TEST_F(SpectrumFixture, OnlyTheLastResultOfABatchIsShown)
{
    SpectrumUI& d = Make();
    // Bin 7 tells the outcomes apart: the last result gives 0.25, while a maximum over the batch
    // would give 0.5 and an average 0.375.
    Result first = MakeResult(513, [](uint32_t) { return 0.5f; });
    Result second = MakeResult(513, [](uint32_t i) { return i == 7 ? 0.25f : 0.0f; });
    provider.Deliver({&first, &second});
    ASSERT_EQ(d.GetCurveA().size(), 513u);
    EXPECT_EQ(d.GetCurveA()[7], 0.25f);
    EXPECT_EQ(d.GetCurveA()[8], 0.0f);
}

TEST_F(SpectrumFixture, SilenceAfterSignalRepaintsOnceThenNotAgain)
{
    Make();
    int processed = 0;
    Trackable counting;
    display->GetResultsProcessedSignal().Connect(counting, [&] { ++processed; });
    // Clearing first makes the answer cover this delivery alone. The expectations below form one
    // sequence, so moving a delivery changes what the next one should see.
    const auto dirtyAfter = [&](const Result& r) {
        f.ClearDirty();
        Deliver(r);
        return !f.frame.GetDirtyRects().empty();
    };
    EXPECT_FALSE(dirtyAfter(MakeResult(513, Silent))) << "silence from the start paints nothing";
    EXPECT_TRUE(dirtyAfter(MakeResult(513, Flat)));
    EXPECT_TRUE(dirtyAfter(MakeResult(513, Silent))) << "the first silent batch clears the picture";
    EXPECT_FALSE(dirtyAfter(MakeResult(513, Silent)));
    EXPECT_FALSE(dirtyAfter(MakeResult(513, [](uint32_t) { return Result::kSilenceThreshold; })))
        << "at the threshold is silence";
    // All five deliveries count as processed, including the three that repaint nothing.
    EXPECT_EQ(processed, 5);
}

TEST_F(SpectrumFixture, AHiddenDisplayIgnoresResults)
{
    SpectrumUI& d = Make();
    d.Hide();
    Deliver(MakeResult(513, Flat));
    // The curve keeps its initial 4097 values instead of taking on 513.
    EXPECT_EQ(d.GetCurveA().size(), 4097u);
    EXPECT_EQ(d.GetBinCount(), 0u);
}

TEST_F(SpectrumFixture, NormalisingDividesByASmoothedPeak)
{
    SpectrumUI& d = Make();
    d.SetBoolProperty("Normalize Spectrum", true);
    // The peak is 0.5, so bin 3 becomes 0.5 / 0.5 = 1 and bin 4 becomes 0.1 / 0.5 = 0.2.
    Deliver(MakeResult(513, [](uint32_t i) { return i == 3 ? 0.5f : 0.1f; }));
    EXPECT_FLOAT_EQ(d.GetCurveA()[3], 1.0f) << "the first batch by its own peak";
    EXPECT_FLOAT_EQ(d.GetCurveA()[4], 0.2f);
    Deliver(MakeResult(513, [](uint32_t i) { return i == 3 ? 1.5f : 0.1f; }));
    // The divisor moves only part of the way to the new peak: 0.5 + 1.0 * 0.283469 = 0.783469. Bin
    // 3 then shows 1.5 / 0.783469, about 1.91, so a normalised curve can rise above 1.
    const float divisor = 0.5f + (1.5f - 0.5f) * 0.283469f;
    EXPECT_NEAR(d.GetNormalizationDivisor(), divisor, 1e-5);
    EXPECT_NEAR(d.GetCurveA()[3], 1.5f / divisor, 1e-5);
    Deliver(MakeResult(513, Silent));
    EXPECT_NEAR(d.GetNormalizationDivisor(), divisor, 1e-5) << "silence leaves the divisor";
}

TEST_F(SpectrumFixture, StereoMaximumTakesTheLouderChannel)
{
    Controller::EnumParamMemory mode(5, value_range<unsigned int>(0, 6));
    SpectrumUI::Setup setup;
    setup.displayModeController = &mode;
    std::vector<std::string> calls;
    setup.onChannelNeeded = [&](int c) { calls.push_back("need " + std::to_string(c)); };
    setup.onChannelReleased = [&](int c) { calls.push_back("release " + std::to_string(c)); };
    SpectrumUI& d = Make(setup);
    // A change of the axis runs the display-mode check: the left channel in A, the right needed.
    d.GetMagScale().SetRange(-100.0f, 0.0f);
    EXPECT_TRUE(d.IsMaximumActive());
    EXPECT_EQ(d.GetChannel(), 2);
    // Bins 0 to 9 have 0.2 on the left and 0.4 on the right, bins 10 to 29 have 0.2 and 0.01, and
    // the rest have 0.01 on both. A maximum picks one of its inputs unchanged, so exact comparison
    // works.
    Deliver(MakeResult(
        65, [](uint32_t i) { return i < 30 ? 0.2f : 0.01f; }, [](uint32_t i) { return i < 10 ? 0.4f : 0.01f; }));
    for (uint32_t i : {0u, 5u, 9u})
        EXPECT_EQ(d.GetCurveMax()[i], 0.4f) << i;
    for (uint32_t i : {10u, 29u})
        EXPECT_EQ(d.GetCurveMax()[i], 0.2f) << i;
    EXPECT_EQ(d.GetCurveMax()[40], 0.01f);
    // The new mode is picked up by the axis change that follows, which runs the same check again.
    mode.SetValue(0);
    d.GetMagScale().SetRange(-120.0f, 0.0f);
    EXPECT_FALSE(d.IsMaximumActive());
    // Channel 3 is released when the maximum ends, but there is no release of 2: the display stays
    // on the left channel.
    const std::vector<std::string> expected = {"need 0", "release 0", "need 2", "need 3", "release 3"};
    EXPECT_EQ(calls, expected);
}

TEST_F(SpectrumFixture, AlphaMultipliersAreClampedToZeroToOne)
{
    SpectrumUI& d = Make();
    struct Case {
        float set, stored;
    };
    for (const Case c : {Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.5f, 0.5f}}) {
        d.SetFloatProperty("Fill Alpha Multiplier [0.0, 1.0]", c.set);
        d.SetFloatProperty("True Fill Alpha Multiplier [0.0, 1.0]", c.set);
        EXPECT_EQ(d.GetFillAlphaMultiplier(), c.stored) << c.set;
        EXPECT_EQ(d.GetTrueFillAlphaMultiplier(), c.stored) << c.set;
    }
}

TEST_F(SpectrumFixture, AControllerPathToNothingFallsBackToTheBlocksField)
{
    Controller::EnumParamMemory holdTime(3, value_range<unsigned int>(0, 9));
    {
        SpectrumUI& d = Make();
        d.SetStringProperty("Peak Hold Time Controller", "dsp.Nothing.Here");
        EXPECT_EQ(d.GetPeakHoldTimeController(), nullptr);
        Paint();
        EXPECT_EQ(d.GetPeakHoldMs(), 0) << "hold forever until a controller is read";
    }
    SpectrumUI::Setup setup;
    setup.peakHoldTimeController = &holdTime;
    SpectrumUI& d = Make(setup);
    d.SetStringProperty("Peak Hold Time Controller", "dsp.Nothing.Here");
    // The path finds nothing here either, but now the set-up supplied a controller, and that one
    // is used.
    EXPECT_EQ(d.GetPeakHoldTimeController(), &holdTime);
    Deliver(MakeResult(513, Flat));
    Paint();
    EXPECT_EQ(d.GetPeakHoldMs(), 1000);
    // Index 7 is legal for the parameter, whose range goes up to 9. It is tried while the hold
    // time is 1000, so that keeping the old value can be told from falling back to 0.
    holdTime.SetValue(7);
    Paint();
    EXPECT_EQ(d.GetPeakHoldMs(), 1000) << "an index beyond the table keeps the last hold time";
    holdTime.SetValue(5);
    Paint();
    EXPECT_EQ(d.GetPeakHoldMs(), 0);
}

TEST_F(SpectrumFixture, ADelegatesSampleRateRebuildsTheMapping)
{
    SpectrumUI& d = Make({}, 200, 75, false);
    Hand(MakeResult(4097, Flat));
    // Bin 1000 lies near 5382 Hz at a rate of 44100 and near 5858 Hz at 48000, so its column must
    // change. No second result is sent: attaching the provider has to rebuild the mapping by
    // itself.
    const int before = d.GetColumnOfBin()[1000];
    d.SetResultDelegate(&provider, String(SpectrumUI::kResultName));
    EXPECT_EQ(d.GetSampleRate(), 48000.0f);
    EXPECT_NE(d.GetColumnOfBin()[1000], before);
}

}  // namespace
}  // namespace UI
