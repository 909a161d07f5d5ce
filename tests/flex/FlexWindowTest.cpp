/*
 * Checks how a flex window ties a tree of views to the frame of a native host window: opening, the
 * root view, size limits, resizes, parenting and teardown. Each test opens a window over the
 * fixture's host, then compares the view side (frames, roots, logs) with the frame side (top-level
 * windows, content window, bounds). Two rectangle notations meet here: view rectangles hold x, y,
 * width, height, while UI::Rect holds x1, x2, y1, y2 with inclusive ends, so 320 x 200 at the
 * origin is {0, 0, 320, 200} in one and (0, 319, 0, 199) in the other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "flex/FlexWindow.h"
#include "flex/View.h"
#include "platform/win/Window.h"
#include "tests/flex/ViewTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameOverlays.h"
#include "ui/core/HostWindow.h"
#include "ui/core/OverlayWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/Window.h"

namespace {

using FlexTestSupport::LoggingView;
using FlexTestSupport::MakeView;
using Rect = Brisvel::View::Rect;
using Size = Brisvel::Window::Size;

// The factory hands back a raw pointer and the shared pointer takes over its ownership. The canvas
// goes in by address only, so the caller has to keep it alive as long as the host.
std::shared_ptr<UI::Native::HostWindow> MakeHost(UI::Canvas& canvas)
{
    return std::shared_ptr<UI::Native::HostWindow>(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Main", nullptr, nullptr));
}

UI::Native::HostWindowOptions Borderless()
{
    UI::Native::HostWindowOptions options;
    options.popup = true;
    return options;
}

// The frame's top-level windows but the focus indicator, which the frame keeps on top of them.
std::vector<UI::Window*> TopLevels(UI::Frame& frame)
{
    // A copy, so that the erase below leaves the frame's own list as it is.
    std::vector<UI::Window*> windows = frame.GetTopLevelWindows();
    std::erase(windows, frame.GetFocusIndicatorWindow());
    return windows;
}

bool IsTopLevel(UI::Frame& frame, UI::Window* window)
{
    const std::vector<UI::Window*>& windows = frame.GetTopLevelWindows();
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// A borderless host window, which the flex window opens, so that its client area is its rectangle.
class FlexWindow : public ::testing::Test {
protected:
    // The member initialisers have run by now, so the canvas and the host object exist already;
    // the flex window itself waits for Open.
    FlexWindow() { Win::ResetInputState(); }
    ~FlexWindow() override
    {
        // The window goes first, because its going takes the root view out of the frame, and the
        // frame is reached through the host. Pumping comes last, so that messages queued by either
        // are handled before the next test.
        window_.reset();
        host_.reset();
        Win::PumpMessages();
    }

    std::shared_ptr<Brisvel::Window> Open(const Rect& rect = {0, 0, 320, 200})
    {
        // Kept in the fixture as well as returned, so that the destructor can drop it before the
        // host.
        window_ = Brisvel::Window::Create(rect, canvas_, host_, Borderless());
        return window_;
    }
    // Dereferenced without a check; the tests call it after Open.
    UI::Frame& frame() { return *host_->GetFrame(); }

    std::shared_ptr<UI::Canvas> canvas_ = std::make_shared<UI::Canvas>("UI/Layouts");
    // Has to stay below canvas_, which its initialiser uses. Members are destroyed in reverse
    // order, so the canvas also outlives the host.
    std::shared_ptr<UI::Native::HostWindow> host_ = MakeHost(*canvas_);
    std::shared_ptr<Brisvel::Window> window_;
};

TEST_F(FlexWindow, OpensTheHostAtTheRectangleAndTakesOverTheFramesSwitches)
{
    ASSERT_NE(Open({0, 0, 320.5f, 199.25f}), nullptr);
    ASSERT_NE(host_->GetNativeHandle(), nullptr);
    // Made integral: the far edges rounded up.
    EXPECT_EQ(host_->GetWindowRect(), UI::Rect(0, 320, 0, 199));
    EXPECT_EQ(window_->GetFrame(), &frame());
    // 320.5 rounds up to 321 and 199.25 to 200; the inclusive edges of the window rectangle above
    // are one less, 320 and 199.
    EXPECT_EQ(frame().GetWidth(), 321);
    EXPECT_EQ(frame().GetHeight(), 200);
    EXPECT_TRUE(host_->IsVisible());
    // Of the frame's two switches, the walk of the focus by Tab is off and painting is on once
    // Create has returned.
    EXPECT_FALSE(frame().GetFocus().IsTabFocusWalkEnabled());
    EXPECT_TRUE(frame().IsPaintEnabled());

    // A host that is open already stays where it is.
    auto other = MakeHost(*canvas_);
    other->OpenAt(nullptr, nullptr, "Open", UI::Rect(10, 109, 20, 69), true, Borderless(), false);
    const auto second = Brisvel::Window::Create({0, 0, 320, 200}, canvas_, other, Borderless());
    EXPECT_EQ(other->GetWindowRect(), UI::Rect(10, 109, 20, 69));
    // The rectangle still sizes the root view: the host keeps its 100 x 50 at (10, 20), while the
    // root gets the 320 x 200 that Create was given.
    EXPECT_EQ(second->GetRootView()->GetFrame(), (Rect{0, 0, 320, 200}));

    // Without a host there is nothing to open, and the result is null rather than an exception.
    EXPECT_EQ(Brisvel::Window::Create({0, 0, 10, 10}, canvas_, nullptr), nullptr);
}

TEST_F(FlexWindow, ThePlainRootOfFirstUseHasTheRectangleAndBecomesTheFramesContent)
{
    Open();
    // Made before the first GetRootView call, so that the order checked below tells a root put
    // beneath the existing windows from one merely appended.
    auto* earlier = new UI::Window(&frame(), nullptr, "Earlier");
    const std::shared_ptr<Brisvel::View> root = window_->GetRootView();
    // The first call creates the root; later ones have to return the same object, not another
    // default.
    EXPECT_EQ(window_->GetRootView(), root);
    EXPECT_EQ(typeid(*root), typeid(Brisvel::View));
    EXPECT_EQ(root->GetFrame(), (Rect{0, 0, 320, 200}));
    EXPECT_EQ(root->GetRoot(), window_);
    UI::Window* backing = root->GetBackingWindow();
    EXPECT_EQ(frame().GetRootWindow(), backing);
    EXPECT_EQ(backing->GetBounds(), UI::Rect(0, 319, 0, 199));
    // At the bottom of the frame's top-level windows.
    EXPECT_EQ(TopLevels(frame()), (std::vector<UI::Window*>{backing, earlier}));

    auto child = MakeView(Rect{10, 10, 20, 20});
    root->InsertChild(child);
    // The child came in after the root had joined the window, so the window must reach views
    // inserted later too.
    EXPECT_EQ(child->GetRoot(), window_);
}

TEST_F(FlexWindow, AFrameWithAContentWindowOfItsOwnKeepsIt)
{
    Open();
    auto* content = new UI::Window(&frame(), nullptr, "Content");
    // Set before GetRootView makes the root. The root then finds the content place taken, and its
    // backing window only joins the top-level list.
    frame().SetRootWindow(content);
    UI::Window* backing = window_->GetRootView()->GetBackingWindow();
    EXPECT_EQ(frame().GetRootWindow(), content);
    EXPECT_TRUE(IsTopLevel(frame(), backing));
}

TEST_F(FlexWindow, InstallingARootReplacesThePreviousOneAndTakesItsFrame)
{
    Open();
    std::vector<std::string> log;
    // Never asked for a root: the default one is made first, and its frame is what the new one
    // gets.
    auto first = MakeView<LoggingView>("first", &log, Rect{5, 5, 10, 10});
    window_->SetRootView(first);
    // The 5, 5, 10, 10 it was made with is dropped in favour of the default root's frame.
    EXPECT_EQ(first->GetFrame(), (Rect{0, 0, 320, 200}));
    EXPECT_EQ(first->GetRoot(), window_);
    EXPECT_EQ(window_->GetRootView(), first);
    EXPECT_EQ(frame().GetRootWindow(), first->GetBackingWindow());
    EXPECT_EQ(first->GetBackingWindow()->GetBounds(), UI::Rect(0, 319, 0, 199));
    EXPECT_EQ(TopLevels(frame()).size(), 1u) << "the default root left the frame";
    // Only the new root's entries appear, since the default root is a plain view that writes no
    // log.
    EXPECT_EQ(log, (std::vector<std::string>{"first: will attach", "first: attached"}));

    // The second comes out of another tree: it leaves its parent first.
    log.clear();
    auto parent = MakeView<LoggingView>("parent", &log);
    auto second = MakeView<LoggingView>("second", &log, Rect{1, 2, 3, 4});
    parent->InsertChild(second);
    // The insertion writes entries of its own; they are cleared so that the log starts at
    // SetRootView.
    log.clear();
    window_->SetRootView(second);
    EXPECT_TRUE(parent->GetChildren().empty());
    EXPECT_EQ(second->GetFrame(), (Rect{0, 0, 320, 200}));
    EXPECT_EQ(second->GetRoot(), window_);
    EXPECT_EQ(first->GetRoot(), nullptr);
    EXPECT_EQ(first->GetBackingWindow()->GetFrame(), nullptr);
    EXPECT_EQ(frame().GetRootWindow(), second->GetBackingWindow());
    EXPECT_EQ(TopLevels(frame()), (std::vector<UI::Window*>{second->GetBackingWindow()}));
    // The order is the point: second leaves its parent, then first leaves the window, then second
    // joins it. The "first: attached" after "first: will detach" shows that the same entry is
    // written after leaving as after joining.
    EXPECT_EQ(log, (std::vector<std::string>{"second: parent will be none", "parent: removing second",
                                             "second: parent changed", "first: will detach", "first: attached",
                                             "second: will attach", "second: attached"}));

    // The current root again, or none: nothing happens.
    log.clear();
    window_->SetRootView(second);
    // Null is ignored, so a window cannot be left without a root by this call.
    window_->SetRootView(nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(window_->GetRootView(), second);
}

TEST_F(FlexWindow, SizeLimitsRaiseToTheMinimumThenLowerToTheMaximum)
{
    Open();
    // One set of limits, the size asked for and the size expected. An empty optional means that
    // the limit is not set.
    struct Case {
        const char* what;
        std::optional<Size> minimum;
        std::optional<Size> maximum;
        std::optional<Size> secondMinimum;
        std::optional<Size> secondMaximum;
        Size size;
        Size clamped;
    };
    // The last row traced: the first minimum raises 100 x 80 to 200 x 100, then the second maximum
    // of 150 x 150 lowers only the width, giving 150 x 100. In the third row the second minimum
    // alone counts, so 250 x 80 becomes 250 x 100 and not 400 x 300.
    const Case cases[] = {
        {"none", {}, {}, {}, {}, {250, 80}, {250, 80}},
        {"the first minimum", Size{400, 300}, {}, {}, {}, {250, 80}, {400, 300}},
        {"a second minimum replaces the first", Size{400, 300}, {}, Size{200, 100}, {}, {250, 80}, {250, 100}},
        {"a maximum below the minimum wins", Size{300, 200}, Size{100, 50}, {}, {}, {250, 80}, {100, 50}},
        {"a second maximum replaces the first", {}, Size{500, 400}, {}, Size{300, 300}, {600, 350}, {300, 300}},
        {"a second maximum below the first minimum", Size{200, 100}, {}, {}, Size{150, 150}, {100, 80}, {150, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window is shared by all cases, so each pass sets all four limits; an empty one
        // clears what the case before left behind.
        window_->SetMinimumSize(c.minimum);
        window_->SetMaximumSize(c.maximum);
        window_->SetSecondMinimumSize(c.secondMinimum);
        window_->SetSecondMaximumSize(c.secondMaximum);
        EXPECT_EQ(window_->ClampSize(c.size), c.clamped);
        // Takes the size before clamping; the root has to end up at the origin with the clamped
        // one.
        window_->UpdateLayout(c.size);
        EXPECT_EQ(window_->GetRootView()->GetFrame(), (Rect{0, 0, c.clamped.width, c.clamped.height}));
    }
}

TEST_F(FlexWindow, TheRootAndTrackedViewsFollowTheHostsSizeWithinTheLimits)
{
    Open();
    const std::shared_ptr<Brisvel::View> root = window_->GetRootView();
    UI::Window* backing = root->GetBackingWindow();
    auto follower = MakeView(Rect{7, 8, 1, 1});
    auto dying = MakeView(Rect{});
    window_->AddTrackedView(follower);
    window_->AddTrackedView(dying);
    // This was the only owner. The window must not keep a tracked view alive, and the next resize
    // has to cope with the entry of one that is gone.
    dying.reset();
    // Clears the pending layout, so that NeedsLayout further down can only be set by the resize.
    root->Layout();
    ASSERT_FALSE(root->NeedsLayout());

    host_->SetBounds(30, 40, 500, 260);
    // The window reports the host's place on the screen, while the root stays at the origin of the
    // client area.
    EXPECT_EQ(window_->GetRect(), (Rect{30, 40, 500, 260}));
    EXPECT_EQ(root->GetFrame(), (Rect{0, 0, 500, 260}));
    EXPECT_EQ(backing->GetBounds(), UI::Rect(0, 499, 0, 259));
    EXPECT_TRUE(root->NeedsLayout());
    // It keeps its place and takes the size; the one that died is gone from the list.
    EXPECT_EQ(follower->GetFrame(), (Rect{7, 8, 500, 260}));
    EXPECT_EQ(window_->GetTrackedViewCount(), 1u);

    // A new limit applies at once.
    window_->SetMaximumSize(Size{400, 300});
    // Only the width is over the limit, so 500 x 260 becomes 400 x 260 without any resize of the
    // host.
    EXPECT_EQ(root->GetFrame(), (Rect{0, 0, 400, 260}));

    // The frame sizes its content window to the whole client area each time; the root's stays
    // the clamped one, also when the clamped size did not change.
    for (const UI::Rect& bounds : {UI::Rect(0, 599, 0, 499), UI::Rect(0, 699, 0, 599)}) {
        // SetBounds wants a width and a height. Width() counts both ends, so 0 to 599 gives 600.
        host_->SetBounds(bounds.x1, bounds.y1, static_cast<int32_t>(bounds.Width()),
                         static_cast<int32_t>(bounds.Height()));
        EXPECT_EQ(frame().GetWidth(), bounds.Width());
        EXPECT_EQ(root->GetFrame(), (Rect{0, 0, 400, 300}));
        EXPECT_EQ(backing->GetBounds(), UI::Rect(0, 399, 0, 299));
        EXPECT_EQ(follower->GetFrame(), (Rect{7, 8, 400, 300}));
    }
    // The host's rectangle is not clamped: it reads 700 x 600 while the root stays at 400 x 300.
    EXPECT_EQ(window_->GetRect(), (Rect{0, 0, 700, 600}));
}

TEST_F(FlexWindow, TheOverlayHostIsATopLevelOverlayWindowOfTheFrame)
{
    Open();
    // Needs only a frame, not a flex window. The overlay has no parent, so it must be found both
    // among the top-level windows and in the frame's overlay records.
    UI::OverlayWindow* overlay = Brisvel::Window::CreateOverlayHost(&frame(), "Resize Overlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->GetName(), String("Resize Overlay"));
    EXPECT_EQ(overlay->GetParent(), nullptr);
    EXPECT_EQ(overlay->GetFrame(), &frame());
    EXPECT_TRUE(IsTopLevel(frame(), overlay));
    EXPECT_NE(frame().GetOverlays().FindOverlayRecord(overlay), nullptr);
}

TEST_F(FlexWindow, GoingTakesTheRootOutOfTheFrameAndStopsFollowingIt)
{
    Open();
    // This reference keeps the root view alive beyond its window, so that its state can still be
    // examined.
    const std::shared_ptr<Brisvel::View> root = window_->GetRootView();
    window_.reset();
    EXPECT_EQ(root->GetBackingWindow()->GetFrame(), nullptr);
    EXPECT_EQ(frame().GetRootWindow(), nullptr);
    EXPECT_TRUE(TopLevels(frame()).empty());
    EXPECT_EQ(root->GetRoot(), nullptr);
    // The host lives on and can still be resized. The root must keep its 320 x 200, which shows
    // that the window's link to the frame ended with it.
    host_->SetBounds(0, 0, 640, 480);
    EXPECT_EQ(root->GetFrame(), (Rect{0, 0, 320, 200}));
}

TEST_F(FlexWindow, AParentGivesTheHostItsNativeParent)
{
    Open();
    // Another flex window: its root's frame supplies the host, and it gets its default root.
    auto child = MakeHost(*canvas_);
    const auto inside = Brisvel::Window::Create({0, 0, 100, 50}, canvas_, child, {}, window_);
    // Nothing in this test asked window_ for a root, so a content window in its frame can only
    // come from the Create call above.
    EXPECT_NE(frame().GetRootWindow(), nullptr);
    EXPECT_EQ(Win::GetParent(child->GetNativeHandle()), host_->GetNativeHandle());

    // A classic host window given directly.
    auto classic = MakeHost(*canvas_);
    // The cast passes the parent as a host window pointer, the other form of parent besides a flex
    // window. The locals go in reverse order, so the inner window and host are gone before the
    // ones they sit in.
    const auto beside = Brisvel::Window::Create({0, 0, 100, 50}, canvas_, classic, {},
                                                static_cast<UI::Native::HostWindow*>(child.get()));
    EXPECT_EQ(Win::GetParent(classic->GetNativeHandle()), child->GetNativeHandle());
}

}  // namespace
