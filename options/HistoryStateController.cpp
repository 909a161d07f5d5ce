#include "options/HistoryStateController.h"

#include <algorithm>

#include "controller/HistoryDelegate.h"

namespace Controller {

HistoryStateController::HistoryStateController(uint32_t snapshotCount) : snapshots_(snapshotCount)
{
}

std::vector<uint8_t> HistoryStateController::CaptureState() const
{
    if (delegate_ == nullptr)
        return {};
    const uint32_t size = delegate_->GetHistoryChunkSize();
    std::vector<uint8_t> bytes(size);
    if (size == 0 || !delegate_->WriteHistoryChunk(size, bytes.data()))
        return {};
    return bytes;
}

void HistoryStateController::Erase(uint32_t first, uint32_t last)
{
    last = std::min<uint32_t>(last, static_cast<uint32_t>(entries_.size()));
    if (first >= last)
        return;
    entries_.erase(entries_.begin() + first, entries_.begin() + last);
    const uint32_t removed = last - first;
    auto follow = [&](std::optional<uint32_t>& index) {
        if (!index || *index < first)
            return;
        if (*index < last)
            index.reset();
        else
            *index -= removed;
    };
    for (std::optional<uint32_t>& slot : snapshots_)
        follow(slot);
    follow(current_);
}

void HistoryStateController::Trim()
{
    if (entries_.size() > depth_)
        Erase(0, static_cast<uint32_t>(entries_.size()) - depth_);
}

void HistoryStateController::PushState(const String& name, std::optional<uint32_t> selection)
{
    if (selection && *selection + 1 < entries_.size())
        Erase(*selection + 1, static_cast<uint32_t>(entries_.size()));
    entries_.push_back(Entry{CaptureState(), name});
    Trim();
    current_ = static_cast<uint32_t>(entries_.size() - 1);
    changed.Emit();
}

void HistoryStateController::AppendState(const String& name)
{
    entries_.push_back(Entry{CaptureState(), name});
    changed.Emit();
}

bool HistoryStateController::RestoreState(uint32_t index)
{
    if (index >= entries_.size() || delegate_ == nullptr)
        return false;
    const std::vector<uint8_t>& bytes = entries_[index].state;
    if (bytes.empty() || !delegate_->SetHistoryChunk(static_cast<uint32_t>(bytes.size()), bytes.data()))
        return false;
    current_ = index;
    changed.Emit();
    return true;
}

void HistoryStateController::Clear()
{
    entries_.clear();
    current_.reset();
    ClearSnapshots();
}

void HistoryStateController::SetSnapshot(uint32_t slot, std::optional<uint32_t> index)
{
    if (slot < snapshots_.size())
        snapshots_[slot] = index;
}

void HistoryStateController::ClearSnapshots()
{
    for (std::optional<uint32_t>& slot : snapshots_)
        slot.reset();
}

void HistoryStateController::SetHistoryDepth(uint32_t depth)
{
    depth_ = std::max<uint32_t>(depth, 1);
    const size_t before = entries_.size();
    Trim();
    if (entries_.size() != before)
        changed.Emit();
}

}  // namespace Controller
