/*
 * Shows an undo history kept by a shared controller and lets the user step through it. Changes go
 * to the controller first, and the list is then refilled from its entries, so a row number is also
 * an entry index and the two orders must agree. Row clicks, snapshot recalls and undo all end in
 * RestoreEntry, which signals the attempt and then its success.
 */
#include "ui/options/HistoryWindow.h"

#include "controller/HistoryDelegate.h"
#include "controller/ParamTypes.h"
#include "options/HistoryStateController.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListBox.h"
#include "ui/proper/CorvelProperPushButton.h"

namespace UI {

HistoryAdaptorImpl::HistoryAdaptorImpl(Controller::EnumParam* depthParam) : depthParam_(depthParam)
{
    // Without a parameter nothing is connected, and the depth stays at 100.
    if (depthParam_ != nullptr)
        depthParam_->GetSignal().Connect(*this, [this](unsigned int&) { depthChanged.Emit(); });
}

HistoryAdaptorImpl::~HistoryAdaptorImpl() = default;

PushButton* HistoryAdaptorImpl::CreatePushButton(Frame* frame, Window* parent, const String& name,
                                                 const String& caption)
{
    return new CorvelProperPushButton(frame, parent, name, caption);
}

ListBox* HistoryAdaptorImpl::CreateHistoryList(Frame* frame, Window* parent)
{
    auto* list = new ListBox(frame, parent, String("History ListBox"));
    // Fixed values, not read from a palette: CorvelPalette holds 0xFFEBEBEB and 0xFF313A42 under
    // its ListBoxItem names too, and a change there does not reach this call.
    list->SetItemColors(0xFFEBEBEBu, 0xFFFFFFFFu, 0xFF313A42u, std::nullopt, std::nullopt, std::nullopt);
    return list;
}

uint32_t HistoryAdaptorImpl::GetHistoryDepth() const
{
    if (depthParam_ == nullptr)
        return kDepths[1];
    const unsigned int choice = depthParam_->GetValue();
    // Choice 1 gives 100; a choice of 3 or more gives the last depth, 500, instead of reading past
    // the table.
    return choice < std::size(kDepths) ? kDepths[choice] : kDepths[std::size(kDepths) - 1];
}

HistoryWindow::HistoryWindow(Frame* frame, const String& name,
                             std::shared_ptr<Controller::HistoryStateController> controller, HistoryAdaptor* adaptor)
    : Window(frame, nullptr, name), controller_(std::move(controller)), adaptor_(adaptor)
{
    // A null controller is replaced here, so later calls use controller_ unchecked; adaptor_ gets
    // no replacement and must not be null.
    if (!controller_)
        controller_ = std::make_shared<Controller::HistoryStateController>();
    clearButton_ = adaptor_->CreatePushButton(frame, this, String("Clear Button"), String("Clear"));
    clearButton_->GetClickedSignal().Connect(*this, [this] { RebuildList(); });
    historyList_ = adaptor_->CreateHistoryList(frame, this);
    historyList_->selectionChanged.Connect(*this, [this](checked_value<unsigned int>&) { OnRowSelected(); });
    // The buttons are made once, for the slot count found here; both vectors are indexed by slot,
    // from 0.
    for (uint32_t slot = 0; slot < controller_->GetSnapshotCount(); ++slot) {
        PushButton* recall =
            adaptor_->CreatePushButton(frame, this, String("Snapshot %1 Button").Arg(slot), String(""));
        PushButton* store = adaptor_->CreatePushButton(frame, this, String("Set %1 Button").Arg(slot), String(""));
        // The slot is captured by value, so each button keeps its own number once the loop moves
        // on.
        recall->GetClickedSignal().Connect(*this, [this, slot] { RecallSnapshot(slot); });
        store->GetClickedSignal().Connect(*this, [this, slot] { StoreSnapshot(slot); });
        recallButtons_.push_back(recall);
        storeButtons_.push_back(store);
    }
}

HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::PushState(const String& name)
{
    controller_->PushState(name, historyList_->GetSelection());
    FillHistoryList();
}

// Appends without emptying the vector. Two slots give: list, recall 0, store 0, recall 1, store 1,
// Clear.
void HistoryWindow::CollectFocusWindows(std::vector<Window*>& windows)
{
    windows.push_back(historyList_);
    for (uint32_t slot = 0; slot < recallButtons_.size(); ++slot) {
        windows.push_back(recallButtons_[slot]);
        windows.push_back(storeButtons_[slot]);
    }
    windows.push_back(clearButton_);
}

uint32_t HistoryWindow::GetHistoryDepth() const
{
    return adaptor_->GetHistoryDepth();
}

void HistoryWindow::UpdateSnapshotButtons()
{
    const auto& slots = controller_->GetSnapshots();
    for (uint32_t slot = 0; slot < recallButtons_.size() && slot < slots.size(); ++slot) {
        const bool set = slots[slot].has_value();
        recallButtons_[slot]->SetEnabled(set);
        recallButtons_[slot]->SetAlpha(set ? 255 : kEmptySlotAlpha);
    }
}

void HistoryWindow::RecallSnapshot(uint32_t slot)
{
    const auto& slots = controller_->GetSnapshots();
    if (slot >= slots.size() || !slots[slot])
        return;
    // A slot holds an entry index, not a saved state. The row is selected only after a successful
    // restore.
    if (RestoreEntry(*slots[slot]))
        historyList_->SelectItem(*slots[slot], true);
}

void HistoryWindow::StoreSnapshot(uint32_t slot)
{
    const std::optional<uint32_t> selection = historyList_->GetSelection();
    // Without a valid row the slot keeps what it had.
    if (selection && *selection < controller_->GetEntries().size())
        controller_->SetSnapshot(slot, selection);
    UpdateSnapshotButtons();
}

void HistoryWindow::SetRows(ListBox& list, uint32_t count, const std::function<String(uint32_t)>& textOf)
{
    if (list.GetItemCount() > count)
        list.Clear();
    else
        list.selectionIndex = checked_value<unsigned int>(0, false);
    // Counted after a possible Clear. Going from 5 rows to 3 keeps none and inserts three; from 3
    // to 4 keeps three and inserts one.
    const uint32_t kept = list.GetItemCount();
    for (uint32_t row = 0; row < kept; ++row) {
        ListBoxItem* item = list.GetItem(row);
        const String text = textOf(row);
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
    SetRows(*historyList_, static_cast<uint32_t>(entries.size()),
            [&entries](uint32_t row) { return entries[row].name; });
    UpdateSnapshotButtons();
    const uint32_t count = historyList_->GetItemCount();
    // The snapshot buttons are up to date by now; going on with no rows would make count - 1 wrap
    // round.
    if (count == 0)
        return;
    const std::optional<uint32_t> current = controller_->GetCurrentEntry();
    // Without a valid current entry the last row is taken: row 3 of 4.
    historyList_->SelectItem(current && *current < count ? *current : count - 1, IsVisibleOnScreen());
}

bool HistoryWindow::RestoreEntry(uint32_t index)
{
    // Sent before the attempt, so a failed restore gives restoring without restored.
    restoring.Emit(index);
    if (!controller_->RestoreState(index))
        return false;
    if (Util::HistoryDelegate* delegate = controller_->GetHistoryDelegate())
        delegate->NotifyHistoryActivity();
    restored.Emit();
    return true;
}

void HistoryWindow::OnRowSelected()
{
    if (const std::optional<uint32_t> row = historyList_->GetSelection())
        RestoreEntry(*row);
}

void HistoryWindow::Undo()
{
    const std::optional<uint32_t> selection = historyList_->GetSelection();
    // Row 0 has no entry before it, and leaving here keeps the unsigned subtraction below from
    // wrapping.
    if (historyList_->GetItemCount() == 0 || !selection || *selection == 0)
        return;
    historyList_->SelectItem(*selection - 1, true);
    RestoreEntry(*selection - 1);
}

void HistoryWindow::RebuildList()
{
    // The slots go first, since they hold indices into the entries that are dropped below.
    controller_->ClearSnapshots();
    for (PushButton* recall : recallButtons_) {
        recall->SetEnabled(false);
        recall->SetAlpha(kEmptySlotAlpha);
    }
    controller_->Clear();
    controller_->AppendState(String(kInitialStateName));
    controller_->SetCurrentEntry(0u);
    FillHistoryList();
    // Sent last, so that listeners find the new first entry and the refilled list in place.
    cleared.Emit();
}

}  // namespace UI
