#pragma once

#include <cstdint>

namespace Util {

// How the undo history takes and applies snapshots of a plug-in instance's whole state: the
// instance answers with its state chunk, the same bytes a host saves. The order of the operations
// is part of the interface. UI thread only.
class HistoryDelegate {
public:
    virtual ~HistoryDelegate() = default;

    // [ui-thread] Bytes of the current state's chunk; 0 when it cannot be made.
    virtual uint32_t GetHistoryChunkSize() = 0;
    // [ui-thread] Bytes of the default state's chunk; 0 when it cannot be made.
    virtual uint32_t GetHistoryDefaultChunkSize() = 0;
    // [ui-thread] The state format version the chunks carry.
    virtual uint32_t GetHistoryRecordCount() = 0;
    // [ui-thread] Fills exactly `size` bytes with the current chunk; false, with nothing written,
    // when the chunk is not that long.
    virtual bool WriteHistoryChunk(uint32_t size, uint8_t* buffer) = 0;
    // [ui-thread] Applies a chunk written by WriteHistoryChunk; false when nothing changed.
    virtual bool SetHistoryChunk(uint32_t size, const uint8_t* data) = 0;
    // [ui-thread] The same as WriteHistoryChunk for the default state.
    virtual bool WriteHistoryDefaultChunk(uint32_t size, uint8_t* buffer) = 0;
    // [ui-thread] The history stored or restored a state: the instance tells its editor.
    virtual void HistoryChanged() = 0;
};

}  // namespace Util
