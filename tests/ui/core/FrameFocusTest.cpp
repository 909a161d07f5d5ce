#include <vector>

#include <gtest/gtest.h>

#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "tests/support/ManualTickCount.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/core/FrameFocus.h"

namespace {

using UI::Frame;
using UI::Window;

// Counts how often it is told that the indicator came or went; may hand the focus to a proxy.
class FocusWindow : public Window {
public:
    FocusWindow(Frame* frame, Window* parent, const char* name) : Window(frame, parent, name) {}
    Window* GetFocusProxy() const override { return proxy; }
    void OnFocusIndicatorChanged() override { ++indicatorChanges; }
    bool OnKeyDown(uint32_t key, uint32_t, bool) override
    {
        keys.push_back(key);
        return takesKeys;
    }
    Window* proxy = nullptr;
    int indicatorChanges = 0;
    std::vector<uint32_t> keys;
    bool takesKeys = false;
};

// A chain of four windows a, b, c, d, set explicitly.
struct FrameFocus : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    TestSupport::ManualTickCount clock{5000};
    Win::ScopedTickClock installed{clock};
    std::vector<FocusWindow*> w;

    FrameFocus()
    {
        for (const char* name : {"a", "b", "c", "d"})
            w.push_back(new FocusWindow(&f.frame, nullptr, name));
        f.frame.SetFocusChain({w[0], w[1], w[2], w[3]});
    }
    bool Tab(bool shift = false)
    {
        return f.frame.HandleKey(Frame::kKeyDown, Frame::kTabKey, 9, shift ? uint32_t{Frame::kShift} : 0u, false);
    }
};

TEST_F(FrameFocus, AProxyTakesTheFocusInsteadAndTheChainHoldsProxies)
{
    w[0]->proxy = w[2];
    f.frame.SetFocusWindow(w[0]);
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), w[2]);
    EXPECT_TRUE(w[2]->IsFocused());
    EXPECT_FALSE(w[0]->IsFocused());
    f.frame.SetFocusChain({nullptr, w[0], w[1]});
    EXPECT_EQ(f.frame.GetFocus().GetFocusChain(), (std::vector<Window*>{w[2], w[1]}));
    // A focus hidden meanwhile is dropped with a new chain.
    w[2]->Hide();
    f.frame.SetFocusChain({w[1]});
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), nullptr);
}

TEST_F(FrameFocus, TheFirstTabShowsTheIndicatorThenTabsWalkAndWrap)
{
    f.frame.SetFocusWindow(w[3]);
    EXPECT_TRUE(Tab());
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), w[3]);
    EXPECT_TRUE(f.frame.GetFocus().IsFocusIndicatorShown());
    EXPECT_EQ(w[3]->indicatorChanges, 1);
    EXPECT_TRUE(Tab());
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), w[0]);
    // Hidden and disabled entries (or ones with a hidden ancestor) are skipped.
    w[1]->Hide();
    w[2]->SetEnabled(false);
    EXPECT_TRUE(Tab());
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), w[3]);
    EXPECT_TRUE(Tab(true));
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), w[0]);
    // With every other entry out of reach the focus stays.
    w[3]->Hide();
    EXPECT_TRUE(Tab());
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), w[0]);
}

TEST_F(FrameFocus, FromOutsideTheChainShiftTabGoesToTheLastAndTabToTheFirst)
{
    auto* outside = new FocusWindow(&f.frame, nullptr, "outside");
    f.frame.ShowFocusIndicator();
    f.frame.SetFocusWindow(outside);
    EXPECT_TRUE(Tab(true));
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), w[3]);
    f.frame.SetFocusWindow(nullptr);
    EXPECT_TRUE(Tab());
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), w[0]);
    // An empty chain moves nothing, and Tab is still taken.
    f.frame.SetFocusChain({});
    EXPECT_TRUE(Tab());
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), w[0]);
}

TEST_F(FrameFocus, WithTheWalkOffTabTravelsToTheFocusedWindowAndItsAncestors)
{
    auto* inner = new FocusWindow(&f.frame, w[1], "inner");
    f.frame.SetFocusWindow(inner);
    std::vector<bool> signalled;
    Trackable tracker;
    f.frame.GetFocus().GetTabSignal().Connect(tracker, [&signalled](bool backward) { signalled.push_back(backward); });
    f.frame.GetFocus().SetTabFocusWalkEnabled(false);

    // Nobody takes it: unhandled, and the focus stays where it was.
    EXPECT_FALSE(Tab());
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), inner);
    EXPECT_EQ(inner->keys, std::vector<uint32_t>{Frame::kTabKey});
    EXPECT_EQ(w[1]->keys, std::vector<uint32_t>{Frame::kTabKey});
    // The parent takes Shift+Tab.
    w[1]->takesKeys = true;
    EXPECT_TRUE(Tab(true));
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), inner);
    EXPECT_EQ(signalled, (std::vector<bool>{false, true}));

    // On again, Tab walks the chain (from outside it, to its first window) and goes no further.
    f.frame.GetFocus().SetTabFocusWalkEnabled(true);
    inner->keys.clear();
    EXPECT_TRUE(Tab());
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), w[0]);
    EXPECT_TRUE(inner->keys.empty());
}

TEST_F(FrameFocus, TheIndicatorHidesTheTimeoutAfterTheLastNavigation)
{
    f.frame.SetFocusWindow(w[0]);
    Tab();
    clock.Advance(2000);
    Tab();
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), w[1]);
    clock.Advance(Frame::kFocusIndicatorTimeoutMs - 1);
    f.frame.GetFocus().CheckFocusIndicatorTimeout();
    EXPECT_TRUE(f.frame.GetFocus().IsFocusIndicatorShown());
    clock.Advance(1);
    f.frame.GetFocus().CheckFocusIndicatorTimeout();
    EXPECT_FALSE(f.frame.GetFocus().IsFocusIndicatorShown());
    EXPECT_EQ(w[1]->indicatorChanges, 1);
    // Without auto-hide it stays.
    f.frame.GetFocus().SetFocusIndicatorAutoHide(false);
    f.frame.ShowFocusIndicator();
    clock.Advance(10 * Frame::kFocusIndicatorTimeoutMs);
    f.frame.GetFocus().CheckFocusIndicatorTimeout();
    EXPECT_TRUE(f.frame.GetFocus().IsFocusIndicatorShown());
}

TEST_F(FrameFocus, WithoutTheSystemFocusOnlyThePendingFocusIsSet)
{
    f.frame.SetFocusWindow(w[0]);
    // The frame's stand-in handle never has the system focus.
    f.canvas.SetTakeFocus(true);
    f.frame.SetFocusWindow(w[1]);
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), nullptr);
    EXPECT_EQ(f.frame.GetFocus().GetPendingFocus(), w[1]);
    EXPECT_FALSE(w[0]->IsFocused());
    EXPECT_FALSE(w[1]->IsFocused());

    f.canvas.SetTakeFocus(false);
    f.frame.SetFocusWindow(f.frame.GetFocus().GetPendingFocus());
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), w[1]);
    EXPECT_EQ(f.frame.GetFocus().GetPendingFocus(), nullptr);

    // Losing the system focus keeps the focused window for later.
    f.frame.OnHostFocusLost();
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), nullptr);
    EXPECT_EQ(f.frame.GetFocus().GetPendingFocus(), w[1]);
    EXPECT_FALSE(w[1]->IsFocused());
    // A pending window that goes is forgotten.
    delete w[1];
    EXPECT_EQ(f.frame.GetFocus().GetPendingFocus(), nullptr);
}

}  // namespace
