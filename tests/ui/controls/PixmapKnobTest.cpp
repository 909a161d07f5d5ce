/*
 * Checks how a PixmapKnob turns its position into one frame of a vertical film strip, and when it
 * draws none. Each test adds a strip under its own name, makes a 40 x 40 knob bound to the
 * fixture's 0 to 1 parameter, and gives it the strip and a frame size. The frame index then
 * follows from the position, whether that comes from ApplyPosition, from the parameter or from key
 * and mouse events.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "controller/ParamTypes.h"
#include "tests/support/WindowPixels.h"
#include "tests/ui/controls/FilmStrips.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/PixmapKnob.h"
#include "ui/core/Frame.h"

namespace UI {
namespace {

using TestSupport::FilmStripFrameColor;

struct PixmapKnobs : ::testing::Test {
    // A function-local static: the folder is made at the first call and shared by the tests of
    // this fixture.
    static TestSupport::FilmStripFolder& Strips()
    {
        static TestSupport::FilmStripFolder strips;
        return strips;
    }
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    Controller::FloatParamMemory param{0.0f, {0.0f, 1.0f}};

    std::unique_ptr<PixmapKnob> Make()
    {
        auto knob = std::make_unique<PixmapKnob>(&f.frame, &root, "Film");
        knob->SetBounds(0, 0, 40, 40);
        // The knob gets the address of a fixture member, which outlives it because the knobs are
        // locals of the test body.
        knob->BindParam(&param);
        knob->SetBoolProperty(Knob::kShowReadout, false);
        return knob;
    }
    static void SetStrip(PixmapKnob& knob, const std::string& name, Size frame)
    {
        knob.SetStringProperty(PixmapKnob::kFilmstripImage, name.c_str());
        knob.SetTypedProperty(PixmapKnob::kFilmstripFrameSize, frame);
    }
};

TEST_F(PixmapKnobs, ThePositionPicksTheFrameFromTopToBottom)
{
    const std::string strip = Strips().Add("UI/png/Test/Knob Ten.png", 40, 40, 10);
    auto knob = Make();
    knob->SetPositionRange(0, 100);
    SetStrip(*knob, strip, Size(40, 40));
    EXPECT_EQ(knob->GetFrameCount(), 10);
    EXPECT_EQ(knob->GetTypeName(), String("Knob"));
    EXPECT_EQ(knob->GetStyleClasses().back(), String("PixmapKnob"));
    // The frame is position * (frames - 1) / range, rounded. With 10 frames over 0 to 100,
    // position 10 gives 0.9 and so frame 1, 94 gives 8.46 and so frame 8, and 100 gives 9, the
    // last one.
    struct Case {
        int position;
        int frame;
    };
    // 4.5 rounds up: the middle shows frame 5.
    for (const Case& c : {Case{0, 0}, Case{50, 5}, Case{100, 9}, Case{10, 1}, Case{94, 8}}) {
        SCOPED_TRACE(c.position);
        knob->ApplyPosition(c.position);
        ASSERT_EQ(knob->GetKnobPosition(), c.position);
        EXPECT_EQ(knob->GetFrameIndex(), c.frame);
        const TestSupport::WindowPixels pixels(*knob);
        EXPECT_EQ(pixels.At(20, 20), FilmStripFrameColor(c.frame));
        EXPECT_EQ(pixels.At(39, 39), FilmStripFrameColor(c.frame)) << "the whole frame and no more";
    }
}

TEST_F(PixmapKnobs, AOnePositionRangeAlwaysShowsTheTopFrame)
{
    const std::string strip = Strips().Add("UI/png/Test/Knob Single.png", 40, 40, 10);
    auto knob = Make();
    // With both ends equal the span is 0 and there is nothing to scale by, so the frame must be 0
    // at each parameter value.
    knob->SetPositionRange(5, 5);
    SetStrip(*knob, strip, Size(40, 40));
    for (const float value : {0.0f, 0.6f, 1.0f}) {
        param.SetValue(value);
        EXPECT_EQ(knob->GetFrameIndex(), 0);
    }
}

TEST_F(PixmapKnobs, TheFrameCountDoesNotDependOnTheOrderOfTheTwoProperties)
{
    const std::string strip = Strips().Add("UI/png/Test/Knob Order.png", 30, 20, 6);
    auto sizeFirst = Make();
    // Neither property alone gives a count, so the count has to take in whichever of the two
    // arrives last.
    sizeFirst->SetTypedProperty(PixmapKnob::kFilmstripFrameSize, Size(30, 20));
    EXPECT_EQ(sizeFirst->GetFrameCount(), 0) << "no strip yet";
    sizeFirst->SetStringProperty(PixmapKnob::kFilmstripImage, strip.c_str());
    auto imageFirst = Make();
    imageFirst->SetStringProperty(PixmapKnob::kFilmstripImage, strip.c_str());
    EXPECT_EQ(imageFirst->GetFrameSize(), Size(-1, -1)) << "unset until the property is given";
    EXPECT_EQ(imageFirst->GetFrameCount(), 0);
    imageFirst->SetTypedProperty(PixmapKnob::kFilmstripFrameSize, Size(30, 20));
    EXPECT_EQ(sizeFirst->GetFrameCount(), 6);
    EXPECT_EQ(imageFirst->GetFrameCount(), 6);
}

// Sizes that give no frame leave nothing to draw instead of dividing by zero or drawing outside.
TEST_F(PixmapKnobs, WithoutUsableFramesNothingIsDrawn)
{
    const std::string strip = Strips().Add("UI/png/Test/Knob Guard.png", 40, 40, 4);
    struct Case {
        const char* what;
        std::string image;
        Size frame;
    };
    // The strip is 40 x 160. A frame width of 0 would still leave 160 / 40 = 4 frames by height,
    // so the width matters on its own; a height of 400 gives 160 / 400 = 0 whole frames.
    const Case cases[] = {
        {"frame height 0", strip, Size(40, 0)},
        {"negative frame height", strip, Size(40, -10)},
        {"no frame width", strip, Size(0, 40)},
        {"missing strip", "UI/png/Test/Missing Knob.png", Size(40, 40)},
        {"frame taller than the strip", strip, Size(40, 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto knob = Make();
        SetStrip(*knob, c.image, c.frame);
        EXPECT_EQ(knob->GetFrameIndex(), std::nullopt);
        const TestSupport::WindowPixels pixels(*knob);
        EXPECT_EQ(pixels.Rgb(20, 20), 0u);
    }
}

TEST_F(PixmapKnobs, ItTurnsAsAKnobDoes)
{
    const std::string strip = Strips().Add("UI/png/Test/Knob Turn.png", 40, 40, 10);
    auto knob = Make();
    SetStrip(*knob, strip, Size(40, 40));
    knob->OnKeyDown(0x24, 0, false);
    knob->OnKeyUp(0x24, 0);
    EXPECT_FLOAT_EQ(param.GetValue(), 1.0f);
    EXPECT_EQ(knob->GetFrameIndex(), 9);
    knob->OnLeftDown(Point(20, 20), Frame::kLeftButton);
    knob->OnMouseMove(Point(20, 70), Frame::kLeftButton);
    knob->OnLeftUp(Point(20, 70), 0);
    // The expected position starts at 20000 and drops by 200 for each of the 50 pixels dragged
    // down, which gives 10000. PositionToValue then turns it into a parameter value by the knob's
    // own mapping, as this test sets no position range.
    EXPECT_FLOAT_EQ(param.GetValue(), knob->PositionToValue(20000 - 50 * 200));
    EXPECT_EQ(knob->GetFrameIndex(), 4);
}

}  // namespace
}  // namespace UI
