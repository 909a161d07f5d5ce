#pragma once

#include <cstdint>

namespace Util {

// How the undo history takes and applies snapshots of a plug-in instance's whole state: the
// instance answers with an opaque block (for the plug-in, its state chunk, the bytes a host saves).
// The order of the operations is part of the interface. UI thread only.
class HistoryDelegate {
public:
    virtual ~HistoryDelegate() = default;

    // [ui-thread] Captures the complete state; the size in bytes of its block (0 when none can be
    // made).
    virtual uint32_t GetStateSize() = 0;
    // [ui-thread] The same for the state without its host-default part.
    virtual uint32_t GetStateSizeWithoutHostDefault() = 0;
    // [ui-thread] The version under which blocks are applied.
    virtual uint32_t GetStateVersion() = 0;
    // [ui-thread] Writes the complete block into a buffer of the size GetStateSize returned; a
    // buffer of another size is left as it is.
    virtual void GetState(uint32_t size, uint8_t* buffer) = 0;
    // [ui-thread] Applies a block; true when it was read and applied, false with nothing changed.
    virtual bool SetState(uint32_t size, const uint8_t* bytes, uint32_t version) = 0;
    // [ui-thread] The same as GetState for the block without the host-default part.
    virtual void GetStateWithoutHostDefault(uint32_t size, uint8_t* buffer) = 0;
    // [ui-thread] The user acted on the history: the instance tells its editor.
    virtual void NotifyHistoryActivity() = 0;
};

}  // namespace Util
