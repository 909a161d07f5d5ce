/*
 * Plays the property editor with posted keys, clicks and emitted signals, and checks the tool's
 * controls, the edited window and the written files. Each test opens the designed editor, places a
 * fresh "Property Probe" box in the keyed container and presses E to bring up the tool on it. The
 * helpers reach everything through the editor's frame, so they are of use only after the editor
 * has opened. A test that saves a layout sets the override folder before that opening. The
 * fixture's destructor removes the settings the tests may leave.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "controller/PropertyHolder.h"
#include "controller/StyleSheet.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/PropertyEditor.h"
#include "platform/win/EditBox.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "plugin/PluginDefinition.h"
#include "tests/plugin/DesignedEditor.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/ScratchFolder.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/DSPFrame.h"

// The property editor over the product's designed editor, played through the exported entry's
// dispatch: opened by E and by the Design Aid's button, a serialized edit reaching the window,
// and "Save Layout" writing into the override folder that the sandbox registry names.
namespace {

using Element = Quendle::DesignInterface;
using UI::PropertyEditor;

class EditorPropertyEditor : public ::testing::Test {
protected:
    // The body runs before the members are destroyed, so editor.plugin can still give the product
    // code that OverrideValue needs.
    ~EditorPropertyEditor() override
    {
        Util::ConfigFile settings{UI::Canvas::kSettingsKey};
        settings.DeleteValue(OverrideValue());
        settings.DeleteValue(UI::DesignAid::kPropertyEditorVisibleValue);
        // Each name is put together as key, slash, host name, dot and value, such as the one
        // ending in ".Geometry". Removing them keeps one test's window placement from being stored
        // for the next.
        for (const char* value : {"Geometry", "Maximized", "FullScreen"})
            settings.DeleteValue(String("%1/%2.%3")
                                     .Arg(UI::Native::HostWindow::kGeometryKey)
                                     .Arg(UI::DesignAid::kPropertyEditorHostName)
                                     .Arg(value));
    }
    String OverrideValue() const
    {
        return String("ResourceOverridePath.%1").Arg(editor.plugin->Definition().GetProductCode());
    }
    UI::DSPFrame* Frame() const { return editor.Frame(); }
    UI::Design& Design() const { return GetDesign(*Frame()); }
    UI::DesignAid* Aid() const { return Frame()->GetCanvas()->GetDesignAid().get(); }
    // Looked up anew on each call, so no pointer is kept across a closing. It is null without a
    // Design Aid and may be null with one, so the tests assert it after pressing E.
    PropertyEditor* Tool() const { return Aid() != nullptr ? Aid()->GetPropertyEditor() : nullptr; }
    Element* KeyedContainer() const { return PluginTest::KeyedContainer(*Frame()); }

    // Selects the window in the designed frame as a click does.
    void Select(Element* window)
    {
        // Clearing first makes this window the only one selected. The change is then announced
        // both by the notification and by the signal.
        Design().ClearSelection(true);
        Design().AddToSelection(window, true);
        Design().NotifySelectionChanged();
        Design().GetSelectionChangedSignal().Emit();
    }
    // A new window of the layout files' "Box" type, placed in the keyed container as the window
    // maker has design mode place it, and selected so.
    Element* SelectChild()
    {
        Element* const container = KeyedContainer();
        // An ASSERT macro returns no value and so cannot stand in a function that returns a
        // pointer. The expectation records the failure, and the check after it leaves with null.
        EXPECT_NE(container, nullptr);
        if (container == nullptr)
            return nullptr;
        // This only begins the placement; the click completes it, 20 pixels right of and below the
        // container's corner. A container at (100, 50) is clicked at (120, 70).
        Design().BeginPlacement("Box", "Property Probe", container);
        const UI::Point origin = container->GetFramePosition();
        EXPECT_TRUE(editor.Click(origin.x + 20, origin.y + 20));
        const std::vector<Element*>& selection = Design().GetSelection();
        EXPECT_EQ(selection.size(), 1u);
        // The name is checked because the click may have selected some other window, such as the
        // container itself. Callers get the new box or null.
        return selection.size() == 1 && selection.front()->GetName() == "Property Probe" ? selection.front() : nullptr;
    }
    // Whether the row's control is shown (scrolled into view or not).
    bool Shown(UI::Window* control) const
    {
        // A control that the scroll view does not hold counts as not shown.
        const UI::ScrollView::Item* const item = Tool()->GetScrollView()->FindItem(control);
        return item != nullptr && item->visible;
    }
    // The index found in the row names is also the one GetRow takes. A property without a row
    // gives nullopt, which callers must check before using it.
    std::optional<unsigned> RowOf(const char* name) const
    {
        const std::vector<String>& names = Tool()->GetRowNames();
        for (unsigned row = 0; row < names.size(); ++row)
            if (names[row] == name)
                return row;
        return std::nullopt;
    }
    static void Type(UI::SimpleEdit* edit, const std::string& text)
    {
        // The whole entry is queued before EditInline starts, so its input is already waiting: for
        // "201" that is '2', '0', '1' and Return. One message goes out per char, so the text
        // should be plain ASCII.
        for (const char c : text)
            Win::EditBox::PostKeyboardInput(Win::WM_CHAR, static_cast<Win::WPARAM>(c), 0);
        Win::EditBox::PostKeyboardInput(Win::WM_KEYDOWN, Win::EditBox::VK_RETURN, 0);
        edit->EditInline();
    }

    PluginTest::DesignedEditor editor;
};

TEST_F(EditorPropertyEditor, EAndTheDesignAidsButtonOpenTheEditorOnTheSelectedWindow)
{
    ASSERT_TRUE(editor.started);
    ASSERT_TRUE(editor.OpenDesigned());
    Element* const selected = SelectChild();
    ASSERT_NE(selected, nullptr);

    EXPECT_TRUE(editor.PressKey('E'));
    ASSERT_NE(Tool(), nullptr);
    ASSERT_NE(Aid()->GetPropertyEditorHost(), nullptr);
    EXPECT_TRUE(Aid()->GetPropertyEditorHost()->IsVisible());
    // Only as many characters as the name has are compared, so the text may go on after the name.
    EXPECT_EQ(Tool()->GetSelectedWindowText()->GetText().Left(selected->GetName().Length()), selected->GetName());
    EXPECT_FALSE(Tool()->GetRowNames().empty());

    UI::SimplePushButton* const button = Aid()->GetCommandButtons()[UI::DesignAid::kEditPropertiesButton];
    EXPECT_EQ(button->GetCaptionText(), String("Show/hide property editor (E)"));
    // The button toggles. E has left the tool visible, so the first click hides it and the second
    // shows it again.
    button->GetClickedSignal().Emit();
    EXPECT_FALSE(Aid()->GetPropertyEditorHost()->IsVisible());
    button->GetClickedSignal().Emit();
    EXPECT_TRUE(Aid()->GetPropertyEditorHost()->IsVisible());
    EXPECT_EQ(editor.Editor(1), 0);
}

TEST_F(EditorPropertyEditor, ASerializedEditChangesTheWindowAndSaveLayoutWritesItsFile)
{
    ASSERT_TRUE(editor.started);
    TestSupport::ScratchFolder folder{"qx-editor-property-editor"};
    Util::ConfigFile settings{UI::Canvas::kSettingsKey};
    // Set before the editor opens, because the setting is read at the opening. The name needs the
    // plugin's product code, hence the check of started first.
    settings.SetString(OverrideValue(), String(folder.Path().string() + "/"));
    ASSERT_TRUE(editor.OpenDesigned());
    Element* const child = SelectChild();
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(editor.PressKey('E'));
    ASSERT_NE(Tool(), nullptr);

    // A property the window takes from its base value: the serialized edit reaches it.
    Util::PropertyHolder* const holder = child->GetPropertyHolder();
    // The starting state matters: only a property that still follows its base value can show that
    // typing makes it explicit. After "201" it reads 201, is marked explicit and offers its Clear
    // button.
    ASSERT_TRUE(holder->FindProperty("Alpha")->second.followsBaseValue);
    const std::optional<unsigned> row = RowOf("Alpha");
    ASSERT_TRUE(row.has_value());
    Type(Tool()->GetRow(*row).edit, "201");
    EXPECT_EQ(holder->GetUIntProperty("Alpha"), std::optional<unsigned int>(201u));
    EXPECT_TRUE(holder->FindProperty("Alpha")->second.isExplicit);
    EXPECT_TRUE(Shown(Tool()->GetRow(*row).clear));

    // Saving the keyed container writes the file that holds the child.
    Element* const container = KeyedContainer();
    // The selection moves from the child to its container because the container has the layout key
    // that names the file looked for below.
    Select(container);
    EXPECT_TRUE(Tool()->IsOverrideFolderSet());
    ASSERT_TRUE(Tool()->GetSaveLayoutButton()->IsEnabled()) << Tool()->GetSaveToolTip().CString();
    Tool()->GetSaveLayoutButton()->GetClickedSignal().Emit();
    const std::optional<String> key = container->GetLayoutKey();
    ASSERT_TRUE(key.has_value());
    // The file lies under the override folder in the canvas's layout folder and is named after the
    // key: a key "Main" would give "Main.layout" there.
    const std::filesystem::path file =
        folder.Path() / Frame()->GetCanvas()->GetLayoutFolder().CString() / (std::string(key->CString()) + ".layout");
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Finding the child's name and the typed number in the file shows that the new window and its
    // edit went into the saved layout, not just into the open editor.
    EXPECT_NE(text.find(child->GetName().CString()), std::string::npos);
    EXPECT_NE(text.find("201"), std::string::npos) << text;
    EXPECT_EQ(editor.Editor(1), 0);
}

TEST_F(EditorPropertyEditor, ThePictureShowsBothColumnsASwatchAVariableAndAClearButton)
{
    ASSERT_TRUE(editor.started);
    ASSERT_TRUE(editor.OpenDesigned());
    ASSERT_NE(SelectChild(), nullptr);
    // Both variables are in the style sheet before the tool opens; the second is picked from a
    // row's drop-down further down.
    Frame()->GetCanvas()->GetStyleSheet()->SetVariable("accent", "3366CC");
    Frame()->GetCanvas()->GetStyleSheet()->SetVariable("probe tip", "A tip from the style sheet");
    ASSERT_TRUE(editor.PressKey('E'));
    ASSERT_NE(Tool(), nullptr);
    // A saved colour, so its Clear button shows beside the swatch.
    const std::optional<unsigned> row = RowOf("Color");
    ASSERT_TRUE(row.has_value());
    Type(Tool()->GetRow(*row).edit, "CC3322");
    EXPECT_TRUE(Shown(Tool()->GetRow(*row).swatch));
    EXPECT_TRUE(Shown(Tool()->GetRow(*row).clear));
    EXPECT_TRUE(Shown(Tool()->GetRow(*row).variable));
    EXPECT_TRUE(Shown(Tool()->GetRow(*row).liveEdit));
    // A variable in use: its name in the drop-down, its value in the disabled edit.
    const std::optional<unsigned> tip = RowOf("ToolTip");
    ASSERT_TRUE(tip.has_value());
    UI::ComboBox* const variable = Tool()->GetRow(*tip).variable;
    const std::vector<String>& names = variable->GetItemNames();
    const auto named = std::find(names.begin(), names.end(), String("probe tip"));
    ASSERT_NE(named, names.end());
    // CommitSelection takes an index, so the iterator is turned into its distance from the start:
    // the fourth name gives 3. The assertion above rules out the end iterator, whose distance
    // would be one past the last name.
    variable->CommitSelection(static_cast<unsigned int>(named - names.begin()));
    EXPECT_EQ(Tool()->GetRow(*tip).edit->GetText(), String("A tip from the style sheet"));
    EXPECT_FALSE(Tool()->GetRow(*tip).edit->IsEnabled());

    UI::Native::HostWindow* const tool = Aid()->GetPropertyEditorHost();
    UI::Frame* const toolFrame = Tool()->GetFrame();
    auto* const host = dynamic_cast<UI::Native::HostWindowWindows*>(tool);
    ASSERT_NE(host, nullptr);
    for (const float scale : {1.0f, 2.0f}) {
        // The host window's size is in device pixels.
        host->SetDisplayScale(scale);
        // The size grows with the scale so that both pictures show the same layout: 820 by 480 at
        // scale 1 becomes 1640 by 960 at scale 2.
        tool->SetBounds(100, 100, static_cast<int32_t>(820 * scale), static_cast<int32_t>(480 * scale));
        Win::PumpMessages();
        // The resized frame is painted whole before its image is written, so no part of the
        // previous size's picture remains.
        toolFrame->InvalidateRect(nullptr, toolFrame->GetRect(), false);
        toolFrame->Paint(true);
        // The scales are the literals of the loop, so the exact float comparison picks the right
        // name and the second picture does not overwrite the first.
        const std::filesystem::path png =
            TestSupport::PictureFolder() /
            (scale == 1.0f ? "property-editor-over-editor.png" : "property-editor-over-editor@2x.png");
        EXPECT_EQ(host->WritePresentedImage(String(png.string())), std::nullopt);
        EXPECT_TRUE(std::filesystem::exists(png)) << png;
    }
    EXPECT_EQ(editor.Editor(1), 0);
}

}  // namespace
