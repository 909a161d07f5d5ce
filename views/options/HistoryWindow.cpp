/*
 * Builds the undo-history window and keeps its list, snapshot buttons and Clear button in step
 * with a history controller. The controller holds the entries, the current entry and the snapshot
 * slots; the window copies them into controls that the adaptor creates. A row click goes through
 * OnRowSelected to RestoreEntry, which brackets the controller's restore with the restoring and
 * restored signals. Changes come back through HistoryChanged, which refills the list and updates
 * the recall buttons. BuildControls has to run before any other method, because they use the
 * controls without null checks.
 */
#include "views/options/HistoryWindow.h"

#include "controller/ControllerSet.h"
#include "controller/HistoryDelegate.h"
#include "controller/ParamTypes.h"
#include "dsp/framework/Element.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/skin/CorvelProperListBox.h"
#include "ui/skin/CorvelProperScrollBar.h"
#include "ui/palette/Palette.h"
#include "ui/proper/CorvelProperPushButton.h"

namespace UI {
namespace {

constexpr const char* kToolTip = "ToolTip";
constexpr const char* kClearToolTip = "Removes all history and makes the current settings the 'Initial State'";
constexpr const char* kRecallToolTip = "Recalls the stored setting for each corresponding letter";
constexpr const char* kStoreToolTip = "Stores the current settings to the corresponding letter";
constexpr uint32_t kDesignEditLevel = 2;

uint32_t PaletteColorOf(const Canvas* canvas, const char* name)
{
    // A missing canvas, palette or entry gives 0, so callers cannot tell an absent colour from a
    // stored 0.
    const Palette* palette = canvas != nullptr ? canvas->GetPalette() : nullptr;
    return palette != nullptr ? palette->GetColor(String(name)).value_or(0u) : 0u;
}

}  // namespace

HistoryAdaptorImpl::HistoryAdaptorImpl(DSP::Element* global) : global_(global)
{
    // The signal's value is dropped: listeners of depthChanged read the new choice through
    // GetHistoryDepthChoice.
    if (Controller::EnumParam* depth = DepthParam())
        depth->GetSignal().Connect(*this, [this](unsigned int&) { depthChanged.Emit(); });
}

HistoryAdaptorImpl::~HistoryAdaptorImpl() = default;

Controller::EnumParam* HistoryAdaptorImpl::DepthParam() const
{
    // Looked up on every call rather than cached; null without a global element, so each caller
    // checks the result.
    return global_ != nullptr ? global_->GetControllerSet().GetEnumController(String(kHistoryDepthParam)) : nullptr;
}

PushButton* HistoryAdaptorImpl::CreatePushButton(Frame* frame, Window* parent, const String& name,
                                                 const String& caption)
{
    return new CorvelProperPushButton(frame, parent, name, caption);
}

ListBox* HistoryAdaptorImpl::CreateHistoryList(Frame* frame, Window* parent)
{
    auto* list = new CorvelProperListBox(frame, parent, String("History ListBox"));
    ScrollView* view = list->GetScrollView();
    // dynamic_cast of a null pointer gives null, so a list without a scroll view, or with another
    // kind of scroll bar, just keeps its own colours.
    if (auto* bar = dynamic_cast<CorvelProperScrollBar*>(view != nullptr ? view->GetVerticalScrollBar() : nullptr)) {
        bar->SetFillColorOverride(kScrollHandleColor);
        bar->SetTrackColorOverride(kScrollTrackColor);
        bar->SetOutlineColorOverride(kScrollOutlineColor);
    }
    return list;
}

uint32_t HistoryAdaptorImpl::GetForegroundColor(const Canvas* canvas) const
{
    return PaletteColorOf(canvas, "DialogForegroundColor");
}

uint32_t HistoryAdaptorImpl::GetBackgroundColor(const Canvas* canvas) const
{
    return PaletteColorOf(canvas, "DialogBackgroundColor");
}

uint32_t HistoryAdaptorImpl::GetHistoryDepthChoice() const
{
    const Controller::EnumParam* depth = DepthParam();
    return depth != nullptr ? depth->GetValue() : kFallbackChoice;
}

uint32_t HistoryAdaptorImpl::GetHistoryDepthForChoice(uint32_t choice) const
{
    // Choice 2 gives 500 and choice 3 gives the table's own 0; choice 4 is past the table and also
    // gives 0, which means no limit.
    return choice < std::size(kDepths) ? kDepths[choice] : 0u;
}

HistoryWindow::HistoryWindow(Frame* frame, Util::HistoryDelegate* delegate, HistoryAdaptor* adaptor)
    : Window(frame, nullptr, String(kWindowName)),
      controller_(std::make_shared<Controller::HistoryStateController>(
          delegate, Controller::HistoryStateController::DefaultSettings())),
      adaptor_(adaptor)
{
    BuildControls();
}

HistoryWindow::HistoryWindow(Frame* frame, const String& name,
                             std::shared_ptr<Controller::HistoryStateController> controller, HistoryAdaptor* adaptor)
    : Window(frame, nullptr, name), controller_(std::move(controller)), adaptor_(adaptor)
{
    // Has to come before BuildControls, which dereferences the controller at once.
    if (!controller_)
        controller_ = std::make_shared<Controller::HistoryStateController>();
    BuildControls();
}

HistoryWindow::~HistoryWindow() = default;

// Runs inside the constructor, so the virtual calls to UpdateSnapshotButtons and FillHistoryList
// reach this class's versions even when a product overrides them. The adaptor is dereferenced here
// and must not be null.
void HistoryWindow::BuildControls()
{
    Frame* frame = GetFrame();
    // Tied to controllerLinks_ rather than to the window, as is the HistoryChanged connection
    // below, because a shared controller can outlive this window.
    controller_->WillPushState.Connect(controllerLinks_, [this] { WillRecordState.Emit(); });
    SetDesignerMode(kDesignEditLevel);

    clearButton_ = adaptor_->CreatePushButton(frame, this, String("Clear Button"), String("Clear"));
    clearButton_->Resize(kClearButtonSize.width, kClearButtonSize.height);
    clearButton_->GetClickedSignal().Connect(*this, [this] { RebuildList(); });
    clearButton_->SetStringProperty(kToolTip, String(kClearToolTip));

    historyList_ = adaptor_->CreateHistoryList(frame, this);
    if (!historyList_->dimAfterSelection) {
        historyList_->dimAfterSelection = true;
        historyList_->InvalidateWhole();
    }

    snapshotNames_ = controller_->GetSnapshotNames();
    const uint32_t count = controller_->GetSnapshotCount();
    recallButtons_.reserve(count);
    storeButtons_.reserve(count);
    for (uint32_t slot = 0; slot < count; ++slot) {
        // A slot beyond the list of names still gets its buttons, with an empty caption.
        const String caption = slot < snapshotNames_.size() ? snapshotNames_[slot] : String("");
        PushButton* recall = adaptor_->CreatePushButton(frame, this, String("Snapshot %1 Button").Arg(slot), caption);
        recall->Resize(kRecallButtonSize.width, kRecallButtonSize.height);
        // The slot is captured by value, since the loop variable is gone by the time a click
        // arrives.
        recall->GetClickedSignal().Connect(*this, [this, slot] { RecallSnapshot(slot); });
        recall->SetStringProperty(kToolTip, String(kRecallToolTip));
        PushButton* store = adaptor_->CreatePushButton(frame, this, String("Set %1 Button").Arg(slot), String("Set"));
        store->Resize(kStoreButtonSize.width, kStoreButtonSize.height);
        store->GetClickedSignal().Connect(*this, [this, slot] { StoreSnapshot(slot); });
        store->SetStringProperty(kToolTip, String(kStoreToolTip));
        recallButtons_.push_back(recall);
        storeButtons_.push_back(store);
    }
    UpdateSnapshotButtons();

    historyList_->selectionChanged.Connect(*this, [this](checked_value<unsigned int>& row) { OnRowSelected(row); });
    FillHistoryList();
    // Connected after the first fill, when the list and both button vectors are complete, so the
    // handler never meets a half-built window.
    controller_->HistoryChanged.Connect(controllerLinks_, [this] {
        FillHistoryList();
        UpdateSnapshotButtons();
    });
}

void HistoryWindow::NotifyActivity()
{
    if (Util::HistoryDelegate* delegate = controller_->GetHistoryDelegate())
        delegate->NotifyHistoryActivity();
}

void HistoryWindow::PushState(const String& name)
{
    NotifyActivity();
    // The list's selection, not the controller's current entry, decides where the new entry goes.
    // The list and buttons are then refreshed directly, without relying on HistoryChanged.
    controller_->PushState(name, historyList_->GetSelection());
    FillHistoryList();
    UpdateSnapshotButtons();
}

void HistoryWindow::CollectFocusWindows(std::vector<Window*>& windows)
{
    windows.push_back(historyList_);
    // Pairs recall and store per slot: with two slots the order is list, recall 0, store 0, recall
    // 1, store 1, Clear. Both vectors are indexed by the same slot, so they must stay equally
    // long.
    for (uint32_t slot = 0; slot < recallButtons_.size(); ++slot) {
        windows.push_back(recallButtons_[slot]);
        windows.push_back(storeButtons_[slot]);
    }
    windows.push_back(clearButton_);
}

uint32_t HistoryWindow::GetHistoryDepthChoice() const
{
    return adaptor_->GetHistoryDepthChoice();
}

Controller::HistoryStateController::StateStore& HistoryWindow::GetStateStore() const
{
    return controller_->GetStateStore();
}

uint32_t HistoryWindow::GetHistoryDepth() const
{
    return adaptor_->GetHistoryDepthForChoice(GetHistoryDepthChoice());
}

void HistoryWindow::UpdateSnapshotButtons()
{
    const auto& slots = controller_->GetSnapshots();
    // Bounded by both the buttons and the controller's slots, as the two counts come from separate
    // places.
    for (uint32_t slot = 0; slot < recallButtons_.size() && slot < slots.size(); ++slot) {
        const bool set = slots[slot].has_value();
        PushButton* recall = recallButtons_[slot];
        // SetEnabled drops the frame's focus from a button it disables and repaints it.
        recall->SetEnabled(set);
        recall->SetAlpha(set ? 255 : kEmptySlotAlpha);
    }
}

void HistoryWindow::RecallSnapshot(uint32_t slot)
{
    const auto& slots = controller_->GetSnapshots();
    if (slot >= controller_->GetSnapshotCount() || slot >= slots.size() || !slots[slot])
        return;
    // Copied out before restoring is emitted, so the index stays the same even if a handler
    // changes the slots.
    const uint32_t index = *slots[slot];
    restoring.Emit(index);
    // On failure the selection stays where it was and restored is not emitted, although restoring
    // has already gone out. RestoreEntry differs: it emits restored either way.
    if (controller_->RestoreState(index)) {
        historyList_->SelectItem(index, true);
        historyList_->ScrollToItem();
        restored.Emit();
    }
    InvalidateWhole();
}

void HistoryWindow::StoreSnapshot(uint32_t slot)
{
    if (slot >= recallButtons_.size())
        return;
    const std::optional<uint32_t> selection = historyList_->GetSelection();
    // A selection past the entries leaves the slot's earlier content untouched, unlike no
    // selection at all, which empties it.
    if (selection && *selection >= controller_->GetEntries().size())
        return;
    // Without a selection the slot forgets its entry: nothing is recalled that was not stored.
    controller_->SetSnapshot(slot, selection);
    UpdateSnapshotButtons();
}

void HistoryWindow::SetRows(ListBox& list, uint32_t count, const std::function<String(uint32_t)>& textOf)
{
    // Going from 10 entries to 11 retitles the ten rows where needed and inserts one; going from
    // 11 to 10 clears the list and inserts ten.
    if (list.GetItemCount() > count)
        list.Clear();
    else
        list.selectionIndex = checked_value<unsigned int>(0, false);
    const uint32_t kept = list.GetItemCount();
    for (uint32_t row = 0; row < kept; ++row) {
        ListBoxItem* item = list.GetItem(row);
        const String text = textOf(row);
        // Rows whose text already matches are not set again, which keeps a refill after a single
        // push cheap.
        if (!(item->GetText() == text))
            item->SetText(text);
        item->SetSelected(false);
    }
    for (uint32_t row = kept; row < count; ++row)
        list.InsertItem(textOf(row));
    list.InvalidateWhole();
}

void HistoryWindow::FillHistoryList()
{
    const auto& entries = controller_->GetEntries();
    // The lambda holds a reference to the controller's entries, which is enough because SetRows
    // calls it before returning and does not keep it.
    SetRows(*historyList_, static_cast<uint32_t>(entries.size()),
            [&entries](uint32_t row) { return entries[row].name; });
    const std::optional<uint32_t> current = controller_->GetCurrentEntry();
    // With no current entry, or one past the rows, the list stays without a selection, as SetRows
    // left it.
    if (!current || *current >= historyList_->GetItemCount())
        return;
    historyList_->SelectItem(*current, false);
    if (IsVisibleOnScreen())
        historyList_->ScrollToItem();
}

bool HistoryWindow::RestoreEntry(uint32_t index)
{
    // Listeners hear restoring while the old state is still in place, and restored after both the
    // controller and the history delegate have been told.
    restoring.Emit(index);
    const bool restoredOk = controller_->RestoreState(index);
    NotifyActivity();
    restored.Emit();
    return restoredOk;
}

void HistoryWindow::OnRowSelected(const checked_value<unsigned int>& row)
{
    // Drops a cleared selection and a row that no longer has an entry behind it.
    if (!row.IsValid() || row.Get() >= controller_->GetEntries().size())
        return;
    RestoreEntry(row.Get());
}

void HistoryWindow::Undo()
{
    const std::optional<uint32_t> selection = historyList_->GetSelection();
    // Row 0 has nothing before it, and the check also keeps the unsigned subtraction below from
    // wrapping round.
    if (historyList_->GetItemCount() == 0 || !selection || *selection == 0)
        return;
    historyList_->SelectItem(*selection - 1, true);
    // Read back rather than assumed, so what gets restored is the row the list really settled on.
    // From row 3 this is normally entry 2.
    const std::optional<uint32_t> target = historyList_->GetSelection();
    if (target && *target < controller_->GetEntries().size())
        RestoreEntry(*target);
}

void HistoryWindow::RebuildList()
{
    // Slots hold entry indices, so they are emptied before the entries go; otherwise a slot could
    // point into the new history.
    controller_->ClearSnapshots();
    for (PushButton* recall : recallButtons_) {
        recall->SetEnabled(false);
        recall->SetAlpha(kEmptySlotAlpha);
    }
    controller_->SetCurrentEntry(std::nullopt);
    // The old entries still exist at this point, but none is current, so the handler refills the
    // list with no row selected.
    controller_->HistoryChanged.Emit();
    controller_->Clear();
    // Appended here without the controller's own change signal: the one below says it once.
    controller_->GetStateStore().states.push_back({controller_->CaptureState(), String(kInitialStateName)});
    // Entry 0 exists only after the push above, so the current entry is set after it and before
    // the signal that makes the list select it.
    controller_->SetCurrentEntry(0u);
    controller_->HistoryChanged.Emit();
    FillHistoryList();
    cleared.Emit();
    NotifyActivity();
}

void HistoryWindow::Layout()
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    for (uint32_t slot = 0; slot < recallButtons_.size(); ++slot) {
        // Slots are 27 apart and the buttons 22 wide, leaving gaps of 5: slot 2 starts at x = 59.
        // The store button, 12 high, ends 5 above the bottom edge, and the recall button, 20 high,
        // ends 5 above the store button.
        const int32_t x = 5 + 27 * static_cast<int32_t>(slot);
        storeButtons_[slot]->SetPosition(x, height - 17);
        recallButtons_[slot]->SetPosition(x, height - 42);
    }
    clearButton_->SetPosition(width - 102, height - 23);
    historyList_->SetPosition(5, 5);
    // The list starts at y = 5 and ends at height - 47, which is 5 above the recall buttons.
    historyList_->Resize(width - 10, height - 52);
}

}  // namespace UI
