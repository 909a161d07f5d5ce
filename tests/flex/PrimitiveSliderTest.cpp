/*
 * Checks a slider's geometry, input handling and looks through its public calls. MakeSlider gives
 * it a frame at the origin, so expected points read as local coordinates; with length 100 and
 * handle size 16 the track lies 8 in from the box's edges. PrimitiveSliderInput sets callbacks
 * that log what is reported, and then the slider leaves its stored value alone. Without callbacks
 * a press or drag changes the stored value, which those tests read back.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flex/PrimitiveSlider.h"
#include "tests/flex/ViewTestSupport.h"

namespace {

using Brisvel::Point;
using Brisvel::Primitive::Slider;
using FlexTestSupport::Rect;

constexpr float kPi = Slider::kPi;
constexpr float kHalfPi = Slider::kHalfPi;

// A handleSize of 0 leaves the handle unset, which gives the bare track rather than a handle of no
// size.
std::shared_ptr<Slider> MakeSlider(float length, float angle, float handleSize)
{
    auto slider = FlexTestSupport::MakeView<Slider>(Rect{0, 0, 100, 100});
    slider->SetLength(length);
    slider->SetAngle(angle);
    if (handleSize > 0.0f)
        slider->SetHandle(Slider::Handle(Slider::DrawnHandle{Brisvel::Color{1, 1, 1, 1}, std::nullopt, handleSize}));
    return slider;
}

void ExpectNear(Point actual, Point expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

// The box is the track's extent on each axis plus one handle size. Length 100 at angle 0 with
// handle 16 gives 100 + 16 = 116 by 0 + 16 = 16, with the track from (8, 8) to (108, 8). Angles
// turn counter-clockwise while y grows downwards, so at kHalfPi the start is at the bottom, (8,
// 108), and the end at the top.
TEST(PrimitiveSliderGeometry, TheRotatedTrackFillsItsMeasuredBox)
{
    struct Case {
        const char* what;
        float angle;
        float width;
        float height;
        Point start;
        Point end;
    };
    const float diagonal = 100.0f * std::sqrt(0.5f);
    const Case cases[] = {
        {"left to right", 0.0f, 116.0f, 16.0f, {8, 8}, {108, 8}},
        {"bottom to top", kHalfPi, 16.0f, 116.0f, {8, 108}, {8, 8}},
        {"right to left", kPi, 116.0f, 16.0f, {108, 8}, {8, 8}},
        {"top to bottom", Slider::kThreeHalvesPi, 16.0f, 116.0f, {8, 8}, {8, 108}},
        {"up to the right", kPi / 4.0f, diagonal + 16.0f, diagonal + 16.0f, {8, 8 + diagonal}, {8 + diagonal, 8}},
        {"down to the left",
         5.0f * kPi / 4.0f,
         diagonal + 16.0f,
         diagonal + 16.0f,
         {8 + diagonal, 8},
         {8, 8 + diagonal}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto slider = MakeSlider(100.0f, c.angle, 16.0f);
        EXPECT_NEAR(slider->GetIntrinsicSize().width, c.width, 1e-3f);
        EXPECT_NEAR(slider->GetIntrinsicSize().height, c.height, 1e-3f);
        ExpectNear(slider->PositionAt(0.0f), c.start);
        ExpectNear(slider->PositionAt(1.0f), c.end);
    }
    // Without a handle the box is the track's alone.
    const auto bare = MakeSlider(100.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(bare->GetIntrinsicSize().width, 100.0f);
    EXPECT_FLOAT_EQ(bare->GetIntrinsicSize().height, 0.0f);
}

// Angles out of range stop at the nearer bound and do not wrap: 7.0 is stored as one full turn,
// 6.2831855, not as the remainder of about 0.717. NaN has no nearer bound and is stored as 0.
TEST(PrimitiveSliderGeometry, AnglesAreClampedToOneTurn)
{
    const auto slider = MakeSlider(100.0f, 0.0f, 16.0f);
    for (const auto& [set, stored] :
         {std::pair{7.0f, 6.2831855f}, std::pair{-1.0f, 0.0f}, std::pair{1.0f, 1.0f}, std::pair{std::nanf(""), 0.0f}}) {
        SCOPED_TRACE(set);
        slider->SetAngle(set);
        EXPECT_EQ(slider->GetAngle(), stored);
    }
}

// The track runs along y = 8 and the radius is 8, so y = 16 and y = 0 hit at exactly the radius,
// while y = 18 and y = -2 are 10 away and miss. The point (130, 8) lies 22 past the track's end
// and still hits, because the distance is taken to the endless line, not to the segment.
TEST(PrimitiveSliderGeometry, HitsWithinTheHandleRadiusOfTheTrackLine)
{
    const auto slider = MakeSlider(100.0f, 0.0f, 16.0f);
    struct Case {
        Point at;
        bool hits;
    };
    for (const Case c : {Case{{50, 16}, true}, Case{{50, 0}, true}, Case{{50, 18}, false}, Case{{50, -2}, false},
                         Case{{130, 8}, true}}) {
        SCOPED_TRACE(c.at.x * 1000 + c.at.y);
        EXPECT_EQ(slider->HitTest(c.at), c.hits);
    }
    const auto diagonal = MakeSlider(100.0f, kPi / 4.0f, 16.0f);
    const Point middle = diagonal->PositionAt(0.5f);
    // The track climbs to the right, so equal steps in x and y leave it at a right angle. Five
    // each way is about 7.07 from the line, inside the radius of 8; seven each way is about 9.90,
    // outside.
    EXPECT_TRUE(diagonal->HitTest(Point{middle.x + 5, middle.y + 5}));
    EXPECT_FALSE(diagonal->HitTest(Point{middle.x + 7, middle.y + 7}));
    // No handle: only the line itself.
    const auto bare = MakeSlider(100.0f, 0.0f, 0.0f);
    EXPECT_TRUE(bare->HitTest(Point{40, 0}));
    EXPECT_FALSE(bare->HitTest(Point{40, 0.5f}));
}

// A slider with the owner's four callbacks, which log what they hear.
struct PrimitiveSliderInput : ::testing::Test {
    PrimitiveSliderInput()
    {
        slider->SetCallbacks(Slider::Callbacks{[this] { log.push_back("begin"); },
                                               [this](float v) {
                                                   values.push_back(v);
                                                   log.push_back("value");
                                               },
                                               [this] { log.push_back("reset"); }, [this] { log.push_back("end"); }});
    }
    static Brisvel::MouseCompositeEvent Mouse(float x, float y, int clicks = 1, uint32_t modifiers = 0)
    {
        Brisvel::MouseCompositeEvent event;
        event.location = Point{x, y};
        event.clickCount = clicks;
        event.modifiers = modifiers;
        return event;
    }
    void Down(float x, float y, int clicks = 1, uint32_t modifiers = 0)
    {
        auto event = Mouse(x, y, clicks, modifiers);
        slider->OnMouseDown(event);
    }
    void Move(float x, float y)
    {
        auto event = Mouse(x, y, 0);
        slider->OnMouseMove(event);
    }
    void Up()
    {
        // The release is sent at (0, 0), far from the drag. The drag test expects no value from
        // it, so ending a gesture must not report the release position.
        auto event = Mouse(0, 0, 0);
        slider->OnMouseUp(event);
    }

    std::shared_ptr<Slider> slider = MakeSlider(100.0f, 0.0f, 16.0f);
    std::vector<std::string> log;
    std::vector<float> values;
};

TEST_F(PrimitiveSliderInput, ADragIsOneGestureAndFollowsThePointerFromItsProjection)
{
    // The pointer is projected on the track: x = 58 gives (58 - 8) / 100 = 0.5, whatever its y.
    // The move to (78, 30) gives 0.7 although it is 22 from the line, and x = 200 would give 1.92,
    // which is clamped.
    Down(58, 12);
    EXPECT_TRUE(slider->IsPressed());
    Move(78, 30);
    Move(200, 0);
    Up();
    EXPECT_FALSE(slider->IsPressed());
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "value", "value", "value", "end"}));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_FLOAT_EQ(values[0], 0.5f);
    EXPECT_FLOAT_EQ(values[1], 0.7f);
    EXPECT_FLOAT_EQ(values[2], 1.0f) << "clamped";
    EXPECT_EQ(slider->GetValue(), 0.0f) << "with callbacks the owner stores the value";
}

// A reset takes the place of begin and value, yet the release still reports end, so an owner can
// hear an end with no begin before it. A double click arrives as two presses: the first is a whole
// gesture, and the second resets.
TEST_F(PrimitiveSliderInput, AltClickAndTheSecondClickOfADoubleClickReset)
{
    Down(58, 8, 1, Brisvel::ModifierEvent::kAlt);
    Up();
    EXPECT_EQ(log, (std::vector<std::string>{"reset", "end"}));
    log.clear();
    Down(58, 8, 1);
    Up();
    Down(58, 8, 2);
    Up();
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "value", "end", "reset", "end"}));
    EXPECT_FALSE(slider->IsPressed());
}

TEST_F(PrimitiveSliderInput, MovesWithoutAPressOrWithAnotherButtonDoNothing)
{
    Move(50, 8);
    Down(58, 8);
    auto right = Mouse(80, 8, 0);
    right.button = Brisvel::MouseEvent::kRightButton;
    slider->OnMouseMove(right);
    EXPECT_EQ(values.size(), 1u);
}

// A notch of 120 at sensitivity 0.4 moves the value by 0.015; the step is divided by the
// sensitivity, so 0.1 gives 0.06. Shift doubles it, Control and the Windows key divide it by ten.
// With Shift the larger horizontal delta is used: -240 gives 2 * 2 * -0.015 = -0.06, hence 0.44. A
// smooth delta of 40 moves by 0.05, ten times as much per unit as a notch.
TEST_F(PrimitiveSliderInput, TheWheelStepsByTheSensitivityWithoutAGesture)
{
    struct Case {
        const char* what;
        float deltaX;
        float deltaY;
        uint32_t modifiers;
        float sensitivity;
        float expected;
    };
    using Brisvel::ModifierEvent;
    const Case cases[] = {
        {"a notch", 0, 120, 0, 0.4f, 0.515f},
        {"a notch down", 0, -120, 0, 0.4f, 0.485f},
        {"Shift", 0, 120, ModifierEvent::kShift, 0.4f, 0.53f},
        {"Control", 0, 120, ModifierEvent::kControl, 0.4f, 0.5015f},
        {"the Windows key", 0, 120, ModifierEvent::kWindowsKey, 0.4f, 0.5015f},
        {"Shift with a larger horizontal delta", -240, 120, ModifierEvent::kShift, 0.4f, 0.44f},
        {"a horizontal delta without Shift", -240, 120, 0, 0.4f, 0.515f},
        {"a small smooth delta", 0, 40, 0, 0.4f, 0.55f},
        {"a low sensitivity", 0, 120, 0, 0.1f, 0.56f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        values.clear();
        log.clear();
        // Steps start from the stored value, so it is put back to 0.5 for each case. SetValue
        // itself must report nothing, or the count below would be 2.
        slider->SetValue(0.5f);
        slider->SetSensitivity(c.sensitivity);
        Brisvel::ScrollCompositeEvent event;
        event.deltaX = c.deltaX;
        event.deltaY = c.deltaY;
        event.modifiers = c.modifiers;
        slider->OnScroll(event);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_NEAR(values[0], c.expected, 1e-6f);
        EXPECT_EQ(log, std::vector<std::string>{"value"});
    }
}

TEST_F(PrimitiveSliderInput, AValueThatIsNoNumberNeverReachesTheOwner)
{
    // A wheel step of 0 / 0.
    slider->SetSensitivity(0.0f);
    Brisvel::ScrollCompositeEvent still;
    slider->OnScroll(still);
    // A track without length has no direction to measure a fraction along.
    slider->SetLength(0.0f);
    // The press still opens a gesture and the release closes it, so begin and end stay paired
    // although no value can be given between them.
    Down(8, 8);
    Move(20, 8);
    Up();
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end"}));
}

TEST(PrimitiveSliderWithoutOwner, KeepsTheValueItself)
{
    // The box is 16 by 116 and the track runs up from y = 108 to y = 8, so the press at y = 33
    // gives (108 - 33) / 100 = 0.75.
    const auto slider = MakeSlider(100.0f, kHalfPi, 16.0f);
    Brisvel::MouseCompositeEvent press;
    press.location = Point{8, 33};
    press.clickCount = 1;
    slider->OnMouseDown(press);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.75f) << "a vertical track grows upwards";
    slider->OnMouseUp(press);
    press.clickCount = 2;
    slider->OnMouseDown(press);
    EXPECT_EQ(slider->GetValue(), 0.0f) << "reset";
    slider->SetValue(1.5f);
    EXPECT_EQ(slider->GetValue(), 1.5f) << "an owner's value is not clamped";
}

TEST(PrimitiveSliderWithoutOwner, APressInsideAParentIsMeasuredFromTheSlidersOwnOrigin)
{
    auto root = FlexTestSupport::MakeView<Brisvel::View>(Rect{0, 0, 300, 200});
    auto group = FlexTestSupport::MakeView<Brisvel::View>(Rect{0, 0, 200, 100});
    root->SetFlexEnabled(false);
    group->SetFlexEnabled(false);
    root->InsertChild(group);
    const auto slider = MakeSlider(100.0f, 0.0f, 16.0f);
    group->InsertChild(slider);
    group->ModifyFrame([](Rect& frame) { frame = Rect{30, 40, 200, 100}; });
    slider->ModifyFrame([](Rect& frame) { frame = Rect{10, 20, 116, 16}; });
    Brisvel::MouseCompositeEvent press;
    // The location is in the root's coordinates. Taking the group's 30 and the slider's 10 from x
    // = 73 leaves 33, and (33 - 8) / 100 = 0.25. Without the parents' offsets it would come out as
    // 0.65.
    press.location = Point{30 + 10 + 8 + 25, 40 + 20 + 3};
    press.clickCount = 1;
    slider->OnMouseDown(press);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);
    press.location.x += 50;
    slider->OnMouseMove(press);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.75f);
}

TEST(PrimitiveSliderLooks, TrackAndHandleKindsReplaceEachOther)
{
    const auto slider = MakeSlider(100.0f, 0.0f, 16.0f);
    Brisvel::Image image;
    image.nominalWidth = 30.0f;
    image.nominalHeight = 20.0f;
    // Setting the image handle clears the drawn one that MakeSlider gave. The image is 30 by 20,
    // so the radius is 15 and the width becomes 100 + 30.
    slider->SetHandle(Slider::Handle(Slider::ImageHandle{image, std::nullopt}));
    EXPECT_FALSE(slider->GetDrawnHandle().has_value());
    ASSERT_TRUE(slider->GetImageHandle().has_value());
    EXPECT_FLOAT_EQ(slider->Geometry().radius, 15.0f) << "half the larger side";
    EXPECT_FLOAT_EQ(slider->GetIntrinsicSize().width, 130.0f);
    slider->SetTrack(Slider::Track(Slider::DrawnTrack{}));
    EXPECT_TRUE(slider->GetDrawnTrack().has_value());
    slider->SetTrack(Slider::Track(Slider::ImageTrack{image, image}));
    EXPECT_FALSE(slider->GetDrawnTrack().has_value());
    EXPECT_TRUE(slider->GetImageTrack().has_value());
    slider->SetTrack(std::nullopt);
    slider->SetHandle(std::nullopt);
    EXPECT_FALSE(slider->GetImageTrack().has_value());
    EXPECT_FALSE(slider->GetImageHandle().has_value());
    EXPECT_FLOAT_EQ(slider->GetIntrinsicSize().width, 100.0f);
}

}  // namespace
