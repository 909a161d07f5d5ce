#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/core/WindowTestSupport.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameInput.h"
#include "ui/core/Window.h"

namespace {

using TestSupport::CallLog;
using TestSupport::ProbeWindow;
using UI::Frame;
using UI::Point;
using UI::Rect;
using UI::Window;

class WindowTree : public testing::Test, protected TestSupport::FrameOnCanvas {
protected:
    CallLog log;
};

TEST(DetachedWindow, JoinsNothingAndRegistersNoType)
{
    UI::Canvas canvas("UI/Layouts");
    Window window(nullptr, nullptr, "Detached");
    EXPECT_EQ(window.GetCachedColor(), 0x10101u);
    EXPECT_EQ(window.GetColor(), 0x10101u);
    EXPECT_EQ(window.GetFrame(), nullptr);
    EXPECT_EQ(window.GetCanvas(), nullptr);
    EXPECT_EQ(canvas.GetPropertyTypeRegistry().FindType("Cursor"), nullptr);
    EXPECT_EQ(window.GetEffectiveAlpha(), 255);
    EXPECT_EQ(window.GetInheritedAlpha(), 255);
}

TEST_F(WindowTree, ANewWindowHasTheCommonPropertiesInOrder)
{
    frame.SetColorSlot(2, 0xFF336699u);
    ProbeWindow parent(&frame, nullptr, "Parent", &log);
    Window window(&frame, &parent, "Child");

    struct Case {
        const char* name;
        const char* typeName;
        boost::any defaultValue;
    };
    const Case cases[] = {
        {"ToolTip", "String", String("")},
        {"Color", "Color", 0xFF336699u},
        {"Alpha", "UInt", 255u},
        {"UndoPrefix", "String", String("")},
        {"UndoUnits", "String", String("")},
        {"HelpLayoutKey", "String", String("")},
        {"SaveXPosition", "Bool", true},
        {"SaveYPosition", "Bool", true},
        {"SaveWidth", "Bool", true},
        {"SaveHeight", "Bool", true},
        {"SaveProperties", "Bool", true},
        {"Enable/Disable Controller", "KeyPath", String("")},
        {"Invert Enable/Disable Controller", "Bool", false},
        {"Cursor", "Cursor", UI::Cursor::Arrow},
        {"Focus Rect Override", "Checked Rect", checked_value<Rect>()},
    };
    // "Class" comes with the holder, before all of them.
    EXPECT_EQ(window.PropertyCount(), 1 + std::size(cases));
    uint32_t previousOrder = window.FindProperty("Class")->second.order;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* property = window.FindProperty(c.name);
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->second.typeName.Get(), c.typeName);
        EXPECT_GT(property->second.order, previousOrder);
        previousOrder = property->second.order;
        ASSERT_EQ(property->second.value.type(), c.defaultValue.type());
    }
    EXPECT_EQ(window.GetColor(), 0xFF336699u);
    EXPECT_EQ(window.GetStringProperty("ToolTip"), String(""));
    EXPECT_EQ(window.GetBoolProperty("SaveWidth"), true);
    EXPECT_EQ(window.GetBoolProperty("Invert Enable/Disable Controller"), false);
    EXPECT_EQ(window.GetCursorShapeProperty("Cursor"), UI::Cursor::Arrow);
    EXPECT_FALSE(window.GetCheckedRectProperty("Focus Rect Override")->IsValid());
    EXPECT_NE(canvas.GetPropertyTypeRegistry().FindType("Cursor"), nullptr);
    // The parent heard of the child before the child's own properties existed.
    EXPECT_EQ(log, CallLog{"added Child with 1 properties"});
}

TEST_F(WindowTree, FocusRectOverrideIsShiftedToFrameCoordinates)
{
    Window parent(&frame, nullptr, "Parent");
    parent.SetBounds(4, 5, 100, 100);
    Window window(&frame, &parent, "Window");
    window.SetBounds(6, 15, 30, 20);
    ASSERT_EQ(window.GetFramePosition(), Point(10, 20));
    EXPECT_EQ(window.GetFocusRect(), Rect(10, 39, 20, 39));
    window.SetTypedProperty("Focus Rect Override", checked_value<Rect>(Rect(2, 5, 3, 7)));
    EXPECT_EQ(window.GetFocusRect(), Rect(12, 15, 23, 27));
}

TEST_F(WindowTree, DeletingAParentDeletesOwnedChildrenLastFirst)
{
    auto* parent = new ProbeWindow(&frame, nullptr, "Parent", &log);
    new ProbeWindow(&frame, parent, "A", &log);
    auto* kept = new ProbeWindow(&frame, parent, "B", &log);
    kept->SetOwnedByParent(false);
    new ProbeWindow(&frame, parent, "C", &log);
    std::unique_ptr<ProbeWindow> keptOwner(kept);
    log.clear();

    delete parent;
    // The probe part of the parent goes first; its window part then deletes the children.
    EXPECT_EQ(log, (CallLog{"destroyed Parent", "destroyed C", "destroyed A"}));
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_EQ(kept->GetFrame(), &frame);
    EXPECT_EQ(frame.GetTopLevelWindows(), std::vector<Window*>{kept});
}

TEST_F(WindowTree, ADestroyedWindowLeavesFocusAndCaptureOfItsFrame)
{
    auto* parent = new Window(&frame, nullptr, "Parent");
    auto* child = new Window(&frame, parent, "Child");
    frame.SetFocusWindow(child);
    frame.SetMouseCapture(child);
    ASSERT_TRUE(parent->IsFocusWithin());

    delete parent;
    EXPECT_EQ(frame.GetFocus().GetFocusWindow(), nullptr);
    EXPECT_EQ(frame.GetInput().GetCaptureWindow(), nullptr);
    EXPECT_TRUE(frame.GetTopLevelWindows().empty());
    EXPECT_TRUE(frame.GetFocus().GetFocusChain().empty());
}

TEST_F(WindowTree, FindChildFindsTheFirstOfTwoAlike)
{
    Window parent(&frame, nullptr, "Parent");
    auto* first = new Window(&frame, &parent, "Twin");
    auto* second = new Window(&frame, &parent, "Twin");
    EXPECT_EQ(parent.FindChild("Twin"), first);
    EXPECT_EQ(parent.GetChildren(), (std::vector<Window*>{first, second}));
    EXPECT_EQ(parent.FindChild("twin"), nullptr) << "names are case-sensitive";

    delete second;
    EXPECT_EQ(parent.FindChild("Twin"), first);
    std::vector<Window*> found;
    parent.CollectChildren("Twin", found);
    parent.CollectChildren("Nobody", found);
    EXPECT_EQ(found, std::vector<Window*>{first});
}

TEST_F(WindowTree, SetParentMovesAWindowAndItsSubtree)
{
    Window a(&frame, nullptr, "A");
    Window b(&frame, nullptr, "B");
    a.SetBounds(10, 10, 100, 100);
    b.SetBounds(200, 50, 100, 100);
    auto* moving = new Window(&frame, &a, "Moving");
    moving->SetBounds(5, 5, 20, 20);
    Window* grandchild = new Window(&frame, moving, "Grandchild");
    int parentChanges = 0;
    moving->GetParentChangedSignal().Connect(a, [&] { ++parentChanges; });

    Window::SetParent(moving, &b);
    EXPECT_EQ(moving->GetParent(), &b);
    EXPECT_EQ(a.FindChild("Moving"), nullptr);
    EXPECT_EQ(b.FindChild("Moving"), moving);
    EXPECT_EQ(moving->GetFramePosition(), Point(205, 55));
    EXPECT_EQ(grandchild->GetFramePosition(), Point(205, 55));
    EXPECT_EQ(parentChanges, 1);

    Window::SetParent(moving, nullptr);
    EXPECT_EQ(moving->GetParent(), nullptr);
    EXPECT_EQ(frame.GetTopLevelWindows().back(), moving);
    EXPECT_EQ(moving->GetFramePosition(), Point(5, 5));
    delete moving;
}

// A move to another parent of the same frame is no leaving and joining: the frame keeps the
// window's focus, capture and place in the focus chain, and its top-level list follows the move.
TEST_F(WindowTree, AMoveWithinTheFrameKeepsFocusAndCapture)
{
    Window a(&frame, nullptr, "A");
    Window b(&frame, nullptr, "B");
    auto* moving = new Window(&frame, &a, "Moving");
    Window* const inner = new Window(&frame, moving, "Inner");
    const std::vector<Window*> chain = frame.GetFocus().GetFocusChain();
    frame.SetFocusWindow(inner);
    frame.SetMouseCapture(moving);
    int frameChanges = 0;
    moving->GetFrameChangedSignal().Connect(a, [&] { ++frameChanges; });

    struct Move {
        const char* what;
        Window* parent;
        std::vector<Window*> topLevel;
    };
    const Move moves[] = {
        {"to a sibling of its parent", &b, {&a, &b}},
        {"to the top level", nullptr, {&a, &b, moving}},
        {"from the top level into a window", &a, {&a, &b}},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        Window::SetParent(moving, move.parent);
        ASSERT_EQ(moving->GetParent(), move.parent);
        EXPECT_EQ(frame.GetFocus().GetFocusWindow(), inner);
        EXPECT_EQ(frame.GetInput().GetCaptureWindow(), moving);
        EXPECT_EQ(frame.GetFocus().GetFocusChain(), chain);
        EXPECT_EQ(frame.GetTopLevelWindows(), move.topLevel);
    }
    EXPECT_EQ(frameChanges, 0);
    frame.SetMouseCapture(nullptr);
    delete moving;
    EXPECT_EQ(frame.GetFocus().GetFocusWindow(), nullptr);
    EXPECT_EQ(frame.GetTopLevelWindows(), (std::vector<Window*>{&a, &b}));
}

TEST_F(WindowTree, BadMovesLeaveTheTreeAsItWas)
{
    UI::Canvas otherCanvas("UI/Layouts");
    Frame otherFrame(&otherCanvas, Point(0, 0), Rect(0, 99, 0, 99));
    Window parent(&frame, nullptr, "Parent");
    Window child(&frame, &parent, "Child");
    Window grandchild(&frame, &child, "Grandchild");
    Window elsewhere(&otherFrame, nullptr, "Elsewhere");

    Window::SetParent(&child, &elsewhere, &frame);
    Window::SetParent(&child, &child);
    Window::SetParent(&child, &grandchild);
    Window::SetParent(nullptr, &parent);
    parent.AddChild(nullptr);
    parent.AddChild(&parent);
    parent.AddChild(&child);

    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(parent.GetChildren(), std::vector<Window*>{&child});
    EXPECT_EQ(child.GetChildren(), std::vector<Window*>{&grandchild});
    EXPECT_TRUE(elsewhere.GetChildren().empty());
    EXPECT_EQ(child.GetFrame(), &frame);
}

TEST_F(WindowTree, SetFrameMovesTheSubtreeToAnotherFrame)
{
    Frame otherFrame(&canvas, Point(0, 0), Rect(0, 99, 0, 99));
    ProbeWindow parent(&frame, nullptr, "Parent", &log);
    ProbeWindow child(&frame, &parent, "Child", &log);
    int frameChanges = 0;
    child.GetFrameChangedSignal().Connect(parent, [&] { ++frameChanges; });
    frame.SetFocusWindow(&child);
    log.clear();

    Window::SetParent(&parent, nullptr, &otherFrame);
    EXPECT_EQ(parent.GetFrame(), &otherFrame);
    EXPECT_EQ(child.GetFrame(), &otherFrame);
    EXPECT_EQ(frameChanges, 1);
    EXPECT_EQ(frame.GetFocus().GetFocusWindow(), nullptr);
    EXPECT_FALSE(child.IsFocused());
    EXPECT_TRUE(frame.GetTopLevelWindows().empty());
    EXPECT_EQ(otherFrame.GetTopLevelWindows(), std::vector<Window*>{&parent});
    // Both frames have the same display scale: nothing to refresh.
    EXPECT_EQ(log, CallLog{});
}

TEST_F(WindowTree, ZOrderFollowsPlaceAboveAndSendToBack)
{
    Window parent(&frame, nullptr, "Parent");
    Window a(&frame, &parent, "A");
    Window b(&frame, &parent, "B");
    Window c(&frame, &parent, "C");
    using Order = std::vector<Window*>;

    Window::PlaceAbove(&a, nullptr);
    EXPECT_EQ(parent.GetChildren(), (Order{&b, &c, &a}));
    Window::PlaceAbove(&b, &a);
    EXPECT_EQ(parent.GetChildren(), (Order{&c, &a, &b}));
    Window::PlaceAbove(&b, &c);
    EXPECT_EQ(parent.GetChildren(), (Order{&c, &b, &a}));
    Window::SendToBack(&a);
    EXPECT_EQ(parent.GetChildren(), (Order{&a, &c, &b}));

    Window top1(&frame, nullptr, "Top1");
    Window top2(&frame, nullptr, "Top2");
    Window::SendToBack(&top2);
    EXPECT_EQ(frame.GetTopLevelWindows(), (Order{&top2, &parent, &top1}));
    Window::PlaceAbove(&top2, &top1);
    EXPECT_EQ(frame.GetTopLevelWindows(), (Order{&parent, &top1, &top2}));
}

}  // namespace
