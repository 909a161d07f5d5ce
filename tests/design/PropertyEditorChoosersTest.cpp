/*
 * Drives the property editor's choosers by emitting the click signals of a row's buttons and
 * answering the menu or file dialog with a script. Results are read back from the window's
 * property, from the row's text and swatch, and from the record of what is saved. The fixture
 * hangs a small tree of keys on the canvas under "dsp", which the menus walk. Scripts stay
 * installed until they are replaced or cleared, so they must be set before the click that opens a
 * menu or dialog.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/KeyValueCoding.h"
#include "controller/ParamConfigFileStorage.h"
#include "controller/ParamTypes.h"
#include "design/ColorPicker.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Menu.h"
#include "tests/design/PropertyEditorTest.h"
#include "tests/support/ScratchFolder.h"
#include "ui/controls/Button.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/core/HostWindow.h"
#include "ui/platform/Menu.h"

// The property editor's value choosers: the colour swatch with the picker, the key-path and
// value-reporter menus and the image browse.
namespace {

using UI::PropertyEditor;
using UI::Window;

// The tree holds pointers to the fixture's own members. One reporter sits below "Stereo Imager"
// beside a plain text, and "Empty" holds nothing but a text, so a menu has both something to offer
// and something to leave out.
class PropertyEditorChoosers : public DesignTest::PropertyEditorScene {
protected:
    PropertyEditorChoosers()
    {
        // The casts fix the type stored in the any. A boost::any gives its value back only under
        // the exact type it was stored with, so a pointer to the derived class would not be found
        // as a KVCObject pointer.
        imager.SetValueForKey("Band 1 Width Percent", boost::any(static_cast<Controller::KVCObject*>(&width)));
        imager.SetValueForKey("Label", boost::any(String("not a reporter")));
        dsp.SetValueForKey("Stereo Imager", boost::any(static_cast<Controller::KeyValueCoding*>(&imager)));
        empty.SetValueForKey("Label", boost::any(String("nothing to bind")));
        dsp.SetValueForKey("Empty", boost::any(static_cast<Controller::KeyValueCoding*>(&empty)));
        canvas->AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
    }
    ~PropertyEditorChoosers() override
    {
        // Scripts may refer to locals of a finished test, so they go first. The tree is taken off
        // the canvas here because the members it points to are destroyed right after this body,
        // while the canvas belongs to the base and lives on.
        Win::SetPopupMenuScript(nullptr);
        Win::SetFileDialogScript(nullptr);
        canvas->RemoveKeyValueCodingChild("dsp");
    }

    UI::ColorPicker& Picker() { return *Editor()->GetColorPicker(); }
    UI::Native::HostWindow& PickerHost() { return *Editor()->GetColorPickerHost(); }
    // The user's own change in the picker, as its controls report it.
    void UserPicks(uint32_t color) { Picker().SetColor(color, true); }
    // Reads the fill of the row's swatch button; 0 means that no fill is set.
    uint32_t Swatch(const char* name) const
    {
        return Controls(name).swatch->GetUIntProperty(UI::PushButton::kFillColor).value_or(0);
    }
    // The next popup menu chooses the item reached through the texts.
    void ChooseInMenu(const std::vector<std::u16string>& path)
    {
        // The path is copied into the script, so the caller's list may be a temporary. The same
        // answer is given to later menus until another script is set.
        Win::SetPopupMenuScript(
            [path](const Win::PopupMenuRequest& request) { return Win::FindMenuCommand(request.menu, path); });
    }

    Controller::FloatParamMemory width{50.0f, value_range<float>(0.0f, 100.0f)};
    Controller::KeyValueCodingMap imager;
    Controller::KeyValueCodingMap empty;
    Controller::KeyValueCodingMap dsp;
};

TEST_F(PropertyEditorChoosers, AClickOnASwatchAloneChangesNoWindow)
{
    a->AssignUIntProperty("Color", 0xFF102030u);
    PropertyEditor* const editor = Open();
    Select({a});
    int changes = 0;
    Trackable watcher;
    // Counts the notifications from here on, so the setup above is not included.
    Aid()->PropertiesChanged.Connect(watcher, [&] { ++changes; });
    Controls("Color").swatch->GetClickedSignal().Emit();
    EXPECT_TRUE(editor->IsPicking());
    EXPECT_TRUE(PickerHost().IsVisible());
    EXPECT_EQ(Picker().GetColor(), 0xFF102030u);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(IsSaved(a, "Color"));
    EXPECT_EQ(a->GetColor(), 0xFF102030u);

    // A refresh while picking shows the row's colour in the picker and applies nothing either.
    a->AssignUIntProperty("Color", 0xFF405060u);
    // The picker follows the row while a pick is open. That must not come back as an edit, or a
    // mere refresh would mark the property as saved.
    editor->RefreshColumn(PropertyEditor::Serialized);
    EXPECT_EQ(Picker().GetColor(), 0xFF405060u);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(IsSaved(a, "Color"));
}

TEST_F(PropertyEditorChoosers, CancelGivesTheSwatchTheEditAndThePropertyTheColourOfTheClick)
{
    a->AssignUIntProperty("Color", 0xFF102030u);
    PropertyEditor* const editor = Open();
    Select({a});
    Controls("Color").swatch->GetClickedSignal().Emit();
    // A change by the user is applied at once, before accept: the window, the swatch, the text and
    // the saved mark all follow. The text leaves out the opaque alpha, so 0xFFA0B0C0 reads A0B0C0.
    UserPicks(0xFFA0B0C0u);
    EXPECT_EQ(a->GetColor(), 0xFFA0B0C0u);
    EXPECT_EQ(Swatch("Color"), 0xFFA0B0C0u);
    EXPECT_EQ(Serialized("Color"), String("A0B0C0"));
    EXPECT_TRUE(IsSaved(a, "Color"));

    // The colour to return to is the one at the moment of the click, and it has to reach the
    // window, the swatch and the text alike.
    Picker().GetCancelButton()->GetClickedSignal().Emit();
    EXPECT_FALSE(editor->IsPicking());
    EXPECT_FALSE(PickerHost().IsVisible());
    EXPECT_EQ(a->GetColor(), 0xFF102030u);
    EXPECT_EQ(Swatch("Color"), 0xFF102030u);
    EXPECT_EQ(Serialized("Color"), String("102030"));
}

TEST_F(PropertyEditorChoosers, AfterAcceptACloseRequestOfThePickerAppliesNothingMore)
{
    PropertyEditor* const editor = Open();
    Select({a});
    Controls("Color").swatch->GetClickedSignal().Emit();
    UserPicks(0xFF00FF00u);
    Picker().GetAcceptButton()->GetClickedSignal().Emit();
    EXPECT_FALSE(editor->IsPicking());
    EXPECT_EQ(a->GetColor(), 0xFF00FF00u);

    int changes = 0;
    Trackable watcher;
    Aid()->PropertiesChanged.Connect(watcher, [&] { ++changes; });
    // Set without the flag that UserPicks passes. The blue differs from the accepted green, so the
    // check below would notice if the close request applied the picker's colour or brought back
    // the earlier one.
    Picker().SetColor(0xFF0000FFu);
    PickerHost().CloseRequested.Emit();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(a->GetColor(), 0xFF00FF00u);
}

TEST_F(PropertyEditorChoosers, ACancelledPickOnDisagreeingWindowsGivesEachItsOwnColourBack)
{
    a->AssignUIntProperty("Color", 0xFF110000u);
    b->AssignUIntProperty("Color", 0xFF002200u);
    c->AssignUIntProperty("Color", 0xFF000033u);
    Open();
    Select({a, b, c});
    // The row shows an ellipsis in brackets when the selected windows do not agree, so it has no
    // single colour to hand to the picker.
    EXPECT_EQ(Serialized("Color"), String("[\xE2\x80\xA6]"));
    Controls("Color").swatch->GetClickedSignal().Emit();
    EXPECT_EQ(a->GetColor(), 0xFF110000u) << "the swatch's leftover colour is not written";
    UserPicks(0xFF777777u);
    for (Window* window : {a, b, c})
        EXPECT_EQ(window->GetColor(), 0xFF777777u);

    // One remembered colour would not do here: each window gets its own back, its saved mark is
    // gone too, and the row shows disagreement again.
    Picker().GetCancelButton()->GetClickedSignal().Emit();
    EXPECT_EQ(a->GetColor(), 0xFF110000u);
    EXPECT_EQ(b->GetColor(), 0xFF002200u);
    EXPECT_EQ(c->GetColor(), 0xFF000033u);
    for (Window* window : {a, b, c})
        EXPECT_FALSE(IsSaved(window, "Color"));
    EXPECT_EQ(Serialized("Color"), String("[\xE2\x80\xA6]"));
}

TEST_F(PropertyEditorChoosers, AValueReporterBindsThePropertyByItsKeyPath)
{
    a->AddFloatProperty("Width", "Float", 0.0f);
    PropertyEditor* const editor = Open();
    Select({a});
    ChooseInMenu({u"dsp", u"Stereo Imager", u"Band 1 Width Percent"});
    Controls("Width").reporter->GetClickedSignal().Emit();
    // The keys are joined with dots and wrapped in $react(), and spaces inside a key are kept. The
    // property takes the reporter's current value, 50, as soon as it is bound.
    EXPECT_EQ(Serialized("Width"), String("$react(dsp.Stereo Imager.Band 1 Width Percent)"));
    EXPECT_EQ(a->GetFloatProperty("Width"), 50.0f);
    // The property follows the parameter without the editor; the live column is refreshed
    // separately before it is read.
    width.SetValue(75.0f);
    EXPECT_EQ(a->GetFloatProperty("Width"), 75.0f);
    editor->RefreshColumn(PropertyEditor::Live);
    // Compares the first two characters, so the number of decimals shown is left open.
    EXPECT_EQ(Live("Width").Left(2), String("75"));
}

TEST_F(PropertyEditorChoosers, TheKeyPathMenuAppliesThePathAsItStandsAndAsksThePropertysTest)
{
    // Only float reporters name something this property can follow.
    const Util::PropertyHolder::PropertyHandle added = a->AddStringProperty("Source", "KeyPath", String(""));
    // The test gets the raw value found in the tree. The pointer form of any_cast gives null for
    // another type instead of throwing, so texts and nested maps are turned down quietly.
    added.entry->valueTest = [](const boost::any& value) {
        const auto* object = boost::any_cast<Controller::KVCObject*>(&value);
        return object != nullptr && dynamic_cast<Controller::FloatParam*>(*object) != nullptr;
    };
    PropertyEditor* const editor = Open();
    Select({a});
    EXPECT_TRUE(Shown(Controls("Source").keyPath));
    ChooseInMenu({u"dsp", u"Stereo Imager", u"Band 1 Width Percent"});
    Controls("Source").keyPath->GetClickedSignal().Emit();
    // Unlike the reporter button, this one stores the bare path without $react().
    EXPECT_EQ(a->GetStringProperty("Source"), String("dsp.Stereo Imager.Band 1 Width Percent"));

    // What the menu offers: the accepted reporter, no item for the text beside it, and no submenu
    // for a child without accepted values.
    std::vector<std::u16string> offered;
    Win::SetPopupMenuScript([&](const Win::PopupMenuRequest& request) {
        // A lookup that gives 0 means that the menu has no such item. The script itself returns 0
        // as well, which closes the menu without changing the property.
        for (const auto& path :
             std::vector<std::vector<std::u16string>>{{u"dsp", u"Stereo Imager", u"Band 1 Width Percent"},
                                                      {u"dsp", u"Stereo Imager", u"Label"},
                                                      {u"dsp", u"Empty", u"Label"}})
            if (Win::FindMenuCommand(request.menu, path) != 0)
                offered.push_back(path.back());
        return 0u;
    });
    Controls("Source").keyPath->GetClickedSignal().Emit();
    EXPECT_EQ(offered, std::vector<std::u16string>{u"Band 1 Width Percent"});

    // With a test that refuses every value the menu is still made but has no items; without an
    // object to walk there is no menu at all.
    const auto menu = editor->BuildKeyValueMenu(
        &dsp, Row("Source"), String("dsp"), [](const boost::any&) { return false; },
        [](const String& path) { return path; });
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->GetItems().empty());
    EXPECT_EQ(editor->BuildKeyValueMenu(nullptr, 0, String(""), nullptr, nullptr), nullptr);
}

struct NameCase {
    const char* path;
    const char* overrideFolder;
    const char* root;
    const char* name;
};

TEST(PropertyEditorImageNames, ChosenImagesBecomeNamesBelowTheOverrideFolder)
{
    const NameCase cases[] = {
        {"d:/res/UI/png/Knob/knob.png", "D:/Res/", "", "UI/png/Knob/knob.png"},
        {"D:/Res/Skin/knob.png", "d:/res/", "skin/", "knob.png"},
        // Outside the folder: after the root and its separator, or whole without a root.
        {"/other/Skin/knob.png", "D:/Res/", "Skin", "knob.png"},
        {"/other/UI/png/knob.png", "D:/Res/", "", "/other/UI/png/knob.png"},
        {"/other/UI/png/knob.png", "", "", "/other/UI/png/knob.png"},
    };
    for (const NameCase& item : cases)
        EXPECT_EQ(PropertyEditor::ResourceNameFromPath(item.path, item.overrideFolder, item.root), String(item.name))
            << item.path;
}

TEST_F(PropertyEditorChoosers, ABrowsedImageBecomesTheResourceName)
{
    TestSupport::ScratchFolder folder{"qx-property-editor-image"};
    const std::filesystem::path knob = folder.Path() / "UI" / "png" / "Knob";
    std::filesystem::create_directories(knob);
    // The content is no real image. The file only has to exist for the dialog, as the test is
    // about the name made from its path.
    std::ofstream(knob / "knob.png") << "png";
    canvas->GetResourceOverrideSetting()->SetValue(String(folder.Path().string() + "/"));
    a->AddStringProperty("Picture", "Image", String("old.png"));
    Open();
    Select({a});
    EXPECT_TRUE(Shown(Controls("Picture").browse));
    std::u16string title;
    Win::SetFileDialogScript([&](Win::FileDialog& dialog) {
        // The title may be null in the request, and a string must not be built from a null
        // pointer.
        title = dialog.GetRequest().lpstrTitle != nullptr ? std::u16string(dialog.GetRequest().lpstrTitle) : u"";
        const std::string text = knob.string();
        dialog.OpenFolder(std::u16string(text.begin(), text.end()));
        dialog.SetFileName(u"knob.png");
        dialog.PressOk();
    });
    Controls("Picture").browse->GetClickedSignal().Emit();
    EXPECT_EQ(title, u"Select an image file");
    // The scratch folder is the override folder, so its part of the path is dropped and the rest,
    // with forward slashes, becomes the name.
    EXPECT_EQ(a->GetStringProperty("Picture"), String("UI/png/Knob/knob.png"));
    EXPECT_TRUE(IsSaved(a, "Picture"));

    // A cancelled dialog must leave the name from the first browse untouched.
    Win::SetFileDialogScript([](Win::FileDialog& dialog) { dialog.Cancel(); });
    Controls("Picture").browse->GetClickedSignal().Emit();
    EXPECT_EQ(a->GetStringProperty("Picture"), String("UI/png/Knob/knob.png"));
    canvas->GetResourceOverrideSetting()->SetValue(String(""));
}

}  // namespace
