/*
 * Feeds made-up band values to a SpectrumUI and checks what it draws in three ways: by the points
 * of its curves, by the shapes a recording context writes down as text, and by rendered pixels.
 * Data goes in through the provider with Deliver, and a paint then turns it into points and
 * shapes. Expected places come from the display's own scales, so the tests are about how bins map
 * to columns and rows. Time comes from a clock that is moved by hand.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/ParamTypes.h"
#include "dsp/spectrum/SpectrumMeterResult.h"
#include "platform/system/TickCount.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/support/WindowPixels.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/views/meters/MeterTestSupport.h"
#include "ui/controls/FreqScale.h"
#include "ui/controls/MagScale.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/PNGWriter.h"
#include "views/spectrum/SpectrumUI.h"

namespace UI {
namespace {

using Result = DSP::Meter::SpectrumMeter::SpectrumMeterResult;
using Provider = MeterUITest::FakeProvider<Result>;

// The order of the members matters: installed refers to clock, and display, declared last, is
// destroyed first, before the controllers, the provider and the frame it was given.
struct RenderFixture : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Provider provider{"Spectrum meter stream"};
    TestSupport::ManualTickCount clock{1000};
    Win::ScopedTickClock installed{clock};
    Controller::BoolParamMemory showPeaks{false};
    Controller::EnumParamMemory holdTime{5, value_range<unsigned int>(0, 5)};
    Controller::EnumParamMemory mode{0, value_range<unsigned int>(0, 6)};
    Controller::EnumParamMemory type{0, value_range<unsigned int>(0, 3)};
    std::unique_ptr<SpectrumUI> display;

    // Setup takes the addresses of the fixture's controllers, so a test can change a setting later
    // with SetValue. The sample rate of 44100 puts the top of the bins' range at 22050 Hz. A
    // second call replaces the display and ends the life of the reference returned before.
    SpectrumUI& Make(int32_t width, int32_t height)
    {
        SpectrumUI::Setup setup;
        setup.showPeakHoldController = &showPeaks;
        setup.peakHoldTimeController = &holdTime;
        setup.displayModeController = &mode;
        setup.typeController = &type;
        display = std::make_unique<SpectrumUI>(&f.frame, nullptr, "Spectrum", setup, 44100.0f);
        display->SetResultDelegate(&provider, String(SpectrumUI::kResultName));
        display->SetBounds(0, 0, width, height);
        return *display;
    }
    // Mid, side and left get the same values, and right is silent unless given. The FFT size
    // follows from the bands: 5 give 8, and 4097 give 8192. At least two values are needed for a
    // size above zero.
    void Deliver(std::vector<float> mid, std::vector<float> right = {})
    {
        Result r;
        r.uBands = static_cast<uint32_t>(mid.size());
        r.uFFTSize = 2 * (r.uBands - 1);
        r.fLeftResults = mid;
        r.fSideResults = mid;
        r.fRightResults = right.empty() ? std::vector<float>(mid.size(), 0.0f) : right;
        // Moved last, because the lines above still copy mid and read its size.
        r.fMidResults = std::move(mid);
        provider.Deliver({&r});
    }
    // Each call uses a new context, so the result holds the shapes of this one paint.
    std::vector<std::string> Paint()
    {
        TestSupport::RecordingDrawContext dc;
        display->Paint(dc);
        return dc.shapes;
    }
    // Gives a fractional row; tests cast it to int where whole rows are compared. An amplitude of
    // 0.1 is -20 dB.
    double Row(float amplitude) const
    {
        return display->GetMagScale().DecibelsToPixel(AmplitudeToDecibels(amplitude), false);
    }
    double X(double hz) const { return display->GetFreqScale().FrequencyToPosition(hz); }
    int Column(double hz) const { return display->GetFreqScale().FrequencyToPixel(hz, true).first; }
    // Bin k of n stands at k / n of half the sample rate, so with 5 bins at 44100 Hz bin 1 is at
    // 4410 Hz and bin 4 at 17640 Hz. Call Deliver first, since the number of bins is the divisor.
    double BinHz(size_t k) const
    {
        return static_cast<double>(k) / static_cast<double>(display->GetColumnOfBin().size()) *
               (display->GetSampleRate() * 0.5);
    }
};

struct Pt {
    double x, y;
};

// Curve points lie at pixel centres, so 0.5 is added here and callers pass plain columns and rows.
// The count is asserted first to keep the indexing in range.
void ExpectPoints(const SpectrumUI::CurvePoints& points, const std::vector<Pt>& expected)
{
    ASSERT_EQ(points.count(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(points.x[i], expected[i].x + 0.5, 1e-3);
        EXPECT_NEAR(points.y[i], expected[i].y + 0.5, 1e-3);
    }
}

// Four bins on the axis, each in a column of its own: the curve runs from the point before the
// first drawn bin through each bin's column and closes past the right edge.
TEST_F(RenderFixture, ACurveOfSeparateBinsPassesThroughTheirColumns)
{
    SpectrumUI& d = Make(40, 75);
    d.SetTypedProperty("Spectrum Fill Behavior", SpectrumUI::kNeverFill);
    const std::vector<float> values = {0.3f, 0.1f, 0.01f, 0.05f, 0.2f};
    Deliver(values);
    std::vector<double> columns;
    for (size_t k = 1; k < 5; ++k)
        columns.push_back(Column(BinHz(k)));
    ASSERT_EQ(d.GetColumnOfBin()[0], -1) << "0 Hz lies below the axis";
    // Column -1 marks a bin off the axis; the others must agree with the frequency scale's own
    // answer.
    for (size_t k = 1; k < 5; ++k)
        ASSERT_EQ(d.GetColumnOfBin()[k], columns[k - 1]);
    // Bins come in rising frequency, so two that share a column would be neighbours and comparing
    // adjacent entries is enough.
    ASSERT_TRUE(std::adjacent_find(columns.begin(), columns.end()) == columns.end()) << "one bin per column";
    Paint();
    // Bin 0 is placed at a tiny frequency instead of at 0 Hz. Bin 4 is drawn at 41, past the width
    // of 40, and not in its own column, so the line reaches the right edge.
    ExpectPoints(d.GetLinePoints(), {{X(0.000001), Row(values[0])},
                                     {columns[0], Row(values[1])},
                                     {columns[1], Row(values[2])},
                                     {columns[2], Row(values[3])},
                                     {41, Row(values[4])}});
}

TEST_F(RenderFixture, AnAxisFromZeroHertzStartsTheCurveAtTheFirstBinsOwnValue)
{
    SpectrumUI& d = Make(40, 75);
    d.SetTypedProperty("Spectrum Fill Behavior", SpectrumUI::kNeverFill);
    // The limits are widened before the range that starts at zero is set within them.
    d.GetFreqScale().SetFrequencyLimits(value_range<float>(0.0f, 20000.0f));
    d.GetFreqScale().SetRange(0.0f, 20000.0f);
    const std::vector<float> values = {0.3f, 0.1f, 0.01f, 0.05f, 0.2f};
    Deliver(values);
    ASSERT_EQ(d.GetColumnOfBin()[0], 0);
    Paint();
    ASSERT_GE(d.GetLinePoints().count(), 2u);
    // The starting point and bin 0's own point, at the centre of column 0, share one row, so the
    // curve enters the window level.
    EXPECT_NEAR(d.GetLinePoints().y[0], Row(values[0]) + 0.5, 1e-3);
    EXPECT_NEAR(d.GetLinePoints().x[1], 0.5, 1e-3);
    EXPECT_NEAR(d.GetLinePoints().y[1], Row(values[0]) + 0.5, 1e-3);
}

TEST_F(RenderFixture, AColumnOfFiveBinsGivesOnePointAtTheLargestAndAStrokeToTheSmallest)
{
    SpectrumUI& d = Make(200, 75);
    d.SetTypedProperty("Spectrum Fill Behavior", SpectrumUI::kNeverFill);
    // This first delivery only makes the display map 4097 bins to 200 columns, so that the test
    // can search for a column with exactly five.
    Deliver(std::vector<float>(4097, 0.01f));
    const std::vector<uint32_t>& perColumn = d.GetBinsPerColumn();
    const auto five = std::find(perColumn.begin(), perColumn.end(), 5u);
    ASSERT_NE(five, perColumn.end());
    const int column = static_cast<int>(five - perColumn.begin());
    const auto& columns = d.GetColumnOfBin();
    // The bins of a column follow one another, so the first one and the four after it are the
    // whole column.
    const size_t first = static_cast<size_t>(std::find(columns.begin(), columns.end(), column) - columns.begin());
    std::vector<float> values(4097, 0.01f);
    // The largest value is second and the smallest last, so taking the column's first or last bin
    // for its point would fail.
    const float five_values[] = {0.1f, 0.3f, 0.05f, 0.2f, 0.02f};
    std::copy(std::begin(five_values), std::end(five_values), values.begin() + static_cast<std::ptrdiff_t>(first));
    Deliver(values);
    const std::vector<std::string> shapes = Paint();
    const SpectrumUI::CurvePoints& points = d.GetLinePoints();
    int found = 0;
    for (unsigned i = 0; i < points.count(); ++i) {
        if (std::fabs(points.x[i] - (column + 0.5)) < 1e-3) {
            ++found;
            EXPECT_NEAR(points.y[i], Row(0.3f) + 0.5, 1e-3);
        }
    }
    EXPECT_EQ(found, 1);
    // One column from the row of the largest down to the row of the smallest.
    const std::string stroke = "rect fill " + std::to_string(column) + "," + std::to_string(column) + " " +
                               std::to_string(static_cast<int>(Row(0.3f))) + "," +
                               std::to_string(static_cast<int>(Row(0.02f))) + " #c8bbbbbb a50";
    EXPECT_NE(std::find(shapes.begin(), shapes.end(), stroke), shapes.end()) << stroke;
}

TEST_F(RenderFixture, ShowingThePeakHoldHalvesTheCurveAlpha)
{
    SpectrumUI& d = Make(200, 75);
    d.SetTypedProperty("Spectrum Fill Behavior", SpectrumUI::kNeverFill);
    std::vector<float> values(4097);
    // Neighbouring bins far apart in level give columns with several bins a stroke from the larger
    // to the smaller.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = i % 2 == 0 ? 0.5f : 0.001f;
    Deliver(values);
    // Paints afresh and keeps the last word of each filled rectangle, its alpha. Comparing rfind
    // at position 0 with 0 tests for the prefix.
    const auto strokeAlphas = [&] {
        std::vector<std::string> alphas;
        for (const std::string& shape : Paint())
            if (shape.rfind("rect fill ", 0) == 0)
                alphas.push_back(shape.substr(shape.rfind(' ') + 1));
        return alphas;
    };
    std::vector<std::string> off = strokeAlphas();
    ASSERT_FALSE(off.empty());
    EXPECT_TRUE(std::all_of(off.begin(), off.end(), [](const std::string& a) { return a == "a50"; }));
    // No new data is delivered: the next paint must pick up the setting by itself.
    showPeaks.SetValue(true);
    std::vector<std::string> on = strokeAlphas();
    ASSERT_FALSE(on.empty());
    EXPECT_TRUE(std::all_of(on.begin(), on.end(), [](const std::string& a) { return a == "a25"; })) << on[0];
    EXPECT_GE(d.GetPeakPoints().count(), 2u);
}

// One run of the peak hold. The two vectors run in step and must be equally long. A step is the
// milliseconds added to the clock before a paint, except that 0 sets the clock to 10.
struct HoldCase {
    const char* what;
    unsigned timeIndex;
    std::vector<uint32_t> steps;
    // How many rows the hold has sunk after each step.
    std::vector<int> sunk;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name instead of as
// raw bytes.
void PrintTo(const HoldCase& c, std::ostream* os)
{
    *os << c.what;
}

class PeakHold : public RenderFixture, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(PeakHold, SinksOneRowPerPaintOnceTheHoldTimeHasPassed)
{
    const HoldCase& c = GetParam();
    SpectrumUI& d = Make(40, 75);
    showPeaks.SetValue(true);
    holdTime.SetValue(c.timeIndex);
    const std::vector<float> loud = {0.3f, 0.1f, 0.1f, 0.1f, 0.1f};
    Deliver(loud);
    Paint();
    // Bin 1 is used because bin 0 lies off the axis, and its -1 would become a huge index in the
    // cast.
    const auto column = static_cast<size_t>(d.GetColumnOfBin()[1]);
    const int reached = d.GetPeakHoldY()[column];
    EXPECT_EQ(reached, static_cast<int>(Row(0.1f)));
    // Silence from here on, so the hold can only stay or sink. Rows count downwards, which makes a
    // sunk hold a positive difference.
    Deliver(std::vector<float>(5, 0.0f));
    for (size_t i = 0; i < c.steps.size(); ++i) {
        SCOPED_TRACE(i);
        if (c.steps[i] == 0)
            clock.Set(10);  // the tick count wrapped
        else
            clock.Advance(c.steps[i]);
        Paint();
        EXPECT_EQ(d.GetPeakHoldY()[column] - reached, c.sunk[i]);
    }
}

// FiveMs paints at 3, 6, 9, 12 and 15 ms: the hold stays for two paints, then sinks a row with
// each. In Wrap the clock goes from 1003 back to 10, where a bare unsigned difference would be
// huge; the repeated paints at 10 show that nothing sinks, and the first row goes at 16. The names
// become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, PeakHold,
                         ::testing::Values(HoldCase{"Infinite", 5, {1000, 5000, 60000, 3}, {0, 0, 0, 0}},
                                           HoldCase{"FiveMs", 0, {3, 3, 3, 3, 3}, {0, 0, 1, 2, 3}},
                                           HoldCase{"Wrap", 0, {3, 0, 0, 0, 3, 3}, {0, 0, 0, 0, 0, 1}}),
                         [](const ::testing::TestParamInfo<HoldCase>& param) { return std::string(param.param.what); });

TEST_F(RenderFixture, StereoMaximumDrawsTheLouderChannelBinByBin)
{
    SpectrumUI& d = Make(40, 75);
    d.SetTypedProperty("Spectrum Fill Behavior", SpectrumUI::kNeverFill);
    mode.SetValue(5);
    d.GetMagScale().SetRange(-121.0f, 0.0f);  // runs the display-mode check
    const std::vector<float> left = {0.3f, 0.1f, 0.01f, 0.05f, 0.2f};
    // The louder channel changes from bin to bin, left for 0, 2 and 4 and right for 1 and 3, so a
    // curve of one channel alone cannot pass.
    const std::vector<float> right = {0.1f, 0.2f, 0.001f, 0.5f, 0.05f};
    Deliver(left, right);
    Paint();
    const SpectrumUI::CurvePoints& points = d.GetLinePoints();
    ASSERT_EQ(points.count(), 5u);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(points.y[k], Row(std::max(left[k], right[k])) + 0.5, 1e-3) << k;
}

TEST_F(RenderFixture, HybridStereoWidthDrawsABandAroundTheMidCurve)
{
    SpectrumUI& d = Make(200, 75);
    mode.SetValue(6);
    d.GetMagScale().SetRange(-121.0f, 0.0f);  // runs the display-mode check
    EXPECT_TRUE(d.IsHybridActive());
    // Pure red and pure blue let the channels of a pixel tell which of the two colours drew it.
    d.SetUIntProperty("Hybrid Color", 0xFFFF0000u);
    d.SetUIntProperty("Linear Color", 0xFF0000FFu);
    // Mid and side at -20 dB: the side goes to the second curve.
    Deliver(std::vector<float>(4097, 0.1f));
    ASSERT_EQ(d.GetCurveB().size(), 4097u);
    EXPECT_FLOAT_EQ(d.GetCurveB()[100], 0.1f);
    TestSupport::WindowPixels pixels(d);
    const int mid = static_cast<int>(Row(0.1f));
    // The thick mid curve in the hybrid colour; the band, faintly, from it down to half the
    // side's distance to the bottom (row 44 here) and as far up; black below the band.
    EXPECT_GT(pixels.At(100, mid) >> 16 & 0xFFu, 100u);
    // The mid curve is at about row 12.4 of 75, and half of the remaining 62.6 rows leads to 43.7.
    // Row 30 is therefore inside the band and row 60 below it.
    EXPECT_NEAR(static_cast<int>(pixels.At(100, 30) >> 16 & 0xFFu), 25, 6);
    EXPECT_EQ(pixels.Rgb(100, 30) & 0xFFFFu, 0u);
    EXPECT_EQ(pixels.Rgb(100, 60), 0u);
}

TEST_F(RenderFixture, BandValuesAtOrBelowTheFloorDrawAtMinus120)
{
    SpectrumUI& d = Make(200, 75);
    type.SetValue(3);
    // The range reaches below -120 dB, so a bar drawn at that level stands clear of the bottom
    // edge.
    d.GetMagScale().SetRange(-160.0f, 0.0f);
    std::vector<float> bands(11, 0.0f);
    // As amplitudes these are -140, -146 and about -134 dB. The first two are drawn at -120, while
    // the third, above the 1e-7 limit, keeps its own level.
    bands[0] = 1e-7f;
    bands[1] = 0.5e-7f;
    bands[2] = 2e-7f;
    Deliver(bands);
    ASSERT_EQ(d.GetMappedType(), 3);
    const std::vector<std::string> shapes = Paint();
    // Writes the expected bar as the recording context would: from the band's column to the one
    // before the next band's, and from its row down to 75. It reads the entry of band + 1, so it
    // cannot be used for the last band.
    const auto bar = [&](size_t band, double decibels) {
        const auto& columns = d.GetColumnOfBin();
        const int y = static_cast<int>(std::round(d.GetMagScale().DecibelsToPixel(decibels, true)));
        return "rect fill " + std::to_string(columns[band]) + "," + std::to_string(columns[band + 1] - 1) + " " +
               std::to_string(y) + ",75 #ffbbbbbb a80";
    };
    for (const auto& [band, decibels] :
         std::vector<std::pair<size_t, double>>{{0, -120.0}, {1, -120.0}, {2, 20.0 * std::log10(2e-7)}}) {
        SCOPED_TRACE(band);
        EXPECT_NE(std::find(shapes.begin(), shapes.end(), bar(band, decibels)), shapes.end())
            << bar(band, decibels) << "\n"
            << testing::PrintToString(shapes);
    }
}

TEST_F(RenderFixture, TheFillIsTranslucentUnlessSolidAndPaintsAllocateNothingAfterTheFirst)
{
    SpectrumUI& d = Make(200, 75);
    d.SetTypedProperty("Spectrum Fill Behavior", SpectrumUI::kAlwaysFill);
    d.SetUIntProperty("Linear Color", 0xFFFFFFFFu);
    Deliver(std::vector<float>(4097, 0.1f));
    {
        TestSupport::WindowPixels pixels(d);
        // -20 dB is row 12.5: above it nothing, under it the fill at 200 x 0.125 = 25.
        EXPECT_LE(pixels.At(100, 5) & 0xFFu, 2u);
        EXPECT_NEAR(static_cast<int>(pixels.At(100, 50) & 0xFFu), 25, 3);
    }
    d.SetBoolProperty("Draw Band Fill Solid", true);
    TestSupport::WindowPixels solid(d);
    // The same pixel as before at full strength shows that the property removes the translucency.
    EXPECT_NEAR(static_cast<int>(solid.At(100, 50) & 0xFFu), 255, 2);

    OffscreenMemoryDrawContext dc("Spectrum");
    dc.Resize(Size(200, 75), 1.0f);
    // This paint is not counted: it lets the display and this context allocate what the later
    // paints reuse.
    d.Paint(dc);
    Result next;
    next.uBands = 4097;
    next.uFFTSize = 8192;
    for (auto* array : {&next.fMidResults, &next.fSideResults, &next.fLeftResults, &next.fRightResults})
        array->assign(4097, 0.2f);
    // The result and the batch are built before a counter exists, so their own allocations stay
    // out of the counts.
    const std::vector<Result*> batch = {&next};
    {
        // Each counter has a scope of its own, which keeps the paint and the delivery apart.
        TestSupport::AllocationCounter counter;
        d.Paint(dc);
        EXPECT_EQ(counter.Count(), 0u) << "paint";
    }
    {
        TestSupport::AllocationCounter counter;
        provider.Deliver(batch);
        EXPECT_EQ(counter.Count(), 0u) << "deliver";
    }
    TestSupport::AllocationCounter counter;
    // The level has gone from 0.1 to 0.2, so this paint has new values to draw and must still
    // manage without allocating.
    d.Paint(dc);
    EXPECT_EQ(counter.Count(), 0u) << "paint after";
}

}  // namespace
}  // namespace UI
