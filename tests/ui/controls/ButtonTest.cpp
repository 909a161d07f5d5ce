/*
 * Tests the basic button's behaviour: modes, mouse capture, hit testing, keys, focus, alpha and
 * the command sent with a click. Events are fed straight into the button's handlers, and the slots
 * connected by the fixture's Make count what it reports, while the command spy records commands
 * with their senders. A mouse gesture is a press that takes the capture, optional moves, and a
 * release that ends it. Key state and mouse capture outlive single calls, so the fixture resets
 * the input state around each test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/Window.h"
#include "tests/support/CommandSpy.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/Button.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameInput.h"

namespace UI {
namespace {

// What a button reported.
struct Counts {
    int clicked = 0;
    int rightClicked = 0;
    int altClicked = 0;
    int pressed = 0;
    int released = 0;
    int doubleClicked = 0;
};

// The spy and the root window are built on f, so f comes first and is destroyed last.
struct Buttons : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    TestSupport::CommandSpy spy{f.canvas, "Spy.Command"};
    Window root{&f.frame, nullptr, "Root"};
    Counts counts;

    Buttons()
    {
        Win::ResetInputState();
        root.SetBounds(0, 0, 400, 300);
    }
    // Clears keys that a test leaves down, such as Alt, so that they do not leak into whichever
    // test runs next.
    ~Buttons() override { Win::ResetInputState(); }

    // Makes a 40 by 20 button wired to the counters and to the spied command. Handlers take points
    // relative to the button, so x runs from 0 to 39 inside it.
    Button* Make(Button::Mode mode = Button::MODE_DEFAULT)
    {
        auto* button = new Button(&f.frame, &root, "Play Button", mode);
        button->SetBounds(10, 10, 40, 20);
        button->SetStringProperty(Button::kCommandID, "Spy.Command");
        button->SetPressAndReleaseSignals(true);
        button->GetClickedSignal().Connect(*button, [this] { ++counts.clicked; });
        button->GetRightClickedSignal().Connect(*button, [this] { ++counts.rightClicked; });
        button->GetAltClickedSignal().Connect(*button, [this] { ++counts.altClicked; });
        button->GetPressedSignal().Connect(*button, [this] { ++counts.pressed; });
        button->GetReleasedSignal().Connect(*button, [this] { ++counts.released; });
        button->GetDoubleClickedSignal().Connect(*button, [this] { ++counts.doubleClicked; });
        return button;
    }
};

// The gestures and keys tried in each mode. Plain Return appears twice because it acts only with
// the execute option set.
enum class Action { ClickInside, ReleaseOutside, KeypadEnter, Return, ReturnExecuting, ShiftKeypadEnter };

const char* Name(Action action)
{
    switch (action) {
    case Action::ClickInside:
        return "press and release inside";
    case Action::ReleaseOutside:
        return "release outside";
    case Action::KeypadEnter:
        return "keypad Enter";
    case Action::Return:
        return "Return";
    case Action::ReturnExecuting:
        return "Return with Execute on Enter/Return";
    case Action::ShiftKeypadEnter:
        return "Shift+keypad Enter";
    }
    return "";
}

TEST_F(Buttons, EachModeActsOnPressesReleasesAndKeysAsItsTableSays)
{
    // One row of the table: a mode, an action, then the pressed state and signal counts expected
    // once the action is over.
    struct Case {
        Button::Mode mode;
        Action action;
        bool pressed;
        int clicked, rightClicked, released;
    };
    using B = Button;
    using A = Action;
    // The default mode clicks on a release inside, and sticky does too but stays pressed. The two
    // mouse-press modes click at once, so a release outside still counts 1 click and no released
    // signal is expected. Toggling on release keeps the pressed state even after a release
    // outside, but without a click. Shift with keypad Enter is a right click in the default and
    // emit-on-press modes and an ordinary click in the other three.
    const Case cases[] = {
        {B::MODE_DEFAULT, A::ClickInside, false, 1, 0, 1},
        {B::MODE_DEFAULT, A::ReleaseOutside, false, 0, 0, 1},
        {B::MODE_DEFAULT, A::KeypadEnter, false, 1, 0, 0},
        {B::MODE_DEFAULT, A::Return, false, 0, 0, 0},
        {B::MODE_DEFAULT, A::ReturnExecuting, false, 1, 0, 0},
        {B::MODE_DEFAULT, A::ShiftKeypadEnter, false, 0, 1, 0},
        {B::MODE_STICKY, A::ClickInside, true, 1, 0, 1},
        {B::MODE_STICKY, A::ReleaseOutside, false, 0, 0, 1},  // the drag off unpressed it
        {B::MODE_STICKY, A::KeypadEnter, true, 1, 0, 0},
        {B::MODE_STICKY, A::Return, false, 0, 0, 0},
        {B::MODE_STICKY, A::ReturnExecuting, true, 1, 0, 0},
        {B::MODE_STICKY, A::ShiftKeypadEnter, true, 1, 0, 0},
        {B::MODE_EMITONMOUSEPRESS, A::ClickInside, false, 1, 0, 0},
        {B::MODE_EMITONMOUSEPRESS, A::ReleaseOutside, false, 1, 0, 0},
        {B::MODE_EMITONMOUSEPRESS, A::KeypadEnter, false, 1, 0, 0},
        {B::MODE_EMITONMOUSEPRESS, A::Return, false, 0, 0, 0},
        {B::MODE_EMITONMOUSEPRESS, A::ReturnExecuting, false, 1, 0, 0},
        {B::MODE_EMITONMOUSEPRESS, A::ShiftKeypadEnter, false, 0, 1, 0},
        {B::MODE_TOGGLEONMOUSEPRESS, A::ClickInside, true, 1, 0, 0},
        {B::MODE_TOGGLEONMOUSEPRESS, A::ReleaseOutside, true, 1, 0, 0},
        {B::MODE_TOGGLEONMOUSEPRESS, A::KeypadEnter, true, 1, 0, 0},
        {B::MODE_TOGGLEONMOUSEPRESS, A::Return, false, 0, 0, 0},
        {B::MODE_TOGGLEONMOUSEPRESS, A::ReturnExecuting, true, 1, 0, 0},
        {B::MODE_TOGGLEONMOUSEPRESS, A::ShiftKeypadEnter, true, 1, 0, 0},
        {B::MODE_TOGGLEONMOUSERELEASE, A::ClickInside, true, 1, 0, 1},
        {B::MODE_TOGGLEONMOUSERELEASE, A::ReleaseOutside, true, 0, 0, 1},
        {B::MODE_TOGGLEONMOUSERELEASE, A::KeypadEnter, true, 1, 0, 0},
        {B::MODE_TOGGLEONMOUSERELEASE, A::Return, false, 0, 0, 0},
        {B::MODE_TOGGLEONMOUSERELEASE, A::ReturnExecuting, true, 1, 0, 0},
        {B::MODE_TOGGLEONMOUSERELEASE, A::ShiftKeypadEnter, true, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + ", " + Name(c.action));
        // The counters and the spy belong to the fixture and would otherwise add up over the rows.
        counts = Counts{};
        spy.names.clear();
        // A new button for each row, so that no toggle or sticky state carries over.
        Button* const button = Make(c.mode);
        switch (c.action) {
        case Action::ClickInside:
            button->OnLeftDown(Point(5, 5), 0);
            button->OnLeftUp(Point(5, 5), 0);
            break;
        case Action::ReleaseOutside:
            button->OnLeftDown(Point(5, 5), 0);
            // The button is 40 wide, which puts x = 60 outside it.
            button->OnMouseMove(Point(60, 5), 0);
            button->OnLeftUp(Point(60, 5), 0);
            break;
        case Action::KeypadEnter:
            // The return value tells whether the key was handled. Plain Return is refused below
            // until the execute option is set.
            EXPECT_TRUE(button->OnKeyDown(Button::kKeypadEnterKey, 0, false));
            break;
        case Action::Return:
            EXPECT_FALSE(button->OnKeyDown(Button::kReturnKey, 0, false));
            break;
        case Action::ReturnExecuting:
            button->SetBoolProperty(Button::kExecuteOnEnter, true);
            EXPECT_TRUE(button->OnKeyDown(Button::kReturnKey, 0, false));
            break;
        case Action::ShiftKeypadEnter:
            EXPECT_TRUE(button->OnKeyDown(Button::kKeypadEnterKey, Frame::kShift, false));
            break;
        }
        EXPECT_EQ(button->IsPressed(), c.pressed);
        EXPECT_EQ(counts.clicked, c.clicked);
        EXPECT_EQ(counts.rightClicked, c.rightClicked);
        EXPECT_EQ(counts.released, c.released);
        // The count is compared with ordinary clicks alone, so a right click from Shift+Enter must
        // post no command.
        EXPECT_EQ(spy.names.size(), static_cast<std::size_t>(c.clicked)) << "every click posts the command";
        // No action may leave the capture behind, or later mouse input would keep going to this
        // button.
        EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr);
        delete button;
    }
}

TEST_F(Buttons, TheCommandGoesOutBeforeOtherSlotsOfTheClick)
{
    Button* const button = Make();
    // A start value that no expected count equals, so a slot that never ran cannot pass for one
    // that saw 0 or 1 commands.
    std::size_t postedWhenClicked = 99;
    // Runs within the click and notes how many commands had arrived by then; 1 means that the
    // command went first.
    button->GetClickedSignal().Connect(*button, [&] { postedWhenClicked = spy.names.size(); });
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(counts.clicked, 1);
    EXPECT_EQ(spy.names, std::vector<std::string>{"Spy.Command"});
    EXPECT_EQ(spy.senders, std::vector<Window*>{button});
    EXPECT_EQ(postedWhenClicked, 1u);

    // No command id, no command.
    button->SetStringProperty(Button::kCommandID, "");
    button->Click();
    // The command count stays at 1 while the click count goes to 2: the signal does not depend on
    // a command.
    EXPECT_EQ(spy.names.size(), 1u);
    EXPECT_EQ(counts.clicked, 2);
}

TEST_F(Buttons, PressesOutsideAndSecondPressesWhileCapturing)
{
    Button* const button = Make();
    // x = 45 would be inside the button's 10..49 in root coordinates, but points are relative to
    // the button, where it lies past the last column, 39.
    EXPECT_FALSE(button->OnLeftDown(Point(45, 5), 0)) << "outside the window";
    EXPECT_FALSE(button->IsPressed());

    // Shrinks the active area to 10 by 10 pixels. x = 15 is then still within the window but no
    // longer counts as a hit, for a press or for a release.
    button->SetHitRect(Rect(0, 9, 0, 9));
    EXPECT_FALSE(button->OnLeftDown(Point(15, 5), 0)) << "outside the hit rectangle";
    EXPECT_TRUE(button->OnLeftDown(Point(5, 5), 0));
    EXPECT_EQ(counts.pressed, 1);
    EXPECT_TRUE(button->OnLeftDown(Point(5, 5), 0)) << "handled while it holds the capture";
    EXPECT_EQ(counts.pressed, 1) << "and ignored";
    // The release is handled, and the capture ends, even though it does not click.
    EXPECT_TRUE(button->OnLeftUp(Point(15, 5), 0));
    EXPECT_EQ(counts.clicked, 0) << "released outside the hit rectangle";
    EXPECT_FALSE(button->OnLeftUp(Point(5, 5), 0)) << "no capture, no release";
}

TEST_F(Buttons, DraggingOffUnpressesUnlessTheOptionIsOff)
{
    Button* const button = Make();
    button->OnLeftDown(Point(5, 5), 0);
    EXPECT_TRUE(button->OnMouseMove(Point(60, 5), 0));
    EXPECT_FALSE(button->IsPressed());
    // The capture is still held, so returning to the button restores the pressed state and the
    // release clicks as usual.
    button->OnMouseMove(Point(6, 5), 0);
    EXPECT_TRUE(button->IsPressed()) << "back inside";
    button->OnLeftUp(Point(6, 5), 0);
    EXPECT_EQ(counts.clicked, 1);

    // With the option off, the button stays pressed while the pointer is away, but the release
    // still checks the position: it unpresses without a click, and the count stays at 1.
    button->SetBoolProperty(Button::kUnpressOffButton, false);
    button->OnLeftDown(Point(5, 5), 0);
    button->OnMouseMove(Point(60, 5), 0);
    EXPECT_TRUE(button->IsPressed());
    button->OnLeftUp(Point(60, 5), 0);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(counts.clicked, 1);
    EXPECT_FALSE(button->OnMouseMove(Point(5, 5), 0)) << "moves without the capture are not the button's";
}

TEST_F(Buttons, AltAtAPressTakesFocusAndReportsOnlyAnAltClick)
{
    Button* const button = Make();
    // Alt is taken from the simulated key state rather than from the flags argument, which is 0 in
    // the press below.
    Win::SetKeyDown(Win::VK_MENU, true);
    EXPECT_TRUE(button->OnLeftDown(Point(5, 5), 0));
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), button);
    EXPECT_EQ(counts.altClicked, 1);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr);
    // With no capture taken at the press, the release has nothing to finish, so neither a click
    // nor a command follows.
    button->OnLeftUp(Point(5, 5), 0);
    EXPECT_EQ(counts.clicked, 0);
    EXPECT_TRUE(spy.names.empty());
}

TEST_F(Buttons, KeysTheLookAndTheEnabledAlpha)
{
    Button* const button = Make();
    button->OnKeyDown(Button::kKeypadEnterKey, 0, false);
    EXPECT_TRUE(button->IsKeyPressed());
    // The key look ends with the release of any key, here 'A', although keypad Enter started it.
    EXPECT_TRUE(button->OnKeyUp('A', 0)) << "every key release is the focused button's";
    EXPECT_FALSE(button->IsKeyPressed());
    EXPECT_FALSE(button->OnKeyDown('A', 0, false));

    button->OnKeyDown(Button::kKeypadEnterKey, 0, false);
    auto* child = new Window(&f.frame, button, "Child");
    // Disabling has to end the key look at once, as the button was disabled before the key was
    // released.
    button->SetEnabled(false);
    EXPECT_FALSE(button->IsKeyPressed());
    EXPECT_EQ(button->GetEffectiveAlpha(), 135);
    EXPECT_EQ(child->GetEffectiveAlpha(), 135) << "the children dim with it";
    button->SetEnabled(true);
    EXPECT_EQ(button->GetEffectiveAlpha(), 255);
    EXPECT_EQ(child->GetEffectiveAlpha(), 255);
}

TEST_F(Buttons, RightPressesNeedRightClicks)
{
    Button* const button = Make();
    // Right presses are refused by default. Once enabled, they follow the left button's pattern:
    // capture at the press, and a click only if the release is inside.
    EXPECT_FALSE(button->OnRightDown(Point(5, 5), 0));
    button->SetRightClicksEnabled(true);
    EXPECT_TRUE(button->OnRightDown(Point(5, 5), 0));
    EXPECT_TRUE(button->IsRightPressed());
    // Handled, because the button holds the capture, but x = 60 is outside and so there is no
    // right click.
    EXPECT_TRUE(button->OnRightUp(Point(60, 5), 0));
    EXPECT_FALSE(button->IsRightPressed());
    EXPECT_EQ(counts.rightClicked, 0) << "released outside";
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr);
    button->OnRightDown(Point(5, 5), 0);
    button->OnRightUp(Point(5, 5), 0);
    EXPECT_EQ(counts.rightClicked, 1);
    EXPECT_EQ(counts.clicked, 0);
}

TEST_F(Buttons, DoubleClicksArePressesUnlessTheyCountOnTheirOwn)
{
    Button* const button = Make();
    // Windows sends a double-click message in place of the second press, so a button that ignored
    // it would lose every other click when clicked quickly.
    button->OnLeftDoubleClick(Point(5, 5), 0);
    button->OnLeftUp(Point(5, 5), 0);
    EXPECT_EQ(counts.clicked, 1);
    EXPECT_EQ(counts.doubleClicked, 0);

    button->SetDoubleClickAsPress(true);
    // With the option on, the double click is reported and also presses the button, so the release
    // below still adds an ordinary click and brings the count to 2.
    EXPECT_TRUE(button->OnLeftDoubleClick(Point(5, 5), 0));
    EXPECT_EQ(counts.doubleClicked, 1);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_TRUE(button->OnLeftDoubleClick(Point(5, 5), 0)) << "handled while it holds the capture";
    EXPECT_EQ(counts.doubleClicked, 1) << "and ignored";
    button->OnLeftUp(Point(5, 5), 0);
    EXPECT_EQ(counts.clicked, 2);
}

TEST_F(Buttons, FocusSignalsAndFocusOutEndsTheKeyLook)
{
    Button* const button = Make();
    int in = 0;
    int out = 0;
    button->GetFocusInSignal().Connect(*button, [&] { ++in; });
    button->GetFocusOutSignal().Connect(*button, [&] { ++out; });
    // Focus goes through the frame, which is what makes the focus signals fire; the key look is
    // started in between so that losing the focus has something to end.
    f.frame.SetFocusWindow(button);
    button->OnKeyDown(Button::kKeypadEnterKey, 0, false);
    f.frame.SetFocusWindow(nullptr);
    EXPECT_EQ(in, 1);
    EXPECT_EQ(out, 1);
    EXPECT_FALSE(button->IsKeyPressed());

    // The focus was cleared above, so it stays null only if this click does not take it.
    button->SetFocusOnClick(false);
    button->Click();
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), nullptr);
}

}  // namespace
}  // namespace UI
