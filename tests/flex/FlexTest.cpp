/*
 * Checks that setters on a view's Flex land in its Yoga node, that a new value marks the node
 * dirty while a repeated one does not, and that a change reaches the next paint. Styles are read
 * back through Yoga's own C functions, so a setter wired to the wrong style or edge would show.
 * Dirtiness is only meaningful after a layout, because a new node starts dirty and layout clears
 * the flag.
 */
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "flex/Flex.h"
#include "flex/View.h"
#include "tests/flex/ViewTestSupport.h"

namespace {

using Brisvel::Flex;
using Brisvel::FlexEdge;
using Brisvel::View;
using FlexTestSupport::MakeView;
using FlexTestSupport::Rect;

// A laid-out view whose node is clean, so that a setter's effect on it shows.
std::shared_ptr<View> CleanView()
{
    auto view = MakeView<View>(Rect{0, 0, 100, 100});
    view->Layout();
    EXPECT_FALSE(YGNodeIsDirty(view->GetYogaNode()));
    return view;
}

// Yoga stores NaN as the number of an undefined value, and NaN is unequal even to itself. For an
// undefined expectation only the unit is therefore compared.
bool SameValue(YGValue actual, YGValue expected)
{
    return actual.unit == expected.unit && (expected.unit == YGUnitUndefined || actual.value == expected.value);
}

TEST(FlexFacade, LengthsLandInTheStyleAndHugeOnesAreUndefined)
{
    struct Case {
        const char* name;
        std::function<void(Flex&, float)> set;
        std::function<YGValue(YGNodeRef)> get;
    };
    // The first six rows pass member functions directly, since std::function calls them on the
    // Flex given as its first argument. Edge setters need a lambda to fix the edge.
    const Case cases[] = {
        {"width", &Flex::SetWidth, &YGNodeStyleGetWidth},
        {"height", &Flex::SetHeight, &YGNodeStyleGetHeight},
        {"min-width", &Flex::SetMinWidth, &YGNodeStyleGetMinWidth},
        {"min-height", &Flex::SetMinHeight, &YGNodeStyleGetMinHeight},
        {"max-width", &Flex::SetMaxWidth, &YGNodeStyleGetMaxWidth},
        {"max-height", &Flex::SetMaxHeight, &YGNodeStyleGetMaxHeight},
        {"margin bottom", [](Flex& f, float v) { f.SetMargin(FlexEdge::Bottom, v); },
         [](YGNodeRef n) { return YGNodeStyleGetMargin(n, YGEdgeBottom); }},
        {"padding start", [](Flex& f, float v) { f.SetPadding(FlexEdge::Start, v); },
         [](YGNodeRef n) { return YGNodeStyleGetPadding(n, YGEdgeStart); }},
        {"position left", [](Flex& f, float v) { f.SetPosition(FlexEdge::Left, v); },
         [](YGNodeRef n) { return YGNodeStyleGetPosition(n, YGEdgeLeft); }},
    };
    for (const Case& c : cases) {
        auto view = CleanView();
        const YGNodeRef node = view->GetYogaNode();
        c.set(view->GetFlex(), 40);
        EXPECT_TRUE(SameValue(c.get(node), YGValue{40, YGUnitPoint})) << c.name;
        EXPECT_TRUE(YGNodeIsDirty(node)) << c.name;

        // The first set left the node dirty, so a layout has to clear it before the repeated 40
        // can show that it changes nothing.
        view->Layout();
        c.set(view->GetFlex(), 40);
        EXPECT_FALSE(YGNodeIsDirty(node)) << c.name << ": the same value twice";

        c.set(view->GetFlex(), 1e9f);
        EXPECT_TRUE(SameValue(c.get(node), YGValue{0, YGUnitUndefined})) << c.name;
        // A normal length goes in between, so the undefined value checked next must come from -2e9
        // and cannot be left over from 1e9.
        c.set(view->GetFlex(), 12);
        c.set(view->GetFlex(), -2e9f);
        EXPECT_TRUE(SameValue(c.get(node), YGValue{0, YGUnitUndefined})) << c.name << ": either sign";
        c.set(view->GetFlex(), 999999.0f);
        EXPECT_TRUE(SameValue(c.get(node), YGValue{999999.0f, YGUnitPoint})) << c.name << ": below the limit";
    }
}

TEST(FlexFacade, PercentPositionsAndTheOtherEdgesStayApart)
{
    auto view = CleanView();
    const YGNodeRef node = view->GetYogaNode();
    view->GetFlex().SetPositionPercent(FlexEdge::Top, 25);
    view->GetFlex().SetMargin(FlexEdge::Bottom, 3);
    EXPECT_TRUE(SameValue(YGNodeStyleGetPosition(node, YGEdgeTop), YGValue{25, YGUnitPercent}));
    // Only the bottom margin was set. Unset edges must read as undefined rather than as 0 points,
    // which would be a style of its own.
    EXPECT_TRUE(SameValue(YGNodeStyleGetMargin(node, YGEdgeTop), YGValue{0, YGUnitUndefined}));
    EXPECT_TRUE(SameValue(YGNodeStyleGetMargin(node, YGEdgeLeft), YGValue{0, YGUnitUndefined}));
}

TEST(FlexFacade, EnumeratedAndFactorStylesPassUnchanged)
{
    auto view = CleanView();
    Flex& flex = view->GetFlex();
    const YGNodeRef node = view->GetYogaNode();
    flex.SetFlexDirection(Brisvel::FlexDirection::ColumnReverse);
    flex.SetJustifyContent(Brisvel::JustifyContent::SpaceEvenly);
    flex.SetAlignContent(Brisvel::FlexAlignment::SpaceAround);
    flex.SetAlignItems(Brisvel::FlexAlignment::Baseline);
    flex.SetAlignSelf(Brisvel::FlexAlignment::FlexEnd);
    flex.SetPositionType(Brisvel::FlexPosition::Absolute);
    flex.SetFlexGrow(2);
    flex.SetFlexShrink(0.5f);
    EXPECT_EQ(YGNodeStyleGetFlexDirection(node), YGFlexDirectionColumnReverse);
    EXPECT_EQ(YGNodeStyleGetJustifyContent(node), YGJustifySpaceEvenly);
    EXPECT_EQ(YGNodeStyleGetAlignContent(node), YGAlignSpaceAround);
    EXPECT_EQ(YGNodeStyleGetAlignItems(node), YGAlignBaseline);
    EXPECT_EQ(YGNodeStyleGetAlignSelf(node), YGAlignFlexEnd);
    EXPECT_EQ(YGNodeStyleGetPositionType(node), YGPositionTypeAbsolute);
    EXPECT_EQ(YGNodeStyleGetFlexGrow(node), 2.0f);
    EXPECT_EQ(YGNodeStyleGetFlexShrink(node), 0.5f);
}

// An unstyled view lays its children out in a row and stretches them: the web defaults.
TEST(FlexFacade, NodesUseTheWebDefaults)
{
    // Yoga's own defaults are a column and flex-start for these two styles, so the expectations
    // hold only if the node was created with web defaults.
    auto view = MakeView<View>(Rect{0, 0, 100, 40});
    EXPECT_EQ(YGNodeStyleGetFlexDirection(view->GetYogaNode()), YGFlexDirectionRow);
    EXPECT_EQ(YGNodeStyleGetAlignContent(view->GetYogaNode()), YGAlignStretch);
}

class FlexRepaint : public testing::Test, protected FlexTestSupport::PaintedFrame {};

// The frame runs the layout steps only in a paint pass it has a reason for.
TEST_F(FlexRepaint, AStyleChangeReachesTheNextPaint)
{
    auto root = MakeView<View>(Rect{0, 0, 200, 100});
    Host(*root);
    auto child = MakeView<View>(Rect{});
    child->GetFlex().SetWidth(30);
    root->InsertChild(child);
    Paint();
    // The width comes from the style, and the height of 100 from stretching to the root, as the
    // child sets none.
    ASSERT_EQ(child->GetFrame(), (Rect{0, 0, 30, 100}));
    // Nothing may be waiting to be painted here, or the next paint would run for that reason and
    // hide a style change that failed to ask for one.
    ASSERT_TRUE(frame.GetDirtyRects().empty());

    child->GetFlex().SetWidth(60);
    Paint();
    EXPECT_EQ(child->GetFrame(), (Rect{0, 0, 60, 100}));

    child->GetFlex().SetWidth(60);
    EXPECT_TRUE(frame.GetDirtyRects().empty()) << "nothing changed, nothing to paint";
}

}  // namespace
