#pragma once

#include <memory>

#include "QxBase/OperationChain/Executor.h"
#include "QxBase/OperationChain/ThreadChannel.h"

namespace OperationChain {

class ExecutorMap;

// Picks the road from the channel a chain is on to the channel a step must run on.
struct ChannelSelector {
    std::weak_ptr<ExecutorMap> map;
    Channel channel = kUIChannel;

    // [any-thread, the current channel's] The immediate executor when the chain is already on the target channel,
    // else the queue from the current channel to it; empty when the map is gone or does not know
    // the current executor or the road.
    std::weak_ptr<Executor> operator()(const std::weak_ptr<Executor>& current) const;

    // [any-thread, the current channel's] Where a step waits when its road is full: the deferred executor of the
    // channel the chain is on, drained by the same thread at its next drain, from where the step
    // tries its road again. Empty when there is none.
    std::weak_ptr<Executor> WaitingRoom(const std::weak_ptr<Executor>& current) const;
};

}  // namespace OperationChain
