/*
 * Shows the windows of the live design frame as a tree and ties its rows to design mode. Rebuild
 * reads the frame and fills two maps, id to window and window to id, which the selection handlers
 * use to translate between rows and windows. Selection travels both ways: Design Aid signals
 * update the list, and a selection made in the list is written to the live frame's design. The
 * filters are applied by the list itself; the handlers here just pass on what the edits and check
 * boxes hold. The maps hold plain pointers, so they must be kept in step with the windows that
 * exist.
 */
#include "design/WindowTree.h"

#include "QxBase/Util/ConfigFile.h"
#include "controller/ParamConfigFileStorage.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/ToolWindow.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Button.h"
#include "ui/controls/Legend.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/Text.h"
#include "ui/controls/TreeList.h"
#include "ui/core/Color.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/HostWindow.h"
#include "ui/core/WindowDesignInterface.h"

namespace UI {

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr int32_t kEditWidth = 166;
constexpr int32_t kEditHeight = 18;
constexpr int32_t kCheckBoxSize = 14;

Text* BlackText(Frame* frame, Window* parent, const char* name, const char* text)
{
    auto* const label = new Text(frame, parent, name, String(text));
    label->SetColorProperty(kBlack);
    return label;
}

}  // namespace

WindowTree::WindowTree(Frame* frame, DesignAid* designAid) : DesignToolWindow(frame, designAid, kWindowName)
{
    treeList_ = new TreeList(frame, this, "TreeList");
    treeList_->selectionChanged.Connect(*this, [this](std::vector<uint32_t>& ids) { OnTreeSelectionChanged(ids); });

    legend_ = new Legend(frame, this, "Legend");
    legend_->AddItem(kHiddenColor, String("Hidden"), kBlack);
    legend_->AddItem(kDisabledColor, String("Disabled"), kBlack);
    legend_->AddItem(kDynamicColor, String("Created dynamically"), kBlack);
    legend_->AddItem(kHasLayoutColor, String("Has Layout"), kBlack);

    searchLabel_ = BlackText(frame, this, "Search Label", "Show items containing:");
    searchEdit_ = new SimpleEdit(frame, this, "Search Edit");
    searchEdit_->editCommitted.Connect(*this, [this] { OnSearchEdited(); });

    Canvas* const canvas = GetCanvas();
    const std::shared_ptr<Util::ConfigFile> settings = canvas != nullptr ? canvas->GetSettingsStore() : nullptr;
    // With a settings store the option is read from it and written back at every change; without
    // one it starts as false and lasts as long as the tool.
    if (settings)
        showSelectionOnly_ = std::make_shared<Controller::BoolParamConfigFile>(
            false, settings, kShowSelectionOnlyValue, Controller::ParamConfigFileStorage<bool>::kWriteEveryChange);
    else
        showSelectionOnly_ = std::make_shared<Controller::BoolParamMemory>(false);
    // The check box works on the parameter itself, and OnLineageOnlyChanged listens to the
    // parameter rather than the box, so a change made through GetShowSelectionOnlyParam is handled
    // the same way.
    lineageCheckBox_ = new CheckBox(frame, this, "Show Selection Only CheckBox",
                                    String("Show lineage of selected windows only"), showSelectionOnly_.get());
    showSelectionOnly_->GetSignal().Connect(*this, [this](bool& on) { OnLineageOnlyChanged(on); });
    // The stored value applies without emptying a search, which is empty at start anyway.
    treeList_->SetLineageOnly(showSelectionOnly_->GetValue());
    treeList_->Refresh();
    searchEdit_->SetEnabled(!showSelectionOnly_->GetValue());

    propertyLabel_ = BlackText(frame, this, "Property Label", "Show Only With Property Named:");
    propertyEdit_ = new SimpleEdit(frame, this, "Property Edit");
    propertyEdit_->editCommitted.Connect(*this, [this] { OnPropertyNameEdited(); });
    valueFilterCheckBox_ =
        new CheckBox(frame, this, "Filter Property Value CheckBox", String("Filter on this property value:"));
    valueFilterCheckBox_->GetParam()->GetSignal().Connect(*this, [this](bool&) { OnPropertyValueFilterChanged(); });
    valueFilterEdit_ = new SimpleEdit(frame, this, "Property Value Filter Edit");
    valueFilterEdit_->editCommitted.Connect(*this, [this] { OnPropertyValueFilterChanged(); });

    OpenCentredToolHostWindow(*this, Size(kClientWidth, kClientHeight), Size(kMinimumWidth, kMinimumHeight), kTitle);

    GetDesign(*frame).SetDesignExcluded(true);
    GetDesign(*frame).UpdateDesignModeState();
    FrameSurface::Of(frame)->SetPaintEnabled(true);
    FrameSurface::Of(frame)->SetRootWindow(this);
    FrameSurface::Of(frame)->SetBackground(ColorFromRGB(255, 254, 255), true);

    // Signals that can change which windows exist, or where they sit in the tree, cause a full
    // rebuild. A property change only repaints the selected rows, which keeps the user's expanded
    // and collapsed nodes.
    if (designAid != nullptr) {
        designAid->SelectionChanged.Connect(*this, [this] { SyncSelectionFromDesign(); });
        designAid->NewWindowPlacementEnded.Connect(*this, [this] { Rebuild(); });
        designAid->WindowsReparented.Connect(*this, [this] { Rebuild(); });
        designAid->LayoutReloaded.Connect(*this, [this] { Rebuild(); });
        designAid->LiveDesignFrameChanged.Connect(*this, [this] { Rebuild(); });
        designAid->PropertiesChanged.Connect(*this, [this] { RepaintSelectedRows(); });
    }
    Rebuild();
    // Rebuild returns before its own selection sync when there is no live frame; this call covers
    // that case.
    SyncSelectionFromDesign();
}

WindowTree::~WindowTree()
{
    // The children go after this object's members, and a frame tells the Design Aid of each
    // window that leaves: nothing may reach the maps or the list meanwhile.
    ResetTracking();
}

// The order of the tests is the priority, since a row has one colour: a hidden window with a
// layout key gets the layout colour, and one that is both hidden and disabled gets the hidden
// colour. An empty key counts as no key.
std::optional<uint32_t> WindowTree::CategoryColor(const Element& window)
{
    const std::optional<String> key = window.GetLayoutKey();
    if (key && !key->IsEmpty())
        return kHasLayoutColor;
    if (!window.IsVisible())
        return kHiddenColor;
    if (!window.IsEnabled())
        return kDisabledColor;
    if (window.IsCreatedByLayout())
        return kDynamicColor;
    return std::nullopt;
}

// Returns 0 for a window that has no row, so callers can look up any window without checking
// first.
uint32_t WindowTree::FindId(const Element* window) const
{
    const auto found = idsByWindow_.find(window);
    return found != idsByWindow_.end() ? found->second : 0;
}

WindowTree::Element* WindowTree::FindWindow(uint32_t id) const
{
    const auto found = windowsById_.find(id);
    return found != windowsById_.end() ? found->second : nullptr;
}

// The list and both maps are emptied before the live frame is checked, so losing the frame leaves
// an empty tree and no pointers to its windows.
void WindowTree::Rebuild()
{
    treeList_->Clear();
    windowsById_.clear();
    idsByWindow_.clear();
    Frame* const live = GetDesignAid() != nullptr ? GetDesignAid()->GetLiveDesignFrame() : nullptr;
    if (live == nullptr)
        return;
    std::vector<Element*> windows;
    for (Window* top : FrameSurface::Of(live)->GetTopLevelWindows()) {
        if (Element* const element = top != nullptr ? top->GetDesignInterface() : nullptr)
            windows.push_back(element);
    }
    // Each window's children right after it: the whole tree in pre-order.
    for (size_t i = 0; i < windows.size(); ++i) {
        const std::vector<Element*> children = windows[i]->GetChildren();
        windows.insert(windows.begin() + static_cast<std::ptrdiff_t>(i) + 1, children.begin(), children.end());
    }
    for (Element* const window : windows) {
        const TreeList::AddResult added = treeList_->AddItem(window->GetName(), window->GetParent(), window);
        // A window the list did not take gets no map entry, so FindId returns 0 for it.
        if (!added.added)
            continue;
        if (const std::optional<uint32_t> color = CategoryColor(*window))
            treeList_->FindItem(added.id)->SetColorProperty(*color);
        // Both maps are written together and must stay inverse to each other; RemoveWindow erases
        // from both for the same reason.
        windowsById_[added.id] = window;
        idsByWindow_[window] = added.id;
    }
    treeList_->Refresh();
    SyncSelectionFromDesign();
}

// Without a Design Aid the list of ids stays empty, which clears the tree's selection. A selected
// window without a row contributes the id 0.
void WindowTree::SyncSelectionFromDesign()
{
    std::vector<uint32_t> ids;
    if (GetDesignAid() != nullptr) {
        for (const Element* window : GetDesignAid()->GetSelection())
            ids.push_back(FindId(window));
    }
    treeList_->SetSelection(ids);
    treeList_->RevealSelection();
}

void WindowTree::OnTreeSelectionChanged(const std::vector<uint32_t>& ids)
{
    Frame* const live = GetDesignAid() != nullptr ? GetDesignAid()->GetLiveDesignFrame() : nullptr;
    if (live == nullptr)
        return;
    Design& design = GetDesign(*live);
    // The design's selection is replaced, not extended. The notifications come after the loop, so
    // whoever hears them finds the complete selection. Ids without a window are skipped.
    design.ClearSelection(true);
    for (const uint32_t id : ids) {
        if (Element* const window = FindWindow(id))
            design.AddToSelection(window, true);
    }
    design.NotifySelectionChanged();
    design.GetSelectionChangedSignal().Emit();
}

// A window without a row is ignored, so this can be called for any window that goes away. The id
// is copied first because the list and windowsById_ are keyed by it.
void WindowTree::RemoveWindow(Element* window)
{
    const auto found = idsByWindow_.find(window);
    if (found == idsByWindow_.end())
        return;
    const uint32_t id = found->second;
    treeList_->RemoveItem(id);
    windowsById_.erase(id);
    idsByWindow_.erase(found);
}

void WindowTree::RepaintSelectedRows()
{
    for (const std::shared_ptr<TreeNode>& node : treeList_->GetAllNodes()) {
        // A node can be without a row item, so the pointer is checked before it is used.
        if (node->selected && node->item != nullptr)
            node->item->InvalidateWhole();
    }
}

// Only the flags of the selected nodes change in the loop; the single Refresh afterwards applies
// them all at once.
void WindowTree::SetSelectionExpanded(bool expand)
{
    for (const std::shared_ptr<TreeNode>& node : treeList_->GetAllNodes()) {
        if (node->selected)
            node->collapsed = !expand;
    }
    treeList_->Refresh();
}

void WindowTree::SelectNext()
{
    treeList_->SelectAdjacent(true);
    treeList_->RevealSelection();
}

void WindowTree::SelectPrevious()
{
    treeList_->SelectAdjacent(false);
    treeList_->RevealSelection();
}

void WindowTree::OnSearchEdited()
{
    treeList_->SetSearchText(searchEdit_->GetText());
}

void WindowTree::OnPropertyNameEdited()
{
    const String name = propertyEdit_->GetText();
    // A commit that leaves the name unchanged stops here, so it neither filters again nor scrolls
    // the list away from where the user left it.
    if (name == lastPropertyName_)
        return;
    lastPropertyName_ = name;
    if (!treeList_->SetPropertyNameFilter(name))
        return;
    // The last selected row in tree order ends up in view.
    for (const std::shared_ptr<TreeNode>& node : treeList_->GetAllNodes()) {
        if (node->selected && node->item != nullptr)
            treeList_->GetScrollView()->ScrollContentIntoView(node->item);
    }
}

// Serves both the check box and the edit and passes both values each time, so text entered while
// the box is off is used as soon as it is ticked.
void WindowTree::OnPropertyValueFilterChanged()
{
    treeList_->SetPropertyValueFilter(valueFilterCheckBox_->IsChecked(), valueFilterEdit_->GetText());
}

// Search and lineage exclude each other. Turning lineage on empties both the edit and the list's
// own search text, so that no search the user can't see or change keeps hiding rows. Turning it
// off enables the edit again but does not bring the old text back.
void WindowTree::OnLineageOnlyChanged(bool on)
{
    searchEdit_->SetEnabled(!on);
    if (on) {
        searchEdit_->SetText(String(""));
        treeList_->SetSearchText(String(""));
    }
    treeList_->SetLineageOnly(on);
    treeList_->Refresh();
    treeList_->RevealSelection();
}

// Rows are anchored to the bottom edge and the tree takes the rest: at a height of 400 the tree
// covers y 10 to 329, the legend starts at 336, the search row at 356 and the check boxes at 376.
// No child is checked for null, so all of them have to exist before this runs.
void WindowTree::Layout()
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    treeList_->SetBounds(10, 10, w - 20, h - 80);
    searchLabel_->SetBounds(10, h - 42, searchLabel_->GetWidth(), searchLabel_->GetHeight());
    searchEdit_->SetBounds(144, h - 44, kEditWidth, kEditHeight);
    // From here the positions build on bounds set just before, so the order matters. The search
    // edit ends at x = 309, which puts this label at 349; the property edit follows the label's
    // width, and the value check box lines up with the label's left edge.
    propertyLabel_->SetBounds(searchEdit_->GetBounds().x2 + 40, h - 42, propertyLabel_->GetWidth(),
                              propertyLabel_->GetHeight());
    propertyEdit_->SetBounds(propertyLabel_->GetBounds().x2 + 5, h - 44, kEditWidth, kEditHeight);
    legend_->SetBounds(10, h - 64, w - 20, 14);
    lineageCheckBox_->SetBounds(10, h - 24, kCheckBoxSize, kCheckBoxSize);
    valueFilterCheckBox_->SetBounds(propertyLabel_->GetBounds().x1, lineageCheckBox_->GetBounds().y1, kCheckBoxSize,
                                    kCheckBoxSize);
    valueFilterEdit_->SetBounds(valueFilterCheckBox_->GetBounds().x2 + 160, valueFilterCheckBox_->GetBounds().y1,
                                kEditWidth, kEditHeight);
}

}  // namespace UI
