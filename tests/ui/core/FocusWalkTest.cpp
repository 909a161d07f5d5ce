/*
 * Tests the search for the next focus window that is used when Tab does not follow an explicit
 * chain. It walks the window tree in pre-order, forwards or backwards, and wraps at the ends. The
 * first test calls the search directly, and the others drive it through the frame's Tab handling
 * with the chain switched off.
 */
#include <gtest/gtest.h>

#include "tests/ui/core/WindowTestSupport.h"
#include "ui/core/FocusWalk.h"
#include "ui/core/FrameFocus.h"

namespace {

using UI::Frame;
using UI::Window;

// A plain Window is never a target of the walk; a window has to offer CanFocus as well and accept
// the focus when asked.
class Focusable : public Window, public Quendle::CanFocus {
public:
    Focusable(Frame* frame, Window* parent, const char* name, bool accepts = true)
        : Window(frame, parent, name), accepts_(accepts)
    {
    }
    bool AcceptsFocus() const override { return accepts_; }

private:
    bool accepts_;
};

// root (plain) holds a, box (plain) with c, d (refuses focus) with e, and a hidden f.
struct FocusWalk : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    // Creation order sets the order of siblings, so the pre-order is root, a, box, c, d, e, f.
    Window* root = new Window(&f.frame, nullptr, "root");
    Focusable* a = new Focusable(&f.frame, root, "a");
    Window* box = new Window(&f.frame, root, "box");
    Focusable* c = new Focusable(&f.frame, box, "c");
    Focusable* d = new Focusable(&f.frame, root, "d", false);
    Focusable* e = new Focusable(&f.frame, d, "e");
    Focusable* hidden = new Focusable(&f.frame, root, "f");

    FocusWalk()
    {
        f.frame.SetRootWindow(root);
        hidden->Hide();
    }
    Window* Next(uint32_t direction, Window* from) { return UI::AsWindow(UI::FindFocusableWindow(direction, from)); }
};

TEST_F(FocusWalk, PreOrderOverVisibleEnabledWindowsWrappingToTheRoot)
{
    struct Case {
        Window* from;
        uint32_t direction;
        Window* expected;
    };
    // From c the walk meets d, which refuses, but still goes down into it and finds e. From e it
    // skips the hidden f, wraps to the plain root and lands on a.
    const Case cases[] = {
        {a, UI::kFocusForward, c},    {c, UI::kFocusForward, e},  {e, UI::kFocusForward, a},
        {root, UI::kFocusForward, a}, {a, UI::kFocusBackward, e}, {e, UI::kFocusBackward, c},
        {c, UI::kFocusBackward, a},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.from->GetName().CString()) + " " + std::to_string(k.direction));
        EXPECT_EQ(Next(k.direction, k.from), k.expected);
    }
    // A disabled subtree is passed over.
    box->SetEnabled(false);
    EXPECT_EQ(Next(UI::kFocusForward, a), e);
    EXPECT_EQ(Next(UI::kFocusForward, nullptr), nullptr);
}

TEST_F(FocusWalk, TabWithoutAFocusChainWalksTheTree)
{
    // Nothing has the focus yet, so the first Tab moves it to a at once instead of only showing
    // the indicator.
    f.frame.GetFocus().SetUseFocusChain(false);
    EXPECT_TRUE(f.frame.HandleKey(Frame::kKeyDown, Frame::kTabKey, 9, 0, false));
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), a);
    EXPECT_TRUE(f.frame.HandleKey(Frame::kKeyDown, Frame::kTabKey, 9, 0, false));
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), c);
    EXPECT_TRUE(f.frame.HandleKey(Frame::kKeyDown, Frame::kTabKey, 9, Frame::kShift, false));
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), a);
    EXPECT_TRUE(f.frame.GetFocus().IsFocusIndicatorShown());
}

TEST(FocusWalkRoot, TheFirstTabPassesOverARootThatRefusesTheFocus)
{
    TestSupport::FrameOnCanvas f;
    auto* root = new Focusable(&f.frame, nullptr, "root", false);
    auto* inner = new Focusable(&f.frame, root, "inner");
    f.frame.SetRootWindow(root);
    // With no focus to start from, the search begins at the root. Its refusal must not end the
    // search there, nor bar its children.
    f.frame.GetFocus().SetUseFocusChain(false);
    EXPECT_TRUE(f.frame.HandleKey(Frame::kKeyDown, Frame::kTabKey, 9, 0, false));
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), inner);
}

}  // namespace
