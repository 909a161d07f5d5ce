/*
 * Checks the button groups and radio controls that RegisterCorvelControlTypes adds to a window
 * factory. The fixture publishes three in-memory parameters under the canvas key "dsp" and builds
 * controls by type name below one root window. A group given a key path such as "dsp.BitRate"
 * makes its buttons as its own siblings under that root, where the tests find them by name. From
 * then on changes run both ways: setting the parameter moves the pressed button, and a click
 * writes the parameter and sends an undo text, which Group() collects in undo.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/ParamView.h"
#include "ui/controls/PixmapButton.h"
#include "ui/core/Frame.h"
#include "ui/proper/CorvelButtonGroup.h"
#include "ui/proper/CorvelControlTypes.h"
#include "ui/proper/CorvelProperRadioButton.h"
#include "ui/proper/CorvelRadioButtonView.h"

namespace UI {
namespace {

// The groups are local to the registry: the tests make them through the factory, as layouts do.
struct CorvelGroups : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    WindowFactory factory;
    Window* root = nullptr;
    Controller::KeyValueCodingMap dsp;
    // The first argument is the starting index, not a value: 3 selects "128", so button 3 starts
    // out pressed.
    Controller::EnumParamMemory bitRate{3u, {"32", "64", "96", "128", "160", "192", "256", "320"}};
    Controller::EnumParamMemory mode{1u, {"Stereo", "Mid/Side"}};
    Controller::BoolParamMemory link{false};
    std::vector<std::string> undo;

    CorvelGroups()
    {
        Win::ResetInputState();
        root = new Window(&f.frame, nullptr, "Root");
        root->SetBounds(0, 0, 400, 300);
        f.frame.SetRootWindow(root);
        // boost::any remembers the exact static type it was given, so the pointer is stored as
        // KVCObject*; stored as EnumParamMemory*, it would not match an any_cast to the base
        // pointer.
        dsp.SetValueForKey("BitRate", boost::any(static_cast<Controller::KVCObject*>(&bitRate)));
        dsp.SetValueForKey("Mode", boost::any(static_cast<Controller::KVCObject*>(&mode)));
        dsp.SetValueForKey("Link", boost::any(static_cast<Controller::KVCObject*>(&link)));
        // This gives key paths their first part: "dsp.BitRate" goes through this child to the
        // "BitRate" key set above.
        f.canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
        RegisterCorvelControlTypes(factory);
    }
    Window* Create(const char* type, const char* name)
    {
        Quendle::DesignInterface* made = factory.CreateWindow(type, &f.frame, root->GetDesignInterface(), name);
        return made != nullptr ? made->GetWindow() : nullptr;
    }
    CorvelButtonGroup* Group(const char* type, const char* name, const char* keyPath, const char* prefix)
    {
        Window* made = Create(type, name);
        made->SetStringProperty("UndoPrefix", prefix);
        if (keyPath != nullptr)
            made->SetStringProperty("Controller Key Path", keyPath);
        // Connected after the key path is set, so undo holds just the texts sent after the initial
        // binding.
        made->GetUndoTextSignal().Connect(*root, [this](String& text) { undo.emplace_back(text.CString()); });
        return dynamic_cast<CorvelButtonGroup*>(made);
    }
    PixmapButton* Button(const std::string& name) const
    {
        return dynamic_cast<PixmapButton*>(root->FindChild(name.c_str()));
    }
    int WindowsNamed(const std::string& name) const
    {
        // Counts direct children, adding 1 for each match. A button left over from an earlier
        // binding shows up as 2, which a lookup by name could not reveal.
        int count = 0;
        for (const Window* child : root->GetChildren())
            count += child->GetName() == String(name.c_str());
        return count;
    }
};

TEST_F(CorvelGroups, TheFourRowsMakeTheirClassesAndAreNamedBack)
{
    struct Row {
        const char* type;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        bool (*isRight)(Window*);
    };
    const Row rows[] = {
        {"Button Group bool", [](Window* w) { return dynamic_cast<ParamView<bool>*>(w) != nullptr; }},
        {"Button Group enum", [](Window* w) { return dynamic_cast<ParamView<unsigned int>*>(w) != nullptr; }},
        {"Corvel Radio Button", [](Window* w) { return dynamic_cast<CorvelProperRadioButton*>(w) != nullptr; }},
        {"Radio Button View", [](Window* w) { return dynamic_cast<CorvelRadioButtonView*>(w) != nullptr; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // The type string doubles as the window's name, which is how the radio button is found
        // again after the loop.
        Window* made = Create(row.type, row.type);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(row.isRight(made));
        EXPECT_EQ(made->GetParent(), root);
        EXPECT_EQ(factory.GetRegisteredTypeName(made->GetDesignInterface()), String(row.type));
    }
    auto* radio = dynamic_cast<CorvelProperRadioButton*>(root->FindChild("Corvel Radio Button"));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->GetButtonNumber(), 0u);
    EXPECT_FALSE(radio->GetColorOverlay().has_value());
    EXPECT_TRUE(radio->IsBoundToOwnParam());
}

TEST_F(CorvelGroups, AnEnumGroupBoundByKeyPathMakesOneImageButtonPerValueBesideItself)
{
    CorvelButtonGroup* group = Group("Button Group enum", "Bit Rate Button Group", "dsp.BitRate", "Bit Rate");
    ASSERT_NE(group, nullptr);
    for (unsigned int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        PixmapButton* button = Button("Bit Rate Button Group " + std::to_string(n) + " Button");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(group->GetButton(n), button);
        // The parameter starts at 3, so button 3 alone must be pressed right after binding.
        EXPECT_EQ(button->IsPressed(), n == 3);
    }
    EXPECT_EQ(group->GetButtons().size(), 8u);

    // From parameter to buttons: no click is involved, and no undo text may result, as the full
    // list compared below shows.
    bitRate.SetValue(6);
    EXPECT_TRUE(Button("Bit Rate Button Group 6 Button")->IsPressed());
    EXPECT_FALSE(Button("Bit Rate Button Group 3 Button")->IsPressed());

    Button("Bit Rate Button Group 1 Button")->Click();
    EXPECT_EQ(bitRate.GetValue(), 1u);
    // The new prefix must apply to the next click without rebinding: index 1 gave "Bit Rate: 64",
    // index 7 now gives "Rate: 320".
    group->SetStringProperty("UndoPrefix", "Rate");
    Button("Bit Rate Button Group 7 Button")->Click();
    Button("Bit Rate Button Group 7 Button")->Click();
    EXPECT_EQ(undo, (std::vector<std::string>{"Bit Rate: 64", "Rate: 320"})) << "a click on the chosen one: none";
    EXPECT_TRUE(Button("Bit Rate Button Group 7 Button")->IsPressed());
}

TEST_F(CorvelGroups, ABoolGroupMakesAFalseAndATrueButton)
{
    CorvelButtonGroup* group = Group("Button Group bool", "Link Group", "dsp.Link", "Link");
    ASSERT_NE(group, nullptr);
    PixmapButton* const off = Button("Link Group False Button");
    PixmapButton* const on = Button("Link Group True Button");
    ASSERT_NE(off, nullptr);
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(group->GetButton(0), off);
    EXPECT_EQ(group->GetButton(1), on);
    EXPECT_TRUE(off->IsPressed());
    on->Click();
    EXPECT_TRUE(link.GetValue());
    EXPECT_TRUE(on->IsPressed());
    EXPECT_FALSE(off->IsPressed());
    // The button is named "True", yet the undo text calls the same value "On".
    EXPECT_EQ(undo, std::vector<std::string>{"Link: On"});
}

TEST_F(CorvelGroups, WithoutAKeyPathAGroupHasNoButtons)
{
    CorvelButtonGroup* group = Group("Button Group enum", "Idle", nullptr, "Idle");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->GetButtons().empty());
    // Buttons would be children of root too, so a count of 1 proves that none were made.
    EXPECT_EQ(root->GetChildren().size(), 1u) << "the group window alone";
}

TEST_F(CorvelGroups, BindingAnotherParameterLeavesOneButtonPerName)
{
    CorvelButtonGroup* group = Group("Button Group enum", "Choice", "dsp.BitRate", "Choice");
    ASSERT_NE(group, nullptr);
    // Moves a button away from where the group put it, to see whether rebinding keeps the same
    // placing.
    Button("Choice 0 Button")->SetBounds(40, 60, 12, 12);
    group->SetStringProperty("Controller Key Path", "dsp.Mode");
    // Setting the same path twice must not add a second set of buttons.
    group->SetStringProperty("Controller Key Path", "dsp.Mode");
    // Going from eight values to two keeps names 0 and 1 once each and removes 2 to 7.
    for (unsigned int n = 0; n < 8; ++n)
        EXPECT_EQ(WindowsNamed("Choice " + std::to_string(n) + " Button"), n < 2 ? 1 : 0) << n;
    // Rect takes x1, x2, y1, y2 with inclusive ends: 40 + 12 - 1 = 51 and 60 + 12 - 1 = 71.
    EXPECT_EQ(Button("Choice 0 Button")->GetBounds(), Rect(40, 51, 60, 71)) << "the layout's placing stays";
    EXPECT_TRUE(Button("Choice 1 Button")->IsPressed());

    // Only the new parameter answers: the old one no longer moves the buttons.
    bitRate.SetValue(0);
    // Were the group still listening to bitRate, its new value 0 would have pressed button 0
    // instead.
    EXPECT_TRUE(Button("Choice 1 Button")->IsPressed());
    Button("Choice 0 Button")->Click();
    EXPECT_EQ(mode.GetValue(), 0u);
    EXPECT_EQ(bitRate.GetValue(), 0u);
    EXPECT_EQ(undo, std::vector<std::string>{"Choice: Stereo"});
}

}  // namespace
}  // namespace UI
