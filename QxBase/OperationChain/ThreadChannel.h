#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace OperationChain {

// A thread role, held by one thread at a time. Numbered in reverse of the host protocol's thread
// indices (where 0 is the processing thread).
using Channel = int32_t;

// The host's UI thread: the plug-in instance is created on it and its periodic timer runs there.
inline constexpr Channel kHostUiChannel = 0;
// The host's real-time processing thread.
inline constexpr Channel kHostProcessingChannel = 1;

// A road between two channels; pairs order by from, then to.
struct ChannelPair {
    Channel from = 0;
    Channel to = 0;

    friend auto operator<=>(const ChannelPair&, const ChannelPair&) = default;
};

struct ChannelPairHash {
    std::size_t operator()(const ChannelPair& pair) const noexcept
    {
        const auto bits =
            (static_cast<uint64_t>(static_cast<uint32_t>(pair.from)) << 32) | static_cast<uint32_t>(pair.to);
        return std::hash<uint64_t>{}(bits);
    }
};

}  // namespace OperationChain
