/*
 * Keeps the layout controls in step with the edited windows and carries out their commands:
 * setting the key, browsing, reloading, saving, selecting the parent and reparenting. The save
 * button depends on shared state from two sources: UpdateLayoutSection and CommitLayoutKey set
 * saveAllowed_ and its tool tip, OnOverrideFolderChanged sets overrideFolderSet_, and
 * UpdateSaveButton combines them. Each command reads the edited windows afresh, and those that set
 * a key, reload or save act only on exactly one. Path helpers at the top turn chosen files into
 * layout keys and also into image names.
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

namespace {

// The table is indexed by a window's designer mode, so the order of its entries must match the
// mode values.
struct SaveMode {
    const char* name;
    const char* description;
};
constexpr SaveMode kSaveModes[] = {
    {"Save", "This window serializes the geometry of all its children to a layout file."},
    {"Save with root geometry",
     "This window serializes its own geometry and the geometry of all its children to a layout file."},
    {"Save children separately",
     "This window serializes its children's geometries to a different layout file than its own."},
    {"Save children only", "This window serializes its children's geometries, but not its own."},
    {"No save", "This window never serializes its geometry."},
};
// Modes that CommitLayoutKey assigns, as indices into kSaveModes: 2 is "Save children separately"
// and 0 is "Save".
constexpr uint32_t kKeyedSaveMode = 2;
constexpr uint32_t kUnkeyedSaveMode = 0;

// Lexically normal, "/"-separated, without a trailing "/".
String CleanPath(const String& path)
{
    // Separators are unified before normalizing because the helpers below compare paths as plain
    // text.
    String text = FilePath(path.Replace('\\', '/')).LexicallyNormal();
    // The length test keeps a lone "/", which would otherwise become an empty path.
    while (text.Length() > 1 && text.EndsWith("/"))
        text.Truncate(text.Length() - 1);
    return text;
}

// The path less the override folder (ignoring ASCII case) and then a leading image root; false
// when the folder does not begin the path.
bool StripOverrideFolder(String& path, const String& overrideFolder, const String& root)
{
    // An empty folder begins every path, so it is ruled out first and counts as no match.
    if (overrideFolder.IsEmpty() || path.Length() < overrideFolder.Length() || !path.StartsWith(overrideFolder, false))
        return false;
    // Exactly the folder's length is cut, with no separator added: the folder "D:/res/" turns
    // "D:/res/icons/a.png" into "icons/a.png".
    path = path.Mid(overrideFolder.Length());
    if (!root.IsEmpty() && path.StartsWith(root, false))
        path = path.Mid(root.Length());
    return true;
}

// Outside the override folder: the text after the image root and its separator. An empty root
// would be "found" at 0 and cut the first character, so without one the path stays whole.
String AfterImageRoot(const String& path, const String& root)
{
    if (root.IsEmpty())
        return path;
    const std::optional<uint32_t> at = path.IndexOf(root.CString(), false);
    if (!at)
        return path;
    // The extra 1 skips the separator. For "C:/app/images/icons/a.png" and the root "images", the
    // root is found at 7, so from is 7 + 6 + 1 = 14 and "icons/a.png" remains. A path that ends
    // with the root gives an empty text.
    const uint32_t from = *at + root.Length() + 1;
    return from < path.Length() ? path.Mid(from) : String("");
}

}  // namespace

// --- Files as names ------------------------------------------------------------------------------------------

String PropertyEditor::OverrideFolderText() const
{
    Canvas* const canvas = GetCanvas();
    return canvas != nullptr ? canvas->GetResourceArchive().OverrideFolder().Text() : String("");
}

FilePath PropertyEditor::BrowseStartFolder() const
{
    // An empty path means no start folder of our own. That is the result when the folder is not
    // set, and also when there is no canvas to ask.
    if (!overrideFolderSet_)
        return FilePath();
    const String folder = OverrideFolderText();
    if (folder.IsEmpty())
        return FilePath();
    String text = CleanPath(folder);
    // CleanPath took the trailing separator off; it is put back here, except for "/" itself, which
    // still has it.
    if (!text.EndsWith("/"))
        text += "/";
    return FilePath(text);
}

String PropertyEditor::ResourceNameFromPath(const String& path, const String& overrideFolder, const String& root)
{
    String cleaned = CleanPath(path);
    if (StripOverrideFolder(cleaned, overrideFolder, root))
        return cleaned;
    return AfterImageRoot(cleaned, root);
}

String PropertyEditor::LayoutKeyFromPath(const String& path, const String& overrideFolder, const String& root,
                                         const String& layoutFolder)
{
    String key = CleanPath(path);
    if (StripOverrideFolder(key, overrideFolder, root)) {
        // The 1 drops the separator after the layout folder: with "layouts", the key
        // "layouts/main.layout" becomes "main.layout". The min keeps the start within the text
        // when the key is the layout folder alone.
        if (!layoutFolder.IsEmpty() && key.StartsWith(layoutFolder))
            key = key.Mid(std::min(key.Length(), layoutFolder.Length() + 1));
    } else {
        key = AfterImageRoot(key, root);
    }
    // The extension is 7 characters long, so "main.layout" ends up as the key "main".
    if (key.EndsWith(".layout"))
        key.Truncate(key.Length() - 7);
    return key;
}

// --- Layout section -----------------------------------------------------------------------------------------

void PropertyEditor::UpdateLayoutSection()
{
    const std::vector<Element*> windows = GetEditedWindows();
    // Measures the current caption, so it must run after SetCaption. It only widens the button,
    // with 10 units beyond the text, and a shorter caption leaves the width as it is.
    const auto growParentButton = [this] {
        const int32_t wanted = static_cast<int32_t>(parentButton_->GetCaptionWidth()) + 10;
        if (wanted > parentButton_->GetWidth())
            parentButton_->SetSize(wanted, parentButton_->GetHeight());
    };
    // Leaves early because everything below reads the first window.
    if (windows.empty()) {
        parentButton_->SetCaption(String(""));
        parentButton_->SetEnabled(false);
        dynamicLayoutText_->SetText(String(""));
        reparentButton_->Hide();
        layoutKeyEdit_->SetText(String(""));
        layoutKeyEdit_->SetEnabled(false);
        loadLayoutButton_->SetEnabled(false);
        saveAllowed_ = false;
        saveToolTip_ = String("No Window selected");
        UpdateSaveButton();
        return;
    }

    // The first window is the reference: parents and modes are compared with its own, and the key
    // shown is the one it holds.
    const Element* const first = windows.front();
    const Element* const parent = first->GetParent();
    const bool oneParent = std::all_of(windows.begin(), windows.end(),
                                       [parent](const Element* window) { return window->GetParent() == parent; });
    // Windows under different parents have no single parent to select, so that button is disabled
    // along with the key controls. The save mode further down is still shown, as it does not
    // depend on the parent.
    if (!oneParent) {
        parentButton_->SetCaption(String("Multiple parents"));
        growParentButton();
        parentButton_->SetEnabled(false);
        layoutKeyEdit_->SetText(String(""));
        layoutKeyEdit_->SetEnabled(false);
        loadLayoutButton_->SetEnabled(false);
        saveAllowed_ = false;
        saveToolTip_ = String("Cannot Save layout with multiple windows selected");
    } else {
        parentButton_->SetCaption(String("Select Parent: ") + (parent != nullptr ? parent->GetName() : String("none")));
        growParentButton();
        parentButton_->SetEnabled(true);
        const std::optional<String> key = first->GetLayoutKey();
        // A missing key and an empty one are treated alike: loading and saving both need a key
        // with text.
        const bool keyed = key && !key->IsEmpty();
        layoutKeyEdit_->SetText(keyed ? *key : String(""));
        layoutKeyEdit_->SetEnabled(true);
        loadLayoutButton_->SetEnabled(keyed);
        saveAllowed_ = keyed;
        saveToolTip_ = String(keyed ? "Save Layout File" : "Set Layout Key to save layout file");
    }
    UpdateSaveButton();

    const uint32_t mode = first->GetDesignerMode();
    const bool oneMode = std::all_of(windows.begin(), windows.end(),
                                     [mode](const Element* window) { return window->GetDesignerMode() == mode; });
    if (oneMode) {
        // A mode beyond the table gives an empty name and description instead of reading past its
        // end.
        String name = mode < std::size(kSaveModes) ? String(kSaveModes[mode].name) : String("");
        const String description = mode < std::size(kSaveModes) ? String(kSaveModes[mode].description) : String("");
        if (first->IsCreatedByLayout())
            name += " : Created From Layout";
        dynamicLayoutText_->SetText(String("Dynamic layout: ") + name);
        SetToolTip(dynamicLayoutText_, description);
        reparentButton_->SetEnabled(first->IsCreatedByLayout());
    } else {
        dynamicLayoutText_->SetText(String("Multiple dynamic layouts"));
        reparentButton_->SetEnabled(false);
    }
    reparentButton_->Show();
    // The tool tip follows the enabled state, so this must come after both branches above have set
    // it.
    SetToolTip(reparentButton_, String(reparentButton_->IsEnabled()
                                           ? "Reparent the chosen windows"
                                           : "Select one or more dynamically created windows to reparent them"));
}

void PropertyEditor::UpdateSaveButton()
{
    // Saving needs an override folder and a layout key. When both are missing the tool tip names
    // the folder, since saveToolTip_ is shown only once the folder is set.
    if (overrideFolderSet_ && saveAllowed_) {
        saveLayoutButton_->SetEnabled(true);
        SetToolTip(saveLayoutButton_, saveToolTip_);
        return;
    }
    saveLayoutButton_->SetEnabled(false);
    SetToolTip(saveLayoutButton_, overrideFolderSet_ ? saveToolTip_ : String(kNoFolderToolTip));
}

// Only the folder flag changes here; saveAllowed_ and the tool tip keep what the last selection or
// key change gave them.
void PropertyEditor::OnOverrideFolderChanged(const String& path)
{
    overrideFolderSet_ = !path.IsEmpty();
    UpdateSaveButton();
}

void PropertyEditor::CommitLayoutKey()
{
    const std::vector<Element*> windows = GetEditedWindows();
    // editStartWindows_ holds the windows that were edited when the entry began. If the selection
    // has changed since, the typed key was meant for other windows, so it is not applied and the
    // columns are refreshed instead.
    if (windows != editStartWindows_) {
        RefreshColumn(Serialized);
        RefreshColumn(Live);
        return;
    }
    if (windows.size() != 1)
        return;
    const String key = layoutKeyEdit_->GetText();
    windows.front()->SetLayoutKey(key);
    const bool keyed = !key.IsEmpty();
    // The key decides the mode, replacing whatever was there: a window in mode 4, "No save", goes
    // to 2 when given a key, and clearing the key puts it at 0.
    windows.front()->SetDesignerMode(keyed ? kKeyedSaveMode : kUnkeyedSaveMode);
    loadLayoutButton_->SetEnabled(keyed);
    saveAllowed_ = keyed;
    saveToolTip_ = String(keyed ? "Save Layout File" : "Set Layout Key to save layout file");
    UpdateSaveButton();
    // Reads key and mode back from the window, so the mode text and the reparent button also
    // reflect the change.
    UpdateLayoutSection();
}

void PropertyEditor::BrowseLayoutFile()
{
    Canvas* const canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    const FilePath start = BrowseStartFolder();
    // Recorded before the dialog opens, so that CommitLayoutKey can tell whether the edited
    // windows changed while it was up.
    editStartWindows_ = GetEditedWindows();
    const FilePath chosen = Native::ChooseOpenFile(start, String(""), String("Layout Files"), String("*.layout"),
                                                   String("Select a layout file"), OwnerWindow());
    if (chosen.IsEmpty())
        return;
    // CommitLayoutKey takes the key from this edit, so the text has to be in place before the
    // call.
    layoutKeyEdit_->SetText(
        LayoutKeyFromPath(chosen.Text(), OverrideFolderText(), canvas->GetImageRootName(), canvas->GetLayoutFolder()));
    CommitLayoutKey();
}

void PropertyEditor::ReloadLayouts()
{
    const std::vector<Element*> windows = GetEditedWindows();
    if (windows.size() != 1)
        return;
    // A reload can delete windows, so the list read above is not used after this call. Listeners
    // are told once the new layout is in place.
    windows.front()->ReloadLayout();
    if (GetDesignAid() != nullptr)
        GetDesignAid()->LayoutReloaded.Emit();
}

void PropertyEditor::SaveLayoutFile()
{
    const std::vector<Element*> windows = GetEditedWindows();
    if (windows.size() != 1)
        return;
    const auto keyed = [](const Element* window) {
        const std::optional<String> key = window->GetLayoutKey();
        return key && !key->IsEmpty();
    };
    Element* target = nullptr;
    // The search starts at the parent and stops at the nearest ancestor with a key. The window's
    // own key counts only when no ancestor has one: a keyed window inside a keyed panel saves the
    // panel's layout.
    for (Element* ancestor = windows.front()->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
        if (keyed(ancestor)) {
            target = ancestor;
            break;
        }
    }
    if (target == nullptr && keyed(windows.front()))
        target = windows.front();
    if (target == nullptr)
        return;
    target->SaveLayout(true);
    if (GetDesignAid() != nullptr)
        GetDesignAid()->LayoutReloaded.Emit();
}

void PropertyEditor::SelectParent()
{
    const std::vector<Element*> windows = GetEditedWindows();
    Design* const design = LiveDesign();
    if (windows.empty() || design == nullptr)
        return;
    Element* const parent = windows.front()->GetParent();
    if (parent == nullptr)
        return;
    // Comes before the clearing, while the old selection is still known and can be invalidated.
    // The notification and the signal follow once the parent is the whole selection.
    design->InvalidateSelection();
    design->ClearSelection(true);
    design->AddToSelection(parent, true);
    design->NotifySelectionChanged();
    design->GetSelectionChangedSignal().Emit();
}

void PropertyEditor::Reparent()
{
    const std::vector<Element*> windows = GetEditedWindows();
    Design* const design = LiveDesign();
    if (windows.empty() || design == nullptr)
        return;
    // Starts the operation with all edited windows at once; the design carries it on from there.
    design->BeginReparent(windows);
}

}  // namespace UI
