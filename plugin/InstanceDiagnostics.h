#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "QxBase/Util/CriticalSection.h"
#include "protocol/HostProtocol.h"

// What an instance records for the wrapper's and the user's diagnostics: the allocation record
// that selector 2 hands over, and the host block sizes the buffer-size dialog captures.
class InstanceDiagnostics {
public:
    // Handed to the wrapper beside the record's 8-byte entries.
    static constexpr int32_t kAllocationEntrySize = 200;
    static constexpr size_t kTrackedAllocationCapacity = 100000;
    static constexpr size_t kBlockSizeLogSlots = 20;

    InstanceDiagnostics();

    // ---- the allocation record ----
    // [ui-thread, while the instance is built] Makes room for the entries of a tracked instance,
    // so that recording one does not grow the record.
    void ReserveAllocationEntries() { allocationEntries_.reserve(kTrackedAllocationCapacity); }
    // [ui-thread, while the instance is built] Where the code that creates the instance returns to.
    void SetCreationAddress(uint64_t address) { creationAddress_ = address; }
    // [ui-thread, while the editor opens] Where the code that opens the editor returns to.
    void SetEditorAddress(uint64_t address) { editorAddress_ = address; }
    // [any-thread] Adds an entry to the record.
    void RecordAllocation(uint64_t entry);
    // [any-thread] Selector 2: fills the block and hands over as many entries as it has room for;
    // what does not fit stays for the next call. 5 when a count field is null, else 0.
    int32_t GetAllocationLog(HostProtocol::AllocationLogBlock& block);

    // ---- the block-size log ----
    // [ui-thread] The buffer-size dialog's capture of host block sizes.
    void SetBlockSizeCapture(bool capture) { blockSizeCapture_.store(capture); }
    // [any-thread]
    bool IsBlockSizeCaptureOn() const { return blockSizeCapture_.load(); }
    // [ui-thread] Empties every slot. A block recorded meanwhile either lands in slot 0 after the
    // clear or is wiped with the rest, never in a later slot out of its order.
    void ClearBlockSizeLog();
    // [any-thread] The captured sizes in the order they came, the slots after them -1.
    std::array<int32_t, kBlockSizeLogSlots> GetBlockSizeLog() const;
    // [processing-thread] Notes a host block's size while capturing, in the first free slot; the
    // last slot stays -1 and ends the list. Takes no lock and allocates nothing.
    void RecordBlockSize(uint32_t frames);

private:
    // Under its own lock: entries go in from any thread.
    Atomic::CriticalSection allocationLock_{"Plugin Memory Allocs"};
    std::vector<uint64_t> allocationEntries_;
    int32_t allocationCounter_ = 0;
    uint64_t creationAddress_ = 0;
    uint64_t editorAddress_ = 0;

    std::atomic<bool> blockSizeCapture_{false};
    std::array<std::atomic<int32_t>, kBlockSizeLogSlots> blockSizeLog_;
    // Twice the clears done, plus one while a clear sweeps: a record that finds it odd records
    // nothing, and one that finds it moved on while it wrote takes its value back.
    std::atomic<uint32_t> clearGeneration_{0};
};
