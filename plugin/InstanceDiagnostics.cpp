#include "plugin/InstanceDiagnostics.h"

#include <algorithm>
#include <cstring>

InstanceDiagnostics::InstanceDiagnostics()
{
    ClearBlockSizeLog();
}

void InstanceDiagnostics::RecordAllocation(uint64_t entry)
{
    const Atomic::CriticalSection::ScopedLock guard(allocationLock_);
    allocationEntries_.push_back(entry);
    ++allocationCounter_;
}

int32_t InstanceDiagnostics::GetAllocationLog(HostProtocol::AllocationLogBlock& block)
{
    if (block.counter == nullptr || block.entrySize == nullptr || block.entryCount == nullptr)
        return HostProtocol::kNullBlock;
    const Atomic::CriticalSection::ScopedLock guard(allocationLock_);
    *block.counter = allocationCounter_;
    *block.entrySize = kAllocationEntrySize;
    *block.entryCount = static_cast<uint32_t>(allocationEntries_.size());
    block.creationAddress = creationAddress_;
    block.editorAddress = editorAddress_;
    if (block.entries == nullptr)
        return HostProtocol::kDone;
    // Never more than the wrapper has room for; what does not fit stays for its next call.
    const size_t taken = std::min<size_t>(allocationEntries_.size(), block.entryCapacity);
    if (taken > 0)
        std::memcpy(block.entries, allocationEntries_.data(), taken * sizeof(uint64_t));
    allocationEntries_.erase(allocationEntries_.begin(), allocationEntries_.begin() + static_cast<ptrdiff_t>(taken));
    // The counter counts what the wrapper has not been handed yet.
    allocationCounter_ =
        allocationEntries_.empty() ? 0 : std::max<int32_t>(0, allocationCounter_ - static_cast<int32_t>(taken));
    return HostProtocol::kDone;
}

void InstanceDiagnostics::ClearBlockSizeLog()
{
    // Odd while the sweep runs, so that a record meeting it knows.
    clearGeneration_.fetch_add(1);
    for (auto& slot : blockSizeLog_)
        slot.store(-1);
    clearGeneration_.fetch_add(1);
}

std::array<int32_t, InstanceDiagnostics::kBlockSizeLogSlots> InstanceDiagnostics::GetBlockSizeLog() const
{
    std::array<int32_t, kBlockSizeLogSlots> log{};
    for (size_t i = 0; i < kBlockSizeLogSlots; ++i)
        log[i] = blockSizeLog_[i].load();
    return log;
}

void InstanceDiagnostics::RecordBlockSize(uint32_t frames)
{
    if (!blockSizeCapture_.load())
        return;
    const uint32_t generation = clearGeneration_.load();
    // A block that meets a clear in progress is wiped with the rest.
    if ((generation & 1u) != 0)
        return;
    const auto value = static_cast<int32_t>(frames);
    // The last slot stays -1 and ends the list.
    for (size_t i = 0; i + 1 < kBlockSizeLogSlots; ++i) {
        // A plain read passes the full slots: a failed compare-exchange costs a locked operation.
        int32_t empty = -1;
        if (blockSizeLog_[i].load() != -1 || !blockSizeLog_[i].compare_exchange_strong(empty, value))
            continue;
        // A clear that began meanwhile may have swept the slots below this one already: the value
        // would later show after newer ones. Only this thread writes values, so the slot still
        // holds this one unless the sweep wiped it. With no clear between the two reads, the scan
        // saw the slots as one consistent list and the value follows its last entry.
        if (clearGeneration_.load() != generation) {
            int32_t written = value;
            blockSizeLog_[i].compare_exchange_strong(written, -1);
        }
        return;
    }
}
