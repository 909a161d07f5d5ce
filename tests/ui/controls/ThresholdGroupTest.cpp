/*
 * Checks how a threshold group builds, arranges and connects its children: a meter and up to three
 * slider groups, chosen by the settings passed to its constructor. Most tests take a 200 x 150
 * group from the fixture, vary settings, parameters, bounds or installed creators, and then
 * examine the children. Layout results are compared as text, so a child that does not exist can be
 * expected like any other value. Whatever shapes the children, such as a factory type or a meter
 * creator, has to be in place before the group is constructed.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/ParamTypes.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/SimpleSliderGroup.h"
#include "ui/controls/Slider.h"
#include "ui/controls/ThresholdGroup.h"
#include "ui/controls/ThresholdMeterBase.h"
#include "ui/core/Frame.h"

namespace UI {
namespace {

using Settings = ThresholdGroup::Settings;

// The order is single column, left, second left, right. Other settings, such as CreateSliders and
// the parameter pointers, keep their defaults.
Settings With(bool singleColumn, bool left, bool secondLeft, bool right)
{
    Settings settings;
    settings.SingleColumn = singleColumn;
    settings.HasLeftSlider = left;
    settings.HasSecondLeftSlider = secondLeft;
    settings.HasRightSlider = right;
    return settings;
}

// The corners are inclusive: "(80,0)-(119,149)" is 40 wide and 150 high. A null window gives
// "none", which lets the tables state that a child is absent.
std::string BoundsOf(const Window* window)
{
    if (window == nullptr)
        return "none";
    const Rect& r = window->GetBounds();
    return "(" + std::to_string(r.x1) + "," + std::to_string(r.y1) + ")-(" + std::to_string(r.x2) + "," +
           std::to_string(r.y2) + ")";
}

// The root is declared after the frame it points to and is also reset in the destructor, so the
// windows go before the frame does.
struct ThresholdGroups : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    std::unique_ptr<Window> root;

    ThresholdGroups()
    {
        root = std::make_unique<Window>(&f.frame, nullptr, "Root");
        root->SetBounds(0, 0, 400, 300);
    }
    ~ThresholdGroups() override { root.reset(); }

    // A group of 200 x 150 at (10, 20).
    ThresholdGroup* Make(const Settings& settings = Settings())
    {
        auto* group = new ThresholdGroup(&f.frame, root.get(), "T", settings);
        // Takes a position and a size, whereas GetBounds returns inclusive corners: this group
        // ends at (209, 169).
        group->SetBounds(10, 20, 200, 150);
        return group;
    }
};

TEST_F(ThresholdGroups, TheRegistryDefaultsGiveThreeSimpleGroupsAndACentredMeterAtTheBack)
{
    ThresholdGroup* const group = Make();
    for (Window* child : {group->GetLeftSliderGroup(), group->GetSecondLeftSliderGroup(), group->GetRightSliderGroup()})
        EXPECT_NE(dynamic_cast<SimpleSliderGroup*>(child), nullptr);
    EXPECT_EQ(group->GetLeftSliderGroup()->GetName(), String("T Left Slider"));
    EXPECT_EQ(group->GetSecondLeftSliderGroup()->GetName(), String("T Second Left Slider"));
    EXPECT_EQ(group->GetRightSliderGroup()->GetName(), String("T Right Slider"));
    EXPECT_EQ(group->GetMeter()->GetName(), String("T Meter"));
    auto* meter = dynamic_cast<ThresholdMeterBase*>(group->GetMeter());
    ASSERT_NE(meter, nullptr) << "no meter creator is installed in these tests";
    EXPECT_EQ(group->GetChildren().front(), meter) << "drawn first, pressed last";
    // With neither a left nor a right parameter set, the meter falls back to a range of its own.
    EXPECT_EQ(meter->GetDisplayRange().minimum, -130.0f) << "no parameter to take a range from";
    EXPECT_EQ(meter->GetDisplayRange().maximum, 0.0f);
    EXPECT_EQ(group->GetDesignerMode(), 2u);
    const auto* slider = static_cast<SliderGroup*>(group->GetLeftSliderGroup())->GetSlider();
    EXPECT_TRUE(slider->IsVertical());
}

// The slider groups overlap the meter on purpose: each is k plus the meter's width. Centred, the
// left group runs from 0 to 80 + 40 - 1 = 119 and the right one from 80 to 199. In a single column
// the 26-pixel meter sits at the right edge and both groups take 87 + 26 = 113 pixels, 0 to 112.
// Slider groups end 5 pixels above the bottom, at 144; the meter uses the full height.
TEST_F(ThresholdGroups, TheLayoutPlacesTheMeterAndTheGroupsBySettings)
{
    struct Case {
        const char* what;
        Settings settings;
        std::string meter, left, right;
    };
    // W 200, H 150: k = (200 - 40) / 2 = 80, or (200 - 26) / 2 = 87.
    const Case cases[] = {
        {"both, centred meter", With(false, true, true, true), "(80,0)-(119,149)", "(0,0)-(119,144)",
         "(80,0)-(199,144)"},
        {"single column", With(true, true, false, true), "(174,0)-(199,149)", "(0,0)-(112,144)", "(0,0)-(112,144)"},
        {"left alone fills the width", With(false, true, false, false), "(160,0)-(199,149)", "(0,0)-(199,144)", "none"},
        {"right alone", With(false, false, false, true), "(0,0)-(39,149)", "none", "(0,0)-(199,144)"},
        {"right alone, single column", With(true, false, false, true), "(174,0)-(199,149)", "none", "(0,0)-(199,144)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThresholdGroup* const group = Make(c.settings);
        EXPECT_EQ(BoundsOf(group->GetMeter()), c.meter);
        EXPECT_EQ(BoundsOf(group->GetLeftSliderGroup()), c.left);
        EXPECT_EQ(BoundsOf(group->GetRightSliderGroup()), c.right);
        // A second left group shares the rectangle of the first one.
        if (group->GetSecondLeftSliderGroup() != nullptr) {
            EXPECT_EQ(BoundsOf(group->GetSecondLeftSliderGroup()), c.left);
        }
        // Removed at once, so the next case does not add another group of the same name beside it.
        delete group;
    }
}

TEST_F(ThresholdGroups, WithoutAutomaticGeometryTheChildrenKeepTheirBounds)
{
    ThresholdGroup* const group = Make();
    // Switched off before the children are placed by hand; the resize to 300 x 200 further down is
    // what would otherwise lay them out again.
    group->SetBoolProperty(ThresholdGroup::kAutoGeometry, false);
    group->GetLeftSliderGroup()->SetBounds(5, 30, 50, 100);
    group->GetMeter()->SetBounds(60, 30, 30, 100);
    group->SetBounds(10, 20, 300, 200);
    EXPECT_EQ(BoundsOf(group->GetLeftSliderGroup()), "(5,30)-(54,129)");
    EXPECT_EQ(BoundsOf(group->GetMeter()), "(60,30)-(89,129)");
    group->SetBoolProperty(ThresholdGroup::kAutoGeometry, true);
    // The layout uses the new size: (300 - 40) / 2 = 130, so the meter covers columns 130 to 169
    // and rows 0 to 199.
    EXPECT_EQ(BoundsOf(group->GetMeter()), "(130,0)-(169,199)") << "switched on, it lays out at once";
}

TEST_F(ThresholdGroups, CollectingListsLeftRightSecondLeftOnceEachAndOnlyThoseThatExist)
{
    struct Case {
        Settings settings;
        std::vector<const char*> names;
    };
    // The right group is listed before the second left one, so the order differs from that of the
    // flags. A missing group is skipped and leaves no null entry.
    const Case cases[] = {
        {With(false, true, true, true), {"T Left Slider", "T Right Slider", "T Second Left Slider"}},
        {With(false, false, true, true), {"T Right Slider", "T Second Left Slider"}},
        {With(false, true, false, false), {"T Left Slider"}},
        {With(false, false, false, false), {}},
    };
    for (const Case& c : cases) {
        ThresholdGroup* const group = Make(c.settings);
        std::vector<Window*> groups;
        group->CollectSliderGroups(groups);
        std::vector<std::string> names;
        for (const Window* window : groups)
            names.emplace_back(window->GetName().CString());
        EXPECT_EQ(names, std::vector<std::string>(c.names.begin(), c.names.end()));
        delete group;
    }
    Settings none = With(false, true, true, true);
    // Overrides the three flags set above: no slider group is built, yet the meter still is.
    none.CreateSliders = false;
    ThresholdGroup* const empty = Make(none);
    std::vector<Window*> groups;
    empty->CollectSliderGroups(groups);
    EXPECT_TRUE(groups.empty()) << "a derived group makes its own";
    EXPECT_NE(empty->GetMeter(), nullptr);
}

TEST_F(ThresholdGroups, APressAboveASliderGroupGoesToItsSlider)
{
    Controller::FloatParamMemory left(-20.0f, {-60.0f, 0.0f});
    Controller::FloatParamMemory right(-10.0f, {-60.0f, 0.0f});
    Settings settings = With(false, true, false, true);
    settings.LeftParam = &left;
    settings.RightParam = &right;
    ThresholdGroup* const group = Make(settings);
    // Needed for the bounds below to stay as they are set; they leave a gap between the left
    // group, which ends at 79, and the meter, which starts at 85.
    group->SetBoolProperty(ThresholdGroup::kAutoGeometry, false);
    // The layout puts both groups 40 pixels below the group's top, beside the meter.
    group->GetLeftSliderGroup()->SetBounds(0, 40, 80, 110);
    group->GetMeter()->SetBounds(85, 0, 30, 150);
    group->GetRightSliderGroup()->SetBounds(120, 40, 80, 110);
    int leftPresses = 0;
    int rightPresses = 0;
    SliderGroup* const leftGroup = static_cast<SliderGroup*>(group->GetLeftSliderGroup());
    SliderGroup* const rightGroup = static_cast<SliderGroup*>(group->GetRightSliderGroup());
    leftGroup->GetSlider()->Pressed.Connect(*group, [&] { ++leftPresses; });
    rightGroup->GetSlider()->Pressed.Connect(*group, [&] { ++rightPresses; });

    struct Case {
        Point at;
        int left, right;
        bool handled;
    };
    // The points are relative to the group, and y = 20 is above both slider groups, which start at
    // 40. The left range lies strictly between the group's left edge, 0, and the meter's, 85, not
    // the group's own right edge, so 84 still counts. On the right, the edge column 199 is
    // excluded in the same way.
    const Case cases[] = {
        {Point(10, 20), 1, 0, true},    // above the left group
        {Point(84, 20), 1, 0, true},    // just left of the meter
        {Point(0, 20), 0, 0, false},    // on the left group's own edge
        {Point(85, 20), 0, 0, false},   // on the meter's edge
        {Point(150, 20), 0, 1, true},   // above the right group
        {Point(199, 20), 0, 0, false},  // on its right edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        leftPresses = rightPresses = 0;
        // Sent through the frame, so the normal routing is covered as well. The frame expects its
        // own coordinates: with the group at (10, 20), the point (84, 20) becomes (94, 40).
        EXPECT_EQ(
            f.frame.HandleMouseEvent(Frame::kLeftDown, c.at + group->GetFramePosition(), Frame::kLeftButton, 0, 0),
            c.handled);
        // Each press is released, so no case begins with the button still down.
        f.frame.HandleMouseEvent(Frame::kLeftUp, c.at + group->GetFramePosition(), 0, 0, 0);
        EXPECT_EQ(leftPresses, c.left);
        EXPECT_EQ(rightPresses, c.right);
    }
}

TEST_F(ThresholdGroups, TheMeterShowsTheLeftRangeElseTheRightOne)
{
    Controller::FloatParamMemory left(-20.0f, {-60.0f, 0.0f});
    Controller::FloatParamMemory right(-10.0f, {-40.0f, 6.0f});
    Settings settings;
    settings.RightParam = &right;
    const auto range = [](const ThresholdGroup* group) {
        return static_cast<ThresholdMeterBase*>(group->GetMeter())->GetDisplayRange();
    };
    ThresholdGroup* const rightOnly = Make(settings);
    EXPECT_EQ(range(rightOnly).minimum, -40.0f);
    EXPECT_EQ(range(rightOnly).maximum, 6.0f);
    // The right parameter stays set, which shows that the ranges are not merged: the meter takes
    // -60 to 0 from the left one, where a union would reach 6.
    settings.LeftParam = &left;
    ThresholdGroup* const both = Make(settings);
    EXPECT_EQ(range(both).minimum, -60.0f);
    EXPECT_EQ(range(both).maximum, 0.0f);
    EXPECT_EQ(static_cast<SliderGroup*>(both->GetLeftSliderGroup())->GetParam(), &left);
    EXPECT_EQ(static_cast<SliderGroup*>(both->GetRightSliderGroup())->GetParam(), &right);
}

TEST_F(ThresholdGroups, TheFactoryReplacesTheChildrenItKnows)
{
    WindowFactory& factory = f.canvas.GetWindowFactory();
    // Registered before the group is made, because the constructor creates the children. A plain
    // Window under this type makes it easy to tell that the factory was asked and not the built-in
    // slider group.
    factory.RegisterWindowType<Window>(ThresholdGroup::kSliderGroupType);
    ThresholdGroup* const group = Make(With(false, true, false, true));
    for (Window* child : {group->GetLeftSliderGroup(), group->GetRightSliderGroup()}) {
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(dynamic_cast<SliderGroup*>(child), nullptr);
        EXPECT_EQ(child->GetParent(), group);
        EXPECT_EQ(child->GetDesignerMode(), 0u);
        EXPECT_FALSE(child->IsCreatedByLayout()) << "the group's own, not the layout's";
    }
    EXPECT_NE(dynamic_cast<ThresholdMeterBase*>(group->GetMeter()), nullptr) << "the meter is still built in";
    // A press above a group that has no slider is not handled.
    group->SetBoolProperty(ThresholdGroup::kAutoGeometry, false);
    group->GetLeftSliderGroup()->SetBounds(0, 40, 60, 100);
    // The point is above the left group, where a press is normally passed on to the slider. A
    // plain window has none, so the press stays unhandled.
    EXPECT_FALSE(group->OnLeftDown(Point(10, 10), 0));
}

TEST_F(ThresholdGroups, AnInstalledMeterCreatorMakesTheMeter)
{
    // Adds nothing to the base; its type alone lets the dynamic_cast tell who made the meter.
    struct DrawingMeter : ThresholdMeterBase {
        using ThresholdMeterBase::ThresholdMeterBase;
    };
    bool singleColumn = false;
    // The creator is installed globally and not per canvas, and this lambda refers to a local
    // variable, so it must be removed before the test ends.
    SetThresholdMeterCreator([&](Frame* frame, Window* parent, const String& name, DSP::ElementDispatcher* a,
                                 DSP::ElementDispatcher* b, DSP::ElementDispatcher* c, bool single) {
        singleColumn = single;
        return new DrawingMeter(frame, parent, name, a, b, c, single);
    });
    ThresholdGroup* const group = Make(With(true, true, false, true));
    // Removed straight after the one group that needs it and before any check. The meter already
    // made keeps its type; the next group gets the built-in one.
    SetThresholdMeterCreator(nullptr);
    EXPECT_NE(dynamic_cast<DrawingMeter*>(group->GetMeter()), nullptr);
    EXPECT_TRUE(singleColumn);
    ThresholdGroup* const later = Make();
    EXPECT_EQ(dynamic_cast<DrawingMeter*>(later->GetMeter()), nullptr) << "removed, the base is back";
}

}  // namespace
}  // namespace UI
