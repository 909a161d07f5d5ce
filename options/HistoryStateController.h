#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"

namespace Util {
class HistoryDelegate;
}

namespace Controller {

// The undo history of one plug-in instance: the states the user passed through, each the
// instance's state chunk under the name of the change that led to it, the entry the instance is
// at, and a few snapshot slots that each remember one entry. The bytes come from and go back to
// the instance through its history delegate. UI thread only.
class HistoryStateController : public Trackable {
public:
    struct Entry {
        std::vector<uint8_t> state;
        String name;
    };
    static constexpr uint32_t kDefaultDepth = 100;
    static constexpr uint32_t kDefaultSnapshotCount = 4;

    // [ui-thread]
    explicit HistoryStateController(uint32_t snapshotCount = kDefaultSnapshotCount);

    // [ui-thread] Takes the current state and appends it after the selected entry: the entries
    // after the selection (the redo tail) go first, then the oldest ones beyond the depth. Slots
    // that named a removed entry are emptied, the others follow their entry. The new entry
    // becomes the current one.
    void PushState(const String& name, std::optional<uint32_t> selection);
    // [ui-thread] Appends the current state as it is, without dropping or trimming.
    void AppendState(const String& name);
    // [ui-thread] Gives the entry's bytes back to the instance; false (nothing changed) beyond the
    // entries, without a delegate or when the instance refuses them.
    bool RestoreState(uint32_t index);
    // [ui-thread] Every entry and slot goes; there is no current entry.
    void Clear();

    const std::vector<Entry>& GetEntries() const { return entries_; }
    std::optional<uint32_t> GetCurrentEntry() const { return current_; }
    void SetCurrentEntry(std::optional<uint32_t> index) { current_ = index; }
    const std::vector<std::optional<uint32_t>>& GetSnapshots() const { return snapshots_; }
    uint32_t GetSnapshotCount() const { return static_cast<uint32_t>(snapshots_.size()); }
    // Nothing beyond the slots.
    void SetSnapshot(uint32_t slot, std::optional<uint32_t> index);
    void ClearSnapshots();
    uint32_t GetHistoryDepth() const { return depth_; }
    // [ui-thread] At least one entry is kept; the oldest beyond the depth go at once.
    void SetHistoryDepth(uint32_t depth);
    Util::HistoryDelegate* GetHistoryDelegate() const { return delegate_; }
    void SetHistoryDelegate(Util::HistoryDelegate* delegate) { delegate_ = delegate; }

    // Emitted after every change of the entries, the slots or the current entry.
    Signal<> changed;

private:
    std::vector<uint8_t> CaptureState() const;
    // Removes entries [first, last) and moves the slots and the current entry along.
    void Erase(uint32_t first, uint32_t last);
    void Trim();

    std::vector<Entry> entries_;
    std::optional<uint32_t> current_;
    std::vector<std::optional<uint32_t>> snapshots_;
    uint32_t depth_ = kDefaultDepth;
    Util::HistoryDelegate* delegate_ = nullptr;
};

}  // namespace Controller
