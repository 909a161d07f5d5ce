#pragma once

#include <cstdint>
#include <vector>

#include "protocol/HostProtocol.h"

namespace Host {

class PluginInstance;

// The host's side of the state-chunk selector 32 of one instance, on the UI thread. Each call
// answers the entry's result (6 when the library does not serve the sub-operation); `failed` is
// the block's error flag after the call.
class StateChunkAccess {
public:
    // Largest chunk the host makes room for.
    static constexpr uint32_t kMaxChunkSize = 64u << 20;

    explicit StateChunkAccess(const PluginInstance& instance) : instance_(instance) {}

    // [ui-thread] Sub-operation 0, then 2 with a buffer of that size: the current state. A size
    // above kMaxChunkSize (or below the 4-byte length word) fails without asking for the chunk.
    int32_t Get(std::vector<uint8_t>& chunk, bool& failed) const;
    // [ui-thread] Sub-operation 1 with a buffer of `size` bytes: the default state. Selector 32
    // tells no size for it, so the host must know it.
    int32_t GetDefault(uint32_t size, std::vector<uint8_t>& chunk, bool& failed) const;
    // [ui-thread] Sub-operation 3: applies a chunk that the plug-in of version `version` saved.
    int32_t Set(const std::vector<uint8_t>& chunk, uint32_t version, bool& failed) const;
    // [ui-thread] Sub-operation 4: whether the chunk holds the current state within `tolerance`;
    // `equal` is written only when the comparison was possible.
    int32_t Compare(const std::vector<uint8_t>& chunk, float tolerance, bool& equal, bool& failed) const;

private:
    const PluginInstance& instance_;
};

}  // namespace Host
