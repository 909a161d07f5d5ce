#include "design/PropertyEditor.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "controller/KeyValueCoding.h"
#include "controller/ParamConfigFileStorage.h"
#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"
#include "design/ColorPicker.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/PropertyEditorParts.h"
#include "design/ToolWindow.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Color.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/graphics/Font.h"
#include "ui/platform/FileDialogs.h"
#include "ui/platform/Menu.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace UI {

using PropertyEditorParts::kBlack;
using PropertyEditorParts::kButtonSize;
using PropertyEditorParts::SameText;
using PropertyEditorParts::SetToolTip;

// --- The selection and the rows -------------------------------------------------------------------------------

void PropertyEditor::OnSelectionChanged()
{
    const std::vector<Element*> selection =
        GetDesignAid() != nullptr ? GetDesignAid()->GetSelection() : std::vector<Element*>();
    if (selection.empty()) {
        selectedWindowText_->SetText(String(kNoSelectionText));
    } else if (selection.size() == 1) {
        const std::string type = Quendle::ReadableTypeName(selection.front()->GetTypeInfo());
        String text = selection.front()->GetName() + "  (Type: ";
        if (!type.empty())
            text += String(std::string(type));
        selectedWindowText_->SetText(text + ")");
    } else {
        std::vector<String> items{String("All selected windows (%1)").Arg(static_cast<uint32_t>(selection.size()))};
        for (const Element* window : selection)
            items.push_back(window->GetName());
        windowsCombo_->SetItemNames(std::move(items));
        windowsCombo_->SetSelection(0u);
        windowsCombo_->SetSize(windowsCombo_->GetPreferredWidth(), windowsCombo_->GetHeight());
    }
    selectedWindowText_->SetVisible(selection.size() < 2);
    windowsCombo_->SetVisible(selection.size() >= 2);
    RefreshColumn(Serialized);
    RefreshColumn(Live);
}

std::vector<PropertyEditor::Element*> PropertyEditor::GetEditedWindows() const
{
    if (GetDesignAid() == nullptr)
        return {};
    const std::vector<Element*>& selection = GetDesignAid()->GetSelection();
    if (selection.size() < 2)
        return selection;
    const std::optional<unsigned int> chosen = windowsCombo_->GetSelection();
    if (!chosen)
        return {selection.front()};
    if (*chosen == 0)
        return selection;
    if (*chosen <= selection.size())
        return {selection[*chosen - 1]};
    return {selection.front()};
}

PropertyEditor::PropertyMap PropertyEditor::BuildPropertyMap(Column column) const
{
    PropertyMap map;
    Canvas* const canvas = GetCanvas();
    if (canvas == nullptr)
        return map;
    const Util::PropertySerializer& registry = canvas->GetPropertyTypeRegistry();
    const std::shared_ptr<Util::StyleSheet>& sheet = canvas->GetStyleSheet();
    bool first = true;
    for (const Element* window : GetEditedWindows()) {
        const Util::PropertyHolder* const holder = window->GetPropertyHolder();
        if (holder == nullptr)
            continue;
        for (const Util::PropertyHolder::Property& property : holder->GetProperties()) {
            const Util::PropertyHolder::Entry& entry = property.second;
            PropertyRow row;
            if (property.first == Util::PropertyHolder::kClassPropertyName) {
                row.type = String(Util::PropertyHolder::kClassPropertyName);
                const boost::any& held = column == Serialized ? entry.baseValue : entry.value;
                if (const auto* list = boost::any_cast<Util::PropertyHolder::ClassList>(&held))
                    row.text = Util::PropertyHolder::ClassListText(*list);
                row.saved = column == Serialized && entry.isExplicit;
            } else if (column == Serialized) {
                row.type = entry.typeName.IsValid() ? entry.typeName.value : String("");
                row.saved = entry.isExplicit;
                String name;
                String typeName;
                String text;
                registry.SerializePropertyEntry(property, name, typeName, text);
                if (!text.IsNull())
                    row.text = text;
                if (entry.sourceText.IsValid() && Util::StyleSheet::IsVariableReference(entry.sourceText.value)) {
                    row.variableRef = entry.sourceText.value;
                    if (sheet) {
                        const checked_value<String> resolved = sheet->ResolveValue(entry.sourceText.value);
                        if (resolved.IsValid())
                            row.text = resolved.value;
                    }
                }
            } else {
                row.type = entry.typeName.IsValid() ? entry.typeName.value : String("");
                if (entry.typeName.IsValid()) {
                    const std::optional<String> text = registry.SerializeValue(row.type, entry.value, boost::any());
                    if (text && !text->IsNull())
                        row.text = *text;
                }
            }
            row.displayType = entry.typeName.IsValid() ? entry.typeName.value : row.type;

            const auto found = map.find(property.first);
            if (found == map.end()) {
                if (first) {
                    row.count = 1;
                    map.emplace(property.first, std::move(row));
                }
                continue;
            }
            PropertyRow& merged = found->second;
            if (!SameText(merged.type, row.type))
                continue;
            if (!SameText(merged.text, row.text))
                merged.text = String(kMixedText);
            if (!SameText(merged.variableRef, row.variableRef))
                merged.variableRef = String(kMixedText);
            merged.saved = row.saved;
            ++merged.count;
        }
        first = false;
    }
    return map;
}

void PropertyEditor::RefreshColumn(Column column)
{
    Canvas* const canvas = GetCanvas();
    const PropertyMap map = BuildPropertyMap(column);
    std::vector<String> variables{String(kNoVariableText)};
    if (canvas != nullptr && canvas->GetStyleSheet()) {
        for (const auto& variable : canvas->GetStyleSheet()->GetVariables())
            variables.push_back(variable.first);
        std::sort(variables.begin() + 1, variables.end());
    }
    rowNames_.clear();
    rowTypes_.clear();
    if (column == Serialized)
        hasValueButtons_ = false;
    const size_t editedCount = GetEditedWindows().size();

    // Every move and visibility change below would lay out all the pool's items.
    scrollView_->SuspendLayout();
    unsigned row = 0;
    for (auto it = map.begin(); it != map.end() && row < kRowCount; ++it) {
        const PropertyRow& property = it->second;
        if (property.count != editedCount)
            continue;
        RowControls& controls = rows_[row];
        rowNames_.push_back(it->first);
        rowTypes_.push_back(property.type);
        controls.label->SetText(String("%1 (%2)").Arg(it->first).Arg(property.displayType));
        scrollView_->SetContentVisible(controls.label, true);

        const Util::PropertySerializer::AdvancedTypeRegistrationInfo* const info =
            canvas != nullptr ? canvas->GetPropertyTypeRegistry().FindType(property.type) : nullptr;
        const auto* const enumeration =
            info != nullptr ? std::get_if<Util::PropertySerializer::DesignAidEnumInfo>(&info->designAid) : nullptr;
        const bool keyPathTest =
            info != nullptr && std::holds_alternative<Util::PropertySerializer::DesignAidKVCPathInfo>(info->designAid);
        SimpleEdit* const edit = column == Serialized ? controls.edit : controls.liveEdit;
        ComboBox* const combo = column == Serialized ? controls.combo : controls.liveCombo;
        if (enumeration != nullptr) {
            if (combo->GetItemNames() != enumeration->valueNames)
                combo->SetItemNames(enumeration->valueNames);
            if (SameText(property.text, String(kMixedText))) {
                combo->SetSelection(std::nullopt);
                combo->SetNoSelectionText(property.text);
            } else {
                combo->SetNoSelectionText(String(""));
                const auto& names = enumeration->valueNames;
                const auto match = std::find_if(names.begin(), names.end(),
                                                [&](const String& n) { return SameText(n, property.text); });
                if (match != names.end())
                    combo->SetSelection(static_cast<unsigned int>(match - names.begin()));
            }
            scrollView_->SetContentVisible(edit, false);
            scrollView_->SetContentVisible(combo, true);
        } else {
            edit->SetText(property.text);
            scrollView_->SetContentVisible(edit, true);
            scrollView_->SetContentVisible(combo, false);
        }
        SetToolTip(edit, edit->GetText());

        if (column == Serialized) {
            ComboBox* const variable = controls.variable;
            if (variable->GetItemNames() != variables)
                variable->SetItemNames(variables);
            bool variableInUse = false;
            if (property.variableRef.IsEmpty()) {
                variable->SetNoSelectionText(String(""));
                variable->SetSelection(0u);
                edit->SetEnabled(true);
                combo->SetEnabled(true);
            } else if (SameText(property.variableRef, String(kMixedText))) {
                variable->SetSelection(std::nullopt);
                variable->SetNoSelectionText(property.variableRef);
            } else {
                variableInUse = true;
                const String name = Util::StyleSheet::GetVariableName(property.variableRef);
                const auto match = std::find_if(variables.begin(), variables.end(),
                                                [&](const String& n) { return SameText(n, name); });
                if (match != variables.end())
                    variable->SetSelection(static_cast<unsigned int>(match - variables.begin()));
                edit->SetEnabled(false);
                combo->SetEnabled(false);
                controls.clear->SetEnabled(false);
            }
            scrollView_->SetContentVisible(variable, true);

            if (variableInUse) {
                for (Window* button : {static_cast<Window*>(controls.swatch), static_cast<Window*>(controls.browse),
                                       static_cast<Window*>(controls.keyPath), static_cast<Window*>(controls.reporter)})
                    scrollView_->SetContentVisible(button, false);
            } else {
                if (SameText(property.type, String("Color"))) {
                    hasValueButtons_ = true;
                    const checked_value<uint32_t> color = ColorFromString(property.text);
                    if (color.IsValid()) {
                        controls.swatch->SetUIntProperty(PushButton::kFillColor, color.value);
                        scrollView_->SetContentVisible(controls.swatch, true);
                        if (picking_ && pickingRow_ == row && colorPickerHost_ && colorPickerHost_->IsVisible())
                            ShowInPicker(color.value);
                    }
                } else {
                    scrollView_->SetContentVisible(controls.swatch, false);
                }
                const bool keyPath = SameText(property.displayType, String("KeyPath"));
                if (keyPath)
                    hasValueButtons_ = true;
                scrollView_->SetContentVisible(controls.keyPath, keyPath || keyPathTest);
                scrollView_->SetContentVisible(controls.reporter, true);
                const bool image = SameText(property.displayType, String("Image"));
                if (image)
                    hasValueButtons_ = true;
                scrollView_->SetContentVisible(controls.browse, image);
                controls.clear->SetEnabled(true);
            }
            scrollView_->SetContentVisible(controls.clear, property.saved);
        } else {
            edit->SetEnabled(true);
            combo->SetEnabled(true);
        }
        ++row;
    }

    const unsigned shown = row;
    scrollView_->SetContentSize(scrollView_->GetWidth(), static_cast<int32_t>(shown) * kRowHeight);
    LayoutRows(static_cast<unsigned>(map.size()));
    for (unsigned rest = shown; rest < kRowCount; ++rest) {
        RowControls& controls = rows_[rest];
        controls.label->SetText(String(""));
        controls.edit->SetText(String(""));
        controls.liveEdit->SetText(String(""));
        for (Window* window : {static_cast<Window*>(controls.label), static_cast<Window*>(controls.edit),
                               static_cast<Window*>(controls.combo), static_cast<Window*>(controls.clear),
                               static_cast<Window*>(controls.variable), static_cast<Window*>(controls.swatch),
                               static_cast<Window*>(controls.keyPath), static_cast<Window*>(controls.reporter),
                               static_cast<Window*>(controls.browse), static_cast<Window*>(controls.liveEdit),
                               static_cast<Window*>(controls.liveCombo)})
            scrollView_->SetContentVisible(window, false);
    }
    scrollView_->Relayout();

    const bool selected = GetDesignAid() != nullptr && !GetDesignAid()->GetSelection().empty();
    noPropertiesText_->SetVisible(selected && shown == 0);
    scrollView_->SetVisible(!selected || shown > 0);
    UpdateLayoutSection();
}

void PropertyEditor::ApplyValue(unsigned row, std::optional<String> text, Column column)
{
    if (GetDesignAid() == nullptr || GetDesignAid()->GetSelection().empty() || row >= rowNames_.size())
        return;
    Canvas* const canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    const std::vector<Element*> windows = GetEditedWindows();
    const String name = rowNames_[row];
    const String type = rowTypes_[row];
    const RowControls& controls = rows_[row];
    SimpleEdit* const edit = column == Serialized ? controls.edit : controls.liveEdit;
    ComboBox* const combo = column == Serialized ? controls.combo : controls.liveCombo;

    String value;
    if (text) {
        value = *text;
    } else if (scrollView_->FindItem(edit) != nullptr && scrollView_->FindItem(edit)->visible) {
        if (windows != editStartWindows_) {
            RefreshColumn(column);
            return;
        }
        value = edit->GetText();
    } else {
        const std::optional<String> chosen = combo->GetSelectedItemName();
        if (!chosen)
            return;
        value = *chosen;
    }
    if (SameText(value, String(kMixedText)))
        return;

    const Util::PropertySerializer& registry = canvas->GetPropertyTypeRegistry();
    Design* const design = LiveDesign();
    for (Element* const window : windows) {
        if (design != nullptr)
            design->InvalidateSelectionFrame(window);
        Util::PropertyHolder* const holder = window->GetPropertyHolder();
        if (holder == nullptr)
            continue;
        if (column == Serialized) {
            DeferredSignalEmit changed = registry.DeserializeProperty(*holder, name, type, value);
            changed.Emit();
        } else if (std::optional<Util::PropertyDeserializationResult> parsed = registry.Deserialize(type, value)) {
            holder->SetPropertyValueByName(name, std::move(parsed->value));
        }
        if (name == Util::PropertyHolder::kClassPropertyName)
            holder->UpdatePropertiesFromStyleSheet();
        if (design != nullptr)
            design->InvalidateSelectionFrame(window);
        if (GetDesignAid() != nullptr)
            GetDesignAid()->PropertiesChanged.Emit();
    }
    RefreshColumn(column);
}

void PropertyEditor::ApplyValueAndRefreshLive(unsigned row, std::optional<String> text)
{
    ApplyValue(row, std::move(text), Serialized);
    RefreshColumn(Live);
}

void PropertyEditor::ApplyVariable(unsigned row, std::optional<String> name)
{
    if (GetDesignAid() == nullptr || GetDesignAid()->GetSelection().empty() || row >= rowNames_.size())
        return;
    Canvas* const canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    const String property = rowNames_[row];
    const String type = rowTypes_[row];
    String variable;
    if (name) {
        variable = *name;
    } else {
        const std::optional<String> chosen = rows_[row].variable->GetSelectedItemName();
        if (!chosen)
            return;
        variable = *chosen;
    }
    if (SameText(variable, String(kMixedText)))
        return;

    const Util::PropertySerializer& registry = canvas->GetPropertyTypeRegistry();
    const std::shared_ptr<Util::StyleSheet>& sheet = canvas->GetStyleSheet();
    Design* const design = LiveDesign();
    for (Element* const window : GetEditedWindows()) {
        Util::PropertyHolder* const holder = window->GetPropertyHolder();
        if (holder == nullptr)
            continue;
        if (design != nullptr)
            design->InvalidateSelectionFrame(window);
        if (SameText(variable, String(kNoVariableText))) {
            holder->ClearPropertySourceText(property);
            // The binding had made the property saved; without the reference it takes the style
            // sheet's value, which only an unsaved property receives. One the sheet has no value
            // for keeps its flag, as Clear does.
            const Util::PropertyHolder::Property* const found = holder->FindProperty(property);
            const bool wasSaved = found != nullptr && found->second.isExplicit;
            holder->SetPropertyFlag(property, false);
            if (!holder->UpdatePropertyFromStyleSheet(property))
                holder->SetPropertyFlag(property, wasSaved);
        } else {
            const String reference = String("var(") + variable + ")";
            const checked_value<String> resolved = sheet ? sheet->ResolveValue(reference) : checked_value<String>();
            DeferredSignalEmit changed;
            if (resolved.IsValid())
                changed = registry.DeserializeProperty(*holder, property, type, resolved.value);
            if (changed.IsArmed() || (resolved.IsValid() && changed.GetOrder() != DeferredSignalEmit::kInvalidOrder))
                holder->SetPropertySourceText(property, reference);
            else
                holder->ClearPropertySourceText(property);
            changed.Emit();
        }
        if (design != nullptr)
            design->InvalidateSelectionFrame(window);
        GetDesignAid()->PropertiesChanged.Emit();
    }
    RefreshColumn(Serialized);
}

void PropertyEditor::ClearProperty(unsigned row)
{
    if (GetDesignAid() == nullptr || GetDesignAid()->GetSelection().empty() || row >= rowNames_.size())
        return;
    const String name = rowNames_[row];
    Design* const design = LiveDesign();
    for (Element* const window : GetEditedWindows()) {
        Util::PropertyHolder* const holder = window->GetPropertyHolder();
        const Util::PropertyHolder::Property* const property = holder != nullptr ? holder->FindProperty(name) : nullptr;
        if (property == nullptr)
            continue;
        if (design != nullptr)
            design->InvalidateSelectionFrame(window);
        const bool wasSaved = property->second.isExplicit;
        holder->SetPropertyFlag(name, false);
        if (holder->UpdatePropertyFromStyleSheet(name)) {
            if (name == Util::PropertyHolder::kClassPropertyName)
                holder->UpdatePropertiesFromStyleSheet();
            if (design != nullptr)
                design->InvalidateSelectionFrame(window);
            GetDesignAid()->PropertiesChanged.Emit();
        } else {
            holder->SetPropertyFlag(name, wasSaved);
        }
    }
    RefreshColumn(Serialized);
}

}  // namespace UI
