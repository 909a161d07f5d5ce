#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flex/Flex.h"
#include "flex/View.h"
#include "flex/YogaLeaf.h"
#include "tests/flex/ViewTestSupport.h"
#include "ui/core/FrameInput.h"
#include "ui/core/Window.h"

namespace {

using Brisvel::View;
using FlexTestSupport::LoggingView;
using FlexTestSupport::MakeView;
using FlexTestSupport::Rect;
using Log = std::vector<std::string>;

std::vector<std::string> ChildNames(const View& parent)
{
    std::vector<std::string> names;
    for (const auto& child : parent.GetChildren())
        names.push_back(static_cast<LoggingView&>(*child).Name());
    return names;
}

// The backing windows' sibling order, named after their views.
std::vector<std::string> WindowOrder(const View& parent)
{
    std::vector<std::string> names;
    for (UI::Window* window : parent.GetBackingWindow()->GetChildren()) {
        for (const auto& child : parent.GetChildren()) {
            if (child->GetBackingWindow() == window)
                names.push_back(static_cast<LoggingView&>(*child).Name());
        }
    }
    return names;
}

std::vector<YGNodeRef> NodeChildren(const View& parent)
{
    std::vector<YGNodeRef> nodes;
    for (uint32_t i = 0; i < YGNodeGetChildCount(parent.GetYogaNode()); ++i)
        nodes.push_back(YGNodeGetChild(parent.GetYogaNode(), i));
    return nodes;
}

std::vector<YGNodeRef> ChildNodes(const View& parent)
{
    std::vector<YGNodeRef> nodes;
    for (const auto& child : parent.GetChildren())
        nodes.push_back(child->GetYogaNode());
    return nodes;
}

class ViewTree : public testing::Test {
protected:
    std::shared_ptr<LoggingView> Make(const std::string& name) { return MakeView<LoggingView>(name, &log); }

    // A parent with the children a, b, c, appended in that order.
    std::shared_ptr<LoggingView> ParentOfThree()
    {
        auto parent = Make("p");
        for (const char* name : {"a", "b", "c"})
            parent->InsertChild(Make(name));
        log.clear();
        return parent;
    }

    Log log;
};

TEST_F(ViewTree, AnIndexPlacesTheChildAndItsWindowAndAnyOtherIndexAppends)
{
    struct Case {
        std::optional<int> index;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {0, {"n", "a", "b", "c"}}, {1, {"a", "n", "b", "c"}},  {3, {"a", "b", "c", "n"}},
        {4, {"a", "b", "c", "n"}}, {-1, {"a", "b", "c", "n"}}, {std::nullopt, {"a", "b", "c", "n"}},
    };
    for (const Case& c : cases) {
        auto parent = ParentOfThree();
        parent->InsertChild(Make("n"), c.index);
        const std::string label = c.index ? std::to_string(*c.index) : "none";
        EXPECT_EQ(ChildNames(*parent), c.order) << label;
        EXPECT_EQ(WindowOrder(*parent), c.order) << label;
        EXPECT_EQ(NodeChildren(*parent), ChildNodes(*parent)) << label;
        EXPECT_TRUE(parent->NeedsLayout());
    }
}

TEST_F(ViewTree, ReinsertingIntoTheSameParentMovesTheChild)
{
    struct Case {
        const char* child;
        int index;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"c", 0, {"c", "a", "b"}},
        {"a", 2, {"b", "c", "a"}},
        {"a", 3, {"b", "c", "a"}},  // the old end: one past the children once "a" has left
        {"b", 1, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        auto parent = ParentOfThree();
        std::shared_ptr<View> moving;
        for (const auto& child : parent->GetChildren()) {
            if (static_cast<LoggingView&>(*child).Name() == c.child)
                moving = child;
        }
        parent->InsertChild(moving, c.index);
        EXPECT_EQ(ChildNames(*parent), c.order) << c.child << " to " << c.index;
        EXPECT_EQ(WindowOrder(*parent), c.order) << c.child << " to " << c.index;
        EXPECT_EQ(NodeChildren(*parent), ChildNodes(*parent)) << c.child << " to " << c.index;
        EXPECT_EQ(moving->GetParent().lock(), parent);
    }
}

TEST_F(ViewTree, AChildOfAnotherParentLeavesItFirst)
{
    auto oldParent = ParentOfThree();
    auto newParent = Make("q");
    std::shared_ptr<View> b = oldParent->GetChildren()[1];
    oldParent->Layout();
    ASSERT_FALSE(oldParent->NeedsLayout());
    log.clear();

    newParent->InsertChild(b);

    EXPECT_EQ(log, (Log{"b: parent will be q", "p: removing b", "q: added b", "b: parent changed"}))
        << "no window on either side: no attach notices";
    EXPECT_EQ(ChildNames(*oldParent), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(oldParent->NeedsLayout());
    EXPECT_EQ(b->GetBackingWindow()->GetParent(), newParent->GetBackingWindow());
    EXPECT_EQ(YGNodeGetParent(b->GetYogaNode()), newParent->GetYogaNode());
    EXPECT_EQ(NodeChildren(*oldParent), ChildNodes(*oldParent));
}

TEST_F(ViewTree, AttachNoticesComeOnlyWhenTheWindowChanges)
{
    auto window = FlexTestSupport::WindowToken();
    auto root = Make("root");
    root->SetWindow(window);
    auto left = Make("left");
    auto right = Make("right");
    root->InsertChild(left);
    root->InsertChild(right);
    auto sub = Make("sub");
    auto leaf = Make("leaf");
    sub->InsertChild(leaf);
    log.clear();

    left->InsertChild(sub);
    EXPECT_EQ(log, (Log{"sub: will attach", "leaf: will attach", "sub: parent will be left", "left: added sub",
                        "sub: parent changed", "sub: attached", "leaf: attached"}));
    EXPECT_EQ(leaf->GetRoot(), window);

    log.clear();
    right->InsertChild(sub);
    EXPECT_EQ(log, (Log{"sub: parent will be right", "left: removing sub", "right: added sub", "sub: parent changed"}))
        << "within one window";

    auto otherWindow = FlexTestSupport::WindowToken();
    auto otherRoot = Make("other");
    otherRoot->SetWindow(otherWindow);
    log.clear();
    otherRoot->InsertChild(sub);
    EXPECT_EQ(log, (Log{"sub: will attach", "leaf: will attach", "sub: parent will be other", "right: removing sub",
                        "other: added sub", "sub: parent changed", "sub: attached", "leaf: attached"}));

    log.clear();
    sub->RemoveFromParent();
    EXPECT_EQ(log, (Log{"sub: will detach", "leaf: will detach", "sub: parent will be none", "other: removing sub",
                        "sub: parent changed", "sub: attached", "leaf: attached"}));
    EXPECT_EQ(leaf->GetRoot(), nullptr);
    EXPECT_EQ(sub->GetBackingWindow()->GetParent(), nullptr);

    log.clear();
    root->SetWindow(window);
    EXPECT_TRUE(log.empty()) << "the same window again";
}

TEST_F(ViewTree, RefusesCyclesAndReportsUnownedViews)
{
    auto outer = Make("outer");
    auto inner = Make("inner");
    outer->InsertChild(inner);
    inner->InsertChild(outer);
    outer->InsertChild(outer);
    EXPECT_EQ(outer->GetParent().lock(), nullptr);
    EXPECT_EQ(inner->GetChildren().size(), 0u);

    LoggingView unowned("unowned", &log);
    EXPECT_THROW(unowned.InsertChild(Make("listener")), std::bad_weak_ptr)
        << "a listener child is told its new parent by a shared pointer";
    EXPECT_TRUE(unowned.GetChildren().empty());
    EXPECT_THROW(unowned.ModifyFrame({}), std::bad_function_call);
}

// A measured leaf (a label, say) that is given a child: Yoga's own check would end the process.
class MeasuredLeaf : public View, public Brisvel::HasYogaIntrinsicSizeFn {
public:
    MeasuredLeaf() : View(Rect{}), Brisvel::HasYogaIntrinsicSizeFn(&Measure) {}

    static YGSize Measure(YGNodeRef, float, YGMeasureMode, float, YGMeasureMode) { return {30.0f, 12.0f}; }
};

TEST_F(ViewTree, AMeasuredLeafMeasuresAndTakesNoChildNodes)
{
    auto root = MakeView<View>(Rect{0, 0, 200, 100});
    auto leaf = MakeView<MeasuredLeaf>();
    root->GetFlex().SetAlignItems(Brisvel::FlexAlignment::FlexStart);
    root->InsertChild(leaf);
    EXPECT_EQ(leaf->GetMeasuredYogaNode(), leaf->GetYogaNode());

    auto extra = MakeView<View>(Rect{1, 2, 3, 4});
    leaf->InsertChild(extra);
    EXPECT_EQ(YGNodeGetChildCount(leaf->GetYogaNode()), 0u);
    EXPECT_EQ(extra->GetParent().lock(), leaf);

    root->Layout();
    leaf->Layout();
    EXPECT_EQ(leaf->GetFrame(), (Rect{0, 0, 30, 12}));
    EXPECT_EQ(extra->GetFrame(), (Rect{1, 2, 3, 4})) << "keeps its frame";
}

TEST(ViewFrame, IsNormalisedAndItsBackingWindowCoversIt)
{
    struct Case {
        Rect frame;
        Rect stored;
        UI::Rect window;  // left, right, top, bottom
    };
    const Case cases[] = {
        {{10, 0, -4, 5}, {6, 0, 4, 5}, UI::Rect(6, 9, 0, 4)},
        {{0, 8, 3, -8}, {0, 0, 3, 8}, UI::Rect(0, 2, 0, 7)},
        {{0.5f, 0.5f, 10, 10}, {0.5f, 0.5f, 10, 10}, UI::Rect(0, 10, 0, 10)},
        {{-1.5f, 2.25f, 3, 1.5f}, {-1.5f, 2.25f, 3, 1.5f}, UI::Rect(-2, 1, 2, 3)},
    };
    for (const Case& c : cases) {
        auto view = MakeView<View>(Rect{});
        view->ModifyFrame([&c](Rect& frame) { frame = c.frame; });
        const Rect& stored = view->GetFrame();
        EXPECT_FLOAT_EQ(stored.x, c.stored.x);
        EXPECT_FLOAT_EQ(stored.width, c.stored.width);
        EXPECT_FLOAT_EQ(stored.y, c.stored.y);
        EXPECT_FLOAT_EQ(stored.height, c.stored.height);
        EXPECT_EQ(view->GetBounds(), (Rect{0, 0, c.stored.width, c.stored.height}));
        const UI::Rect& window = view->GetBackingWindow()->GetBounds();
        EXPECT_EQ(window.x1, c.window.x1);
        EXPECT_EQ(window.x2, c.window.x2);
        EXPECT_EQ(window.y1, c.window.y1);
        EXPECT_EQ(window.y2, c.window.y2);
    }
}

TEST(ViewFrame, AMoveAloneNeedsNoLayout)
{
    auto view = MakeView<View>(Rect{0, 0, 10, 10});
    view->Layout();
    view->ModifyFrame([](Rect& frame) { frame.x = 5; });
    EXPECT_FALSE(view->NeedsLayout());
    view->ModifyFrame([](Rect& frame) { frame.width = 11; });
    EXPECT_TRUE(view->NeedsLayout());
}

class PaintedTree : public testing::Test, protected FlexTestSupport::PaintedFrame {};

TEST_F(PaintedTree, TheSameFrameTwiceRepaintsNothing)
{
    auto root = MakeView<View>(Rect{0, 0, 200, 100});
    root->SetFlexEnabled(false);
    Host(*root);
    auto child = MakeView<View>(Rect{10, 10, 20, 20});
    root->InsertChild(child);
    PaintAll();
    ASSERT_TRUE(frame.GetDirtyRects().empty());

    child->ModifyFrame([](Rect& f) { f = Rect{30, 10, 20, 20}; });
    EXPECT_FALSE(frame.GetDirtyRects().empty());
    Paint();
    child->ModifyFrame([](Rect& f) { f = Rect{30, 10, 20, 20}; });
    EXPECT_TRUE(frame.GetDirtyRects().empty());
}

TEST_F(PaintedTree, FlexOffKeepsHandSetFramesAndOnReconnectsInOrder)
{
    auto root = MakeView<View>(Rect{0, 0, 200, 100});
    Host(*root);
    std::vector<std::shared_ptr<View>> kids;
    for (int i = 0; i < 3; ++i) {
        kids.push_back(MakeView<View>(Rect{}));
        kids.back()->GetFlex().SetWidth(20);
        root->InsertChild(kids.back());
    }
    root->SetFlexEnabled(false);
    EXPECT_EQ(YGNodeGetChildCount(root->GetYogaNode()), 0u);
    kids[1]->ModifyFrame([](Rect& f) { f = Rect{100, 50, 7, 7}; });
    root->InsertChild(kids[2], 0);
    Paint();
    EXPECT_EQ(kids[1]->GetFrame(), (Rect{100, 50, 7, 7}));

    root->SetFlexEnabled(true);
    EXPECT_EQ(NodeChildren(*root), ChildNodes(*root));
    Paint();
    EXPECT_EQ(root->GetChildren()[0]->GetFrame(), (Rect{0, 0, 20, 100}));
    EXPECT_EQ(kids[1]->GetFrame(), (Rect{40, 0, 20, 100}));
}

TEST_F(PaintedTree, APaintLaysTheTreeOutAfterARootResize)
{
    auto root = MakeView<View>(Rect{0, 0, 200, 100});
    Host(*root);
    auto column = MakeView<View>(Rect{});
    column->GetFlex().SetFlexDirection(Brisvel::FlexDirection::Column);
    column->GetFlex().SetFlexGrow(1);
    auto top = MakeView<View>(Rect{});
    top->GetFlex().SetHeight(30);
    auto rest = MakeView<View>(Rect{});
    rest->GetFlex().SetFlexGrow(1);
    root->InsertChild(column);
    column->InsertChild(top);
    column->InsertChild(rest);
    auto side = MakeView<View>(Rect{});
    side->GetFlex().SetWidth(50);
    root->InsertChild(side);

    Paint();
    EXPECT_EQ(column->GetFrame(), (Rect{0, 0, 150, 100}));
    EXPECT_EQ(rest->GetFrame(), (Rect{0, 30, 150, 70}));
    EXPECT_EQ(side->GetFrame(), (Rect{150, 0, 50, 100}));
    EXPECT_EQ(rest->GetBackingWindow()->GetFrameRect().y1, 30);

    root->ModifyFrame([](Rect& f) {
        f.width = 120;
        f.height = 60;
    });
    Paint();
    EXPECT_EQ(column->GetFrame(), (Rect{0, 0, 70, 60}));
    EXPECT_EQ(rest->GetFrame(), (Rect{0, 30, 70, 30}));
    EXPECT_EQ(side->GetFrame(), (Rect{70, 0, 50, 60}));
}

// A view whose layout step runs while a node above it is dirty computes the whole tree and lets
// the views before it in pre-order apply their children's layouts first.
TEST(ViewLayout, AStepUnderADirtyAncestorLaysOutFromTheRoot)
{
    auto root = MakeView<View>(Rect{0, 0, 300, 40});
    auto first = MakeView<View>(Rect{});
    first->GetFlex().SetFlexGrow(1);
    auto inner = MakeView<View>(Rect{});
    inner->GetFlex().SetFlexGrow(1);
    auto second = MakeView<View>(Rect{});
    second->GetFlex().SetWidth(100);
    root->InsertChild(first);
    first->InsertChild(inner);
    root->InsertChild(second);
    root->Layout();
    first->Layout();
    inner->Layout();
    second->Layout();
    ASSERT_EQ(inner->GetFrame(), (Rect{0, 0, 200, 40}));

    second->GetFlex().SetWidth(150);
    inner->GetFlex().SetHeight(20);
    ASSERT_TRUE(YGNodeIsDirty(root->GetYogaNode()));
    inner->Layout();

    EXPECT_FALSE(YGNodeIsDirty(root->GetYogaNode()));
    EXPECT_EQ(first->GetFrame(), (Rect{0, 0, 150, 40})) << "the root applied its children's layouts";
    EXPECT_EQ(inner->GetFrame(), (Rect{0, 0, 150, 20})) << "and so did the parent, before this step";
    EXPECT_EQ(second->GetFrame(), (Rect{150, 0, 150, 40}));
}

// Ancestors hear of the focus while the backing window still holds it.
class Ancestor : public View, public Brisvel::FocusListener {
public:
    Ancestor(std::string name, Log* log) : View(Rect{0, 0, 50, 50}), name_(std::move(name)), log_(log) {}
    void OnDescendantFocusGained(View*) override
    {
        log_->push_back(name_ + " gained");
        if (onGained)
            onGained();
    }
    void OnDescendantFocusLost(View*) override { log_->push_back(name_ + " lost"); }
    std::function<void()> onGained;

private:
    std::string name_;
    Log* log_;
};

TEST_F(PaintedTree, FocusNoticesWalkTheAncestors)
{
    Log log;
    auto outer = MakeView<Ancestor>("outer", &log);
    Host(*outer);
    auto middle = MakeView<View>(Rect{0, 0, 40, 40});
    auto inner = MakeView<Ancestor>("inner", &log);
    auto leaf = MakeView<View>(Rect{0, 0, 10, 10});
    outer->InsertChild(middle);
    middle->InsertChild(inner);
    inner->InsertChild(leaf);

    // The backing window tells its view when the frame moves the focus.
    frame.SetFocusWindow(leaf->GetBackingWindow());
    ASSERT_TRUE(leaf->GetBackingWindow()->IsFocused());
    EXPECT_EQ(log, (Log{"inner gained", "outer gained"}));

    log.clear();
    frame.SetFocusWindow(nullptr);
    EXPECT_EQ(log, (Log{"inner lost", "outer lost"}));

    log.clear();
    inner->onGained = [&] { frame.SetFocusWindow(middle->GetBackingWindow()); };
    frame.SetFocusWindow(leaf->GetBackingWindow());
    // The leaf's notice stops on the way up; the outer view hears of the leaf's loss and then of
    // the middle view's gain.
    EXPECT_EQ(log, (Log{"inner gained", "inner lost", "outer lost", "outer gained"}));
}

TEST_F(PaintedTree, DestroyingAParentLeavesNoStrayWindowsInTheFrame)
{
    const std::size_t before = frame.GetTopLevelWindows().size();
    auto root = MakeView<View>(Rect{0, 0, 200, 100});
    Host(*root);
    auto survivor = MakeView<View>(Rect{0, 0, 10, 10});
    {
        auto parent = MakeView<View>(Rect{0, 0, 50, 50});
        root->InsertChild(parent);
        parent->InsertChild(survivor);
        parent->RemoveFromParent();
    }
    EXPECT_EQ(survivor->GetParent().lock(), nullptr);
    EXPECT_EQ(YGNodeGetParent(survivor->GetYogaNode()), nullptr);
    EXPECT_EQ(survivor->GetBackingWindow()->GetFrame(), nullptr);
    EXPECT_EQ(frame.GetTopLevelWindows().size(), before + 1);
    root->InsertChild(survivor);
    EXPECT_EQ(survivor->GetBackingWindow()->GetFrame(), &frame);
}

}  // namespace

namespace {

TEST_F(PaintedTree, ALentClassicWindowBacksTheView)
{
    auto root = MakeView<View>(Rect{0, 0, 200, 100});
    Host(*root);
    UI::Window* holder = new UI::Window(&frame, nullptr, "Holder");
    auto* classic = new UI::Window(&frame, holder, "Classic");
    auto bridge = MakeView<View>(classic, Rect{0.5f, 1, 10, 10});
    EXPECT_EQ(bridge->GetBackingWindow(), classic);
    EXPECT_TRUE(holder->GetChildren().empty()) << "it left its old parent";
    EXPECT_FALSE(classic->IsOwnedByParent());
    EXPECT_EQ(classic->GetBounds().x1, 0);
    EXPECT_EQ(classic->GetBounds().x2, 10);

    root->InsertChild(bridge);
    EXPECT_EQ(classic->GetParent(), root->GetBackingWindow());
    delete holder;
    bridge->RemoveFromParent();
    EXPECT_EQ(classic->GetFrame(), nullptr);
}

TEST_F(PaintedTree, LeavingTheTreeEndsTheMouseCapture)
{
    auto root = MakeView<View>(Rect{0, 0, 200, 100});
    Host(*root);
    auto parent = MakeView<View>(Rect{0, 0, 50, 50});
    auto child = MakeView<View>(Rect{0, 0, 10, 10});
    root->InsertChild(parent);
    parent->InsertChild(child);
    frame.SetMouseCapture(child->GetBackingWindow());
    ASSERT_EQ(frame.GetInput().GetCaptureWindow(), child->GetBackingWindow());
    parent->RemoveFromParent();
    EXPECT_EQ(frame.GetInput().GetCaptureWindow(), nullptr);
}

}  // namespace
