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

// The undo history of one plug-in instance: the states the user passed through, each a block of
// the instance's whole state under the name of the change that led to it, the entry the instance
// is at, and a few snapshot slots that each remember one entry. The blocks come from and go back
// to the instance through its history delegate, which must outlive the controller. Nothing of it
// is saved. UI thread only.
class HistoryStateController : public Trackable {
public:
    static constexpr uint32_t kDefaultSnapshotCount = 4;
    static constexpr uint32_t kDefaultDepth = 50;
    static constexpr const char* kInitialStateName = "<Initial State>";

    struct Settings {
        uint32_t snapshotCount = kDefaultSnapshotCount;
        // Captions of the slots, in slot order.
        std::vector<String> snapshotNames;
        // 0 and 1 mean no limit.
        uint32_t depth = kDefaultDepth;
        // On destruction the current entry is cleared and HistoryChanged emitted, so that windows
        // still listening let go of it.
        bool notifyOnDestroy = false;
    };
    // Four slots "A" to "D", depth 50.
    static Settings DefaultSettings();

    // One entry: the block exactly as the delegate wrote it.
    struct State {
        std::vector<uint8_t> bytes;
        String name;
    };
    using Entry = State;
    struct SnapshotSlot {
        // 0 while not set.
        uint32_t stateIndex = 0;
        bool isSet = false;
    };
    struct StateStore {
        // Oldest first.
        std::vector<State> states;
        std::vector<SnapshotSlot> snapshots;
    };

    // [ui-thread] An empty history; `current` is invalid.
    HistoryStateController(Util::HistoryDelegate* delegate, Settings settings);
    // [ui-thread] The default settings with this many slots and no delegate yet.
    explicit HistoryStateController(uint32_t snapshotCount = kDefaultSnapshotCount);
    virtual ~HistoryStateController();
    HistoryStateController(const HistoryStateController&) = delete;
    HistoryStateController& operator=(const HistoryStateController&) = delete;

    // [ui-thread] Captures the present state and appends it. With a valid selection (the entry the
    // caller's list shows as selected) the entries after it go first, with the slots that named
    // them; then, beyond the depth, the oldest entries, slots moving down with their entries (a
    // slot at the dropped entry is cleared). The new entry becomes the current one; the second
    // entry of a list tells the delegate of the activity.
    void PushState(const String& name, std::optional<uint32_t> selection);
    // [ui-thread] Appends the present state as it is, without dropping anything (the windows' seed
    // of a fresh list).
    void AppendState(const String& name);
    // [ui-thread] Applies the entry's block through the delegate; on success it becomes the
    // current entry. False, with nothing changed and nothing emitted, beyond the entries, without a
    // delegate or when the delegate refuses the block.
    bool RestoreState(uint32_t index);
    // [ui-thread] Every entry and slot goes; there is no current entry. Emits nothing.
    void Clear();

    const std::vector<State>& GetEntries() const { return store_.states; }
    StateStore& GetStateStore() { return store_; }
    const StateStore& GetStateStore() const { return store_; }
    std::optional<uint32_t> GetCurrentEntry() const { return current_; }
    void SetCurrentEntry(std::optional<uint32_t> index) { current_ = index; }
    // The slots as entry indices, none for a slot that is not set.
    std::vector<std::optional<uint32_t>> GetSnapshots() const;
    uint32_t GetSnapshotCount() const { return snapshotCount_; }
    const std::vector<String>& GetSnapshotNames() const { return snapshotNames_; }
    // Nothing beyond the slots; none clears the slot.
    void SetSnapshot(uint32_t slot, std::optional<uint32_t> index);
    void ClearSnapshots();
    uint32_t GetHistoryDepth() const { return depth_; }
    // [ui-thread] Takes effect at the next push; 0 and 1 mean no limit.
    void SetHistoryDepth(uint32_t depth) { depth_ = depth; }
    Util::HistoryDelegate* GetHistoryDelegate() const { return delegate_; }
    void SetHistoryDelegate(Util::HistoryDelegate* delegate) { delegate_ = delegate; }
    bool NotifiesOnDestroy() const { return notifyOnDestroy_; }

    // Emitted inside PushState after the trim, before the capture.
    Signal<> WillPushState;
    // Emitted after every change of the entry list or the current entry.
    Signal<> HistoryChanged;
    // The name the windows connect under.
    Signal<>& changed = HistoryChanged;

    // [ui-thread] The present state as the delegate writes it; empty without a delegate.
    std::vector<uint8_t> CaptureState();

private:
    // Removes entries [first, last); slots and the current entry follow their entry, those at a
    // removed one are cleared.
    void Erase(uint32_t first, uint32_t last);

    Util::HistoryDelegate* delegate_ = nullptr;
    StateStore store_;
    uint32_t snapshotCount_ = 0;
    std::vector<String> snapshotNames_;
    uint32_t depth_ = kDefaultDepth;
    std::optional<uint32_t> current_;
    bool notifyOnDestroy_ = false;
};

}  // namespace Controller
