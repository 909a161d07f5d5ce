#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/views/modules/ModuleViewsTestSupport.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/Text.h"
#include "views/modules/ProcessingModeView.h"
#include "ui/proper/CorvelProperRadioButton.h"
#include "ui/styled/PelluxControls.h"

namespace UI {
namespace {

using Controls = ProcessingModeView::ModeControls;

// The view as the equalizer panel's layout makes it: 45 x 200, every child placed and bound by
// key path, the selection buttons numbered by their mode.
struct ProcessingMode : ::testing::Test, ModuleViewsTest::Scene {
    // The scene is a base class, so its frame, canvas and parameters exist before this window and
    // outlive it.
    Window panel{&frame, nullptr, "Panel"};
    ProcessingModeView* view = nullptr;
    // One line per signal, in the order received. Tests clear it after their setup so that only
    // the step under test is compared.
    std::vector<std::string> emitted;

    // The signals are connected after the view is made, so nothing it emits while being built
    // reaches the log. The dirty-flag command is registered earlier, by the scene's constructor,
    // so marks made during construction are counted.
    ProcessingMode()
    {
        panel.SetBounds(0, 0, 400, 300);
        view = new ProcessingModeView(&frame, &panel, "Processing Mode View");
        view->SetBounds(10, 10, 45, 200);
        view->ModeChanged.Connect(tracker, [this](unsigned int mode) { Log("mode " + std::to_string(mode)); });
        view->ButtonClicked.Connect(
            tracker, [this](Button* button) { Log("clicked " + std::string(button->GetName().CString())); });
        view->MainControlsSelected.Connect(tracker, [this] { Log("main"); });
        view->AuxControlsSelected.Connect(tracker, [this] { Log("aux"); });
        view->LinkControlsChanged.Connect(tracker, [this](bool on) { Log(on ? "link on" : "link off"); });
    }

    void Log(std::string line) { emitted.push_back(std::move(line)); }
    // The mode is used as an index without a check, so it has to be below kModeCount. The
    // reference points into the view's own table.
    const Controls& Mode(unsigned int mode) const { return view->GetModes()[mode]; }
    static void Bind(Window* child, const char* path)
    {
        // The canvas root resolves the path part by part: "Solo Main" becomes "dsp.Equalizer.Solo
        // Main", which goes from root to dsp, then to the element map, then to soloMain.
        child->SetStringProperty("Controller Key Path", String("dsp.Equalizer.") + String(path));
    }

    // Left to the tests rather than done in the constructor, because some check the unbound view
    // first or set a parameter before the buttons attach to it.
    void BindAsLayout()
    {
        for (unsigned int mode = 0; mode < ProcessingModeView::kModeCount; ++mode) {
            const Controls& c = Mode(mode);
            Bind(c.selection, "Processing Mode");
            // The number is the parameter value the button stands for: with 2 it is checked when
            // Processing Mode holds 2, and the modes' buttons act as one radio group through the
            // shared parameter.
            c.selection->SetUIntProperty("ButtonNumber", mode);
            // The buttons stack 20 pixels apart from y = 4, so mode 2 sits at y = 44.
            c.selection->SetBounds(14, 4 + static_cast<int32_t>(mode) * 20, 16, 16);
            // Stereo has a single set of controls to show, so its companions stay unbound and
            // unplaced.
            if (mode == ProcessingModeView::kStereo)
                continue;
            // Main and aux control of a mode share one parameter, but each two-channel mode has
            // its own. Power, solo and link below are bound to the same parameters in both modes,
            // so a change made in one mode also holds in the other.
            const char* selection =
                mode == ProcessingModeView::kMidSide ? "Mid/Side Selection" : "Left/Right Selection";
            Bind(c.mainControl, selection);
            Bind(c.auxControl, selection);
            // The main control needs no number here, since the view already made it with 0.
            c.auxControl->SetUIntProperty("ButtonNumber", 1u);
            Bind(c.mainPower, "Bypass Main");
            Bind(c.auxPower, "Bypass Aux");
            Bind(c.mainSolo, "Solo Main");
            Bind(c.auxSolo, "Solo Aux");
            Bind(c.link, "Link Processing Mode Controls");
            // A Rect lists left, right, top and bottom with both ends included: Rect(2, 21, 70,
            // 89) is 20 x 20. The smallest button is 16 x 16, so a click at (5, 5) lands inside.
            // Both two-channel modes use the same places, which makes visibility decide whose
            // button a click reaches.
            const std::pair<Window*, Rect> places[] = {
                {c.mainPower, Rect(2, 21, 70, 89)},     {c.auxPower, Rect(24, 43, 70, 89)},
                {c.mainSolo, Rect(2, 21, 94, 113)},     {c.auxSolo, Rect(24, 43, 94, 113)},
                {c.mainControl, Rect(4, 19, 120, 135)}, {c.auxControl, Rect(26, 41, 120, 135)},
                {c.link, Rect(12, 31, 142, 161)},       {c.icon, Rect(6, 37, 168, 195)},
            };
            for (const auto& [child, place] : places)
                child->SetBounds(place);
        }
    }

    // Every child of the modes that shows, by name.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> shown;
        // The selection buttons are left out because they show in every mode. The children are
        // listed in the same order as in CompanionsOf, so the two results can be compared
        // directly.
        for (const Controls& c : view->GetModes()) {
            for (Window* child :
                 {static_cast<Window*>(c.mainPower), static_cast<Window*>(c.auxPower), static_cast<Window*>(c.mainSolo),
                  static_cast<Window*>(c.auxSolo), static_cast<Window*>(c.mainControl),
                  static_cast<Window*>(c.auxControl), static_cast<Window*>(c.link), static_cast<Window*>(c.icon)}) {
                if (child->IsVisible())
                    shown.emplace_back(child->GetName().CString());
            }
        }
        return shown;
    }
    // The names of the eight companions a two-channel mode shows, in Shown's order: "Mid/Side"
    // gives "Mid/Side Main Power Button" first and "Mid/Side Icon" last.
    static std::vector<std::string> CompanionsOf(const char* mode)
    {
        std::vector<std::string> names;
        for (const char* child : {"Main Power Button", "Aux Power Button", "Main Solo Button", "Aux Solo Button",
                                  "Main Control Button", "Aux Control Button", "Link Controls Button", "Icon"})
            names.push_back(std::string(mode) + " " + child);
        return names;
    }
};

// Checks the view as built, before any binding, and then what binding alone changes.
TEST_F(ProcessingMode, MakesItsNamedChildrenAndStartsWithTheStereoIconAlone)
{
    const std::vector<std::string> expectedOrder = {"Mode Selection",     "Main Power Button",    "Aux Power Button",
                                                    "Main Solo Button",   "Aux Solo Button",      "Main Control Button",
                                                    "Aux Control Button", "Link Controls Button", "Icon"};
    std::vector<std::string> names;
    for (Window* child : view->GetChildren()) {
        // Text children are skipped, so the expected list covers just the nine named controls of a
        // mode.
        if (dynamic_cast<Text*>(child) == nullptr)
            names.emplace_back(child->GetName().CString());
    }
    std::vector<std::string> expected;
    for (const char* mode : ProcessingModeView::kModeNames)
        for (const std::string& child : expectedOrder)
            expected.push_back(std::string(mode) + " " + child);
    EXPECT_EQ(names, expected) << "nine children per mode, in mode order";
    for (const Controls& c : view->GetModes()) {
        EXPECT_EQ(c.mainControl->GetButtonNumber(), 0u);
        EXPECT_TRUE(c.mainControl->IsChecked());
        EXPECT_EQ(c.auxControl->GetButtonNumber(), 1u);
        EXPECT_FALSE(c.auxControl->IsChecked());
        // The fallback given to value_or is the wrong answer in these checks, so a missing
        // property fails instead of passing by default.
        EXPECT_TRUE(c.mainPower->GetBoolProperty("Inverted").value_or(false)) << "lit while not bypassed";
        EXPECT_TRUE(c.auxPower->GetBoolProperty("Inverted").value_or(false));
        EXPECT_FALSE(c.mainSolo->GetBoolProperty("Inverted").value_or(true));
        EXPECT_EQ(c.icon->GetDesignerMode(), 0u);
    }
    EXPECT_EQ(Shown(), std::vector<std::string>{"Stereo Icon"});
    // The count is already 1 although the test has changed nothing: the mark comes from the
    // constructor.
    EXPECT_EQ(dirtyFlagInvocations, 1) << "selecting the stereo mode marks the state";

    // Bound as a layout binds them, the selection buttons follow a parameter already at 1 without
    // a report: the view waits for its next change.
    eq.processingMode.SetValue(1u);
    // Binding checks the Mid/Side button, because the parameter holds 1, but the companions stay
    // those of stereo and the log stays empty. Code that needs the companions in step has to
    // change the parameter after binding, as the other tests do.
    BindAsLayout();
    EXPECT_TRUE(Mode(1).selection->IsChecked());
    EXPECT_EQ(Shown(), std::vector<std::string>{"Stereo Icon"});
    EXPECT_TRUE(emitted.empty());
}

// A parameter change alone, without a click, has to switch the companions and send the mode, the
// button and the channel, in that order.
TEST_F(ProcessingMode, TheModeParameterShowsThatModesCompanionsAndTellsThePanel)
{
    BindAsLayout();
    struct Case {
        unsigned int mode;
        unsigned int midSideChoice;
        std::vector<std::string> shown;
        std::vector<std::string> emitted;
    };
    // The rows run in sequence, taking the mode from 0 to 1, 2, 1 and 0, so the parameter really
    // changes in each. Rows one and three differ only in the Mid/Side choice, which turns the last
    // line from "main" into "aux". In the last row the choice is still 1, yet stereo reports
    // "main".
    const Case cases[] = {
        {1, 0, CompanionsOf("Mid/Side"), {"mode 1", "clicked Mid/Side Mode Selection", "main"}},
        {2, 0, CompanionsOf("Left/Right"), {"mode 2", "clicked Left/Right Mode Selection", "main"}},
        {1, 1, CompanionsOf("Mid/Side"), {"mode 1", "clicked Mid/Side Mode Selection", "aux"}},
        {0, 1, {"Stereo Icon"}, {"mode 0", "clicked Stereo Mode Selection", "main"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Set before the log is cleared and the dirty count is read, so that whatever this change
        // causes is not charged to the mode change.
        eq.midSideSelection.SetValue(c.midSideChoice);
        emitted.clear();
        const int dirtyBefore = dirtyFlagInvocations;
        eq.processingMode.SetValue(c.mode);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(emitted, c.emitted);
        EXPECT_EQ(dirtyFlagInvocations, dirtyBefore + 1);
        for (const Controls& m : view->GetModes())
            EXPECT_TRUE(m.selection->IsVisible()) << "selection buttons always show";
    }
    EXPECT_TRUE(view->IsMainControlSelected()) << "stereo: the main controls, whatever the buttons show";
    EXPECT_EQ(view->FirstCheckedMode(), 0u);
}

// Covers the fallback for a view with no selection button checked, then a real second mode with
// its aux side chosen.
TEST_F(ProcessingMode, WithoutACheckedSelectionTheFirstTwoChannelModeAnswers)
{
    // The buttons are still unbound here, so no shared parameter checks one of them again. The
    // fallback is mode 1, whose main control starts checked, hence the main controls.
    for (const Controls& c : view->GetModes())
        c.selection->SetChecked(false);
    EXPECT_EQ(view->FirstCheckedMode(), 1u);
    EXPECT_TRUE(view->IsMainControlSelected());

    BindAsLayout();
    eq.processingMode.SetValue(2u);
    eq.leftRightSelection.SetValue(1u);
    EXPECT_EQ(view->FirstCheckedMode(), 2u);
    EXPECT_FALSE(view->IsMainControlSelected()) << "the Left/Right mode shows its aux controls";
}

// Follows the solo pair through four clicks: main on and aux off, both off, aux on, then main on
// and aux off again.
TEST_F(ProcessingMode, AtMostOneChannelIsSoloed)
{
    BindAsLayout();
    eq.processingMode.SetValue(1u);
    // Soloed through the parameter before the log is cleared, so the first click has something to
    // switch off.
    eq.soloAux.SetValue(true);
    emitted.clear();
    Click(*Mode(1).mainSolo, Point(5, 5));
    EXPECT_TRUE(eq.soloMain.GetValue());
    EXPECT_FALSE(eq.soloAux.GetValue()) << "soloing Mid unsolos Side";
    Click(*Mode(1).mainSolo, Point(5, 5));
    EXPECT_FALSE(eq.soloMain.GetValue());
    EXPECT_FALSE(eq.soloAux.GetValue()) << "turning Mid's solo off leaves Side unsoloed";
    Click(*Mode(1).auxSolo, Point(5, 5));
    EXPECT_TRUE(eq.soloAux.GetValue());
    Click(*Mode(1).mainSolo, Point(5, 5));
    EXPECT_FALSE(eq.soloAux.GetValue());
    // Four clicks give four lines: switching off the other channel's solo is not reported as a
    // click on its button.
    EXPECT_EQ(emitted,
              (std::vector<std::string>{"clicked Mid/Side Main Solo Button", "clicked Mid/Side Main Solo Button",
                                        "clicked Mid/Side Aux Solo Button", "clicked Mid/Side Main Solo Button"}));
}

// Tells apart the clicks that only report themselves from those that also send a signal of their
// own and mark the state.
TEST_F(ProcessingMode, ButtonClicksAreReportedAndControlChoicesMarkTheState)
{
    BindAsLayout();
    eq.processingMode.SetValue(1u);
    struct Case {
        Window* button;
        std::vector<std::string> emitted;
        int dirtyMarks;
    };
    // The order of the rows matters. Aux is chosen first so that choosing main is a change again,
    // and the link button is clicked twice to go on and then off. The specific signal comes before
    // the general "clicked" line, whereas a mode change sends its channel line after it.
    const Case cases[] = {
        {Mode(1).mainPower, {"clicked Mid/Side Main Power Button"}, 0},
        {Mode(1).auxControl, {"aux", "clicked Mid/Side Aux Control Button"}, 1},
        {Mode(1).mainControl, {"main", "clicked Mid/Side Main Control Button"}, 1},
        {Mode(1).link, {"link on", "clicked Mid/Side Link Controls Button"}, 1},
        {Mode(1).link, {"link off", "clicked Mid/Side Link Controls Button"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->GetName().CString());
        emitted.clear();
        const int dirtyBefore = dirtyFlagInvocations;
        Click(*c.button, Point(5, 5));
        EXPECT_EQ(emitted, c.emitted);
        EXPECT_EQ(dirtyFlagInvocations, dirtyBefore + c.dirtyMarks);
    }
    // The state left by the whole table: one power click leaves the bypass on, while the control
    // choice and the link are back where they began.
    EXPECT_TRUE(eq.bypassMain.GetValue()) << "the power button toggles its parameter";
    EXPECT_EQ(eq.midSideSelection.GetValue(), 0u);
    EXPECT_FALSE(eq.linkControls.GetValue());
}

TEST_F(ProcessingMode, TheControlControllerHoldsTheChoiceWhileStereoIsSelected)
{
    BindAsLayout();
    eq.processingMode.SetValue(1u);
    view->SetStringProperty(ProcessingModeView::kSelectedModeController, "dsp.Equalizer.Shown Channel");
    ASSERT_EQ(view->GetSelectedModeController(), &eq.shownChannel);
    Controller::EnumParam* const stand = view->GetControlController();
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(Mode(1).auxControl->GetParam(), stand);
    EXPECT_EQ(Mode(2).mainControl->GetParam(), stand);
    EXPECT_TRUE(Mode(1).auxControl->GetStringProperty("Controller Key Path").value_or("x").IsEmpty())
        << "the layout's path is dropped";
    EXPECT_EQ(stand->GetRange(), eq.shownChannel.GetRange());
    EXPECT_EQ(stand->GetValueName(1), String("Aux"));

    Click(*Mode(1).auxControl, Point(5, 5));
    EXPECT_EQ(eq.shownChannel.GetValue(), 1u);
    EXPECT_TRUE(Mode(1).auxControl->IsChecked());
    eq.processingMode.SetValue(0u);
    EXPECT_EQ(eq.shownChannel.GetValue(), 0u) << "stereo holds the target at 0";
    EXPECT_TRUE(view->IsMainControlSelected());
    eq.processingMode.SetValue(1u);
    EXPECT_EQ(eq.shownChannel.GetValue(), 1u) << "the choice comes back";
    eq.processingMode.SetValue(2u);
    EXPECT_EQ(eq.shownChannel.GetValue(), 1u) << "one choice for both two-channel modes";
    EXPECT_TRUE(Mode(2).auxControl->IsChecked());

    // The same path again: a new stand-in from the target's value, which it keeps...
    view->SetStringProperty(ProcessingModeView::kSelectedModeController, "dsp.Equalizer.Shown Channel");
    EXPECT_EQ(eq.shownChannel.GetValue(), 1u);
    EXPECT_EQ(Mode(1).auxControl->GetParam(), view->GetControlController());
    // ... unless the stereo mode is selected.
    eq.processingMode.SetValue(0u);
    eq.shownChannel.SetValue(1u);
    view->SetStringProperty(ProcessingModeView::kSelectedModeController, "dsp.Equalizer.Shown Channel");
    EXPECT_EQ(eq.shownChannel.GetValue(), 0u);
    eq.processingMode.SetValue(1u);
    EXPECT_EQ(eq.shownChannel.GetValue(), 1u) << "the stand-in started from the value it found";

    Controller::EnumParam* const kept = view->GetControlController();
    view->SetStringProperty(ProcessingModeView::kSelectedModeController, "");
    EXPECT_EQ(view->GetControlController(), kept) << "an empty path changes nothing";
    EXPECT_EQ(Mode(1).mainControl->GetParam(), kept);

    view->SetStringProperty(ProcessingModeView::kSelectedModeController, "dsp.Equalizer.Missing");
    EXPECT_EQ(view->GetSelectedModeController(), nullptr);
    EXPECT_EQ(view->GetControlController(), nullptr);
    EXPECT_TRUE(Mode(1).mainControl->IsBoundToOwnParam()) << "a path that names nothing unbinds";
    eq.processingMode.SetValue(2u);
    EXPECT_EQ(Shown(), CompanionsOf("Left/Right")) << "and the view works on";
}

TEST_F(ProcessingMode, ATargetThatGoesFirstTakesTheStandInWithIt)
{
    BindAsLayout();
    eq.processingMode.SetValue(1u);
    auto target = std::make_unique<Controller::EnumParamMemory>(1u, std::vector<String>{"Main", "Aux"});
    // boost::any gives a value back only as the exact type stored, so the pointer is cast to the
    // type the scene uses for its other element parameters.
    eq.element.SetValueForKey("Aux Channel", boost::any(static_cast<Controller::KVCObject*>(target.get())));
    view->SetStringProperty(ProcessingModeView::kSelectedModeController, "dsp.Equalizer.Aux Channel");
    ASSERT_NE(view->GetControlController(), nullptr);
    target.reset();
    // Removed right after the parameter is gone, so that no later lookup finds a pointer to a
    // destroyed object.
    eq.element.RemoveValueForKey("Aux Channel");
    EXPECT_EQ(view->GetSelectedModeController(), nullptr);
    EXPECT_EQ(view->GetControlController(), nullptr);
    EXPECT_TRUE(Mode(1).auxControl->IsBoundToOwnParam());
    emitted.clear();
    Click(*Mode(1).auxControl, Point(5, 5));
    eq.processingMode.SetValue(0u);
    // The unbound button still reports its choice and its click, and the change to stereo still
    // ends in "main" although aux was chosen last.
    EXPECT_EQ(emitted, (std::vector<std::string>{"aux", "clicked Mid/Side Aux Control Button", "mode 0",
                                                 "clicked Stereo Mode Selection", "main"}));
}

}  // namespace
}  // namespace UI
