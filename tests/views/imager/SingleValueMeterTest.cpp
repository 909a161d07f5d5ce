/*
 * Pins down how SingleValueMeter turns delivered results and named properties into the bounds,
 * alpha, colour and text of the windows it is made of. A typical test makes a meter under the
 * fixture's root window, sets properties, gives it bounds, delivers a value through a fake
 * provider and reads the windows back at once. The order of these steps matters, because some
 * properties wait for the next result or layout while others act immediately. Two tables drive the
 * placement of the value fill and of the centre line, and the remaining tests cover one rule each.
 */
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "controller/PropertySerializer.h"
#include "dsp/meter/PhaseMeterResults.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/views/meters/MeterTestSupport.h"
#include "ui/controls/Box.h"
#include "ui/controls/MagScale.h"
#include "ui/controls/Text.h"
#include "views/imager/SingleValueMeter.h"

namespace UI {
namespace {

using DSP::Meter::SingleValueResult;
using Provider = MeterUITest::FakeProvider<SingleValueResult>;

// A rectangle as corner and size, which lets the tables state a width directly instead of a second
// corner.
struct Bounds {
    int32_t x, y, w, h;
};

// The tests that compare these bounds put the meter at (0, 0), so the numbers can be read as
// offsets within the meter.
Bounds Of(const Window* window)
{
    return {window->GetBounds().x1, window->GetBounds().y1, window->GetWidth(), window->GetHeight()};
}

struct MeterFixture : ::testing::Test {
    // Declared first, so it is built before the windows that take a pointer to its frame and
    // destroyed after them.
    TestSupport::FrameOnCanvas f;
    std::unique_ptr<Window> root = std::make_unique<Window>(&f.frame, nullptr, "Root");
    Provider provider{"Correlation"};

    // Members are destroyed in reverse order, which would take the provider before root. Resetting
    // root here lets the window tree go while the provider that the meter was given is still
    // alive.
    ~MeterFixture() override { root.reset(); }

    // Tests do not delete the returned pointer: the meter is made as a child of root and goes with
    // it. An omitted formatter is empty.
    SingleValueMeter* Make(SingleValueMeter::Formatter formatter = {})
    {
        return new SingleValueMeter(&f.frame, root.get(), "Meter", &provider, std::move(formatter));
    }
    void Deliver(float value)
    {
        // The result lives on the stack, so its pointer is good just for the duration of the
        // delivery. The tests read the meter right after it.
        SingleValueResult result;
        result.value = value;
        provider.Deliver({&result});
    }
};

TEST(AmplitudeToDecibels, FloorsTinyAndNegativeAmplitudesAtMinus400)
{
    struct Case {
        double amplitude;
        double decibels;
        double tolerance;
    };
    // The conversion is 20 * log10(amplitude): 0.5 gives -6.02 and 10 gives 20. The floor of -400
    // is reached at 1e-20; 1e-21 would give -420 and is held there, as are zero and negative
    // amplitudes, which have no logarithm.
    const Case cases[] = {
        {1.0, 0.0, 1e-9},     {0.5, -6.0206, 1e-4},  {0.0, -400.0, 0.0}, {-1.0, -400.0, 0.0},
        {1e-21, -400.0, 0.0}, {1e-20, -400.0, 1e-3}, {10.0, 20.0, 1e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amplitude);
        EXPECT_NEAR(AmplitudeToDecibels(c.amplitude), c.decibels, c.tolerance);
    }
    // NaN must come through as NaN; a floor written as a plain comparison could turn it into -400.
    EXPECT_TRUE(std::isnan(AmplitudeToDecibels(std::nan(""))));
}

// Each row: the meter's shape and settings, the value shown, and where the value fill must be.
struct FillCase {
    const char* what;
    bool vertical;
    bool bar;
    // The range, the value a bar grows from, and the value delivered. A tick ignores the start and
    // marks the value alone.
    float minimum, maximum, start, value;
    int32_t width, height;
    unsigned thickness;
    // Expected place of the fill. With 101 rows and a range of -1 to 1, the value 1 is row 0 and
    // the start 0 is row 50; both ends count, so the bar is 51 rows high. A width of 0 means that
    // the place is not checked.
    Bounds fill;
    // Judged by the fill's own alpha. A vertical fill one pixel high is expected to be hidden,
    // while a horizontal one of one pixel shows. A meter shorter along its axis than the tick
    // thickness hides its fill, even in bar mode.
    bool visible;
};

// GoogleTest finds this overload through the namespace of the type and prints the row's
// description; without it a failure would show the raw bytes of the struct.
void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << c.what;
}

// Joins the fixture with the table, so each row gets a new meter, root and provider.
class ValueFillPlacement : public MeterFixture, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ValueFillPlacement, PutsTheFillWhereTheValueLies)
{
    const FillCase& c = GetParam();
    SingleValueMeter* meter = Make();
    // Orientation and mode take effect at the next layout or result, so both are set before
    // SetBounds and Deliver.
    meter->SetBoolProperty("Vertical Orientation", c.vertical);
    meter->SetBoolProperty("Is Bar not Tick", c.bar);
    meter->SetRangeProperty("Range", value_range<float>(c.minimum, c.maximum));
    meter->SetFloatProperty("Start Value", c.start);
    meter->SetUIntProperty("Meter Tick Thickness (only in tick mode)", c.thickness);
    meter->SetBounds(0, 0, c.width, c.height);
    Deliver(c.value);
    const Window* fill = meter->GetValueFill();
    EXPECT_EQ(fill->GetOwnAlpha() != 0, c.visible);
    if (c.fill.w > 0) {
        const Bounds b = Of(fill);
        EXPECT_EQ(b.x, c.fill.x);
        EXPECT_EQ(b.y, c.fill.y);
        EXPECT_EQ(b.w, c.fill.w);
        EXPECT_EQ(b.h, c.fill.h);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueFillPlacement,
    ::testing::Values(
        // a = 50, b = 100: rows 0 .. 50 from the top, inside a one-pixel border across.
        FillCase{"vertical bar to the top", true, true, -1, 1, 0, 1, 10, 101, 3, {1, 0, 8, 51}, true},
        FillCase{"vertical bar at its start", true, true, -1, 1, 0, 0, 10, 101, 3, {1, 50, 8, 1}, false},
        FillCase{"horizontal bar at its start", false, true, -1, 1, 0, 0, 101, 10, 3, {50, 1, 1, 8}, true},
        FillCase{"horizontal bar to the left", false, true, -1, 1, 0, -1, 101, 10, 3, {0, 1, 51, 8}, true},
        FillCase{"vertical tick of one pixel", true, false, -1, 1, 0, 1, 10, 101, 1, {1, 0, 8, 1}, false},
        FillCase{"horizontal tick of one pixel", false, false, -1, 1, 0, 1, 101, 10, 1, {100, 1, 1, 8}, true},
        FillCase{"vertical tick at the top", true, false, -1, 1, 0, 1, 10, 101, 3, {1, 0, 8, 3}, true},
        FillCase{"vertical tick at the bottom", true, false, -1, 1, 0, -1, 10, 101, 3, {1, 98, 8, 3}, true},
        FillCase{"value beyond the range is clamped", true, false, -1, 1, 0, 7, 10, 101, 3, {1, 0, 8, 3}, true},
        FillCase{"bar shorter than the tick", true, true, -1, 1, 0, 1, 10, 2, 3, {0, 0, 0, 0}, false},
        FillCase{"tick shorter than the tick", false, false, -1, 1, 0, 1, 2, 10, 3, {0, 0, 0, 0}, false}),
    [](const ::testing::TestParamInfo<FillCase>& param) {
        std::string name;
        // GoogleTest accepts letters, digits and underscores in a case name, and the names must be
        // unique within the suite. "vertical bar to the top" becomes "vertical_bar_to_the_top".
        // The cast is needed because isalnum is undefined for negative char values.
        for (const char* p = param.param.what; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

struct LineCase {
    const char* what;
    bool vertical;
    // A solid track lets the line run across the full 10 pixels. An outlined one keeps its border
    // of one pixel free on either side, so the line starts at 1 and is 8 long.
    bool solid;
    float minimum, maximum;
    // On an axis of 100 pixels with a range of -1 to 1, zero lies halfway, at 50. With a range
    // from 1 to 0 the share is (0 - 1) / (0 - 1) = 1, which gives 100.
    Bounds line;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.what;
}

class CenterLinePlacement : public MeterFixture, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CenterLinePlacement, PutsTheLineAtZero)
{
    const LineCase& c = GetParam();
    SingleValueMeter* meter = Make();
    meter->SetBoolProperty("Vertical Orientation", c.vertical);
    meter->SetBoolProperty("Track Is Solid", c.solid);
    meter->SetBounds(0, 0, c.vertical ? 10 : 100, c.vertical ? 100 : 10);
    // Set after the bounds, with no result or layout to follow: a new range has to move the line
    // by itself.
    meter->SetRangeProperty("Range", value_range<float>(c.minimum, c.maximum));
    const Bounds b = Of(meter->GetCenterLine());
    EXPECT_EQ(b.x, c.line.x);
    EXPECT_EQ(b.y, c.line.y);
    EXPECT_EQ(b.w, c.line.w);
    EXPECT_EQ(b.h, c.line.h);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CenterLinePlacement,
    ::testing::Values(LineCase{"horizontal symmetric", false, true, -1, 1, {50, 0, 1, 10}},
                      LineCase{"horizontal from zero", false, true, 0, 1, {0, 0, 1, 10}},
                      LineCase{"vertical from zero", true, true, 0, 1, {0, 0, 10, 1}},
                      LineCase{"vertical symmetric outline", true, false, -1, 1, {1, 50, 8, 1}},
                      LineCase{"horizontal symmetric outline", false, false, -1, 1, {50, 1, 1, 8}},
                      // Equal ends: every value maps to the start of the axis, and so does the line.
                      LineCase{"equal ends", false, true, 0, 0, {0, 0, 1, 10}},
                      LineCase{"empty range", false, true, 1, 0, {100, 0, 1, 10}}),
    [](const ::testing::TestParamInfo<LineCase>& param) {
        std::string name;
        for (const char* p = param.param.what; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// The two alphas treat values above 255 differently. The track clamps 300 to 255, while the centre
// line keeps the low byte, 300 - 256 = 44.
TEST_F(MeterFixture, AlphaPropertiesKeepToOneByte)
{
    SingleValueMeter* meter = Make();
    meter->SetUIntProperty("Track Alpha", 300);
    EXPECT_EQ(meter->GetTrack()->GetOwnAlpha(), 255);
    meter->SetUIntProperty("Track Alpha", 40);
    EXPECT_EQ(meter->GetTrack()->GetOwnAlpha(), 40);
    meter->SetUIntProperty("Center Line Alpha", 300);
    EXPECT_EQ(meter->GetCenterLine()->GetOwnAlpha(), 44) << "the low 8 bits";
}

TEST_F(MeterFixture, ATrackWithoutBorderIsHiddenUntilDrawTrackChangesAgain)
{
    SingleValueMeter* meter = Make();
    EXPECT_TRUE(meter->GetTrack()->IsVisible());
    meter->SetUIntProperty("Track Border Thickness", 0);
    EXPECT_FALSE(meter->GetTrack()->IsVisible());
    // The border is still 0 here. Writing Draw Track sets the visibility from its own value
    // without looking at the thickness, so whichever of the two properties was written last
    // decides.
    meter->SetBoolProperty("Draw Track", true);
    EXPECT_TRUE(meter->GetTrack()->IsVisible());
    meter->SetBoolProperty("Draw Track", false);
    EXPECT_FALSE(meter->GetTrack()->IsVisible());
}

TEST_F(MeterFixture, OrientationModeAndScaleWaitForTheNextResultOrLayout)
{
    SingleValueMeter* meter = Make();
    meter->SetRangeProperty("Range", value_range<float>(-1, 1));
    meter->SetBounds(0, 0, 10, 101);
    Deliver(1.0f);
    // The meter has not been given an orientation or mode yet, so this is the fill with its
    // defaults.
    const Bounds before = Of(meter->GetValueFill());
    meter->SetBoolProperty("Vertical Orientation", false);
    meter->SetBoolProperty("Is Bar not Tick", false);
    meter->SetTypedProperty("Meter Scale", SliderScaleType::Log);
    const Bounds after = Of(meter->GetValueFill());
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.h, before.h);
    // Returns to the linear scale, so that the next result shows the effect of orientation and
    // mode alone.
    meter->SetTypedProperty("Meter Scale", SliderScaleType::Linear);
    Deliver(1.0f);
    // Horizontal tick at the right end now.
    EXPECT_EQ(Of(meter->GetValueFill()).x, 10 - 3);
    EXPECT_EQ(Of(meter->GetValueFill()).w, 3);
}

TEST_F(MeterFixture, DecibelResultsGoThroughTheFormatterAndClampToTheLowEnd)
{
    // The formatter receives the converted value in decibels, not the amplitude, and prints it
    // without decimals.
    SingleValueMeter* meter = Make([](float v) { return String::Number(static_cast<double>(v), 0u); });
    meter->SetRangeProperty("Range", value_range<float>(-60, 0));
    meter->SetBoolProperty("Convert result to dB", true);
    // A range of 60 dB over 61 rows gives one row per decibel, with both ends included.
    meter->SetBounds(0, 0, 10, 61);
    Deliver(0.0f);
    // The range limits the fill and nothing else: the stored value and the readout keep -400
    // although the low end is -60.
    EXPECT_EQ(meter->GetValue(), -400.0f);
    EXPECT_EQ(meter->GetReadout()->GetText(), String("-400"));
    // The bar from the start (0 dB, the top row) down to the low end (the bottom row).
    EXPECT_EQ(Of(meter->GetValueFill()).y, 0);
    EXPECT_EQ(Of(meter->GetValueFill()).h, 61);
    Deliver(1.0f);
    EXPECT_EQ(meter->GetReadout()->GetText(), String("0"));
}

TEST_F(MeterFixture, WithoutAFormatterTheReadoutStaysEmpty)
{
    SingleValueMeter* meter = Make();
    Deliver(0.7f);
    EXPECT_FLOAT_EQ(meter->GetValue(), 0.7f);
    EXPECT_EQ(meter->GetReadout()->GetText(), String());
}

// Results that arrive while the meter is inactive are dropped, not stored for later: 0.75 leaves
// the value at 0.25.
TEST_F(MeterFixture, AnInactiveMeterFreezesAndHidesItsFill)
{
    SingleValueMeter* meter = Make();
    meter->SetUIntProperty("Track Alpha Disabled", 90);
    Deliver(0.25f);
    meter->SetActiveLook(false);
    EXPECT_FALSE(meter->GetValueFill()->IsVisible());
    EXPECT_EQ(meter->GetTrack()->GetOwnAlpha(), 90);
    EXPECT_EQ(meter->GetCenterLine()->GetOwnAlpha(), 90) << "the centre line dims with the track";
    Deliver(0.75f);
    EXPECT_FLOAT_EQ(meter->GetValue(), 0.25f);
    meter->SetActiveLook(true);
    EXPECT_TRUE(meter->GetValueFill()->IsVisible());
    // The active alpha was never set in this test, so 255 is the default coming back in place of
    // the disabled alpha of 90.
    EXPECT_EQ(meter->GetTrack()->GetOwnAlpha(), 255);
}

TEST_F(MeterFixture, TheLastResultOfABatchCountsAndAnEmptyBatchChangesNothing)
{
    SingleValueMeter* meter = Make();
    SingleValueResult a, b;
    a.value = 0.1f;
    b.value = 0.9f;
    // Both results arrive in one call. The meter takes the last one and neither averages them nor
    // keeps the peak.
    provider.Deliver({&a, &b});
    EXPECT_FLOAT_EQ(meter->GetValue(), 0.9f);
    provider.Deliver({});
    EXPECT_FLOAT_EQ(meter->GetValue(), 0.9f);
}

// The readout is a sibling of the meter, so its place is in root's coordinates and has to include
// the meter's own corner: x is 20 + 3 = 23, and y is the meter's bottom edge moved by the offset,
// 30 + 40 - 2 = 68.
TEST_F(MeterFixture, TheReadoutSitsInTheParentUnderTheMeter)
{
    SingleValueMeter* meter = Make();
    EXPECT_EQ(meter->GetReadout()->GetParent(), root.get());
    meter->SetIntProperty("Readout X Offset", 3);
    meter->SetIntProperty("Readout Y Offset", -2);
    meter->SetBounds(20, 30, 10, 40);
    EXPECT_EQ(meter->GetReadout()->GetBounds().x1, 23);
    EXPECT_EQ(meter->GetReadout()->GetBounds().y1, 30 + 40 - 2);
}

TEST_F(MeterFixture, AMeterWithoutParentKeepsItsReadoutAndAPaletteIdWithoutColourIsTransparent)
{
    // Without a parent nothing else would delete the meter, so it lives on the stack and is gone
    // before the fixture's frame. The readout has no parent window to sit in and becomes a child
    // of the meter.
    SingleValueMeter meter(&f.frame, nullptr, "Alone");
    EXPECT_EQ(meter.GetReadout()->GetParent(), &meter);
    meter.SetStringProperty("Track Color Palette ID", "No Such Colour");
    EXPECT_EQ(meter.GetTrack()->GetCachedColor(), 0u);
    meter.SetStringProperty("Tick Color Palette ID", "");
    EXPECT_EQ(meter.GetValueFill()->GetCachedColor(), 0u);
}

TEST_F(MeterFixture, TheMeterScaleTypeNamesTheScaleTypesInValueOrder)
{
    // The returned meter is not needed. One is made so that the canvas's registry knows the scale
    // type before it is asked.
    Make();
    const Util::PropertySerializer& registry = f.canvas.GetPropertyTypeRegistry();
    // The position in this list is the enumerator's numeric value, 0 for Linear up to 7 for
    // Mirrored Log. Reordering the enumeration or the registered names breaks the match.
    const char* names[] = {"Linear",      "Log",       "Ratio - Linear", "Ratio - Log",
                           "Square Root", "Cube Root", "Quartic Root",   "Mirrored Log"};
    for (uint32_t value = 0; value < std::size(names); ++value) {
        SCOPED_TRACE(names[value]);
        const auto read = registry.Deserialize(SingleValueMeter::kMeterScaleTypeName, names[value]);
        // Must come before the cast, which reads through the optional. any_cast then throws if the
        // stored type is not exactly SliderScaleType.
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(boost::any_cast<SliderScaleType>(read->value), static_cast<SliderScaleType>(value));
    }
}

}  // namespace
}  // namespace UI
