#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "flex/BackingView.h"
#include "flex/ControlMixins.h"
#include "flex/EventListeners.h"
#include "flex/Events.h"
#include "flex/Flex.h"
#include "flex/SkiaDrawContext.h"
#include "flex/View.h"
#include "flex/ViewListeners.h"
#include "platform/win/Window.h"
#include "tests/flex/ViewTestSupport.h"
#include "tests/support/HostedFrame.h"
#include "ui/core/FocusWalk.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameInput.h"
#include "ui/core/KeyCodes.h"
#include "ui/core/Window.h"

namespace {

using Brisvel::View;
using FlexTestSupport::MakeView;
using FlexTestSupport::Rect;
using UI::Frame;
using UI::Point;

// One event as a listener saw it.
struct Heard {
    std::string what;
    Brisvel::Point location;
    uint32_t buttons = 0;
    int button = 0;
    int clickCount = 0;
    uint32_t modifiers = 0;
    float deltaY = 0.0f;
    int key = 0;
};

// A view that hears every kind of input, writes it down and answers as it is told.
class RecordingView : public View,
                      public Brisvel::MouseListener,
                      public Brisvel::ScrollListener,
                      public Brisvel::KeyboardListener {
public:
    explicit RecordingView(const Rect& frame) : View(frame) {}

    bool HitTest(Brisvel::Point point) override
    {
        hitPoints.push_back(point);
        return hits;
    }
    void OnMouseDown(Brisvel::MouseCompositeEvent& event) override { Record("down", event); }
    void OnMouseUp(Brisvel::MouseCompositeEvent& event) override { Record("up", event); }
    void OnMouseMove(Brisvel::MouseCompositeEvent& event) override { Record("move", event); }
    void OnMouseEnter(Brisvel::MouseCompositeEvent& event) override { Record("enter", event); }
    void OnMouseExit(Brisvel::MouseCompositeEvent& event) override { Record("exit", event); }
    void OnRightMouseDown(Brisvel::MouseCompositeEvent& event) override { Record("right down", event); }
    void OnRightMouseUp(Brisvel::MouseCompositeEvent& event) override { Record("right up", event); }
    void OnScroll(Brisvel::ScrollCompositeEvent& event) override
    {
        Record("scroll", event);
        heard.back().deltaY = event.deltaY;
    }
    int OnKeyDown(Brisvel::KeyboardCompositeEvent& event) override
    {
        heard.push_back(Heard{"key down", {}, 0, 0, 0, event.modifiers, 0.0f, event.key});
        return keyAnswer;
    }
    int OnKeyUp(Brisvel::KeyboardCompositeEvent& event) override
    {
        heard.push_back(Heard{"key up", {}, 0, 0, 0, event.modifiers, 0.0f, event.key});
        return keyAnswer;
    }

    std::vector<std::string> Kinds() const
    {
        std::vector<std::string> kinds;
        for (const Heard& h : heard)
            kinds.push_back(h.what);
        return kinds;
    }

    bool hits = true;
    bool ignore = false;
    bool throwOnDown = false;
    int keyAnswer = Brisvel::KeyboardListener::kHandled;
    std::vector<Brisvel::Point> hitPoints;
    std::vector<Heard> heard;

private:
    void Record(const char* what, Brisvel::MouseCompositeEvent& event)
    {
        heard.push_back(Heard{what, event.location, event.buttons, event.button, event.clickCount, event.modifiers});
        if (throwOnDown && std::string(what) == "down")
            throw std::runtime_error("listener fault");
        event.ignored = ignore;
    }
    void Record(const char* what, Brisvel::ScrollCompositeEvent& event)
    {
        heard.push_back(Heard{what, event.location, event.buttons, event.button, event.clickCount, event.modifiers});
        event.ignored = ignore;
    }
};

// The same with a focus part: it takes keyboard focus when pressed.
class FocusableView : public RecordingView, public Brisvel::CanFocus {
public:
    using RecordingView::RecordingView;
};

// A control: focus, enabling and a tool tip; its classic flag as it is told.
class ControlView : public RecordingView, public Brisvel::UIControl {
public:
    using RecordingView::RecordingView;
    bool WantsClassicFlag() const override { return classicFlag; }
    bool classicFlag = false;
};

// An ancestor that follows the focus of the views below it.
class FocusFollowingView : public View, public Brisvel::FocusListener {
public:
    explicit FocusFollowingView(const Rect& frame) : View(frame) {}
    void OnDescendantFocusGained(View* descendant) override { log.push_back({"gained", descendant}); }
    void OnDescendantFocusLost(View* descendant) override { log.push_back({"lost", descendant}); }
    std::vector<std::pair<std::string, View*>> log;
};

// A headless host window whose frame holds a 400 x 300 root view, its children placed by hand.
class BackingViewTest : public ::testing::Test {
protected:
    BackingViewTest()
    {
        root->SetFlexEnabled(false);
        Host(*root);
    }
    ~BackingViewTest() override
    {
        // The views go before the host window and its frame.
        child.reset();
        root.reset();
    }

    void Host(View& view)
    {
        UI::Window::SetParent(view.GetBackingWindow(), nullptr, frame());
        frame()->SetRootWindow(view.GetBackingWindow());
    }
    template <typename V = RecordingView>
    std::shared_ptr<V> AddChild(const Rect& rect, View* parent = nullptr)
    {
        auto view = MakeView<V>(rect);
        (parent != nullptr ? *parent : *root).InsertChild(view);
        return view;
    }

    Frame* frame() const { return hosted.frame; }
    bool Mouse(uint32_t kind, Point at, uint32_t modifiers = 0, float dy = 0.0f)
    {
        return frame()->HandleMouseEvent(kind, at, modifiers, 0.0f, dy);
    }
    bool Key(uint32_t kind, uint32_t key) { return frame()->HandleKey(kind, key, 0, 0, false); }

    TestSupport::HostedFrame hosted;
    std::shared_ptr<View> root = MakeView<View>(Rect{0.0f, 0.0f, 400.0f, 300.0f});
    std::shared_ptr<RecordingView> child;
};

TEST_F(BackingViewTest, APressTakesCaptureAndFocusOnlyWhenTheViewAcceptsIt)
{
    struct Case {
        const char* what;
        bool focusable;
        bool hits;
        bool ignore;
        bool acceptsInput;
        bool handled;
        bool heard;
    };
    const Case cases[] = {
        {"accepted by a focusable view", true, true, false, true, true, true},
        {"accepted by a view without a focus part", false, true, false, true, true, true},
        {"outside the view's hit test", true, false, false, true, false, false},
        {"ignored by the handler", true, true, true, true, false, true},
        {"to a view that takes no input", true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        child = c.focusable ? AddChild<FocusableView>(Rect{20.0f, 30.0f, 100.0f, 50.0f})
                            : AddChild(Rect{20.0f, 30.0f, 100.0f, 50.0f});
        child->hits = c.hits;
        child->ignore = c.ignore;
        child->SetAcceptsInput(c.acceptsInput);
        UI::Window* const window = child->GetBackingWindow();

        EXPECT_EQ(Mouse(Frame::kLeftDown, Point(25, 36), Frame::kLeftButton), c.handled);
        if (c.acceptsInput) {
            EXPECT_EQ(child->hitPoints, (std::vector<Brisvel::Point>{{5.0f, 6.0f}})) << "in the view's coordinates";
        }
        EXPECT_EQ(!child->heard.empty(), c.heard);
        EXPECT_EQ(frame()->GetInput().GetCaptureWindow() == window, c.handled);
        EXPECT_EQ(frame()->GetFocus().GetFocusWindow() == window, c.handled && c.focusable);

        Mouse(Frame::kLeftUp, Point(25, 36));
        EXPECT_EQ(frame()->GetInput().GetCaptureWindow(), nullptr);
        child->RemoveFromParent();
        frame()->SetFocusWindow(nullptr);
    }
}

TEST_F(BackingViewTest, PressesAndDoublePressesReachTheirOperationsWithTheClickCount)
{
    struct Case {
        uint32_t kind;
        uint32_t modifiers;
        const char* heard;
        int button;
        int clickCount;
        uint32_t buttons;
    };
    const Case cases[] = {
        {Frame::kLeftDown, Frame::kLeftButton, "down", 0, 1, 0x1},
        {Frame::kLeftDoubleClick, Frame::kLeftButton, "down", 0, 2, 0x1},
        {Frame::kRightDown, Frame::kRightButton, "right down", 1, 1, 0x2},
        {Frame::kRightDoubleClick, Frame::kRightButton | Frame::kLeftButton, "right down", 1, 2, 0x3},
    };
    child = AddChild(Rect{20.0f, 30.0f, 100.0f, 50.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard + std::to_string(c.clickCount));
        child->heard.clear();
        EXPECT_TRUE(Mouse(c.kind, Point(60, 40), c.modifiers));
        ASSERT_EQ(child->heard.size(), 1u);
        const Heard& h = child->heard.front();
        EXPECT_EQ(h.what, c.heard);
        EXPECT_EQ(h.button, c.button);
        EXPECT_EQ(h.clickCount, c.clickCount);
        EXPECT_EQ(h.buttons, c.buttons);
        EXPECT_EQ(h.location, (Brisvel::Point{60.0f, 40.0f})) << "in frame coordinates";
        frame()->ReleaseMouseCapture(child->GetBackingWindow());
    }
}

TEST_F(BackingViewTest, AnAcceptedPressGetsItsReleaseAndTheDragBetweenWhereverTheMouseGoes)
{
    auto parent = AddChild(Rect{10.0f, 10.0f, 300.0f, 200.0f});
    child = AddChild(Rect{20.0f, 30.0f, 100.0f, 50.0f}, parent.get());

    EXPECT_TRUE(Mouse(Frame::kLeftDown, Point(40, 50), Frame::kLeftButton));
    EXPECT_TRUE(Mouse(Frame::kMouseMove, Point(250, 150), Frame::kLeftButton)) << "outside, still the child's";
    EXPECT_TRUE(Mouse(Frame::kRightUp, Point(250, 150))) << "a release of the other button ends the capture too";
    EXPECT_FALSE(Mouse(Frame::kLeftUp, Point(250, 150))) << "over the parent, which took no press";

    EXPECT_EQ(child->Kinds(), (std::vector<std::string>{"down", "move", "right up"}));
    EXPECT_EQ(child->heard[1].location, (Brisvel::Point{250.0f, 150.0f}));
    EXPECT_EQ(child->heard[1].clickCount, 0);
    EXPECT_TRUE(parent->heard.empty()) << "the parent's hit test was never reached";
    EXPECT_EQ(frame()->GetInput().GetCaptureWindow(), nullptr);
}

TEST_F(BackingViewTest, AReleaseAtAWindowWithoutTheCaptureIsNotHandled)
{
    child = AddChild(Rect{20.0f, 30.0f, 100.0f, 50.0f});
    UI::Window* const window = child->GetBackingWindow();
    for (uint32_t kind : {Frame::kLeftUp, Frame::kRightUp}) {
        EXPECT_FALSE(frame()->DispatchMouseEvent(kind, window, Point(5, 5), 0, 0.0f, 0.0f));
        EXPECT_FALSE(Mouse(kind, Point(25, 35)));
    }
    EXPECT_TRUE(child->heard.empty());
}

TEST_F(BackingViewTest, AViewThatStopsTakingInputMidDragStillGivesUpTheCapture)
{
    child = AddChild(Rect{20.0f, 30.0f, 100.0f, 50.0f});
    ASSERT_TRUE(Mouse(Frame::kLeftDown, Point(25, 35), Frame::kLeftButton));
    child->SetAcceptsInput(false);

    EXPECT_FALSE(Mouse(Frame::kLeftUp, Point(25, 35)));
    EXPECT_EQ(frame()->GetInput().GetCaptureWindow(), nullptr) << "else every later event of the frame would go to it";
    EXPECT_EQ(child->Kinds(), std::vector<std::string>{"down"});
}

TEST_F(BackingViewTest, WheelMovesAndKeysReachTheirListeners)
{
    child = AddChild<FocusableView>(Rect{20.0f, 30.0f, 100.0f, 50.0f});
    // The wheel's point comes in frame coordinates here, as the host window converts it.
    EXPECT_TRUE(Mouse(Frame::kMouseWheel, Point(30, 40), Frame::kRightButton, -240.0f));
    ASSERT_EQ(child->heard.size(), 1u);
    EXPECT_EQ(child->heard[0].what, "scroll");
    EXPECT_EQ(child->heard[0].deltaY, -240.0f) << "as the classic call gives it";
    EXPECT_EQ(child->heard[0].location, (Brisvel::Point{30.0f, 40.0f}));
    EXPECT_EQ(child->heard[0].buttons, 0x2u);
    EXPECT_EQ(child->heard[0].clickCount, 0);

    frame()->SetFocusWindow(child->GetBackingWindow());
    struct Case {
        int answer;
        bool handled;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}}) {
        SCOPED_TRACE(c.answer);
        child->heard.clear();
        child->keyAnswer = c.answer;
        EXPECT_EQ(child->GetBackingWindow()->OnKeyDown(UI::kRightKey, 0, false), c.handled);
        EXPECT_EQ(child->GetBackingWindow()->OnKeyUp(UI::kRightKey, 0), c.handled);
        EXPECT_EQ(child->Kinds(), (std::vector<std::string>{"key down", "key up"}));
        EXPECT_EQ(child->heard[0].key, static_cast<int>(UI::kRightKey));
    }
    child->keyAnswer = 1;
    child->heard.clear();
    EXPECT_TRUE(Key(Frame::kKeyDown, UI::kLeftKey)) << "through the frame to the focused view";
    EXPECT_EQ(child->Kinds(), std::vector<std::string>{"key down"});
}

TEST_F(BackingViewTest, EveryEventCarriesTheModifiersAsTheKeyboardStandsWhenItIsBuilt)
{
    struct Case {
        const char* what;
        std::vector<int> held;
        bool capsLock;
        uint32_t expected;
    };
    const Case cases[] = {
        {"Shift and Control", {Win::VK_SHIFT, Win::VK_CONTROL}, false, 0x24},
        {"Caps Lock on, no key", {}, true, 0x01},
        {"Alt", {Win::VK_MENU}, false, 0x10},
        {"a Windows key", {Win::VK_RWIN}, false, 0x02},
        {"nothing", {}, false, 0x00},
    };
    child = AddChild<FocusableView>(Rect{20.0f, 30.0f, 100.0f, 50.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Win::ResetInputState();
        for (int key : c.held)
            Win::SetKeyDown(key, true);
        Win::SetKeyToggled(Win::VK_CAPITAL, c.capsLock);
        child->heard.clear();
        UI::Window* const window = child->GetBackingWindow();
        // The classic flags say nothing of the keys: the state is read when the event is built.
        window->OnLeftDown(Point(1, 1), 0);
        window->OnMouseMove(Point(2, 2), 0);
        window->OnLeftUp(Point(2, 2), 0);
        window->OnMouseWheel(Point(2, 2), 0.0f, 120.0f, 0);
        window->OnKeyDown(UI::kLeftKey, 0, false);
        ASSERT_EQ(child->heard.size(), 5u);
        for (const Heard& h : child->heard)
            EXPECT_EQ(h.modifiers, c.expected) << h.what;
    }
    Win::ResetInputState();
}

TEST_F(BackingViewTest, AReversedFlexDirectionReversesTheClassicTabOrder)
{
    struct Case {
        Brisvel::FlexDirection direction;
        bool backward;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {Brisvel::FlexDirection::Row, false, {"a", "b", "c", "a"}},
        {Brisvel::FlexDirection::RowReverse, false, {"c", "b", "a", "c"}},
        {Brisvel::FlexDirection::ColumnReverse, false, {"c", "b", "a", "c"}},
        {Brisvel::FlexDirection::RowReverse, true, {"a", "b", "c", "a"}},
    };
    frame()->GetFocus().SetUseFocusChain(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.direction)) + (c.backward ? " backward" : " forward"));
        auto row = AddChild(Rect{0.0f, 0.0f, 400.0f, 100.0f});
        row->GetFlex().SetFlexDirection(c.direction);
        std::vector<std::pair<std::string, UI::Window*>> named;
        for (const char* name : {"a", "b", "c"})
            named.emplace_back(name, AddChild<FocusableView>(Rect{}, row.get())->GetBackingWindow());
        frame()->SetFocusWindow(nullptr);

        std::vector<std::string> visited;
        for (size_t i = 0; i < c.order.size(); ++i) {
            EXPECT_TRUE(frame()->HandleKey(Frame::kKeyDown, Frame::kTabKey, u'\t',
                                           c.backward ? uint32_t{Frame::kShift} : 0u, false));
            for (const auto& [name, window] : named) {
                if (frame()->GetFocus().GetFocusWindow() == window)
                    visited.push_back(name);
            }
        }
        EXPECT_EQ(visited, c.order) << "the row itself, with no focus part, is never focused";
        row->RemoveFromParent();
    }
}

TEST_F(BackingViewTest, TheControlPartsAnswerTheFramesFocusAndToolTipQuestions)
{
    auto plain = AddChild(Rect{20.5f, 30.0f, 100.0f, 50.0f});
    auto control = AddChild<ControlView>(Rect{20.5f, 30.0f, 100.0f, 50.0f});
    control->SetToolTip("Width");
    UI::Window* const plainWindow = plain->GetBackingWindow();
    UI::Window* const controlWindow = control->GetBackingWindow();

    EXPECT_TRUE(plainWindow->GetFocusRect().IsEmpty());
    EXPECT_EQ(plainWindow->GetFocusRect(), UI::Rect(0, -1, 0, -1));
    EXPECT_FALSE(UI::AsFocusable(plainWindow)->AcceptsFocus());
    EXPECT_EQ(plainWindow->GetClientRect(), UI::Rect(0, 100, 0, 49)) << "the whole window: 101 wide, integral";
    EXPECT_EQ(plainWindow->GetAccessibleLabel(), String());
    EXPECT_TRUE(plainWindow->IsContainer());

    // The focus rectangle lies in frame coordinates; the tool-tip area in the window's own.
    EXPECT_EQ(controlWindow->GetFocusRect(), UI::Rect(20, 120, 30, 79)) << "the view's own 20.5 to 120.5";
    EXPECT_TRUE(UI::AsFocusable(controlWindow)->AcceptsFocus());
    EXPECT_EQ(controlWindow->GetClientRect(), UI::Rect(0, 99, 0, 49));
    EXPECT_EQ(controlWindow->GetAccessibleLabel(), String("Width"));
    EXPECT_EQ(control->GetToolTipText(), String("Width"));
    EXPECT_FALSE(controlWindow->IsContainer());
    control->classicFlag = true;
    EXPECT_TRUE(controlWindow->IsContainer());
}

TEST_F(BackingViewTest, DisablingAControlDimsItOnceAndEnablingRestoresIt)
{
    auto control = AddChild<ControlView>(Rect{20.0f, 30.0f, 100.0f, 50.0f});
    UI::Window* const window = control->GetBackingWindow();
    frame()->SetFocusWindow(window);
    struct Step {
        bool enabled;
        uint8_t alpha;
    };
    for (const Step& step : {Step{false, 135}, Step{false, 135}, Step{true, 255}, Step{true, 255}}) {
        control->SetEnabled(step.enabled);
        EXPECT_EQ(window->IsEnabled(), step.enabled);
        EXPECT_EQ(window->GetOwnAlpha(), step.alpha);
        EXPECT_EQ(window->GetEffectiveAlpha(), step.alpha);
    }
    EXPECT_EQ(frame()->GetFocus().GetFocusWindow(), nullptr) << "disabling drops the focus";
}

TEST_F(BackingViewTest, FocusComingAndGoingIsToldToTheAncestors)
{
    auto follower = AddChild<FocusFollowingView>(Rect{0.0f, 0.0f, 300.0f, 200.0f});
    child = AddChild<FocusableView>(Rect{20.0f, 30.0f, 100.0f, 50.0f}, follower.get());
    frame()->SetFocusWindow(child->GetBackingWindow());
    frame()->SetFocusWindow(nullptr);
    using Entry = std::pair<std::string, View*>;
    EXPECT_EQ(follower->log, (std::vector<Entry>{{"gained", child.get()}, {"lost", child.get()}}));
}

TEST_F(BackingViewTest, ARemovedOrDestroyedViewGivesUpTheCapture)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "removed");
        // Destroyed: a view that no other view holds, whose backing window sits in the frame by itself.
        child = MakeView<RecordingView>(Rect{20.0f, 30.0f, 100.0f, 50.0f});
        if (destroy)
            UI::Window::SetParent(child->GetBackingWindow(), nullptr, frame());
        else
            root->InsertChild(child);
        ASSERT_TRUE(Mouse(Frame::kLeftDown, Point(25, 35), Frame::kLeftButton));
        ASSERT_EQ(frame()->GetInput().GetCaptureWindow(), child->GetBackingWindow());
        ASSERT_EQ(Win::GetCapture(), hosted.host->GetNativeHandle());
        if (destroy)
            child.reset();
        else
            child->RemoveFromParent();
        EXPECT_EQ(frame()->GetInput().GetCaptureWindow(), nullptr);
        EXPECT_EQ(Win::GetCapture(), nullptr);
        EXPECT_FALSE(Mouse(Frame::kLeftUp, Point(25, 35)));
    }
}

TEST_F(BackingViewTest, AnEventForAViewNoSharedPointerOwnsIsDroppedAndNothingEscapes)
{
    // A view made outside any shared pointer, sitting in the frame above the root.
    RecordingView unowned(Rect{20.0f, 30.0f, 100.0f, 50.0f});
    UI::Window::SetParent(unowned.GetBackingWindow(), nullptr, frame());
    EXPECT_THROW(static_cast<void>(unowned.shared_from_this()), std::bad_weak_ptr);

    EXPECT_FALSE(Mouse(Frame::kLeftDown, Point(25, 35), Frame::kLeftButton));
    EXPECT_FALSE(Mouse(Frame::kMouseWheel, Point(25, 35), 0, 120.0f));
    EXPECT_FALSE(unowned.GetBackingWindow()->OnKeyDown(UI::kLeftKey, 0, false));
    EXPECT_EQ(frame()->GetInput().GetCaptureWindow(), nullptr);
    EXPECT_TRUE(unowned.heard.empty()) << "the listener is not called";
    EXPECT_EQ(unowned.hitPoints.size(), 1u) << "the hit test needs no owner";
}

TEST_F(BackingViewTest, AListenerThatThrowsLeavesThePressUnhandled)
{
    child = AddChild<FocusableView>(Rect{20.0f, 30.0f, 100.0f, 50.0f});
    child->throwOnDown = true;
    EXPECT_FALSE(Mouse(Frame::kLeftDown, Point(25, 35), Frame::kLeftButton));
    EXPECT_EQ(frame()->GetInput().GetCaptureWindow(), nullptr);
    EXPECT_EQ(frame()->GetFocus().GetFocusWindow(), nullptr);
}

TEST_F(BackingViewTest, HoverEnterAndExitReachTheListenerWithoutAHitTest)
{
    child = AddChild(Rect{20.0f, 30.0f, 100.0f, 50.0f});
    child->hits = false;
    child->GetBackingWindow()->SetWantsHoverMoves(true);
    frame()->GetInput().SetMouseInside(true);
    EXPECT_TRUE(Mouse(Frame::kMouseMove, Point(30, 40)));
    frame()->GetInput().SetMouseInside(true);
    Mouse(Frame::kMouseMove, Point(300, 200));
    EXPECT_EQ(child->Kinds(), (std::vector<std::string>{"enter", "move", "exit"}));
    EXPECT_EQ(child->heard[0].location, (Brisvel::Point{30.0f, 40.0f}));
    EXPECT_EQ(child->heard[2].location, (Brisvel::Point{300.0f, 200.0f}));
    EXPECT_TRUE(child->hitPoints.empty());
}

// A view that fills its bounds in its colour and notes the drawing state it was handed.
class PaintingView : public View, public Brisvel::UIControl {
public:
    PaintingView(const Rect& frame, Brisvel::Color color) : View(frame), color_(color) {}
    void Draw(const Rect& bounds, Brisvel::DrawContext& context) override
    {
        auto& quendle = dynamic_cast<Quendle::DrawContext&>(context);
        handed.push_back(quendle);
        drawnBounds = bounds;
        quendle.fillColor = color_;
        context.FillRect(bounds);
    }
    struct State {
        State(const Quendle::DrawContext& c)
            : fill(c.fillColor), stroke(c.strokeColor), width(c.strokeWidth), alpha(c.globalAlpha),
              antiAlias(c.antiAlias)
        {
        }
        Brisvel::Color fill;
        Brisvel::Color stroke;
        float width;
        float alpha;
        bool antiAlias;
    };
    std::vector<State> handed;
    Rect drawnBounds;

private:
    Brisvel::Color color_;
};

TEST(BackingViewPaint, TheViewDrawsWithTheGivenStateAndItsChildrenOverIt)
{
    FlexTestSupport::PaintedFrame painted;
    auto parent = MakeView<PaintingView>(Rect{0.0f, 0.0f, 200.0f, 100.0f}, Brisvel::Color{0.0f, 0.0f, 1.0f, 1.0f});
    parent->SetFlexEnabled(false);
    auto inner = MakeView<PaintingView>(Rect{10.0f, 20.0f, 30.0f, 40.0f}, Brisvel::Color{1.0f, 0.0f, 0.0f, 1.0f});
    parent->InsertChild(inner);
    painted.Host(*parent);
    inner->SetEnabled(false);
    painted.PaintAll();

    ASSERT_EQ(parent->handed.size(), 1u);
    ASSERT_EQ(inner->handed.size(), 1u);
    const PaintingView::State& state = parent->handed.front();
    EXPECT_EQ(state.fill, (Brisvel::Color{1.0f, 1.0f, 1.0f, 0.0f})) << "transparent white";
    EXPECT_EQ(state.stroke, (Brisvel::Color{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(state.width, 1.0f);
    EXPECT_FALSE(state.antiAlias);
    EXPECT_EQ(state.alpha, 1.0f);
    EXPECT_EQ(inner->handed.front().alpha, 135.0f / 255.0f) << "the disabled control's effective alpha";
    EXPECT_EQ(inner->drawnBounds, (Rect{0.0f, 0.0f, 30.0f, 40.0f})) << "its own bounds";

    const auto section = painted.dc.GetDIBSection();
    const auto pixel = [&section](int x, int y) { return section->pixels[y * section->stride + x]; };
    EXPECT_EQ(pixel(5, 5), 0xFF0000FFu);
    // Red at alpha 135 over the parent's blue, premultiplied: 135 red, 120 of the blue left.
    EXPECT_EQ(pixel(15, 25), 0xFF870078u) << std::hex << pixel(15, 25);
}

// A disabled control's parts are child views of their own: its alpha reaches every one of them,
// also a part added after it was disabled, and leaves with the enabling.
TEST(BackingViewPaint, ADisabledViewsChildViewsDrawAtItsAlpha)
{
    FlexTestSupport::PaintedFrame painted;
    auto parent = MakeView<PaintingView>(Rect{0.0f, 0.0f, 200.0f, 100.0f}, Brisvel::Color{0.0f, 0.0f, 1.0f, 1.0f});
    parent->SetFlexEnabled(false);
    auto control = MakeView<PaintingView>(Rect{10.0f, 20.0f, 60.0f, 40.0f}, Brisvel::Color{0.0f, 0.0f, 1.0f, 1.0f});
    control->SetFlexEnabled(false);
    auto part = MakeView<PaintingView>(Rect{0.0f, 0.0f, 20.0f, 20.0f}, Brisvel::Color{1.0f, 0.0f, 0.0f, 1.0f});
    parent->InsertChild(control);
    control->InsertChild(part);
    painted.Host(*parent);
    control->SetEnabled(false);
    auto later = MakeView<PaintingView>(Rect{30.0f, 0.0f, 20.0f, 20.0f}, Brisvel::Color{1.0f, 0.0f, 0.0f, 1.0f});
    control->InsertChild(later);
    painted.PaintAll();

    const auto section = painted.dc.GetDIBSection();
    const auto pixel = [&section](int x, int y) { return section->pixels[y * section->stride + x]; };
    // Red at alpha 135 over blue, as the control itself draws.
    EXPECT_EQ(pixel(15, 25), 0xFF870078u) << std::hex << pixel(15, 25);
    EXPECT_EQ(pixel(45, 25), 0xFF870078u) << std::hex << pixel(45, 25) << " the part added later";
    EXPECT_EQ(part->handed.back().alpha, 135.0f / 255.0f);
    EXPECT_EQ(part->GetBackingWindow()->GetOwnAlpha(), 255) << "its own alpha stays";

    control->SetEnabled(true);
    painted.PaintAll();
    EXPECT_EQ(pixel(15, 25), 0xFFFF0000u) << std::hex << pixel(15, 25);
    EXPECT_EQ(pixel(45, 25), 0xFFFF0000u) << std::hex << pixel(45, 25);
}

}  // namespace
