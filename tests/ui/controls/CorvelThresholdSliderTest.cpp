#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "controller/ParamTypes.h"
#include "controller/PropertySerializer.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/skin/CorvelThresholdSlider.h"
#include "ui/palette/Palette.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

constexpr uint32_t kMetering = 0xFF20C040u;

// A level whose bottom reads as minus infinity.
class DecibelParam : public Controller::FloatParamMemory {
public:
    using FloatParamMemory::FloatParamMemory;
    bool MinimumIsMinusInfinity() const override { return true; }
};

struct ThresholdSlider : ::testing::Test {
    TestSupport::FrameOnCanvas f;

    // The window painted on opaque black, row by row.
    static std::vector<uint32_t> Pixels(Window& window)
    {
        OffscreenMemoryDrawContext dc("Threshold");
        dc.Resize(Size(window.GetWidth(), window.GetHeight()), 1);
        dc.Clear();
        window.Paint(dc);
        const Native::DIBSection& section = *dc.GetDIBSection();
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < window.GetHeight(); ++y)
            for (int32_t x = 0; x < window.GetWidth(); ++x)
                pixels.push_back(section.pixels[y * section.stride + x] & 0x00FFFFFFu);
        return pixels;
    }
    // How many rows of the column are drawn on.
    static int MarkedRows(const std::vector<uint32_t>& pixels, int32_t width, int32_t x)
    {
        int rows = 0;
        for (size_t i = static_cast<size_t>(x); i < pixels.size(); i += static_cast<size_t>(width))
            rows += pixels[i] != 0;
        return rows;
    }
};

TEST_F(ThresholdSlider, TheTickStepFollowsTheSpan)
{
    struct Case {
        float minimum, maximum, step;
    };
    const Case cases[] = {{-60, 0, 5}, {-80, 0, 10}, {-20, 0, 2}, {-65, 0, 5}, {-66, 0, 10}, {0, -10, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum);
        EXPECT_EQ(CorvelThresholdSliderGroup::TickStep(c.minimum, c.maximum), c.step);
    }
}

TEST_F(ThresholdSlider, TheGroupDrawsTicksOnBothSidesUnlessTheyAreHidden)
{
    struct Case {
        float minimum, maximum;
        int ticks;
    };
    // -7.5..10 starts at -8, below the travel but still inside the group.
    const Case cases[] = {{-60, 0, 13}, {-80, 0, 9}, {-20, 0, 11}, {-7.5f, 10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum);
        Controller::FloatParamMemory param(c.maximum, {c.minimum, c.maximum});
        CorvelThresholdSliderGroup group(&f.frame, nullptr, "Threshold", &param, false);
        ASSERT_EQ(group.GetWidth(), 80);
        ASSERT_EQ(group.GetHeight(), 150);
        const auto& slider = static_cast<CorvelThresholdSlider&>(*group.GetSlider());
        ASSERT_EQ(slider.HandleRect().x1, 26) << "the handle sits on the right";
        std::vector<uint32_t> pixels = Pixels(group);
        EXPECT_EQ(MarkedRows(pixels, 80, 23), c.ticks) << "left of the handle";
        EXPECT_EQ(MarkedRows(pixels, 80, 1), c.ticks) << "the other side";
        EXPECT_EQ(MarkedRows(pixels, 80, 25), 0);

        group.SetBoolProperty(CorvelThresholdSliderGroup::kTicksVisible, false);
        EXPECT_FALSE(group.ticksVisible);
        pixels = Pixels(group);
        EXPECT_EQ(MarkedRows(pixels, 80, 23), 0);
        EXPECT_EQ(MarkedRows(pixels, 80, 1), 0);
    }
}

TEST_F(ThresholdSlider, AnUnboundedOrEmptyRangeMapsToTheTravelWithoutOverflow)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float minimum, maximum, value;
    };
    const Case cases[] = {{-inf, 0, -20}, {-60, inf, -20}, {-20, -20, -20}, {-60, 0, 1e30f}, {-60, 0, -1e30f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " at " << c.value);
        Controller::FloatParamMemory param(c.value, {c.minimum, c.maximum});
        CorvelThresholdSliderGroup group(&f.frame, nullptr, "Threshold", &param, false);
        const int position = group.ValueToPosition(c.value);
        EXPECT_LE(std::abs(position), 1000000);
        EXPECT_LE(group.GetSlider()->GetPosition(), group.GetSlider()->GetRange());
        Pixels(group);
    }
}

TEST_F(ThresholdSlider, TheTopTickLinesUpWithTheHandleAtTheTop)
{
    Controller::FloatParamMemory param(0, {-60, 0});
    CorvelThresholdSliderGroup group(&f.frame, nullptr, "Threshold", &param, true);
    const auto& slider = static_cast<CorvelThresholdSlider&>(*group.GetSlider());
    const Rect handle = slider.HandleRect();
    EXPECT_EQ(handle, Rect(26, 59, 0, 13));
    const std::vector<uint32_t> pixels = Pixels(group);
    // H - position(0) - 7 with the whole travel: one row above the tab's centre row.
    const int32_t row = 150 - static_cast<int32_t>(slider.GetRange()) - 7;
    EXPECT_EQ(row, handle.y1 + 6);
    EXPECT_NE(pixels[static_cast<size_t>(row * 80 + handle.x2 + 3)], 0u) << "right of the handle";
    EXPECT_NE(pixels[static_cast<size_t>(row * 80 + 78)], 0u) << "at the group's right edge";
}

TEST_F(ThresholdSlider, AMinusInfinityLevelReadsMinusInfAtTheBottom)
{
    DecibelParam level(-60, {-60, 0}, "dB");
    CorvelThresholdSliderGroup group(&f.frame, nullptr, "Threshold", &level, false);
    Text* readout = group.GetSlider()->GetReadout();
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->GetText(), String("-Inf"));
    level.SetValue(-30);
    EXPECT_NE(readout->GetText(), String("-Inf"));

    Controller::FloatParamMemory plain(-60, {-60, 0});
    CorvelThresholdSliderGroup plainGroup(&f.frame, nullptr, "Plain", &plain, false);
    EXPECT_NE(plainGroup.GetSlider()->GetReadout()->GetText(), String("-Inf"));
}

TEST_F(ThresholdSlider, TheReadoutFontNamesTheDefaultFontsAndSetsTheReadoutsFont)
{
    Controller::FloatParamMemory param(-20, {-60, 0});
    CorvelThresholdSliderGroup group(&f.frame, nullptr, "Threshold", &param, false);
    Util::PropertySerializer& registry = f.canvas.GetPropertyTypeRegistry();
    const auto* type = registry.FindType(CorvelThresholdSliderGroup::kReadoutFont);
    ASSERT_NE(type, nullptr) << "registered by the first group";
    const auto* names = std::get_if<Util::PropertySerializer::DesignAidEnumInfo>(&type->designAid);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->valueNames, DefaultFontNames()) << "the font type's 17 names, in its order";
    EXPECT_EQ(names->valueNames.size(), 17u);
    Text* const readout = group.GetSlider()->GetReadout();
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(group.GetTypedProperty<DefaultFont>(CorvelThresholdSliderGroup::kReadoutFont), DEFAULTFONT_NORMAL);

    // A second group finds the type and keeps it.
    CorvelThresholdSliderGroup second(&f.frame, nullptr, "Second", &param, true);
    EXPECT_EQ(registry.FindType(CorvelThresholdSliderGroup::kReadoutFont), type);

    // A layout's text, read without regard to case; a text that names no font changes nothing.
    registry
        .DeserializeProperty(group, CorvelThresholdSliderGroup::kReadoutFont, CorvelThresholdSliderGroup::kReadoutFont,
                             "defaultfont_tiny")
        .Emit();
    EXPECT_EQ(readout->GetFontId(), std::optional<unsigned int>(DEFAULTFONT_TINY));
    EXPECT_FALSE(registry
                     .DeserializeProperty(group, CorvelThresholdSliderGroup::kReadoutFont,
                                          CorvelThresholdSliderGroup::kReadoutFont, "DEFAULTFONT_NONE")
                     .IsArmed());
    EXPECT_EQ(readout->GetFontId(), std::optional<unsigned int>(DEFAULTFONT_TINY));
}

TEST_F(ThresholdSlider, TheLineRunsFromTheTabAcrossTheRestOfTheSlider)
{
    f.canvas.GetPalette()->SetColor("MeteringColor", kMetering);
    CorvelThresholdSlider slider(&f.frame, nullptr, "Slider", true);
    Window::UpdatePaletteColors(&slider);
    ASSERT_EQ(slider.GetWidth(), 60);
    ASSERT_EQ(slider.GetHeight(), 150);
    slider.SetPosition(40);
    const Rect handle = slider.HandleRect();
    EXPECT_EQ(handle, Rect(0, 33, 96, 109));
    const std::vector<uint32_t> pixels = Pixels(slider);
    const int32_t y = handle.y1 + 7;
    int lineLength = 0;
    for (int32_t x = 34; x < 60; ++x)
        lineLength += pixels[static_cast<size_t>(y * 60 + x)] != 0;
    EXPECT_EQ(lineLength, 26);
    EXPECT_EQ(pixels[static_cast<size_t>((y - 1) * 60 + 40)], 0u) << "one pixel high";
    // The closed side of a left tab is its right edge, the fill its inside.
    EXPECT_EQ(pixels[static_cast<size_t>(y * 60 + 33)], 0xCCCCCCu);
    EXPECT_EQ(pixels[static_cast<size_t>(y * 60 + 10)], 0x17140Fu);
    EXPECT_EQ(slider.readoutPlacementMode, 0) << "a left tab centres its readout on the tab";
}

TEST_F(ThresholdSlider, AltClicksCountOnlyOnTheHandleAndShiftClicksNever)
{
    CorvelThresholdSlider slider(&f.frame, nullptr, "Slider", false);
    slider.Show();
    const Rect handle = slider.HandleRect();
    const Point onHandle(handle.x1 + 5, handle.y1 + 5);
    const Point offHandle(5, 20);
    EXPECT_FALSE(slider.OnLeftDown(offHandle, Frame::kLeftButton | Frame::kAlt));
    EXPECT_FALSE(slider.OnLeftDown(onHandle, Frame::kLeftButton | Frame::kShift));
    EXPECT_FALSE(slider.OnLeftDown(offHandle, Frame::kLeftButton | Frame::kShift));
    EXPECT_TRUE(slider.OnLeftDown(onHandle, Frame::kLeftButton));
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), &slider);
    slider.OnLeftUp(onHandle, 0);
}

TEST_F(ThresholdSlider, ThePressSetsTheValueAndADoubleClickOnTheTabResetsIt)
{
    Controller::FloatParamMemory param(-20, {-60, 0});
    CorvelThresholdSliderGroup group(&f.frame, nullptr, "Threshold", &param, false);
    group.Show();
    auto& slider = static_cast<CorvelThresholdSlider&>(*group.GetSlider());
    EXPECT_EQ(slider.GetRange(), 137u) << "the track less the tab, plus one";
    const Point bottom(10, 149);
    EXPECT_TRUE(slider.OnLeftDown(bottom, Frame::kLeftButton));
    slider.OnLeftUp(bottom, 0);
    EXPECT_FLOAT_EQ(param.GetValue(), -60.0f) << "the tab's top row at the point, held in the travel";
    const Rect handle = slider.HandleRect();
    EXPECT_TRUE(slider.OnLeftDoubleClick(Point(handle.x1 + 3, handle.y1 + 3), Frame::kLeftButton));
    EXPECT_FLOAT_EQ(param.GetValue(), -20.0f);
    EXPECT_FALSE(slider.OnLeftDoubleClick(Point(2, 100), Frame::kLeftButton)) << "off the tab and the readout";
}

}  // namespace
}  // namespace UI
