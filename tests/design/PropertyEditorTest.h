#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/PropertyHolder.h"
#include "controller/StyleSheet.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/PropertyEditor.h"
#include "tests/design/DesignScene.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/SimpleEdit.h"

namespace DesignTest {

// The property editor over the designed main frame: a panel with three children, design mode on
// and the editor open through the Design Aid.
class PropertyEditorScene : public DesignScene {
protected:
    PropertyEditorScene()
    {
        root->SetBounds(0, 0, 400, 300);
        panel = Child(root, "Main Panel", 0, 0, 300, 200);
        a = Child(panel, "Window A", 10, 10, 40, 20);
        b = Child(panel, "Window B", 60, 10, 40, 20);
        c = Child(panel, "Window C", 110, 10, 40, 20);
        // The sheet converts its class values through the canvas's registry.
        EXPECT_TRUE(Sheet().AddPropertiesFromJSONString(String(R"({ "Variables": {}, "Classes": [] })"),
                                                        &canvas->GetPropertyTypeRegistry()));
    }

    UI::PropertyEditor* Open()
    {
        DesignOn();
        Aid()->ShowPropertyEditor();
        return Editor();
    }
    UI::PropertyEditor* Editor() const { return Aid()->GetPropertyEditor(); }

    // The user's selection in the designed frame, in this order.
    void Select(const std::vector<UI::Window*>& windows)
    {
        UI::Design& design = Design();
        design.ClearSelection(true);
        for (UI::Window* window : windows)
            design.AddToSelection(E(window), true);
        design.NotifySelectionChanged();
        design.GetSelectionChangedSignal().Emit();
    }

    // The shown row of the property; none when it has no row.
    std::optional<unsigned> RowOf(const char* name) const
    {
        const std::vector<String>& names = Editor()->GetRowNames();
        for (unsigned row = 0; row < names.size(); ++row)
            if (names[row] == name)
                return row;
        return std::nullopt;
    }
    unsigned Row(const char* name) const
    {
        const std::optional<unsigned> row = RowOf(name);
        EXPECT_TRUE(row.has_value()) << name;
        return row.value_or(0);
    }
    const UI::PropertyEditor::RowControls& Controls(const char* name) const { return Editor()->GetRow(Row(name)); }
    bool Shown(UI::Window* control) const
    {
        const UI::ScrollView::Item* item = Editor()->GetScrollView()->FindItem(control);
        return item != nullptr && item->visible;
    }
    // What a column shows for the property: its edit's text, or its drop-down's caption.
    String Serialized(const char* name) const
    {
        const auto& row = Controls(name);
        return Shown(row.edit) ? row.edit->GetText() : row.combo->GetDisplayedName();
    }
    String Live(const char* name) const
    {
        const auto& row = Controls(name);
        return Shown(row.liveEdit) ? row.liveEdit->GetText() : row.liveCombo->GetDisplayedName();
    }

    // The user opens the edit, types the text and presses Enter.
    static void Type(UI::SimpleEdit* edit, const std::string& text)
    {
        TypeInline(text);
        edit->EditInline();
    }
    // The user chooses the item of the drop-down by its name.
    static void Choose(UI::ComboBox* combo, const char* item)
    {
        const std::vector<String>& names = combo->GetItemNames();
        for (unsigned index = 0; index < names.size(); ++index)
            if (names[index] == item) {
                combo->CommitSelection(index);
                return;
            }
        ADD_FAILURE() << "no item " << item;
    }

    static bool IsSaved(UI::Window* window, const char* name)
    {
        const Util::PropertyHolder::Property* property = window->FindProperty(name);
        return property != nullptr && property->second.isExplicit;
    }
    Util::StyleSheet& Sheet() { return *canvas->GetStyleSheet(); }

    UI::Window* panel = nullptr;
    UI::Window* a = nullptr;
    UI::Window* b = nullptr;
    UI::Window* c = nullptr;
};

}  // namespace DesignTest
