#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "QxBase/OperationChain/Executor.h"
#include "QxBase/OperationChain/ExecutorKind.h"
#include "QxBase/OperationChain/ThreadChannel.h"

namespace OperationChain {

// Every road between a list of channels, found again by (from, to). Read-only once built, so
// look-ups and drains take no lock. Held by std::shared_ptr; operations keep weak references.
class ExecutorMap {
public:
    // [any-thread] Builds, for every ordered pair of the channels, an immediate and a deferred
    // executor for a channel to itself and a queue between two channels; every queue gets room for
    // capacity items, all allocated here (std::bad_alloc when that fails).
    ExecutorMap(const std::vector<Channel>& channels, std::size_t capacity);
    virtual ~ExecutorMap();

    ExecutorMap(const ExecutorMap&) = delete;
    ExecutorMap& operator=(const ExecutorMap&) = delete;

    // [any-thread] Empty when there is none. Kind selects only for from == to.
    std::shared_ptr<Executor> GetExecutor(Channel from, Channel to, ExecutorKind kind) const;

    // [any-thread] The pair under which the executor is stored; none for an empty or expired
    // reference or an executor of no pair of this map.
    std::optional<ChannelPair> FindChannels(const std::weak_ptr<Executor>& executor) const;

    // [any-thread] The draining side of the executor that carries the pair's work of that kind;
    // null for an immediate executor or an unknown pair.
    WorkConsumer* GetWorkConsumer(ChannelPair pair, ExecutorKind kind) const;

    // [any-thread, the channel's] Drains every queue that ends at the channel: in ascending order of the
    // source channel, the channel's own deferred work first when it comes first; each cross queue
    // gets a second pass for what its producer added during the first. Items that throw are
    // reported and the drain goes on. A channel not in the map drains nothing.
    void ConsumeWork(Channel channel);
    // [any-thread] False only when no queue that ends at the channel holds an item, so that
    // ConsumeWork would run nothing. Takes no lock and never allocates.
    bool HasWork(Channel channel) const;

private:
    struct Entry {
        std::shared_ptr<Executor> executor;
        WorkConsumer* consumer = nullptr;
    };
    using Table = std::unordered_map<ChannelPair, Entry, ChannelPairHash>;

    void CreateExecutors(std::size_t capacity);

    std::set<ChannelPair> pairs_;
    Table immediate_;
    Table deferred_;
    Table cross_;
    // The consumers of each channel's drain, in drain order, worked out once so that a drain is a
    // single look-up.
    std::unordered_map<Channel, std::vector<WorkConsumer*>> drainOrder_;
};

}  // namespace OperationChain
