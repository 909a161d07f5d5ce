/*
 * Drives the upper part of the property editor through its own controls: windows are selected, a
 * layout key is typed or browsed for, buttons are clicked, and captions, tool tips, enabled states
 * and saved files are compared. The fixture builds on the scene from PropertyEditorTest.h, which
 * supplies the canvas, its windows and helpers such as Open, Select and Type. It adds a scratch
 * folder that becomes the canvas's override folder once UseOverrideFolder is called; saving is
 * possible after that and with a key in place. The conversion from a chosen path to a key is
 * tested separately, from a table and without a scene.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/ParamConfigFileStorage.h"
#include "platform/win/CommonDialogs.h"
#include "tests/design/PropertyEditorTest.h"
#include "tests/support/ScratchFolder.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/Text.h"

// The upper part of the property editor: parent, layout key and save mode, browsing for a layout
// file, reloading and saving it.
namespace {

using UI::PropertyEditor;
using UI::Window;

// Copies each char into one char16_t without decoding, so the text passed in must be ASCII.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

class PropertyEditorLayout : public DesignTest::PropertyEditorScene {
protected:
    // The script is not stored in the fixture and may hold references to a test's locals. Removing
    // it here also covers a test that ended early at a fatal assertion.
    ~PropertyEditorLayout() override { Win::SetFileDialogScript(nullptr); }

    // The editor listens to this setting, so the call works before Open as well as with the editor
    // already open.
    void UseOverrideFolder() { canvas->GetResourceOverrideSetting()->SetValue(String(folder.Path().string() + "/")); }
    // A slash in the key becomes a subfolder: "Panels/Main" gives UI/Layout/Panels/Main.layout
    // below the scratch folder.
    std::filesystem::path LayoutFile(const std::string& key) const
    {
        return folder.Path() / "UI" / "Layout" / (key + ".layout");
    }
    // The user empties the key edit and accepts it.
    static void ClearKey(UI::SimpleEdit* edit)
    {
        // The start signal has to come first, because a commit counts for the selection on which
        // the entry was begun.
        edit->editStarted.Emit();
        edit->SetText(String(""));
        edit->editCommitted.Emit();
    }
    // A window without the property gives an empty string, so a missing tool tip and an empty one
    // compare alike.
    static String ToolTip(const Window* window) { return window->GetStringProperty("ToolTip").value_or(String()); }
    // A file that cannot be opened reads as an empty string, so check that it exists before
    // judging its text.
    std::string Read(const std::filesystem::path& path) const
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TestSupport::ScratchFolder folder{"qx-property-editor-layout"};
};

// The button has three states: disabled without a selection, naming the parent of a child window,
// and "none" for the root, which has no parent.
TEST_F(PropertyEditorLayout, TheParentButtonNamesTheCommonParent)
{
    PropertyEditor* const editor = Open();
    EXPECT_FALSE(editor->GetParentButton()->IsEnabled());
    EXPECT_EQ(editor->GetSaveToolTip(), String("No Window selected"));

    Select({a});
    EXPECT_EQ(editor->GetParentButton()->GetCaptionText(), String("Select Parent: Main Panel"));
    EXPECT_TRUE(editor->GetParentButton()->IsEnabled());
    // The button grows with its caption and keeps at least 10 pixels beyond it: a caption 120 wide
    // needs a button of 130 or more.
    EXPECT_GE(editor->GetParentButton()->GetWidth(),
              static_cast<int32_t>(editor->GetParentButton()->GetCaptionWidth()) + 10);

    Select({root});
    EXPECT_EQ(editor->GetParentButton()->GetCaptionText(), String("Select Parent: none"));

    // Clicking it selects the parent, and the editor follows.
    Select({a});
    editor->GetParentButton()->GetClickedSignal().Emit();
    EXPECT_EQ(Design().GetSelection(), std::vector<DesignTest::Element*>{E(panel)});
    // The type follows the name in this text. "Main Panel" has ten characters, so Left(10)
    // compares the name alone.
    EXPECT_EQ(editor->GetSelectedWindowText()->GetText().Left(10), String("Main Panel"));
}

// The panel is the parent of a, so selecting both gives two windows with different parents. The
// override folder is set first, so that a missing folder cannot be the reason for the disabled
// save button.
TEST_F(PropertyEditorLayout, WindowsWithDifferentParentsCannotBeKeyedOrSaved)
{
    UseOverrideFolder();
    PropertyEditor* const editor = Open();
    Select({a, panel});
    EXPECT_EQ(editor->GetParentButton()->GetCaptionText(), String("Multiple parents"));
    EXPECT_FALSE(editor->GetParentButton()->IsEnabled());
    EXPECT_EQ(editor->GetLayoutKeyEdit()->GetText(), String(""));
    EXPECT_FALSE(editor->GetLayoutKeyEdit()->IsEnabled());
    EXPECT_FALSE(editor->GetSaveLayoutButton()->IsEnabled());
    EXPECT_EQ(ToolTip(editor->GetSaveLayoutButton()), String("Cannot Save layout with multiple windows selected"));
}

// Key and designer mode change together: typing a key sets mode 2, emptying it sets mode 0. Mode 0
// reads "Save", which is not the "Save children only" the window began with.
TEST_F(PropertyEditorLayout, AKeySwitchesTheSaveModeAndClearingItSwitchesBack)
{
    UseOverrideFolder();
    PropertyEditor* const editor = Open();
    Select({a});
    EXPECT_EQ(editor->GetDynamicLayoutText()->GetText(), String("Dynamic layout: Save children only"));
    EXPECT_FALSE(editor->GetSaveLayoutButton()->IsEnabled());
    EXPECT_EQ(ToolTip(editor->GetSaveLayoutButton()), String("Set Layout Key to save layout file"));

    Type(editor->GetLayoutKeyEdit(), "Panels/A");
    EXPECT_EQ(E(a)->GetLayoutKey(), std::optional<String>(String("Panels/A")));
    EXPECT_EQ(E(a)->GetDesignerMode(), 2u);
    EXPECT_EQ(editor->GetDynamicLayoutText()->GetText(), String("Dynamic layout: Save children separately"));
    EXPECT_EQ(ToolTip(editor->GetDynamicLayoutText()),
              String("This window serializes its children's geometries to a different layout file than its own."));
    EXPECT_TRUE(editor->GetLoadLayoutButton()->IsEnabled());
    EXPECT_TRUE(editor->GetSaveLayoutButton()->IsEnabled());
    EXPECT_EQ(ToolTip(editor->GetSaveLayoutButton()), String("Save Layout File"));

    // The flag is set on the window directly, so the window is selected again to have the editor
    // read it.
    a->SetCreatedByLayout(true);
    Select({a});
    EXPECT_EQ(editor->GetDynamicLayoutText()->GetText(),
              String("Dynamic layout: Save children separately : Created From Layout"));
    EXPECT_TRUE(editor->GetReparentButton()->IsEnabled());
    EXPECT_EQ(ToolTip(editor->GetReparentButton()), String("Reparent the chosen windows"));

    ClearKey(editor->GetLayoutKeyEdit());
    // Accepts a key that was removed as well as one that is present but empty.
    EXPECT_TRUE(E(a)->GetLayoutKey().value_or(String("")).IsEmpty());
    EXPECT_EQ(E(a)->GetDesignerMode(), 0u);
    EXPECT_EQ(editor->GetDynamicLayoutText()->GetText(), String("Dynamic layout: Save : Created From Layout"));
    EXPECT_FALSE(editor->GetLoadLayoutButton()->IsEnabled());
    EXPECT_FALSE(editor->GetSaveLayoutButton()->IsEnabled());
}

// The entry begins on a and is committed on b. Neither window may receive the text, and the edit
// goes back to showing b's empty key.
TEST_F(PropertyEditorLayout, AKeyTypedBeforeTheSelectionChangedIsDropped)
{
    PropertyEditor* const editor = Open();
    Select({a});
    editor->GetLayoutKeyEdit()->editStarted.Emit();
    Select({b});
    editor->GetLayoutKeyEdit()->SetText(String("Late"));
    editor->CommitLayoutKey();
    EXPECT_FALSE(E(a)->GetLayoutKey().has_value());
    EXPECT_FALSE(E(b)->GetLayoutKey().has_value());
    EXPECT_EQ(editor->GetLayoutKeyEdit()->GetText(), String(""));
}

TEST_F(PropertyEditorLayout, SavingNeedsTheOverrideFolder)
{
    PropertyEditor* const editor = Open();
    Select({a});
    Type(editor->GetLayoutKeyEdit(), "Panels/A");
    EXPECT_FALSE(editor->GetSaveLayoutButton()->IsEnabled());
    EXPECT_EQ(ToolTip(editor->GetSaveLayoutButton()), String(PropertyEditor::kNoFolderToolTip));

    // No new selection is made here: the button has to follow the setting itself, in both
    // directions.
    UseOverrideFolder();
    EXPECT_TRUE(editor->GetSaveLayoutButton()->IsEnabled());
    canvas->GetResourceOverrideSetting()->SetValue(String(""));
    EXPECT_FALSE(editor->GetSaveLayoutButton()->IsEnabled());
}

// Builds the editor directly on a second canvas instead of through Open, since the scene's canvas
// does have the setting.
TEST_F(PropertyEditorLayout, ACanvasWithoutNameHasNoOverrideFolderToSaveTo)
{
    UI::Canvas bare{String("UI/Layout")};
    auto* const toolFrame = new UI::Frame(&bare, UI::Point(0, 0), UI::Rect(0, 199, 0, 199), "Bare Tool Frame");
    auto* const editor = new PropertyEditor(toolFrame, nullptr);
    EXPECT_FALSE(editor->IsOverrideFolderSet());
    EXPECT_FALSE(editor->GetSaveLayoutButton()->IsEnabled());
    EXPECT_EQ(ToolTip(editor->GetSaveLayoutButton()), String(PropertyEditor::kNoFolderToolTip));
    EXPECT_EQ(editor->GetSelectedWindowText()->GetText(), String(PropertyEditor::kNoSelectionText));
    // The frame was created on the local canvas, so it has to go before that canvas leaves scope.
    delete toolFrame;
}

TEST_F(PropertyEditorLayout, DifferentSaveModesDisableReparenting)
{
    PropertyEditor* const editor = Open();
    // Set before the selection, so that the editor finds two differing modes when it compares a
    // and b.
    E(b)->SetDesignerMode(4);
    Select({a, b});
    EXPECT_EQ(editor->GetDynamicLayoutText()->GetText(), String("Multiple dynamic layouts"));
    EXPECT_FALSE(editor->GetReparentButton()->IsEnabled());
    EXPECT_EQ(ToolTip(editor->GetReparentButton()),
              String("Select one or more dynamically created windows to reparent them"));
}

// One row of the table below: the three inputs that vary and the key expected from them. The
// layout folder is the same for every row and is passed in the call.
struct KeyCase {
    const char* path;
    const char* overrideFolder;
    const char* root;
    const char* key;
};

TEST(PropertyEditorLayoutKeys, ChosenFilesBecomeKeysBelowTheOverrideAndLayoutFolders)
{
    // In the first row "C:/Res/" matches "c:/res/" despite the letter case, which leaves
    // "UI/Layouts/Panels/Main.layout"; dropping the layout folder and the ending gives
    // "Panels/Main". The second row is not below the layout folder and so keeps "Other".
    const KeyCase cases[] = {
        {"c:/res/UI/Layouts/Panels/Main.layout", "C:/Res/", "", "Panels/Main"},
        {"c:/res/Other/Main.layout", "C:/Res/", "", "Other/Main"},
        // The layout folder is compared with its letter case.
        {"c:/res/ui/layouts/Main.layout", "C:/Res/", "", "ui/layouts/Main"},
        // Outside the override folder, without an image root, the cleaned path stays whole.
        {"/elsewhere/UI/Layouts/Main.layout", "C:/Res/", "", "/elsewhere/UI/Layouts/Main"},
        {"/elsewhere/./x/../Main.layout", "", "", "/elsewhere/Main"},
        // With a root, the text after it and its separator.
        {"/elsewhere/Skin/Panels/Main.layout", "", "Skin", "Panels/Main"},
        {"C:/Res/Skin/UI/Layouts/Main.layout", "c:/res/", "Skin/", "Main"},
        // Only a final ".layout" goes.
        {"C:/Res/UI/Layouts/Main.LAYOUT", "C:/Res/", "", "Main.LAYOUT"},
    };
    for (const KeyCase& item : cases)
        EXPECT_EQ(PropertyEditor::LayoutKeyFromPath(item.path, item.overrideFolder, item.root, "UI/Layouts"),
                  String(item.key))
            << item.path;
}

TEST_F(PropertyEditorLayout, ABrowsedLayoutFileSetsTheKey)
{
    UseOverrideFolder();
    std::filesystem::create_directories(LayoutFile("Panels"));
    std::ofstream(LayoutFile("Panels/Main")) << "\n";
    PropertyEditor* const editor = Open();
    Select({a});
    std::u16string proposed;
    // Plays the user while the click below has the dialog open. The proposed folder is read first,
    // because OpenFolder moves the dialog away from it.
    Win::SetFileDialogScript([&](Win::FileDialog& dialog) {
        proposed = dialog.GetFolder();
        dialog.OpenFolder(Wide((folder.Path() / "UI" / "Layout" / "Panels").string()));
        dialog.SetFileName(u"Main.layout");
        dialog.PressOk();
    });
    editor->GetBrowseLayoutButton()->GetClickedSignal().Emit();
    EXPECT_EQ(E(a)->GetLayoutKey(), std::optional<String>(String("Panels/Main")));
    EXPECT_EQ(E(a)->GetDesignerMode(), 2u);
    EXPECT_FALSE(proposed.empty());

    // A cancelled dialog changes nothing.
    Win::SetFileDialogScript([](Win::FileDialog& dialog) { dialog.Cancel(); });
    editor->GetBrowseLayoutButton()->GetClickedSignal().Emit();
    EXPECT_EQ(E(a)->GetLayoutKey(), std::optional<String>(String("Panels/Main")));
}

// The key belongs to the panel while its child a is selected, so saving has to climb from a to the
// nearest window with a key and write that file.
TEST_F(PropertyEditorLayout, SavingAChildWritesTheFileOfItsKeyedAncestorWithTheEditedProperty)
{
    UseOverrideFolder();
    a->AddIntProperty("Size", "Int", 4);
    // Windows start saved by code; this one writes its own entry with its properties.
    E(a)->SetDesignerMode(0);
    PropertyEditor* const editor = Open();
    Select({panel});
    Type(editor->GetLayoutKeyEdit(), "Panels/Main");
    Select({a});
    Type(Controls("Size").edit, "13");
    Sheet().SetVariable("accent", "112233");
    // The variable was added after a had been selected; selecting again lets the row's drop-down
    // offer it.
    Select({a});
    Choose(Controls("Color").variable, "accent");
    editor->SaveLayoutFile();
    // A file named after a itself would mean that the search for the keyed ancestor was skipped.
    EXPECT_FALSE(std::filesystem::exists(LayoutFile("Window A")));
    ASSERT_TRUE(std::filesystem::exists(LayoutFile("Panels/Main")));
    const std::string text = Read(LayoutFile("Panels/Main"));
    EXPECT_NE(text.find("Window A"), std::string::npos);
    EXPECT_NE(text.find("13"), std::string::npos) << text;
    // The file has to hold the reference to the variable, not just the colour it currently stands
    // for.
    EXPECT_NE(text.find("var(accent)"), std::string::npos) << text;
}

// The click does not move the window itself: it leaves the edited windows in design mode's list of
// windows to reparent.
TEST_F(PropertyEditorLayout, ReparentingHandsTheEditedWindowsToDesignMode)
{
    PropertyEditor* const editor = Open();
    a->SetCreatedByLayout(true);
    Select({a});
    editor->GetReparentButton()->GetClickedSignal().Emit();
    EXPECT_EQ(Design().GetWindowsToReparent(), std::vector<DesignTest::Element*>{E(a)});
}

}  // namespace
