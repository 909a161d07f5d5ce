/*
 * Turns what the user picks in the colour picker, a pop-up menu or the image dialog into a row's
 * text, which ApplyValueAndRefreshLive then writes to the edited windows. Colour picking is a
 * session: StartColorPicking records the row and what a cancel must restore, the picker's change
 * reports are applied while it is open, and accepting or rejecting ends it. The two menus share
 * one path, in which ShowSelectionMenu joins a per-window test to the recursive BuildKeyValueMenu
 * and the chosen entry applies its text. Cancelling on a row whose windows disagreed is the
 * exception: it writes each window's old text straight through the type registry.
 */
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

// --- Value choosers -----------------------------------------------------------------------------------------

void PropertyEditor::ShowInPicker(uint32_t color)
{
    // The picker reports every channel its setter changes as the user's: none of those reach the
    // windows, only what the user picks.
    if (colorPicker_ != nullptr)
        colorPicker_->ShowOwnersColor(color);
}

void PropertyEditor::StartColorPicking(unsigned row)
{
    if (row >= kRowCount || colorPicker_ == nullptr)
        return;
    // The swatch's fill stands for the row's colour; black is used when the swatch has none. The
    // same value is what a cancel reapplies on a row whose windows agree.
    const uint32_t color = rows_[row].swatch->GetUIntProperty(PushButton::kFillColor).value_or(kBlack);
    pickingRow_ = row;
    picking_ = true;
    startColor_ = color;
    // What each window's column held, for a cancel on a row whose windows disagree.
    pickStarts_.clear();
    // Only a row showing the mixed marker fills pickStarts_, so a non-empty list later tells
    // accept and reject that the windows disagreed.
    if (row < rowNames_.size() && SameText(rows_[row].edit->GetText(), String(kMixedText))) {
        Canvas* const canvas = GetCanvas();
        for (Element* const window : GetEditedWindows()) {
            const Util::PropertyHolder* const holder = window->GetPropertyHolder();
            const Util::PropertyHolder::Property* const property =
                holder != nullptr ? holder->FindProperty(rowNames_[row]) : nullptr;
            // A window without the property gets no entry, so a cancel leaves it alone.
            if (property == nullptr || canvas == nullptr)
                continue;
            String name;
            String type;
            String text;
            canvas->GetPropertyTypeRegistry().SerializePropertyEntry(*property, name, type, text);
            pickStarts_.push_back({window, text, property->second.isExplicit});
        }
    }
    // Reset for each session: a choice left over from an earlier row would make a cancel write
    // values back although nothing was applied.
    userPicked_ = false;
    ShowInPicker(color);
    if (colorPickerHost_) {
        colorPickerHost_->RaiseToTop(true, true);
        colorPickerHost_->Show(true);
    }
}

// Swatch, edit and windows take the colour together. The text is formatted once, so the edit shows
// exactly what is applied.
void PropertyEditor::ApplyPickedColor(uint32_t color)
{
    if (pickingRow_ >= kRowCount)
        return;
    const String text = ColorToString(color, false);
    rows_[pickingRow_].swatch->SetUIntProperty(PushButton::kFillColor, color);
    rows_[pickingRow_].edit->SetText(text);
    ApplyValueAndRefreshLive(pickingRow_, text);
}

void PropertyEditor::OnPickerColorChanged()
{
    // ShowInPicker also triggers reports. Without the last test, merely opening the picker would
    // count as a user choice and write the shown colour to every edited window.
    if (!picking_ || colorPicker_ == nullptr || colorPicker_->IsShowingOwnersColor())
        return;
    userPicked_ = true;
    ApplyPickedColor(colorPicker_->GetColor());
}

// On a row whose windows agree, the picker's colour is applied even if the user changed nothing.
// On a mixed row that would flatten the differing colours, hence the extra condition.
void PropertyEditor::OnPickerAccepted()
{
    if (!picking_ || colorPicker_ == nullptr)
        return;
    // On a row whose windows disagree, only a colour the user chose is one for all of them.
    if (pickStarts_.empty() || userPicked_)
        ApplyPickedColor(colorPicker_->GetColor());
    picking_ = false;
    pickStarts_.clear();
}

// Three outcomes: with no user change nothing is written; on a row that agreed, startColor_ is
// applied to all edited windows; on a mixed row each remembered window gets its own text and saved
// flag back.
void PropertyEditor::OnPickerRejected()
{
    if (!picking_)
        return;
    // Cleared before anything is restored, so a picker report arriving during the restore is
    // ignored by OnPickerColorChanged.
    picking_ = false;
    if (!userPicked_) {
        // Nothing was applied since the click: nothing to give back, and nothing to mark saved.
        pickStarts_.clear();
        return;
    }
    if (pickStarts_.empty()) {
        ApplyPickedColor(startColor_);
        return;
    }
    // Each window gets back its own text and flag.
    Canvas* const canvas = GetCanvas();
    Design* const design = LiveDesign();
    const String name = pickingRow_ < rowNames_.size() ? rowNames_[pickingRow_] : String("");
    const String type = pickingRow_ < rowTypes_.size() ? rowTypes_[pickingRow_] : String("");
    // A window no longer edited (another selection, or a reloaded layout that deleted it) is not
    // touched: its pointer may be gone.
    const std::vector<Element*> edited = GetEditedWindows();
    // Without a canvas there is no type registry to convert the texts, so the loop is skipped, yet
    // the list is still cleared and both columns refreshed.
    for (size_t i = 0; i < pickStarts_.size() && canvas != nullptr; ++i) {
        Element* const window = pickStarts_[i].window;
        if (std::find(edited.begin(), edited.end(), window) == edited.end())
            continue;
        Util::PropertyHolder* const holder = window->GetPropertyHolder();
        if (holder == nullptr)
            continue;
        // Invalidated here and again after the change, so that both the old and the new frame are
        // covered if the value alters it.
        if (design != nullptr)
            design->InvalidateSelectionFrame(window);
        // The change signal is held back until the saved flag is restored as well; listeners then
        // see the old text and the old flag together.
        DeferredSignalEmit changed =
            canvas->GetPropertyTypeRegistry().DeserializeProperty(*holder, name, type, pickStarts_[i].text);
        holder->SetPropertyFlag(name, pickStarts_[i].saved);
        changed.Emit();
        if (design != nullptr)
            design->InvalidateSelectionFrame(window);
        if (GetDesignAid() != nullptr)
            GetDesignAid()->PropertiesChanged.Emit();
    }
    pickStarts_.clear();
    RefreshColumn(Serialized);
    RefreshColumn(Live);
}

// Walks the object's keys depth first and returns null when there is no object or no menu could be
// created. Paths grow with the depth: prefix "a" and key "b" give "a.b", while an empty prefix
// gives just "b".
std::shared_ptr<Native::PopupMenu> PropertyEditor::BuildKeyValueMenu(Controller::KeyValueCoding* object, unsigned row,
                                                                     const String& prefix, const AcceptTest& accept,
                                                                     const TextFormat& format)
{
    if (object == nullptr)
        return nullptr;
    std::shared_ptr<Native::PopupMenu> menu(Native::PlatformSupportFactoryImpl::Get().CreatePopupMenu());
    if (menu == nullptr)
        return nullptr;
    for (const String& key : object->AllKeys()) {
        const boost::any value = object->ValueForKey(key);
        const String path = prefix.IsEmpty() ? key : prefix + "." + key;
        std::shared_ptr<Signal<>> chosen;
        // The pointer form of any_cast gives null on a type mismatch instead of throwing. It
        // matches the exact stored type, so a value held as a pointer to a derived class is
        // treated as a plain value.
        if (Controller::KeyValueCoding* const* child = boost::any_cast<Controller::KeyValueCoding*>(&value)) {
            std::shared_ptr<Native::PopupMenu> submenu = BuildKeyValueMenu(*child, row, path, accept, format);
            // A submenu in which no value was accepted is left out, so the menu shows no branches
            // that lead nowhere.
            if (submenu == nullptr || submenu->GetItems().empty())
                continue;
            chosen = menu->AddItem(false, key, false, 0, 0, submenu, std::nullopt, std::nullopt, nullptr);
            if (chosen != nullptr)
                chosen->Connect(*this, [this, row, path] { ApplyValueAndRefreshLive(row, path); });
        } else if (accept(value)) {
            chosen = menu->AddItem(false, key, false, 0, 0, nullptr, std::nullopt, std::nullopt, nullptr);
            // The text is formatted now and captured by value, because path and the format
            // reference may be gone by the time the entry is chosen.
            if (chosen != nullptr)
                chosen->Connect(*this, [this, row, text = format(path)] { ApplyValueAndRefreshLive(row, text); });
        }
    }
    return menu;
}

void PropertyEditor::ShowSelectionMenu(unsigned row, const PropertyTest& accepts, const TextFormat& format)
{
    if (row >= rowNames_.size() || GetDesignAid() == nullptr)
        return;
    Canvas* const canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    // A value is offered when every selected window's property of the row, with a declared type,
    // accepts it.
    const AcceptTest accept = [selection = GetDesignAid()->GetSelection(), name = rowNames_[row],
                               registry = &canvas->GetPropertyTypeRegistry(), accepts](const boost::any& value) {
        return std::all_of(selection.begin(), selection.end(), [&](const Element* window) {
            const Util::PropertyHolder* const holder = window->GetPropertyHolder();
            const Util::PropertyHolder::Property* const property =
                holder != nullptr ? holder->FindProperty(name) : nullptr;
            // The all_of makes one window enough to rule a value out: a missing property, no
            // declared type or a failed test in any of them hides the entry.
            return property != nullptr && property->second.typeName.IsValid() &&
                   accepts(*registry, property->second, value);
        });
    };
    // The canvas is the root and the prefix is empty, so the paths start at the canvas's own keys.
    const std::shared_ptr<Native::PopupMenu> menu = BuildKeyValueMenu(canvas, row, String(""), accept, format);
    if (menu == nullptr)
        return;
    Win::POINT cursor{};
    const Point at = Win::GetCursorPos(&cursor) ? Point(cursor.x, cursor.y) : Point(0, 0);
    menu->Track(OwnerWindow(), at);
}

// A property declared "KeyPath" is judged by its own valueTest. Any other type must be registered
// with key-path design information, whose accepts test then decides. In both cases an absent test
// lets every value through, whereas a type without that information offers none.
void PropertyEditor::ShowKeyPathMenu(unsigned row)
{
    const PropertyTest accepts = [](const Util::PropertySerializer& registry, const Util::PropertyHolder::Entry& entry,
                                    const boost::any& value) {
        const String& type = entry.typeName.value;
        if (type == "KeyPath")
            return !entry.valueTest || entry.valueTest(value);
        const auto* const info = registry.FindType(type);
        const auto* const test =
            info != nullptr ? std::get_if<Util::PropertySerializer::DesignAidKVCPathInfo>(&info->designAid) : nullptr;
        return test != nullptr && (!test->accepts || test->accepts(value));
    };
    ShowSelectionMenu(row, accepts, [](const String& path) { return path; });
}

// Differs from the key-path menu in two ways: the registry's CanBind decides which values fit the
// property's type, and the path is wrapped in the react prefix and suffix, so the row stores a
// binding rather than a bare path.
void PropertyEditor::ShowValueReporterMenu(unsigned row)
{
    const PropertyTest accepts = [](const Util::PropertySerializer& registry, const Util::PropertyHolder::Entry& entry,
                                    const boost::any& value) { return registry.CanBind(entry.typeName.value, value); };
    ShowSelectionMenu(row, accepts, [](const String& path) {
        return String(Util::PropertySerializer::kReactPrefix) + path + Util::PropertySerializer::kReactSuffix;
    });
}

void PropertyEditor::BrowseImage(unsigned row)
{
    if (row >= rowNames_.size())
        return;
    Canvas* const canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    const FilePath chosen = Native::ChooseOpenFile(BrowseStartFolder(), String(""), String("Images"), String("*.png"),
                                                   String("Select an image file"), OwnerWindow());
    if (chosen.IsEmpty())
        return;
    // The property stores a resource name, not the file's full path. The edit is set first so that
    // it shows the same name that is applied.
    const String name = ResourceNameFromPath(chosen.Text(), OverrideFolderText(), canvas->GetImageRootName());
    rows_[row].edit->SetText(name);
    ApplyValueAndRefreshLive(row, name);
}

}  // namespace UI
