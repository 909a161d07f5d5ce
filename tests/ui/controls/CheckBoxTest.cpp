/*
 * Calls the message handlers of check boxes directly, with no host window, and compares the
 * parameter, the count of toggles, the undo texts, the label's geometry and colour, and the
 * painted pixels. The fixture connects a box's signals to its own counter and list, so a click
 * travels from the handler through the box to the bound parameter and comes back as a count and a
 * text. Key state such as a held Alt is shared by the whole process, which is why it is reset
 * around the tests.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/WindowPixels.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/Button.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/PulseOverlayTimer.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/WindowAnimator.h"

namespace UI {
namespace {

struct CheckBoxes : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    Controller::BoolParamMemory solo{false};
    std::vector<std::string> undo;
    int toggled = 0;

    CheckBoxes()
    {
        Win::ResetInputState();
        root.SetBounds(0, 0, 400, 300);
    }
    ~CheckBoxes() override { Win::ResetInputState(); }

    // Works for a box of a derived type too and hands back that type. The position (20, 30) is
    // what the geometry test's expected numbers start from.
    template <typename Box = CheckBox>
    Box* Watch(Box* box)
    {
        box->SetPosition(20, 30);
        box->GetToggledSignal().Connect(*box, [this] { ++toggled; });
        box->GetUndoTextSignal().Connect(*box, [this](String& text) { undo.push_back(text.CString()); });
        return box;
    }
    CheckBox* Make(bool noReset = false)
    {
        return Watch(new CheckBox(&f.frame, &root, "Solo", "Solo", &solo, noReset));
    }
};

TEST_F(CheckBoxes, AClickTogglesOnceWithTheUndoText)
{
    CheckBox* const box = Make();
    box->SetStringProperty("UndoPrefix", "Solo");
    EXPECT_TRUE(box->Click());
    EXPECT_TRUE(solo.GetValue());
    EXPECT_EQ(toggled, 1);
    EXPECT_EQ(undo, std::vector<std::string>{"Solo: On"});
    box->Click();
    EXPECT_EQ(undo.back(), "Solo: Off");

    // The keypad Enter key toggles through the clicked signal.
    box->OnKeyDown(Button::kKeypadEnterKey, 0, false);
    EXPECT_TRUE(solo.GetValue());
    EXPECT_EQ(toggled, 3);
}

TEST_F(CheckBoxes, TheLabelTogglesOnMouseDownAndTwiceOnADoubleClick)
{
    CheckBox* const box = Make();
    MultiText* const label = box->GetLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetName(), String("CheckBox Solo Label Text"));
    EXPECT_EQ(label->GetParent(), &root);
    EXPECT_TRUE(label->OnLeftDown(Point(1, 1), 0));
    EXPECT_TRUE(solo.GetValue()) << "at once, without a release";
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), box);

    // A double click arrives as a press followed by the double-click message.
    toggled = 0;
    label->OnLeftDown(Point(1, 1), 0);
    label->OnLeftDoubleClick(Point(1, 1), 0);
    // From true the press goes to false and the second message back to true, so the final value
    // alone would look as if nothing had happened; the count shows that both messages toggled.
    EXPECT_EQ(toggled, 2);
    EXPECT_TRUE(solo.GetValue());

    box->SetEnabled(false);
    label->OnLeftDown(Point(1, 1), 0);
    EXPECT_EQ(toggled, 2) << "a disabled box ignores its label";
}

TEST_F(CheckBoxes, AltClickResetsToTheDefaultAndReportsOnlyAChange)
{
    struct Case {
        const char* where;
        bool noReset;
        bool onLabel;
        bool valueBefore;
        bool valueAfter;
        int toggledCount;
    };
    // The default is false, the value the parameter was constructed with. In the second case a
    // plain click would have turned the box on, so a count of 0 shows that Alt took the reset
    // path.
    const Case cases[] = {
        {"box, changed", false, false, true, false, 1},
        {"box, already the default", false, false, false, false, 0},
        {"label, changed", false, true, true, false, 1},
        {"box with no-reset", true, false, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Win::ResetInputState();
        // Otherwise the focus expectation below could be met by what an earlier round left behind.
        f.frame.SetFocusWindow(nullptr);
        CheckBox* const box = Make(c.noReset);
        box->SetStringProperty("UndoPrefix", "Solo");
        solo.SetValue(c.valueBefore);
        // Cleared after the parameter is set up, so that what is counted comes from the click
        // alone.
        toggled = 0;
        undo.clear();
        Win::SetKeyDown(Win::VK_MENU, true);
        if (c.onLabel)
            box->GetLabel()->OnLeftDown(Point(1, 1), 0);
        else
            box->Click();
        EXPECT_EQ(solo.GetValue(), c.valueAfter);
        EXPECT_EQ(toggled, c.toggledCount);
        EXPECT_EQ(undo.size(), static_cast<std::size_t>(c.toggledCount));
        if (!c.onLabel) {
            EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), box) << "the Alt-click takes focus";
        }
        // The parameter outlives the round; without this the boxes of earlier rounds would stay
        // bound to it.
        delete box;
    }
}

TEST_F(CheckBoxes, TheLabelSizesTheBoxAndAnEmptyOneMakesItSquare)
{
    CheckBox* const box = Make();
    MultiText* const label = box->GetLabel();
    const int32_t h = box->GetHeight();
    EXPECT_EQ(h, 10);
    box->SetStringProperty(CheckBox::kLabel, "A much longer label");
    EXPECT_EQ(label->GetText(), String("A much longer label"));
    // A side of 10, a gap of 4, then the label: the box's own width covers its label, which starts
    // at 20 + 10 + 4 = 34.
    EXPECT_EQ(box->GetWidth(), h + 4 + label->GetWidth());
    EXPECT_EQ(label->GetBounds().x1, 20 + h + 4);
    // The label is centred on the box: with a height of 10 the centre is at 30 + 1 + 5 = 36, less
    // half of the label's height in whole pixels.
    EXPECT_EQ(label->GetBounds().y1, 30 + 1 + h / 2 - label->GetHeight() / 2);
    EXPECT_TRUE(box->IsFixedWidth());
    box->SetStringProperty(CheckBox::kLabel, "");
    EXPECT_EQ(box->GetWidth(), h);

    // The box paints over its label and is hit first.
    const auto& children = root.GetChildren();
    const auto boxAt = std::find(children.begin(), children.end(), box);
    const auto labelAt = std::find(children.begin(), children.end(), label);
    // Children later in the list lie on top, so the label has to come directly before its box.
    EXPECT_EQ(boxAt, labelAt + 1);
}

TEST_F(CheckBoxes, ATwoLineLabelMovesTheFocusRectangleToItsLines)
{
    CheckBox* const box = Make();
    // With a one-line label the focus rectangle is the whole frame rectangle; the line break below
    // switches it to the label's height, two pixels in at top and bottom, while its left edge
    // stays at the box.
    EXPECT_EQ(box->GetFocusRect(), box->GetFrameRect());
    box->SetStringProperty(CheckBox::kLabel, "Solo\nSafe");
    ASSERT_EQ(box->GetLabel()->GetLines().size(), 2u);
    const Rect label = box->GetLabel()->GetFrameRect();
    const Rect focus = box->GetFocusRect();
    EXPECT_EQ(focus.y1, label.y1 + 2);
    EXPECT_EQ(focus.y2, label.y2 - 2);
    EXPECT_EQ(focus.x1, box->GetFrameRect().x1);
}

TEST_F(CheckBoxes, TheCheckedColourShowsWhileCheckedAndEnabled)
{
    CheckBox* const box = Make();
    box->SetColorProperty(0xFFFFFFFFu);
    box->SetCheckedColor(0xFFFF8000u);
    MultiText* const label = box->GetLabel();
    EXPECT_EQ(label->GetColor(), 0xFFFFFFFFu);
    solo.SetValue(true);
    EXPECT_EQ(label->GetColor(), 0xFFFF8000u) << "a change from outside shows too";
    // Being checked is not enough: disabling returns the label to its normal colour although the
    // parameter stays true, and enabling brings the checked colour back without a new value.
    box->SetEnabled(false);
    EXPECT_EQ(label->GetColor(), 0xFFFFFFFFu);
    box->SetEnabled(true);
    EXPECT_EQ(label->GetColor(), 0xFFFF8000u);
    solo.SetValue(false);
    EXPECT_EQ(label->GetColor(), 0xFFFFFFFFu);
}

TEST_F(CheckBoxes, TheBoxDrawsItsStateAndDimsWhenDisabled)
{
    CheckBox* const box = Make();
    box->SetColorProperty(0xFFFFFFFFu);
    box->SetStringProperty(CheckBox::kLabel, "");
    solo.SetValue(true);
    const TestSupport::WindowPixels on(*box);
    EXPECT_EQ(on.Rgb(0, 0), 0xFFFFFFu);
    EXPECT_EQ(on.Rgb(1, 1), 0x000000u) << "a gap between frame and fill";
    EXPECT_EQ(on.Rgb(5, 5), 0xFFFFFFu);
    box->SetEnabled(false);
    const TestSupport::WindowPixels off(*box);
    // White at alpha 68 over black gives 68 in each colour channel, which is 0x44.
    EXPECT_EQ(off.Rgb(0, 0), 0x444444u) << "alpha 68";
}

TEST_F(CheckBoxes, AKeyPathBindsTheBoxAndANewValueRepaintsIt)
{
    Controller::KeyValueCodingMap dsp;
    // boost::any gives a value back only under the exact type it was stored with, so the pointer
    // is cast to the base type before it goes in.
    dsp.SetValueForKey("Solo", boost::any(static_cast<Controller::KVCObject*>(&solo)));
    f.canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
    CheckBox* const box = Watch(new SimpleCheckBox(&f.frame, &root, "Link", "Link"));
    // Made without a parameter, the box starts on one of its own; the key path then swaps in the
    // shared one.
    EXPECT_TRUE(box->IsBoundToOwnParam());
    box->SetStringProperty("Controller Key Path", "dsp.Solo");
    EXPECT_EQ(box->GetParam(), &solo);
    box->Click();
    EXPECT_TRUE(solo.GetValue());
    int changed = 0;
    box->GetCheckedChangedSignal().Connect(*box, [&] { ++changed; });
    box->SetChecked(true);
    EXPECT_EQ(changed, 0) << "an equal value changes nothing";
    box->SetChecked(false);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(toggled, 1) << "only the user's change is a toggle";
}

TEST_F(CheckBoxes, ASimpleCheckBoxIgnoresKeysAndHasNoFocusRectangle)
{
    auto* box = Watch(new SimpleCheckBox(&f.frame, &root, "Link", "Link"));
    EXPECT_FALSE(box->OnKeyDown(Button::kKeypadEnterKey, 0, false));
    EXPECT_FALSE(box->OnKeyUp(Button::kKeypadEnterKey, 0));
    EXPECT_EQ(toggled, 0);
    EXPECT_TRUE(box->GetFocusRect().IsEmpty());
    box->SetColorProperty(0xFF808080u);
    box->SetStringProperty(CheckBox::kLabel, "");
    box->Click();
    EXPECT_TRUE(box->IsChecked());
    const TestSupport::WindowPixels pixels(*box);
    EXPECT_EQ(pixels.Rgb(1, 1), 0x808080u) << "the fill starts one pixel in";
    box->Click();
    Win::SetKeyDown(Win::VK_MENU, true);
    box->GetParam()->SetValue(true);
    box->Click();
    EXPECT_FALSE(box->IsChecked()) << "Alt-click resets";
}

TEST_F(CheckBoxes, APulseTimerMakesTheCheckedLabelBlink)
{
    TestSupport::ManualTickCount clock{1000};
    // Installed before the timer exists, so that its phases follow the numbers set here and not
    // real time.
    Win::ScopedTickClock installed{clock};
    auto* timer = new PulseOverlayTimer(&f.frame, nullptr, "Pulse");
    CheckBox* const box = Make();
    box->SetColorProperty(0xFFFFFFFFu);
    box->SetCheckedColor(0xFFFF8000u);
    box->SetPulseOverlayTimer(timer);
    EXPECT_FALSE(box->IsPulsing()) << "not while unchecked";
    solo.SetValue(true);
    EXPECT_TRUE(box->IsPulsing());
    EXPECT_EQ(timer->GetPhase(), PulseOverlayTimer::kClear);
    MultiText* const label = box->GetLabel();
    EXPECT_EQ(label->GetColor(), 0xFFFF8000u) << "the clear phase shows the checked colour";
    // 21 ticks from 1000 to 2000 in steps of 50; the first repeats the starting time. By the last
    // the overlay has gone from clear to opaque.
    for (uint32_t t = 0; t <= 1000; t += 50) {
        clock.Set(1000 + t);
        f.frame.GetWindowAnimator().Tick();
    }
    EXPECT_EQ(timer->GetPhase(), PulseOverlayTimer::kOpaque);
    EXPECT_EQ(label->GetColor(), 0xFFFFFFFFu);

    // The timer goes first: the box forgets it and keeps the plain checked colour.
    delete timer;
    EXPECT_EQ(box->GetPulseOverlayTimer(), nullptr);
    EXPECT_FALSE(box->IsPulsing());
    EXPECT_EQ(label->GetColor(), 0xFFFF8000u);

    // The box goes first: the timer drops it.
    auto* second = new PulseOverlayTimer(&f.frame, nullptr, "Pulse 2");
    box->SetPulseOverlayTimer(second);
    EXPECT_EQ(second->GetClientCount(), 1u);
    delete box;
    EXPECT_EQ(second->GetClientCount(), 0u);
    // With its last client gone the timer stops by itself.
    EXPECT_EQ(second->GetPhase(), PulseOverlayTimer::kStopped);
}

}  // namespace
}  // namespace UI
