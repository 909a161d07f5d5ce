/*
 * Keeps an undo list whose entries are whole-state byte blocks fetched from the plug-in through a
 * delegate. The snapshot slots and the current entry refer to list entries by plain index, so
 * trimming goes through Erase, which renumbers them. PushState trims, lets listeners act, then
 * captures; RestoreState hands a block back and moves the current index without touching the list.
 */
#include "ui/controllers/HistoryStateController.h"

#include <algorithm>
#include <utility>

#include "controller/HistoryDelegate.h"

namespace Controller {

HistoryStateController::Settings HistoryStateController::DefaultSettings()
{
    Settings settings;
    settings.snapshotNames = {String("A"), String("B"), String("C"), String("D")};
    return settings;
}

HistoryStateController::HistoryStateController(Util::HistoryDelegate* delegate, Settings settings)
    : delegate_(delegate), snapshotCount_(settings.snapshotCount), snapshotNames_(std::move(settings.snapshotNames)),
      depth_(settings.depth), notifyOnDestroy_(settings.notifyOnDestroy)
{
    // The slot count is settled here: the other methods assign slots in place and do not resize
    // the vector.
    store_.snapshots.resize(snapshotCount_);
}

HistoryStateController::HistoryStateController(uint32_t snapshotCount)
    : HistoryStateController(nullptr, [snapshotCount] {
          Settings settings = DefaultSettings();
          settings.snapshotCount = snapshotCount;
          // Keeps one caption per slot: 2 slots keep "A" and "B", 6 slots add two
          // default-constructed strings after "D".
          settings.snapshotNames.resize(snapshotCount);
          return settings;
      }())
{
}

HistoryStateController::~HistoryStateController()
{
    // The members still exist at this point, so a listener can query the controller; it finds no
    // current entry, but the list is still filled.
    if (notifyOnDestroy_) {
        current_.reset();
        HistoryChanged.Emit();
    }
}

std::vector<uint8_t> HistoryStateController::CaptureState()
{
    if (delegate_ == nullptr)
        return {};
    const uint32_t size = delegate_->GetStateSize();
    std::vector<uint8_t> bytes(size);
    if (size != 0)
        delegate_->GetState(size, bytes.data());
    return bytes;
}

void HistoryStateController::Erase(uint32_t first, uint32_t last)
{
    // Clamping makes an empty range a no-op, so PushState may pass the index just past a selected
    // last entry.
    last = std::min<uint32_t>(last, static_cast<uint32_t>(store_.states.size()));
    if (first >= last)
        return;
    store_.states.erase(store_.states.begin() + first, store_.states.begin() + last);
    const uint32_t removed = last - first;
    // With entries 0 to 4, Erase(1, 3) clears a slot at 2, moves a slot at 4 down to 2 and leaves
    // a slot at 0 alone.
    for (SnapshotSlot& slot : store_.snapshots) {
        if (!slot.isSet || slot.stateIndex < first)
            continue;
        if (slot.stateIndex < last)
            slot = SnapshotSlot{};
        else
            slot.stateIndex -= removed;
    }
    if (current_ && *current_ >= first) {
        if (*current_ < last)
            current_.reset();
        else
            *current_ -= removed;
    }
}

void HistoryStateController::PushState(const String& name, std::optional<uint32_t> selection)
{
    if (selection) {
        // Also the slots beyond a selection past the end: no entry is there for them.
        Erase(*selection + 1, static_cast<uint32_t>(store_.states.size()));
        for (SnapshotSlot& slot : store_.snapshots) {
            if (slot.isSet && slot.stateIndex > *selection)
                slot = SnapshotSlot{};
        }
    }
    // Makes room for the coming entry: at depth 50, a list of 50 drops one. After the depth is
    // lowered to 10, the same list drops 41, leaving 9 before the push.
    while (depth_ > 1 && store_.states.size() >= depth_)
        Erase(0, 1);
    WillPushState.Emit();
    store_.states.push_back(State{CaptureState(), name});
    const auto count = static_cast<uint32_t>(store_.states.size());
    current_ = count - 1;
    HistoryChanged.Emit();
    // The first entry alone is no change yet. Cutting the list back to one entry makes the next
    // push report again.
    if (count == 2 && delegate_ != nullptr)
        delegate_->NotifyHistoryActivity();
}

void HistoryStateController::AppendState(const String& name)
{
    // The current entry stays where it was; a caller that wants the new one current sets it
    // through SetCurrentEntry.
    store_.states.push_back(State{CaptureState(), name});
    HistoryChanged.Emit();
}

bool HistoryStateController::RestoreState(uint32_t index)
{
    if (index >= store_.states.size() || delegate_ == nullptr)
        return false;
    const std::vector<uint8_t>& bytes = store_.states[index].bytes;
    // An empty block, as captured without a delegate or at state size 0, is refused before the
    // delegate is asked. Entries record no version, so the delegate's present one goes along.
    if (bytes.empty() ||
        !delegate_->SetState(static_cast<uint32_t>(bytes.size()), bytes.data(), delegate_->GetStateVersion()))
        return false;
    current_ = index;
    HistoryChanged.Emit();
    return true;
}

void HistoryStateController::Clear()
{
    store_.states.clear();
    current_.reset();
    ClearSnapshots();
}

std::vector<std::optional<uint32_t>> HistoryStateController::GetSnapshots() const
{
    std::vector<std::optional<uint32_t>> slots;
    slots.reserve(store_.snapshots.size());
    for (const SnapshotSlot& slot : store_.snapshots)
        slots.push_back(slot.isSet ? std::optional<uint32_t>(slot.stateIndex) : std::nullopt);
    return slots;
}

void HistoryStateController::SetSnapshot(uint32_t slot, std::optional<uint32_t> index)
{
    if (slot < store_.snapshots.size())
        store_.snapshots[slot] = index ? SnapshotSlot{*index, true} : SnapshotSlot{};
}

void HistoryStateController::ClearSnapshots()
{
    for (SnapshotSlot& slot : store_.snapshots)
        slot = SnapshotSlot{};
}

}  // namespace Controller
