/*
 * Checks ButtonGroup, which gives buttons of several kinds unique ids and keeps one of them
 * selected. Clicks go from a button to the group, which switches the other members off and emits
 * the id on the selection signal; right clicks use a second signal. A selection made in code
 * follows the same switching but stays silent in the calls tested, unless ApplySelection is asked
 * to report. Radio buttons bound to a parameter are the exception, since the parameter decides
 * their state.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/Button.h"
#include "ui/controls/ButtonGroup.h"
#include "ui/controls/MouseOverPixmapButton.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/RadioButton.h"

namespace UI {
namespace {

// The two lists record what the signals deliver, in order. Tests compare whole lists, so a
// repeated report fails as surely as a missing one.
struct ButtonGroups : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    ButtonGroup group{"Choice"};
    std::vector<unsigned int> selections;
    std::vector<unsigned int> secondaries;

    ButtonGroups()
    {
        Win::ResetInputState();
        root.SetBounds(0, 0, 400, 300);
        group.GetSelectionSignal().Connect(root, [this](unsigned int id) { selections.push_back(id); });
        group.GetSecondarySignal().Connect(root, [this](unsigned int id) { secondaries.push_back(id); });
    }

    // Every button gets the same bounds, so they overlap. That does no harm because the tests call
    // the buttons directly and do not go through hit testing in the frame.
    template <typename B, typename... Args>
    B* Make(const char* name, Args... args)
    {
        auto* button = new B(&f.frame, &root, name, args...);
        button->SetBounds(10, 10, 20, 20);
        return button;
    }
    RadioButton* Radio(const char* name) { return Make<RadioButton>(name, String("")); }
};

// An automatic id is the largest one in use plus one, and gaps are not filled: after 0, 1, 2 and
// an explicit 7 the next is 8, not 3.
TEST_F(ButtonGroups, IdsCountOnFromTheLargestAndATakenIdRefusesTheButton)
{
    std::vector<Button*> buttons;
    for (const char* name : {"A", "B", "C"}) {
        buttons.push_back(Make<Button>(name));
        group.AddButton(buttons.back());
    }
    Button* const seven = Make<Button>("Seven");
    Button* const eight = Make<Button>("Eight");
    group.AddButton(seven, 7u);
    group.AddButton(eight);
    EXPECT_EQ(group.GetButtons(), (std::map<unsigned int, Button*>{
                                      {0, buttons[0]}, {1, buttons[1]}, {2, buttons[2]}, {7, seven}, {8, eight}}));

    Button* const intruder = Make<Button>("Intruder");
    // Id 1 is taken, so the call must leave both sides alone: the old member keeps its id, and the
    // new button keeps its default mode and reports nothing when clicked.
    group.AddButton(intruder, 1u);
    EXPECT_EQ(group.GetButton(1), buttons[1]);
    EXPECT_EQ(intruder->GetMode(), Button::MODE_DEFAULT) << "nothing done to the refused button";
    intruder->Click();
    EXPECT_TRUE(selections.empty()) << "and nothing connected";
}

TEST_F(ButtonGroups, AddingSetsEachKindsModeAndLeavesRadioButtonsAlone)
{
    struct Case {
        Button* button;
        Button::Mode expected;
    };
    const Case cases[] = {
        {Make<Button>("Plain"), Button::MODE_STICKY},
        {Make<MouseOverPixmapButton>("Hover"), Button::MODE_TOGGLEONMOUSEPRESS},
        {Make<OnOffButton>("Switch"), Button::MODE_DEFAULT},
        {Radio("Radio"), Button::MODE_TOGGLEONMOUSERELEASE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->GetName().CString());
        // Gives the buttons a common starting mode that differs from what the first three should
        // end up with. The radio button keeping it then shows that the group did not touch it.
        c.button->SetMode(Button::MODE_TOGGLEONMOUSERELEASE);
        group.AddButton(c.button);
        EXPECT_EQ(c.button->GetMode(), c.expected);
    }
}

TEST_F(ButtonGroups, AClickOnAnUnboundRadioButtonChecksItAloneAndReportsItOnce)
{
    std::vector<RadioButton*> radios;
    for (const char* name : {"Low", "Mid", "High"}) {
        radios.push_back(Radio(name));
        group.AddButton(radios.back());
    }
    // A new unnumbered radio button is checked on its private parameter; the group sorts that out.
    radios[1]->SetChecked(false);
    // Switching the buttons off in code sends no report: the first selection expected below is the
    // click on id 2.
    radios[0]->SetChecked(false);
    radios[2]->SetChecked(false);

    radios[2]->Click();
    EXPECT_EQ(selections, std::vector<unsigned int>{2});
    EXPECT_TRUE(radios[2]->IsChecked());
    radios[0]->Click();
    EXPECT_EQ(selections, (std::vector<unsigned int>{2, 0}));
    EXPECT_TRUE(radios[0]->IsChecked());
    EXPECT_FALSE(radios[1]->IsChecked());
    EXPECT_FALSE(radios[2]->IsChecked());
}

// The ids are the button numbers plus 10, so a mix-up of the two would show: a click on number 1
// writes 1 to the parameter but reports id 11.
TEST_F(ButtonGroups, BoundRadioButtonsResynchroniseSilentlyWhenTheirParameterChanges)
{
    Controller::EnumParamMemory mode{0, std::vector<String>{"Stereo", "Left", "Right"}};
    std::vector<RadioButton*> radios;
    for (unsigned int number = 0; number < 3; ++number) {
        radios.push_back(Radio("Channel"));
        radios.back()->SetUIntProperty(RadioButton::kButtonNumber, number);
        radios.back()->BindParam(&mode);
        group.AddButton(radios.back(), number + 10);
    }
    Button* const plain = Make<Button>("Plain");
    group.AddButton(plain);
    // Pressed beforehand so that the parameter change has something to undo. The group must
    // release this unrelated member once a radio button becomes the selected one.
    plain->SetPressed(true);

    mode.SetValue(2);
    EXPECT_TRUE(radios[2]->IsChecked());
    EXPECT_FALSE(radios[0]->IsChecked());
    EXPECT_FALSE(plain->IsPressed()) << "the group followed";
    EXPECT_TRUE(selections.empty());

    radios[1]->Click();
    EXPECT_EQ(mode.GetValue(), 1u);
    EXPECT_EQ(selections, std::vector<unsigned int>{11}) << "a click is reported once";

    // Goes the other way round: id 12 is looked up, its button number 2 is written to the
    // parameter, and the list of reports stays at one entry.
    group.SelectId(12);
    EXPECT_EQ(mode.GetValue(), 2u) << "selecting a bound one writes its number";
    EXPECT_TRUE(radios[2]->IsChecked());
    EXPECT_EQ(selections.size(), 1u);
}

// The order of adding gives the ids: bound 0, unbound 1, on/off 2, hover 3, plain 4.
TEST_F(ButtonGroups, SelectingNoneSwitchesEveryKindOffButBoundRadioButtons)
{
    Controller::EnumParamMemory mode{1, std::vector<String>{"A", "B"}};
    auto* const bound = Radio("Bound");
    bound->SetUIntProperty(RadioButton::kButtonNumber, 1);
    bound->BindParam(&mode);
    auto* const unbound = Radio("Unbound");
    auto* const onOff = Make<OnOffButton>("Switch");
    auto* const hover = Make<MouseOverPixmapButton>("Hover");
    auto* const plain = Make<Button>("Plain");
    for (Button* button : std::vector<Button*>{bound, unbound, onOff, hover, plain})
        group.AddButton(button);
    onOff->SetOn(true);
    hover->SetOn(true);
    plain->SetPressed(true);
    // Makes sure these two really are on, as otherwise finding them off later would prove nothing.
    ASSERT_TRUE(unbound->IsChecked());
    ASSERT_TRUE(hover->IsPressed());

    // A null selection means no member. The bound radio button stays checked because the parameter
    // still holds its number 1, and the group does not write to the parameter to clear it.
    group.SetSelected(nullptr);
    EXPECT_FALSE(onOff->IsOn());
    EXPECT_FALSE(hover->GetState().on);
    EXPECT_FALSE(hover->IsPressed());
    EXPECT_FALSE(plain->IsPressed());
    EXPECT_FALSE(unbound->IsChecked());
    EXPECT_TRUE(bound->IsChecked());
    EXPECT_EQ(mode.GetValue(), 1u);

    // An id that no member has is accepted and sends no signal.
    group.SelectId(99);
    EXPECT_TRUE(selections.empty()) << "no signal for a selection made in code";

    // Clicks switch one member on and the others off.
    hover->Click();
    EXPECT_TRUE(hover->GetState().on);
    EXPECT_EQ(selections, std::vector<unsigned int>{3});
    onOff->Click();
    EXPECT_TRUE(onOff->IsOn());
    EXPECT_FALSE(hover->GetState().on);
    EXPECT_EQ(selections, (std::vector<unsigned int>{3, 2}));
    // This second click would turn a lone on/off button off. Inside the group one member has to
    // stay selected, so it remains on.
    onOff->Click();
    EXPECT_TRUE(onOff->IsOn()) << "a click on the selected on/off member keeps it on";
    plain->Click();
    EXPECT_TRUE(plain->IsPressed()) << "sticky";
    EXPECT_FALSE(onOff->IsOn());
}

TEST_F(ButtonGroups, AChosenPushButtonIsPressedByTheGroup)
{
    auto* const first = Make<PushButton>("First");
    auto* const second = Make<PushButton>("Second");
    group.AddButton(first);
    group.AddButton(second);
    // The second argument decides whether the selection is reported. Both calls press one button
    // and release the other, but just the one with true adds its id, 0, to the list.
    group.ApplySelection(1, false);
    EXPECT_TRUE(second->IsPressed());
    group.ApplySelection(0, true);
    EXPECT_TRUE(first->IsPressed());
    EXPECT_FALSE(second->IsPressed());
    EXPECT_EQ(selections, std::vector<unsigned int>{0});
}

TEST_F(ButtonGroups, RightClicksReachTheSecondarySignalForPlainAndOnOffMembers)
{
    Button* const plain = Make<Button>("Plain");
    OnOffButton* const onOff = Make<OnOffButton>("Switch");
    MouseOverPixmapButton* const hover = Make<MouseOverPixmapButton>("Hover");
    group.AddButton(plain);
    group.AddButton(onOff);
    group.AddButton(hover);
    // Emits the buttons' own signals, with no mouse involved. The hover button has id 2, and its
    // absence from the result shows that the group does not forward right clicks for that kind.
    for (Button* button : std::vector<Button*>{plain, onOff, hover})
        button->GetRightClickedSignal().Emit();
    EXPECT_EQ(secondaries, (std::vector<unsigned int>{0, 1}));
}

TEST_F(ButtonGroups, AMemberDeletedBeforeTheGroupLeavesIt)
{
    auto* const first = Make<PushButton>("First");
    auto* const second = Make<PushButton>("Second");
    auto* const radio = Radio("Radio");
    group.AddButton(first);
    group.AddButton(second);
    group.AddButton(radio);
    // The group holds plain pointers, so a member has to leave the map when it is destroyed. Ids 0
    // and 2 vanish, and the remaining button keeps id 1.
    delete first;
    delete radio;
    EXPECT_EQ(group.GetButtons(), (std::map<unsigned int, Button*>{{1, second}}));

    // Sends a press and a release at a point inside the 20 by 20 button, so the group's reaction
    // runs with two former members gone and must not reach for them.
    second->OnLeftDown(Point(5, 5), 0);
    second->OnLeftUp(Point(5, 5), 0);
    EXPECT_TRUE(second->IsPressed());
    EXPECT_EQ(selections, std::vector<unsigned int>{1});
    group.SetSelected(nullptr);
    // Id 0 belonged to a deleted button, so this selects nothing and the remaining button stays
    // released.
    group.SelectId(0);
    EXPECT_FALSE(second->IsPressed());
    // The largest id left is 1, so the new button gets 2, the id that the deleted radio button
    // had.
    group.AddButton(Make<Button>("Next"));
    EXPECT_NE(group.GetButton(2), nullptr) << "the ids go on from the members left";
}

TEST_F(ButtonGroups, AGroupOwnedByAnObjectGoesWithItAndTakesItsConnections)
{
    Button* const plain = Make<Button>("Plain");
    std::vector<unsigned int> seen;
    {
        // The inner scope ends the owner's life while the button lives on. The group is created
        // with new and not deleted here, because its parent destroys it.
        Object owner("Owner");
        auto* const owned = new ButtonGroup(&owner, "Owned");
        EXPECT_EQ(owned->GetParent(), &owner);
        owned->AddButton(plain);
        owned->GetSecondarySignal().Connect(root, [&seen](unsigned int id) { seen.push_back(id); });
        plain->GetRightClickedSignal().Emit();
        EXPECT_EQ(seen.size(), 1u);
    }
    // Both kinds of click are tried after the group is gone. Had its connections stayed on the
    // button, these calls would run into a destroyed object.
    plain->GetRightClickedSignal().Emit();
    plain->Click();
    EXPECT_EQ(seen.size(), 1u) << "nothing is forwarded after the group's end";
}

}  // namespace
}  // namespace UI
