/*
 * Exercises the rows of the property editor: windows are selected, values are typed or chosen in a
 * row's controls, and the windows' stored properties are compared with what the rows show. A row
 * has a serialized and a live column; an edit in the first also marks the property as saved, while
 * one in the second just sets the value in use. The rows are a fixed pool that is refilled when
 * the selection changes, so tests look a row up by its property name. Style sheet entries and
 * extra properties are put in place before the selection that should show them.
 */
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/Trackable.h"
#include "tests/design/PropertyEditorTest.h"
#include "ui/controls/Button.h"
#include "ui/controls/Knob.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Color.h"
#include "ui/core/HostWindow.h"

// The property editor's rows: both columns from the edited windows' property holders, applying
// values through the property-type registry, variables and clearing.
namespace {

using DesignTest::PropertyEditorScene;
using UI::PropertyEditor;
using UI::Window;

using PropertyEditorRows = PropertyEditorScene;

TEST_F(PropertyEditorRows, TheEditorIsTheRootOfAGreyToolFrameInItsOwnHostWindow)
{
    PropertyEditor* const editor = Open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetName(), String(PropertyEditor::kWindowName));
    UI::Native::HostWindow* const host = Aid()->GetPropertyEditorHost();
    EXPECT_EQ(host->GetTitle(), String("Property Editor"));
    EXPECT_TRUE(host->GetOptions().toolWindow);
    EXPECT_TRUE(host->GetOptions().resizable);
    EXPECT_FALSE(host->GetOptions().minimizeBox);
    EXPECT_FALSE(host->GetOptions().maximizeBox);
    // The 600 x 500 client area centred on (400, 400), which may shrink to 200 x 200.
    EXPECT_EQ(host->GetClientOrigin(), UI::Point(100, 150));
    UI::Frame* const tool = editor->GetFrame();
    EXPECT_EQ(tool->GetWidth(), 600);
    EXPECT_EQ(tool->GetHeight(), 500);
    EXPECT_EQ(host->GetSizeLimits().minWidth, 200);
    EXPECT_EQ(host->GetSizeLimits().minHeight, 200);
    EXPECT_EQ(tool->GetRootWindow(), editor);
    EXPECT_EQ(tool->GetBackgroundColor(), UI::ColorFromRGB(221, 221, 221));
    EXPECT_TRUE(GetDesign(*tool).IsDesignExcluded());
    // Row 95 is the last of the 96 in the pool. Its controls exist before anything is selected,
    // and their names end in the row's index.
    EXPECT_EQ(editor->GetRow(95).label->GetName(), String("Property Edit Label 95"));
    EXPECT_EQ(editor->GetRow(0).liveCombo->GetName(), String("Live Property ComboBox 0"));
}

TEST_F(PropertyEditorRows, OneWindowIsNamedWithItsReadableClass)
{
    auto* const knob = new UI::Knob(frame, panel, "Gain Knob");
    PropertyEditor* const editor = Open();
    EXPECT_EQ(editor->GetSelectedWindowText()->GetText(), String(PropertyEditor::kNoSelectionText));
    EXPECT_TRUE(editor->GetRowNames().empty());
    // Without a selection this text stays hidden; it is meant for selected windows that share no
    // property.
    EXPECT_FALSE(editor->GetNoPropertiesText()->IsVisible());

    Select({knob});
    EXPECT_EQ(editor->GetSelectedWindowText()->GetText(), String("Gain Knob  (Type: UI::Knob)"));
    EXPECT_TRUE(editor->GetSelectedWindowText()->IsVisible());
    EXPECT_FALSE(editor->GetWindowsComboBox()->IsVisible());
    EXPECT_TRUE(RowOf("Color").has_value());
}

// The drop-down lists the windows in the order of selection, here B, A, C, after an entry for all
// of them. That first entry is the one chosen at the start, so an edit reaches every selected
// window until another is picked.
TEST_F(PropertyEditorRows, SeveralWindowsAreEditedTogetherOrOneByOneThroughTheDropDown)
{
    PropertyEditor* const editor = Open();
    Select({b, a, c});
    UI::ComboBox* const windows = editor->GetWindowsComboBox();
    EXPECT_TRUE(windows->IsVisible());
    EXPECT_FALSE(editor->GetSelectedWindowText()->IsVisible());
    EXPECT_EQ(windows->GetItemNames(),
              (std::vector<String>{"All selected windows (3)", "Window B", "Window A", "Window C"}));
    EXPECT_EQ(windows->GetSelection(), std::optional<unsigned int>(0u));
    EXPECT_EQ(windows->GetWidth(), windows->GetPreferredWidth());

    Type(Controls("ToolTip").edit, "shared");
    for (Window* window : {a, b, c})
        EXPECT_EQ(window->GetStringProperty("ToolTip"), String("shared"));

    // Picking one window narrows the edits to it: b and c keep "shared" from the step before.
    Choose(windows, "Window A");
    Type(Controls("ToolTip").edit, "only a");
    EXPECT_EQ(a->GetStringProperty("ToolTip"), String("only a"));
    EXPECT_EQ(b->GetStringProperty("ToolTip"), String("shared"));
    EXPECT_EQ(c->GetStringProperty("ToolTip"), String("shared"));
}

// The marker stands in for a value when the windows disagree. It must not be written back, and
// accepting an empty text over it must not wipe the two captions either.
TEST_F(PropertyEditorRows, DifferingValuesShowTheMixedMarkerAndAreNeverApplied)
{
    a->AddStringProperty("Caption", "String", String("one"));
    b->AddStringProperty("Caption", "String", String("two"));
    PropertyEditor* const editor = Open();
    Select({a, b});
    // An ellipsis in square brackets, written as its UTF-8 bytes so that the test does not depend
    // on the encoding of the source file.
    EXPECT_EQ(Serialized("Caption"), String("[\xE2\x80\xA6]"));
    EXPECT_EQ(Live("Caption"), String("[\xE2\x80\xA6]"));

    int changes = 0;
    Trackable watcher;
    Aid()->PropertiesChanged.Connect(watcher, [&] { ++changes; });
    Type(Controls("Caption").edit, "");
    // Passing no value makes the editor work from the row's own control, as an accepted entry
    // does. The count staying at 0 shows that no change was announced.
    editor->ApplyValue(Row("Caption"), std::nullopt, PropertyEditor::Serialized);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(a->GetStringProperty("Caption"), String("one"));
    EXPECT_EQ(b->GetStringProperty("Caption"), String("two"));
    EXPECT_FALSE(IsSaved(a, "Caption"));
}

// With a, b and c selected, "Common" is in all three with one type and gets a row. "Two Of Three"
// is missing from c, and "Two Types" is an Int in c but a String in the others, so both are left
// out.
TEST_F(PropertyEditorRows, OnlyPropertiesThatEveryEditedWindowHasWithOneTypeGetARow)
{
    a->AddStringProperty("Common", "String", String("x"));
    b->AddStringProperty("Common", "String", String("x"));
    c->AddStringProperty("Common", "String", String("x"));
    a->AddStringProperty("Two Of Three", "String", String("x"));
    b->AddStringProperty("Two Of Three", "String", String("x"));
    a->AddStringProperty("Two Types", "String", String("1"));
    b->AddStringProperty("Two Types", "String", String("1"));
    c->AddIntProperty("Two Types", "Int", 1);
    Open();
    Select({a, b, c});
    EXPECT_TRUE(RowOf("Common").has_value());
    EXPECT_FALSE(RowOf("Two Of Three").has_value());
    EXPECT_FALSE(RowOf("Two Types").has_value());
    EXPECT_EQ(Serialized("Common"), String("x"));
}

// A window whose design interface offers no property holder.
class NoHolder : public Window::DesignInterface {
public:
    using Window::DesignInterface::DesignInterface;
    // Null means that there is nothing to edit in this window; the editor has to treat it as an
    // empty list of properties.
    Util::PropertyHolder* GetPropertyHolder() const override { return nullptr; }
};

// Tells three states apart: common properties show the rows, a selection without any shows the
// text in their place, and no selection at all shows the scroll view with its rows hidden.
TEST_F(PropertyEditorRows, ASelectionWithoutCommonPropertiesSaysSoAndHidesTheRows)
{
    Window* const bare = Child(panel, "Bare", 200, 10, 20, 20);
    bare->SetDesignInterface(std::make_unique<NoHolder>(bare));
    PropertyEditor* const editor = Open();
    Select({a});
    EXPECT_TRUE(editor->GetScrollView()->IsVisible());
    EXPECT_FALSE(editor->GetNoPropertiesText()->IsVisible());

    Select({bare});
    EXPECT_TRUE(editor->GetRowNames().empty());
    EXPECT_TRUE(editor->GetNoPropertiesText()->IsVisible());
    EXPECT_FALSE(editor->GetScrollView()->IsVisible());
    // Applying to a row beyond the shown ones does nothing.
    editor->ApplyValue(0, String("x"), PropertyEditor::Serialized);

    Select({});
    EXPECT_EQ(editor->GetSelectedWindowText()->GetText(), String(PropertyEditor::kNoSelectionText));
    EXPECT_TRUE(editor->GetRowNames().empty());
    EXPECT_FALSE(editor->GetNoPropertiesText()->IsVisible());
    EXPECT_TRUE(editor->GetScrollView()->IsVisible());
    EXPECT_FALSE(Shown(editor->GetRow(0).label));
    // A hidden row still exists, so its text has to be emptied as well or the last window's value
    // would linger in it.
    EXPECT_EQ(editor->GetRow(0).edit->GetText(), String(""));
}

TEST_F(PropertyEditorRows, MoreThanTheRowPoolShowsTheFirstNinetySixInByteOrder)
{
    // These 120 exceed the pool even before the window's built-in properties are counted.
    for (int i = 0; i < 120; ++i)
        a->AddIntProperty(String("P%1").Arg(static_cast<int32_t>(i), 10, 3), "Int", i);
    PropertyEditor* const editor = Open();
    Select({a});
    const std::vector<String>& names = editor->GetRowNames();
    ASSERT_EQ(names.size(), PropertyEditor::kRowCount);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // Upper-case names sort before the "P" names, lower-case after them.
    EXPECT_EQ(names.front(), String("Alpha"));
    // The list is cut at its end. "Alpha" and other names sort ahead and take up places, so the
    // last of the P names cannot fit.
    EXPECT_FALSE(RowOf("P119").has_value());
    // The height follows the rows shown, not the number of properties found.
    EXPECT_EQ(editor->GetScrollView()->GetContentSize().height, 96 * PropertyEditor::kRowHeight);
}

TEST_F(PropertyEditorRows, AnEnumerationShowsADropDownThatKeepsItsSelectionForAnUnknownValue)
{
    PropertyEditor* const editor = Open();
    Select({a});
    // The reference can be kept over the edits below: the window's list of properties does not
    // change, so Cursor stays in the same row.
    const auto& row = Controls("Cursor");
    EXPECT_TRUE(Shown(row.combo));
    EXPECT_FALSE(Shown(row.edit));
    EXPECT_EQ(row.combo->GetItemNames().front(), String("Arrow"));
    EXPECT_EQ(Serialized("Cursor"), String("Arrow"));

    Choose(row.combo, "Hand");
    EXPECT_EQ(Serialized("Cursor"), String("Hand"));
    EXPECT_EQ(Live("Cursor"), String("Hand"));
    EXPECT_TRUE(IsSaved(a, "Cursor"));

    // A text that names no value converts to nothing: the selection stays.
    editor->ApplyValue(Row("Cursor"), String("Nonsense"), PropertyEditor::Serialized);
    EXPECT_EQ(Serialized("Cursor"), String("Hand"));
}

// The window gets its class through the row, not in advance. The class's tool tip must then reach
// the window and the live column without a new selection.
TEST_F(PropertyEditorRows, EditingTheClassAppliesTheStyleSheetAgain)
{
    Sheet().SetClassProperty("Loud", "ToolTip", "String", "from the class");
    Open();
    Select({a});
    EXPECT_EQ(Serialized("ToolTip"), String(""));
    Type(Controls("Class").edit, "Loud");
    EXPECT_EQ(a->GetStringProperty("ToolTip"), String("from the class"));
    EXPECT_EQ(Serialized("Class"), String("Loud"));
    EXPECT_EQ(Live("ToolTip"), String("from the class"));
}

TEST_F(PropertyEditorRows, AnEditAcceptedAfterTheSelectionChangedIsDropped)
{
    a->AddStringProperty("Caption", "String", String("a's"));
    b->AddStringProperty("Caption", "String", String("b's"));
    PropertyEditor* const editor = Open();
    Select({a});
    // The pointer outlives the change of selection because the row's controls are reused, not
    // rebuilt.
    UI::SimpleEdit* const edit = Controls("Caption").edit;
    // The inline entry opens on a; while it is open the user selects b, then accepts.
    edit->editStarted.Emit();
    Select({b});
    edit->SetText(String("typed"));
    editor->ApplyValue(Row("Caption"), std::nullopt, PropertyEditor::Serialized);
    EXPECT_EQ(a->GetStringProperty("Caption"), String("a's"));
    EXPECT_EQ(b->GetStringProperty("Caption"), String("b's"));
    // The typed text must also vanish from the row, which now shows the value of b.
    EXPECT_EQ(Serialized("Caption"), String("b's"));
}

// The order matters. The live edit to 9 comes first and cuts the property loose from its
// serialized value, so the later 12 is saved and shown in the left column while the window goes on
// using 9. The clear button is visible just while the property is saved.
TEST_F(PropertyEditorRows, SerializedEditsSaveAndLiveEditsOnlySet)
{
    a->AddIntProperty("Size", "Int", 4);
    Open();
    Select({a});
    EXPECT_FALSE(Shown(Controls("Size").clear));

    Type(Controls("Size").liveEdit, "9");
    EXPECT_EQ(a->GetIntProperty("Size"), 9);
    EXPECT_FALSE(IsSaved(a, "Size"));
    EXPECT_FALSE(Shown(Controls("Size").clear));

    Type(Controls("Size").edit, "12");
    EXPECT_TRUE(IsSaved(a, "Size"));
    EXPECT_TRUE(Shown(Controls("Size").clear));
    // The live edit detached the property: the serialized text changes, the value in use stays.
    EXPECT_EQ(Serialized("Size"), String("12"));
    EXPECT_EQ(Live("Size"), String("9"));
    EXPECT_EQ(a->GetIntProperty("Size"), 9);

    // Texts that do not convert change nothing, and the refresh shows the value kept.
    Type(Controls("Size").edit, "twelve");
    Type(Controls("Size").liveEdit, "nine");
    EXPECT_EQ(Serialized("Size"), String("12"));
    EXPECT_EQ(Live("Size"), String("9"));
}

// The counterpart of the test above: without a live edit before it, the serialized 7 reaches the
// window and the live column too.
TEST_F(PropertyEditorRows, ASerializedEditOfAFollowingPropertyChangesTheWindowToo)
{
    a->AddIntProperty("Size", "Int", 4);
    Open();
    Select({a});
    Type(Controls("Size").edit, "7");
    EXPECT_EQ(a->GetIntProperty("Size"), 7);
    EXPECT_EQ(Live("Size"), String("7"));
}

// A bound property takes its value from the variable, so the row's edit and clear button are
// disabled and the swatch is hidden. Choosing "[NONE]" drops the reference and applies the style
// sheet again: the colour becomes 0A0B0C from the class "Tinted", it does not stay at 112233.
TEST_F(PropertyEditorRows, AVariableBindsUntilNoneGivesTheStyleSheetValueBack)
{
    Sheet().SetVariable("accent", "112233");
    Sheet().SetVariable("base", "445566");
    Sheet().SetClassProperty("Tinted", "Color", "Color", "0A0B0C");
    a->SetClassList("Class", Util::PropertyHolder::ClassList(String("Tinted")));
    Open();
    Select({a});
    const auto& row = Controls("Color");
    EXPECT_EQ(row.variable->GetItemNames(), (std::vector<String>{"[NONE]", "accent", "base"}));
    EXPECT_EQ(row.variable->GetDisplayedName(), String("[NONE]"));

    Choose(row.variable, "accent");
    EXPECT_EQ(a->GetColor(), UI::ColorFromRGB(0x11, 0x22, 0x33));
    EXPECT_EQ(Serialized("Color"), String("112233"));
    EXPECT_EQ(row.variable->GetDisplayedName(), String("accent"));
    EXPECT_FALSE(row.edit->IsEnabled());
    EXPECT_FALSE(row.clear->IsEnabled());
    EXPECT_FALSE(Shown(row.swatch));
    // The binding is kept as text beside the converted value. The iterator is used unchecked in
    // the next line, which is why this is a fatal assertion.
    ASSERT_TRUE(a->FindProperty("Color")->second.sourceText.IsValid());
    EXPECT_EQ(a->FindProperty("Color")->second.sourceText.value, String("var(accent)"));

    Choose(row.variable, "[NONE]");
    EXPECT_FALSE(a->FindProperty("Color")->second.sourceText.IsValid());
    EXPECT_EQ(a->GetColor(), UI::ColorFromRGB(0x0A, 0x0B, 0x0C));
    EXPECT_TRUE(row.edit->IsEnabled());
    EXPECT_TRUE(Shown(row.swatch));
}

// The reference is stored only if the variable's text converts to the property's type. Here it
// does not, so the old colour stays and the drop-down falls back to "[NONE]".
TEST_F(PropertyEditorRows, AVariableWhoseValueDoesNotConvertLeavesTheValueWithoutReference)
{
    Sheet().SetVariable("broken", "not a colour");
    a->SetColorProperty(0xFF010203u);
    Open();
    Select({a});
    Choose(Controls("Color").variable, "broken");
    EXPECT_EQ(a->GetColor(), 0xFF010203u);
    EXPECT_FALSE(a->FindProperty("Color")->second.sourceText.IsValid());
    EXPECT_EQ(Controls("Color").variable->GetDisplayedName(), String("[NONE]"));
}

// What clear does depends on the style sheet. It has a Color for the class "Tinted", so that
// property returns to 0A0B0C and is no longer saved. It has nothing for Size, so there is no value
// to return to, and 8 stays and remains saved.
TEST_F(PropertyEditorRows, ClearGivesTheStyleValueBackOrKeepsAPropertyTheSheetLacksSaved)
{
    Sheet().SetClassProperty("Tinted", "Color", "Color", "0A0B0C");
    a->SetClassList("Class", Util::PropertyHolder::ClassList(String("Tinted")));
    a->AddIntProperty("Size", "Int", 4);
    PropertyEditor* const editor = Open();
    Select({a});
    Type(Controls("Color").edit, "FFFFFF");
    Type(Controls("Size").edit, "8");
    // Without this the check after the click could pass for a property that had not been saved in
    // the first place.
    ASSERT_TRUE(IsSaved(a, "Color"));

    editor->GetRow(Row("Color")).clear->GetClickedSignal().Emit();
    EXPECT_FALSE(IsSaved(a, "Color"));
    EXPECT_EQ(Serialized("Color"), String("0A0B0C"));
    EXPECT_FALSE(Shown(Controls("Color").clear));

    editor->GetRow(Row("Size")).clear->GetClickedSignal().Emit();
    EXPECT_TRUE(IsSaved(a, "Size"));
    EXPECT_TRUE(Shown(Controls("Size").clear));
    EXPECT_EQ(a->GetIntProperty("Size"), 8);
}

// Compares the scroll view's children by address, so replacing a control with an equal new one
// would normally be noticed too.
TEST_F(PropertyEditorRows, SelectionChangesCreateAndDeleteNoWindow)
{
    a->AddStringProperty("Caption", "String", String("x"));
    PropertyEditor* const editor = Open();
    std::set<const Window*> before;
    for (const Window* child : editor->GetScrollView()->GetChildren())
        before.insert(child);
    // The sizes go 1, 3, 0, 1, 2, so that rows have to be filled, emptied and filled again.
    for (const std::vector<Window*>& selection : std::vector<std::vector<Window*>>{{a}, {a, b, c}, {}, {c}, {b, a}}) {
        Select(selection);
        std::set<const Window*> now;
        for (const Window* child : editor->GetScrollView()->GetChildren())
            now.insert(child);
        EXPECT_EQ(now, before);
    }
}

// The long name forces a wide label column, and the other rows have to follow it.
TEST_F(PropertyEditorRows, RowsLineUpInColumnsWithTheTitlesAboveThem)
{
    a->AddStringProperty("A rather long property name", "String", String("a value"));
    PropertyEditor* const editor = Open();
    Select({a});
    const auto& first = editor->GetRow(0);
    const auto& second = editor->GetRow(1);
    EXPECT_EQ(first.label->GetBounds().x1, 0);
    // Neighbouring controls share one pixel column: a label 120 wide covers 0 to 119, and the edit
    // starts at 119.
    EXPECT_EQ(first.edit->GetBounds().x1, first.label->GetWidth() - 1);
    EXPECT_EQ(second.edit->GetBounds().x1, first.edit->GetBounds().x1);
    EXPECT_EQ(editor->GetScrollView()->FindItem(second.label)->position.y, PropertyEditor::kRowHeight);
    EXPECT_GT(first.liveEdit->GetBounds().x1, first.variable->GetBounds().x2);
    const UI::Rect& view = editor->GetScrollView()->GetBounds();
    EXPECT_EQ(editor->GetSerializedTitle()->GetBounds().y2, view.y1 - 1);
    // The row's bounds are relative to the scroll view's content and the title's to the editor,
    // hence the added view.x1.
    EXPECT_EQ(editor->GetLiveTitle()->GetBounds().x1, view.x1 + first.liveEdit->GetBounds().x1 + 20);
    // Both edges belong to the rectangle, so its width is the difference plus one.
    EXPECT_EQ(view.x2 - view.x1 + 1, editor->GetWidth() - 20);
}

}  // namespace
