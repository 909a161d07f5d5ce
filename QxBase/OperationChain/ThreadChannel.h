#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "QxBase/Util/ThreadRoles.h"

namespace OperationChain {

// A thread role, held by one thread at a time; the two host channels and their numbering are
// named in Util/ThreadRoles.h.
using Channel = Util::ExecutorChannel;
using Util::kProcessingChannel;
using Util::kUIChannel;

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
