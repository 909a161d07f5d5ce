/*
 * Checks the view that builds one button per value of a bool or enumeration parameter and keeps
 * the two in step. A test sets the parameter, calls BuildButtons and then inspects ids, names and
 * pressed states. A click travels from the button to the parameter; the way back, from parameter
 * to buttons, needs a call to SelectBoolValue or SelectEnumValue, which the tests make directly or
 * connect to the parameter's signal. A recording subclass supplies the buttons, so reuse can be
 * told from creation.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/Button.h"
#include "ui/controls/ButtonGroupParamView.h"
#include "ui/core/WindowRef.h"

namespace UI {
namespace {

// Plain buttons that remember the caption they were made with.
class CaptionedGroup : public ButtonGroupParamView {
public:
    using ButtonGroupParamView::ButtonGroupParamView;

    // Keyed by button name, so the caption of a button can be checked without asking the button.
    std::map<std::string, std::string> captions;
    // Counts creations over the whole life of the group. It does not drop when a button is
    // removed, which is how the rebinding test proves reuse.
    int made = 0;

protected:
    // BuildButtons gets its buttons here, and the test decides their class and place. The counter
    // also spaces them 10 pixels apart, so the first three start at x 0, 10 and 20.
    Button* CreateButton(Frame* frame, Window* parent, const String& name, const String& caption) override
    {
        auto* button = new Button(frame, parent, name);
        button->SetBounds(10 * made, 0, 10, 10);
        captions[name.CString()] = caption.IsNull() ? "(null)" : caption.CString();
        ++made;
        return button;
    }
};

// The group comes after root and the frame because it is built from both; being declared later, it
// is also destroyed before them.
struct GroupParamView : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    CaptionedGroup group{&f.frame, &root, "Mode"};
    std::vector<std::string> undo;

    GroupParamView()
    {
        Win::ResetInputState();
        root.SetBounds(0, 0, 400, 300);
        group.GetUndoTextSignal().Connect(root, [this](String& text) { undo.emplace_back(text.CString()); });
    }
    // The member names and ids, in id order.
    std::vector<std::pair<unsigned int, std::string>> Members() const
    {
        std::vector<std::pair<unsigned int, std::string>> members;
        for (const auto& [id, button] : group.GetButtons())
            members.emplace_back(id, button->GetName().CString());
        return members;
    }
    // The ids of the members that look selected.
    std::vector<unsigned int> Pressed() const
    {
        std::vector<unsigned int> pressed;
        for (const auto& [id, button] : group.GetButtons())
            if (button->IsPressed())
                pressed.push_back(id);
        return pressed;
    }
    // Counts direct children of root by name. Duplicates matter here, since a rebinding that made
    // a second button of the same name would give 2.
    int WindowsNamed(const std::string& name) const
    {
        int count = 0;
        for (const Window* child : root.GetChildren())
            count += child->GetName() == String(name.c_str());
        return count;
    }
};

// Ids 0 and 1 stand for false and true. SetCaptions takes the false caption first, so "Stereo"
// lands on the false button.
TEST_F(GroupParamView, ABoolParameterMakesAFalseAndATrueButtonThatFollowIt)
{
    Controller::BoolParamMemory flag{true};
    group.SetCaptions("Stereo", "Mono");
    group.SetBoolParam(&flag);
    group.BuildButtons();
    EXPECT_EQ(Members(),
              (std::vector<std::pair<unsigned int, std::string>>{{0, "Mode False Button"}, {1, "Mode True Button"}}));
    EXPECT_EQ(group.captions,
              (std::map<std::string, std::string>{{"Mode False Button", "Stereo"}, {"Mode True Button", "Mono"}}));
    EXPECT_EQ(Pressed(), std::vector<unsigned int>{1});
    EXPECT_EQ(group.GetButton(0)->GetParent(), &root) << "made under the given parent";

    // The subclass connects the parameter; here the test stands in for it.
    flag.SetValue(false);
    group.SelectBoolValue();
    EXPECT_EQ(Pressed(), std::vector<unsigned int>{0});
}

// Ids are the parameter's values, but names and captions go by position from zero: value 3 in the
// range 2 to 4 is id 3, "Mode 1 Button" and "Mid".
TEST_F(GroupParamView, AnEnumerationGetsOneButtonPerValueWithTheValueNames)
{
    Controller::EnumParamMemory rate{3u, value_range<unsigned int>(2u, 4u), {"Low", "Mid", "High"}};
    group.SetEnumParam(&rate);
    group.BuildButtons();
    EXPECT_EQ(Members(), (std::vector<std::pair<unsigned int, std::string>>{
                             {2, "Mode 0 Button"}, {3, "Mode 1 Button"}, {4, "Mode 2 Button"}}));
    EXPECT_EQ(group.captions, (std::map<std::string, std::string>{
                                  {"Mode 0 Button", "Low"}, {"Mode 1 Button", "Mid"}, {"Mode 2 Button", "High"}}));
    EXPECT_EQ(Pressed(), std::vector<unsigned int>{3});
}

TEST_F(GroupParamView, NoParameterOrAnEmptyRangeMakesNoButtons)
{
    group.BuildButtons();
    EXPECT_TRUE(group.GetButtons().empty());
    // A range whose start lies above its end holds no values, so nothing is built, just as with no
    // parameter set.
    Controller::EnumParamMemory none{0u, value_range<unsigned int>(1u, 0u)};
    group.SetEnumParam(&none);
    group.BuildButtons();
    EXPECT_TRUE(group.GetButtons().empty());
    EXPECT_EQ(group.made, 0);
}

// Starting from value 3, a click on 4 reports "Rate: High", prefix and value name. A click on 3
// changes nothing and reports nothing, yet its button must stay pressed. With an empty prefix the
// value still becomes 2, but no text is sent.
TEST_F(GroupParamView, AClickSetsTheParameterAndOnlyAChangeWithAPrefixIsReported)
{
    struct Case {
        const char* what;
        const char* prefix;
        unsigned int clicked;
        unsigned int value;
        std::vector<std::string> undo;
    };
    const Case cases[] = {
        {"another value", "Rate", 4, 4, {"Rate: High"}},
        {"the chosen value", "Rate", 3, 3, {}},
        {"no prefix", "", 2, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Controller::EnumParamMemory rate{3u, value_range<unsigned int>(2u, 4u), {"Low", "Mid", "High"}};
        // Named after the case, so the button names differ between rounds and from those of the
        // fixture's group.
        CaptionedGroup local{&f.frame, &root, c.what};
        std::vector<std::string> texts;
        local.GetUndoTextSignal().Connect(root, [&texts](String& text) { texts.emplace_back(text.CString()); });
        local.SetUndoPrefix(c.prefix);
        local.SetEnumParam(&rate);
        // Closes the loop: the click writes the parameter, its signal calls SelectEnumValue, and
        // that presses the matching button and releases the others.
        rate.GetSignal().Connect(root, [&local] { local.SelectEnumValue(); });
        local.BuildButtons();
        local.GetButton(c.clicked)->Click();
        EXPECT_EQ(rate.GetValue(), c.value);
        EXPECT_EQ(texts, c.undo);
        EXPECT_TRUE(local.GetButton(c.value)->IsPressed()) << "the chosen button stays selected";
        for (const auto& [id, button] : local.GetButtons())
            EXPECT_EQ(button->IsPressed(), id == c.value) << id;
    }
}

TEST_F(GroupParamView, BoolValuesReadAsTheirTextsInTheUndoText)
{
    Controller::BoolParamMemory flag{false};
    group.SetUndoPrefix("Link");
    group.SetBoolParam(&flag);
    group.BuildButtons();
    group.GetButton(1)->Click();
    // The order is the reverse of SetCaptions: the true text comes first, so button 0 reads
    // "Apart". The texts may be replaced after the buttons are built, and the first click still
    // used the default "On".
    group.SetValueTexts("Linked", "Apart");
    group.GetButton(0)->Click();
    EXPECT_EQ(undo, (std::vector<std::string>{"Link: On", "Link: Apart"}));
    EXPECT_FALSE(flag.GetValue());
}

TEST_F(GroupParamView, EveryBindingLeavesExactlyOneWindowPerNameAndReusesWhatTheLayoutDressed)
{
    // The ranges overlap on purpose. Position 0 is value 5 in the first and value 4 in the second,
    // so the kept "Mode 0 Button" must change its id from 5 to 4.
    Controller::EnumParamMemory four{5u, value_range<unsigned int>(5u, 8u)};
    Controller::EnumParamMemory two{5u, value_range<unsigned int>(4u, 5u)};
    group.SetEnumParam(&four);
    group.BuildButtons();
    Button* const first = group.GetButton(5);
    first->SetBounds(100, 50, 20, 20);
    // Shares its name with the group's own fourth button. When the smaller set drops that button,
    // a removal going by name alone could take this window too; the reference tests false once its
    // window is gone.
    const WindowRef stranger(new Window(&f.frame, &root, "Mode 3 Button"));

    // Builds again with the same parameter before switching, so both a repeated and a changed
    // binding have to get by with the four buttons made at first.
    group.BuildButtons();
    group.SetEnumParam(&two);
    group.BuildButtons();
    EXPECT_EQ(group.made, 4) << "the later sets came from the first";
    EXPECT_EQ(group.GetButton(4), first);
    EXPECT_EQ(first->GetBounds(), Rect(100, 119, 50, 69)) << "placed by the layout, kept";
    for (const char* name : {"Mode 0 Button", "Mode 1 Button"})
        EXPECT_EQ(WindowsNamed(name), 1) << name;
    EXPECT_EQ(WindowsNamed("Mode 2 Button"), 0) << "a button the new set does not name is gone";
    EXPECT_TRUE(stranger) << "a window the view did not make stays";
    EXPECT_EQ(WindowsNamed("Mode 3 Button"), 1);

    // The kept button answers with its new id only, once: never with the 5 it had before.
    std::vector<unsigned int> selections;
    // Connected after the last build, so the list shows what one click sends now. A connection
    // left over from the earlier binding would add a second entry.
    group.GetSelectionSignal().Connect(root, [&selections](unsigned int id) { selections.push_back(id); });
    two.GetSignal().Connect(root, [this] { group.SelectEnumValue(); });
    first->Click();
    EXPECT_EQ(selections, std::vector<unsigned int>{4});
    EXPECT_EQ(two.GetValue(), 4u);
    EXPECT_EQ(Pressed(), std::vector<unsigned int>{4});
}

}  // namespace
}  // namespace UI
