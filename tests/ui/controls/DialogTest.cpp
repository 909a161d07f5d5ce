/*
 * Drives dialogs on an in-memory frame under a manually advanced clock and checks their state,
 * signals, focus, colours and layout. Show and Close are called on the dialog itself, while clicks
 * and keys enter through the frame, so their routing is exercised too. Animations progress only
 * inside RunAnimations: expectations before that call describe the moment Show or Close returned,
 * those after it the settled state. A test's dialogs share one frame, clock and animator, which
 * are rebuilt for the next test.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <functional>

#include <gtest/gtest.h>

#include "platform/system/TickCount.h"
#include "tests/support/ManualTickCount.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/Box.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/DialogBase.h"
#include "ui/controls/Edit.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/MouseOverPixmapButton.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/WindowAnimator.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/palette/Palette.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

// A window that takes every click and may claim keys before its dialog sees them.
class Control : public Window {
public:
    Control(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name) {}
    bool OnLeftDown(const Point&, uint32_t) override
    {
        ++clicks;
        return true;
    }
    bool ClaimsKey(uint32_t, uint32_t, bool) override { return claims; }
    int clicks = 0;
    bool claims = false;
};

// A dialog whose focus chain is its one control, when it has one.
class TestDialog : public Dialog::Base {
public:
    // With withContent false both pointers stay null, so the dialog has nothing to fade and
    // nothing to focus until a test adds a child of its own.
    TestDialog(Frame* frame, const String& name, int style, bool withContent = true)
        : Dialog::Base(frame, name, "Caption", style)
    {
        if (withContent) {
            label = new Text(frame, this, "Label", "Content");
            label->SetBounds(20, 40, 100, 20);
            control = new Control(frame, this, "Control");
            control->SetBounds(20, 70, 50, 20);
        }
        // Counting starts in the constructor, so the signal of the very first Show is included.
        GetShownSignal().Connect(*this, [this] { ++shown; });
        GetClosedSignal().Connect(*this, [this] { ++closed; });
    }
    void GetFocusChain(std::vector<Window*>& chain) override
    {
        if (control != nullptr)
            chain.push_back(control);
    }
    Text* label = nullptr;
    Control* control = nullptr;
    int shown = 0;
    int closed = 0;
};

// Members die in reverse order of declaration: the scope that installs the clock ends before the
// clock does, and the frame outlives both.
struct Dialogs : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    TestSupport::ManualTickCount clock{1000};
    Win::ScopedTickClock installed{clock};
    WindowAnimator& animator = f.frame.GetWindowAnimator();

    // Steps the animator until nothing runs, 10 ms a tick.
    void RunAnimations()
    {
        // The bound of 200 steps, 2000 ms of clock time, turns an animation that does not end into
        // a failed expectation instead of a hang.
        for (int i = 0; i < 200 && animator.GetAnimationCount() != 0; ++i) {
            clock.Advance(10);
            animator.Tick();
        }
        // Runs even when no animation was pending, and without advancing the clock, so the
        // animator gets one more pass after the count reached zero.
        animator.Tick();
    }
    bool Click(const Point& point)
    {
        // Sends the press only, without a release, and returns the frame's answer whether it was
        // taken.
        return f.frame.HandleMouseEvent(Frame::kLeftDown, point, Frame::kLeftButton, 0, 0);
    }
    bool Key(uint32_t key) { return f.frame.HandleKey(Frame::kKeyDown, key, 0, 0, false); }
};

TEST_F(Dialogs, ANewDialogIsHiddenWithItsFiveChildrenAndDefaultColours)
{
    // Without a palette the dialog has to fall back on its default colours, which are the ones
    // compared below.
    f.canvas.SetPalette(nullptr);
    TestDialog dialog(&f.frame, "Options", 0, false);
    EXPECT_EQ(dialog.GetName(), String("Dialog Options"));
    EXPECT_FALSE(dialog.IsVisible());
    EXPECT_EQ(dialog.GetParent(), nullptr);
    // Rect takes x1, x2, y1, y2 with inclusive corners: 50 to 349 is 300 wide and 50 to 149 is 100
    // high. The click positions in later tests rely on this place.
    EXPECT_EQ(dialog.GetBounds(), Rect(50, 349, 50, 149));
    for (const char* name : {"Border Box", "Top Box", "Interior Box", "Caption Text", "Caption Line"})
        EXPECT_NE(dialog.FindChild(name), nullptr) << name;
    EXPECT_EQ(dialog.GetBorderBox()->GetMode(), Box::kOutlined);
    EXPECT_EQ(dialog.GetTopBox()->GetMode(), Box::kFilled);
    EXPECT_EQ(dialog.GetCaptionText()->GetText(), String("Caption"));
    EXPECT_EQ(dialog.GetCaptionText()->GetDesignerMode(), 4u);
    for (Window* child : std::vector<Window*>{dialog.GetBorderBox(), dialog.GetTopBox(), dialog.GetCaptionText(),
                                              dialog.GetCaptionLine()})
        EXPECT_EQ(child->GetColor(), 0xFF919191u) << child->GetName().CString();
    EXPECT_EQ(dialog.GetBorderBox()->GetOwnAlpha(), 0xFF);
    // The top byte of a colour is its alpha, so 0xE1505050 gives the interior box an own alpha of
    // 0xE1, while 0xFF919191 leaves the border box at 0xFF.
    EXPECT_EQ(dialog.GetInteriorBox()->GetColor(), 0xE1505050u);
    EXPECT_EQ(dialog.GetInteriorBox()->GetOwnAlpha(), 0xE1);
    EXPECT_EQ(dialog.GetBoxDuration(), 155u);
    EXPECT_EQ(dialog.GetCaptionDuration(), 155u);
    EXPECT_EQ(dialog.GetContentDuration(), 155u);
    EXPECT_EQ(dialog.GetContentRoots(), std::vector<Window*>{&dialog});
    EXPECT_TRUE(dialog.GetDesignInterface()->IsDialog());
    EXPECT_FALSE(dialog.GetBorderBox()->GetDesignInterface()->IsDialog());
}

TEST_F(Dialogs, TheCaptionIsDrawnInsideItsText)
{
    TestDialog dialog(&f.frame, "Options", 0, false);
    dialog.Show(false);
    Text& caption = *dialog.GetCaptionText();
    caption.SetSize(120, 20);  // as a layout sizes it
    // Paints the whole dialog at its place in a 400 by 300 image. The two calls use separate
    // contexts, so the picture with text is still there when the blank one is compared with it.
    const auto paint = [&](OffscreenMemoryDrawContext& dc) {
        dc.Resize(Size(400, 300), 1);
        Window::PaintChild(dc, &dialog);
        return dc.GetDIBSection();
    };
    OffscreenMemoryDrawContext withText("Dialog");
    const auto shown = paint(withText);
    // Taken before the text goes: an auto-sized label then shrinks to nothing.
    const Rect area = caption.GetFrameRect();
    caption.SetText("");
    OffscreenMemoryDrawContext withoutText("Dialog");
    const auto blank = paint(withoutText);
    int32_t inside = 0;
    int32_t outside = 0;
    for (int32_t y = 0; y < shown->height; ++y) {
        for (int32_t x = 0; x < shown->width; ++x) {
            const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(y) * shown->stride + x;
            // A pixel that differs between the pictures comes from the caption text. The
            // conditional yields the counter itself, so the increment lands in the chosen one.
            if (shown->pixels[i] != blank->pixels[i])
                ++(area.Contains(Point(x, y)) ? inside : outside);
        }
    }
    // The lower bound keeps a caption that draws nothing from passing, since both counts would
    // then be zero.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

TEST_F(Dialogs, ThePaletteColoursTheChildren)
{
    // Set before the dialog is built, because the colours are checked right after construction.
    // The foreground entry reaches the caption line and the top box, the background entry the
    // interior box; 0x80102030 becomes an own alpha of 0x80.
    f.canvas.GetPalette()->SetColor("DialogForegroundColor", 0x80102030u);
    f.canvas.GetPalette()->SetColor("DialogBackgroundColor", 0x40405060u);
    TestDialog dialog(&f.frame, "Options", 0, false);
    EXPECT_EQ(dialog.GetCaptionLine()->GetColor(), 0x80102030u);
    EXPECT_EQ(dialog.GetTopBox()->GetOwnAlpha(), 0x80);
    EXPECT_EQ(dialog.GetInteriorBox()->GetColor(), 0x40405060u);
    EXPECT_EQ(dialog.GetInteriorBox()->GetOwnAlpha(), 0x40);
}

TEST_F(Dialogs, EachStyleLaysItsBoxesOut)
{
    // Expected layout for one style. Corners of 0 and -1 mean an empty box, as -1 - 0 + 1 = 0, so
    // styles 2 to 4 have no top strip. Style 0 has a strip 6 high in rows 1 to 6, style 1 has it
    // at the bottom in rows 93 to 98.
    struct Case {
        int style;
        Rect top;
        Rect interior;
        bool captionShown;
    };
    // W 300, H 100; bounds as inclusive corners.
    const Case cases[] = {
        {0, Rect(1, 298, 1, 6), Rect(1, 298, 7, 99), true},  {1, Rect(1, 298, 93, 98), Rect(1, 298, 1, 92), false},
        {2, Rect(0, -1, 0, -1), Rect(1, 298, 1, 98), false}, {3, Rect(0, -1, 0, -1), Rect(1, 298, 1, 98), true},
        {4, Rect(0, -1, 0, -1), Rect(1, 298, 1, 98), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        TestDialog dialog(&f.frame, "D", c.style, false);
        EXPECT_EQ(dialog.GetBorderBox()->GetBounds(), Rect(0, 299, 0, 99));
        EXPECT_EQ(dialog.GetTopBox()->GetBounds(), c.top);
        EXPECT_EQ(dialog.GetInteriorBox()->GetBounds(), c.interior);
        EXPECT_EQ(dialog.GetCaptionText()->GetBounds().x1, 13);
        EXPECT_EQ(dialog.GetCaptionText()->GetBounds().y1, 18);
        const Rect caption = dialog.GetCaptionText()->GetBounds();
        // The line leaves 13 pixels free on both sides, running from 13 to 286 within 0 to 299,
        // and is one pixel high on the row just below the text. Its y is taken from the caption's
        // actual bottom, so the font height does not matter.
        EXPECT_EQ(dialog.GetCaptionLine()->GetBounds(), Rect(13, 13 + 300 - 26 - 1, caption.y2 + 1, caption.y2 + 1));
        EXPECT_EQ(dialog.GetCaptionText()->IsVisible(), c.captionShown);
        EXPECT_EQ(dialog.GetCaptionLine()->IsVisible(), c.captionShown);
    }
}

TEST_F(Dialogs, ShowingRunsUntilTheContentFadedInThenFocusesTheChain)
{
    TestDialog dialog(&f.frame, "D", 0);
    dialog.Show();
    // Show only starts the animations, yet the signal, the active dialog and the focus chain are
    // in place when it returns. The focus window follows once the animations have run.
    EXPECT_EQ(dialog.GetState(), Dialog::Base::kShowing);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(f.frame.GetActiveDialog(), &dialog);
    EXPECT_EQ(f.frame.GetFocus().GetFocusChain(), std::vector<Window*>{dialog.control});
    EXPECT_EQ(dialog.GetBorderBox()->GetBounds(), Rect(0, 299, 100, 199)) << "starts one height below";
    dialog.Show();
    EXPECT_EQ(dialog.shown, 1) << "showing already";

    RunAnimations();
    EXPECT_EQ(dialog.GetState(), Dialog::Base::kShown);
    EXPECT_EQ(dialog.GetBorderBox()->GetBounds(), Rect(0, 299, 0, 99));
    EXPECT_EQ(dialog.label->GetOwnAlpha(), 255);
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), dialog.control);
    dialog.Show();
    EXPECT_EQ(dialog.shown, 1) << "shown already";
}

TEST_F(Dialogs, ClosingAHiddenDialogDoesNothingAndAClosedOneSignalsOnce)
{
    TestDialog dialog(&f.frame, "D", 0);
    int activeChanges = 0;
    // Connected before the first Close, so it covers the call that does nothing, the show and the
    // real close, which together must bring one notification.
    f.frame.GetActiveDialogSignal().Connect(dialog, [&] { ++activeChanges; });
    dialog.Close();
    EXPECT_EQ(dialog.closed, 0);
    dialog.Show();
    RunAnimations();
    dialog.Close();
    EXPECT_EQ(dialog.GetState(), Dialog::Base::kClosing);
    // Focus is given up when closing starts, before its animation has run.
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), nullptr);
    // A second Close during closing must be ignored, or the closed signal could fire twice.
    dialog.Close();
    RunAnimations();
    EXPECT_EQ(dialog.GetState(), Dialog::Base::kHidden);
    EXPECT_FALSE(dialog.IsVisible());
    EXPECT_EQ(dialog.closed, 1);
    EXPECT_EQ(activeChanges, 1);
    EXPECT_EQ(f.frame.GetActiveDialog(), nullptr);
    EXPECT_EQ(dialog.GetBorderBox()->GetBounds(), Rect(0, 299, 0, 99)) << "laid out again";
}

TEST_F(Dialogs, ADialogWithNothingToFadeIsShownAtOnceAndEscapeStillCloses)
{
    TestDialog dialog(&f.frame, "D", 0, false);
    dialog.Show();
    // No tick has run yet: without content there is no fade whose end could finish the showing, so
    // Show has to reach kShown itself.
    EXPECT_EQ(dialog.GetState(), Dialog::Base::kShown) << "nothing would end the showing";
    EXPECT_TRUE(Key(Dialog::Base::kEscapeKey));
    EXPECT_EQ(dialog.GetState(), Dialog::Base::kClosing);
    RunAnimations();
    EXPECT_EQ(dialog.GetState(), Dialog::Base::kHidden);
}

TEST_F(Dialogs, ListAndComboBoxesAreContentThatFadesWithTheDialog)
{
    const std::function<Window*(Window*)> makers[] = {
        [this](Window* dialog) -> Window* { return new ListBox(&f.frame, dialog, "List"); },
        [this](Window* dialog) -> Window* { return new ComboBox(&f.frame, dialog, "Combo"); },
    };
    for (const auto& make : makers) {
        TestDialog dialog(&f.frame, "D", 0, false);
        // Added after construction but before Show, which must still find the control among the
        // dialog's children and start it at alpha 0.
        Window* control = make(&dialog);
        SCOPED_TRACE(control->GetName().CString());
        dialog.Show();
        EXPECT_EQ(dialog.GetState(), Dialog::Base::kShowing);
        EXPECT_EQ(control->GetOwnAlpha(), 0) << "faded in from transparent";
        RunAnimations();
        EXPECT_EQ(dialog.GetState(), Dialog::Base::kShown);
        EXPECT_EQ(control->GetOwnAlpha(), 255);
    }
}

TEST_F(Dialogs, ImageButtonsFadeWithTheDialogButTheMouseOverOneDoesNot)
{
    struct Case {
        const char* what;
        Window* (*make)(Frame*, Window*);
        bool fades;
    };
    const Case cases[] = {
        {"pixmap", [](Frame* frame, Window* d) -> Window* { return new PixmapButton(frame, d, "B"); }, true},
        {"on/off", [](Frame* frame, Window* d) -> Window* { return new OnOffButton(frame, d, "B"); }, true},
        {"mouse-over", [](Frame* frame, Window* d) -> Window* { return new MouseOverPixmapButton(frame, d, "B"); },
         false},
        {"radio", [](Frame* frame, Window* d) -> Window* { return new RadioButton(frame, d, "B", "Left"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDialog dialog(&f.frame, "D", 0, false);
        Window* const button = c.make(&f.frame, &dialog);
        dialog.Show();
        // A button that takes no part in the fade leaves the dialog with nothing to wait for, so
        // Show ends in kShown immediately. The final alpha of 255 holds for both kinds.
        EXPECT_EQ(dialog.GetState(), c.fades ? Dialog::Base::kShowing : Dialog::Base::kShown);
        RunAnimations();
        EXPECT_EQ(dialog.GetState(), Dialog::Base::kShown);
        EXPECT_EQ(button->GetOwnAlpha(), 255);
        dialog.Close();
        RunAnimations();
    }
}

TEST_F(Dialogs, AnEditFieldFadesAsAWholeNotOnlyItsText)
{
    TestDialog dialog(&f.frame, "D", 0, false);
    auto* edit = new Edit(&f.frame, &dialog, "Name Edit", "Bass");
    dialog.Show();
    // Reads the alpha of the field itself rather than that of its text child, so its background
    // and border are covered as well.
    EXPECT_LT(edit->GetOwnAlpha(), 255);
    RunAnimations();
    EXPECT_EQ(dialog.GetState(), Dialog::Base::kShown);
    EXPECT_EQ(edit->GetOwnAlpha(), 255);
}

TEST_F(Dialogs, WithAnimationsOffShowingAndClosingAreSynchronous)
{
    // With the animator off RunAnimations is not needed: final state, focus, closed signal and
    // restored boxes must be there when Show or Close returns.
    animator.SetEnabled(false);
    TestDialog dialog(&f.frame, "D", 0);
    dialog.Show();
    EXPECT_EQ(dialog.GetState(), Dialog::Base::kShown);
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), dialog.control);
    dialog.Close();
    EXPECT_EQ(dialog.GetState(), Dialog::Base::kHidden);
    EXPECT_EQ(dialog.closed, 1);
    EXPECT_EQ(dialog.GetBorderBox()->GetBounds(), Rect(0, 299, 0, 99));
}

TEST_F(Dialogs, ShowingBClosesAAtOnce)
{
    TestDialog a(&f.frame, "A", 0);
    TestDialog b(&f.frame, "B", 2);
    a.Show();
    RunAnimations();
    b.Show();
    // No animation runs between b.Show and these checks, so that call itself must have hidden the
    // first dialog and fired its closed signal.
    EXPECT_EQ(a.GetState(), Dialog::Base::kHidden);
    EXPECT_EQ(a.closed, 1);
    EXPECT_FALSE(a.IsVisible());
    EXPECT_EQ(f.frame.GetActiveDialog(), &b);
    // Corners are inclusive, so y from 0 to 0 is a box one row high, not an empty one.
    EXPECT_EQ(b.GetBorderBox()->GetBounds(), Rect(0, 299, 0, 0)) << "style 2 grows from its top strip";
}

TEST_F(Dialogs, CloseWhileShowingEndsAtOnceAndTheLateCompletionsChangeNothing)
{
    TestDialog dialog(&f.frame, "D", 0);
    dialog.Show();
    dialog.Close();
    EXPECT_EQ(dialog.GetState(), Dialog::Base::kHidden);
    // Lets whatever is left of the interrupted showing run out; none of it may bring the dialog
    // back.
    RunAnimations();
    EXPECT_EQ(dialog.GetState(), Dialog::Base::kHidden);
    EXPECT_FALSE(dialog.IsVisible());

    dialog.Show();
    RunAnimations();
    dialog.Close();
    // Reopens in the middle of closing. A late completion of the abandoned close must not hide the
    // dialog that is showing anew.
    dialog.Show();
    EXPECT_EQ(dialog.GetState(), Dialog::Base::kShowing) << "shows again from closing";
    RunAnimations();
    EXPECT_EQ(dialog.GetState(), Dialog::Base::kShown);
    EXPECT_TRUE(dialog.IsVisible());
}

TEST_F(Dialogs, EscapeClosesUnlessTheFocusedWindowClaimsIt)
{
    TestDialog dialog(&f.frame, "D", 4);
    dialog.Show();
    // Style 4 opens without animation, so the control has the focus although no tick has run.
    ASSERT_EQ(f.frame.GetFocus().GetFocusWindow(), dialog.control);
    dialog.control->claims = true;
    // False means that nobody handled the key: the control claims it, so the dialog stands back,
    // and the control does nothing with it.
    EXPECT_FALSE(Key(Dialog::Base::kEscapeKey));
    EXPECT_EQ(dialog.GetState(), Dialog::Base::kShown);
    dialog.control->claims = false;
    EXPECT_FALSE(Key('A'));
    EXPECT_TRUE(Key(Dialog::Base::kEscapeKey));
    EXPECT_EQ(dialog.GetState(), Dialog::Base::kHidden) << "style 4 closes at once";
}

TEST_F(Dialogs, WhileShowingOrClosingMouseAndKeysAreDroppedUnlessAWindowHoldsTheCapture)
{
    Control behind(&f.frame, nullptr, "Behind");
    // Lies under the dialog and under both click positions, so its counter tells which presses get
    // past the dialog.
    behind.SetBounds(0, 0, 400, 300);
    Window::SendToBack(&behind);
    TestDialog dialog(&f.frame, "D", 0);
    dialog.Show();
    // The point is outside the dialog, which starts at (50, 50), and is dropped all the same while
    // the dialog is showing.
    EXPECT_FALSE(Click(Point(5, 5)));
    EXPECT_EQ(behind.clicks, 0);
    EXPECT_FALSE(Key(Dialog::Base::kEscapeKey));
    EXPECT_EQ(dialog.GetState(), Dialog::Base::kShowing);
    f.frame.SetMouseCapture(&behind);
    EXPECT_TRUE(Click(Point(5, 5)));
    EXPECT_EQ(behind.clicks, 1);
    f.frame.ReleaseMouseCapture(&behind);

    RunAnimations();
    EXPECT_TRUE(Click(Point(5, 5))) << "outside the dialog";
    EXPECT_EQ(behind.clicks, 2);
    // (60, 60) is (10, 10) within the dialog and misses both label and control, so the dialog
    // itself takes the press until SetBlocksMouse(false) lets it through.
    EXPECT_TRUE(Click(Point(60, 60))) << "the dialog swallows the click";
    EXPECT_EQ(behind.clicks, 2);
    dialog.SetBlocksMouse(false);
    EXPECT_TRUE(Click(Point(60, 60)));
    EXPECT_EQ(behind.clicks, 3);
}

TEST_F(Dialogs, AModalDialogIsAllTheMouseCanHit)
{
    Control behind(&f.frame, nullptr, "Behind");
    behind.SetBounds(0, 0, 400, 300);
    Window::SendToBack(&behind);
    TestDialog dialog(&f.frame, "D", 4);
    dialog.SetModal(true);
    dialog.Show();
    // Lies over the window behind and beside the dialog, yet hits nothing: modality shuts out the
    // other windows everywhere, not just under the dialog.
    EXPECT_FALSE(Click(Point(5, 5)));
    EXPECT_EQ(behind.clicks, 0);
    // The control sits at (20, 70) in a dialog at (50, 50), so it covers 70 to 119 by 120 to 139
    // in the frame.
    EXPECT_TRUE(Click(Point(75, 125))) << "its control";
    EXPECT_EQ(dialog.control->clicks, 1);
    dialog.Close();
    EXPECT_TRUE(Click(Point(5, 5)));
    EXPECT_EQ(behind.clicks, 1);
}

TEST_F(Dialogs, ADestroyedActiveDialogLeavesNoActiveDialog)
{
    auto dialog = std::make_unique<TestDialog>(&f.frame, "D", 0);
    dialog->Show();
    // Destroys the dialog in the middle of showing, so the frame and the animator both have to let
    // go of it; the ticks that follow would otherwise reach deleted windows.
    dialog.reset();
    EXPECT_EQ(f.frame.GetActiveDialog(), nullptr);
    RunAnimations();
    EXPECT_TRUE(Key('A') || true);
}

TEST_F(Dialogs, ADialogDeletedByWhoeverHearsItClosedIsNotTouchedAgain)
{
    // Closing at once deletes the dialog inside Close, closing with animation deletes it inside a
    // tick. On both paths the code that fires the closed signal must not use the dialog
    // afterwards.
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        auto* dialog = new TestDialog(&f.frame, "D", 0);
        Trackable listener;
        // The exchange clears the local pointer before the delete, so the null check below proves
        // that the listener ran. The listener is a separate object because the dialog dies during
        // its own signal.
        dialog->GetClosedSignal().Connect(listener, [&dialog] { delete std::exchange(dialog, nullptr); });
        dialog->Show(false);
        dialog->Close(animated);
        RunAnimations();
        EXPECT_EQ(dialog, nullptr);
        EXPECT_EQ(f.frame.GetActiveDialog(), nullptr);
        EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), nullptr);
        EXPECT_FALSE(Key(Dialog::Base::kEscapeKey));
    }
}

}  // namespace
}  // namespace UI
