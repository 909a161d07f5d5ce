/*
 * Tests the I/O meter options panel inside a top window whose layout places and fills it. The
 * fixture connects the layouts' key paths to a real plug-in's parameters, then Build() creates the
 * top window and the panel and loads the top layout, in that order. One test builds without
 * referencing and follows combo box choices into the input meter; the other builds with it and
 * looks at the extra container.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "tests/support/ProductEditor.h"
#include "tests/views/options/OptionsPageHost.h"
#include "ui/controls/ParamView.h"
#include "views/options/IOMeterOptionsDialog.h"
#include "ui/styled/PelluxComboControls.h"

namespace {

using OptionsTest::PageHost;
using UI::IOMeterOptionsDialog;

// The panel as the I/O area's top window holds it: its layout and the container's come from the
// top window's layout, which names the panel.
class IOMeterOptionsPanel : public ::testing::Test {
protected:
    IOMeterOptionsPanel() : page(1130, 240)
    {
        // Must run before Build(), since the controls are bound by key path when the layouts load.
        page.ResolveKeyPaths(&plugin.GetPlugin().GetTransform()->GetDSPSet(), plugin.GetContext());
    }
    // Runs before the members are destroyed, so the windows go while the page and the plug-in they
    // use still exist. If Build() was never called, top is null and the delete does nothing.
    ~IOMeterOptionsPanel() override { delete top; }

    // Call it once per test: a second call would overwrite top, the only pointer the destructor
    // deletes.
    IOMeterOptionsDialog& Build(bool referencing)
    {
        top = new UI::Window(page.frame(), nullptr, String("IO Top"));
        UI::Window::SetParent(top, nullptr, page.frame());
        top->SetBounds(0, 0, 1130, 240);
        auto* panel = new IOMeterOptionsDialog(page.frame(), top, String("IO Meter Options Dialog"), referencing);
        // The one child at this point is the referencing container. The check has to come before
        // the layout load below, which adds the controls.
        EXPECT_TRUE(panel->GetChildren().size() == 1u) << "nothing loaded by the panel itself";
        EXPECT_TRUE(top->LoadLayout(String("Layout_IOMainWindow_Top")));
        return *panel;
    }
    // Looks at direct children that are visible. A set drops duplicates, so a control loaded twice
    // would not show here; the first test counts one by name for that reason.
    static std::set<std::string> VisibleChildNames(const UI::Window& window)
    {
        std::set<std::string> names;
        for (const UI::Window* child : window.GetChildren())
            if (child->IsVisible())
                names.insert(child->GetName().Bytes());
        return names;
    }

    MainTest::ProductEditorPlugin plugin;
    PageHost page;
    UI::Window* top = nullptr;
};

TEST_F(IOMeterOptionsPanel, WithoutReferencingOnlyTheTitleTheDividerAndTheTwoComboBoxesShow)
{
    IOMeterOptionsDialog& panel = Build(false);
    EXPECT_NE(dynamic_cast<UI::Box*>(&panel), nullptr);
    EXPECT_FALSE(panel.GetSaveFlag());
    EXPECT_FALSE(panel.GetReferencingContainer()->GetSaveFlag());
    EXPECT_EQ(panel.GetLayoutKey(), String("Layout_IOMeterOptionsDialog"));
    // Rect takes x1, x2, y1, y2, so this is 204 wide (1117 - 913) and 204 high (232 - 28).
    EXPECT_EQ(panel.GetBounds(), UI::Rect(913, 1117, 28, 232)) << "placed by the top window's layout";
    EXPECT_TRUE(panel.BlocksClicks());
    EXPECT_EQ(VisibleChildNames(panel),
              (std::set<std::string>{"Referencing Container", "Title Text", "Meter Type ComboBox",
                                     "Meter Type ComboBox Label Text", "Source ComboBox", "Source ComboBox Label Text",
                                     "divider"}));
    EXPECT_TRUE(panel.GetReferencingContainer()->GetChildren().empty());
    EXPECT_EQ(panel.GetReferencingContainer()->GetBounds(), UI::Rect(0, 204, 90, 189));
    EXPECT_EQ(panel.FindChild(String("Title Text"))->GetStringProperty("Text"), String("I/O Meter Options"));

    // Both combo boxes bind the input meter's parameters by their key paths.
    DSP::Element* input = plugin.GetPlugin().GetTransform()->GetDSPSet().FindElement(String("Level Meter Input"));
    auto* type = dynamic_cast<UI::PelluxComboBox*>(panel.FindChild(String("Meter Type ComboBox")));
    auto* source = dynamic_cast<UI::PelluxComboBox*>(panel.FindChild(String("Source ComboBox")));
    ASSERT_NE(type, nullptr);
    ASSERT_NE(source, nullptr);
    // Index 6 is the display type that the box then names "Short Term".
    type->CommitSelection(6);
    source->CommitSelection(1);
    EXPECT_EQ(input->GetEnumValue(DSP::kUISide, "Display Type"), 6u);
    EXPECT_EQ(input->GetEnumValue(DSP::kUISide, "Meter Source"), 1u);
    EXPECT_EQ(type->GetDisplayedName(), String("Short Term"));

    // One load: the panel's own constructor loads nothing.
    EXPECT_EQ(std::count_if(panel.GetChildren().begin(), panel.GetChildren().end(),
                            [](const UI::Window* child) { return child->GetName() == String("Meter Type ComboBox"); }),
              1);
}

TEST_F(IOMeterOptionsPanel, WithReferencingTheContainerLoadsItsOwnLayout)
{
    IOMeterOptionsDialog& panel = Build(true);
    // With referencing on, the container has a layout key and children of its own; in the test
    // above it stays empty.
    UI::Window* container = panel.GetReferencingContainer();
    EXPECT_EQ(container->GetLayoutKey(), String("Layout_IOMeterOptionsDialog_ReferencingContainer"));
    EXPECT_EQ(
        VisibleChildNames(*container),
        (std::set<std::string>{
            "Show Reference In Input Meter CheckBox", "CheckBox Show Reference In Input Meter CheckBox Label Text",
            "Show Reference Spectrum CheckBox", "CheckBox Show Reference Spectrum CheckBox Label Text"}));
    // This system has no "Referencing" element: the switches stay on their own parameters.
    auto* replace =
        dynamic_cast<UI::ParamView<bool>*>(container->FindChild(String("Show Reference In Input Meter CheckBox")));
    ASSERT_NE(replace, nullptr);
    // With no element to bind to, the control keeps its own parameter, so it still exists and
    // shows but drives nothing in the plug-in.
    EXPECT_TRUE(replace->IsBoundToOwnParam());
    EXPECT_EQ(container->FindChild(String("Show Reference Spectrum CheckBox"))->GetStringProperty("Label"),
              String("Show reference spectrum"));
}

}  // namespace
