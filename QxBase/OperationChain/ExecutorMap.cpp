#include "QxBase/OperationChain/ExecutorMap.h"

#include "QxBase/OperationChain/ImmediateExecutor.h"
#include "QxBase/OperationChain/LockFreeQueueExecutor.h"
#include "QxBase/OperationChain/NonRecurrentExecutor.h"

namespace OperationChain {

ExecutorMap::ExecutorMap(const std::vector<Channel>& channels, std::size_t capacity)
{
    for (Channel from : channels) {
        for (Channel to : channels)
            pairs_.insert({from, to});
    }
    CreateExecutors(capacity);

    for (const ChannelPair& pair : pairs_) {
        auto& order = drainOrder_[pair.to];
        for (ExecutorKind kind : {ExecutorKind::IMMEDIATE, ExecutorKind::DEFERRED}) {
            if (WorkConsumer* consumer = GetWorkConsumer(pair, kind))
                order.push_back(consumer);
        }
    }
}

ExecutorMap::~ExecutorMap() = default;

void ExecutorMap::CreateExecutors(std::size_t capacity)
{
    for (const ChannelPair& pair : pairs_) {
        if (pair.from == pair.to) {
            immediate_[pair] = Entry{std::make_shared<ImmediateExecutor>(), nullptr};
            auto deferred = std::make_shared<NonRecurrentExecutor>(capacity);
            WorkConsumer* consumer = deferred.get();
            deferred_[pair] = Entry{std::move(deferred), consumer};
        } else {
            auto queue = std::make_shared<LockFreeQueueExecutor>(capacity);
            WorkConsumer* consumer = queue.get();
            cross_[pair] = Entry{std::move(queue), consumer};
        }
    }
}

std::shared_ptr<Executor> ExecutorMap::GetExecutor(Channel from, Channel to, ExecutorKind kind) const
{
    const Table* table = &cross_;
    if (from == to) {
        if (kind == ExecutorKind::IMMEDIATE) {
            table = &immediate_;
        } else if (kind == ExecutorKind::DEFERRED) {
            table = &deferred_;
        }
    }
    auto found = table->find({from, to});
    return found != table->end() ? found->second.executor : nullptr;
}

std::optional<ChannelPair> ExecutorMap::FindChannels(const std::weak_ptr<Executor>& executor) const
{
    if (executor.expired())
        return std::nullopt;
    auto sameOwner = [&](const Entry& entry) {
        return !executor.owner_before(entry.executor) && !entry.executor.owner_before(executor);
    };
    for (const Table* table : {&immediate_, &deferred_, &cross_}) {
        for (const auto& [pair, entry] : *table) {
            if (sameOwner(entry))
                return pair;
        }
    }
    return std::nullopt;
}

WorkConsumer* ExecutorMap::GetWorkConsumer(ChannelPair pair, ExecutorKind kind) const
{
    if (pair.from == pair.to && kind == ExecutorKind::IMMEDIATE)
        return nullptr;
    for (const Table* table : {&deferred_, &cross_}) {
        auto found = table->find(pair);
        if (found != table->end())
            return found->second.consumer;
    }
    return nullptr;
}

bool ExecutorMap::HasWork(Channel channel) const
{
    const auto found = drainOrder_.find(channel);
    if (found == drainOrder_.end())
        return false;
    for (const WorkConsumer* consumer : found->second) {
        if (consumer->HasWork())
            return true;
    }
    return false;
}

void ExecutorMap::ConsumeWork(Channel channel)
{
    auto found = drainOrder_.find(channel);
    if (found == drainOrder_.end())
        return;
    for (WorkConsumer* consumer : found->second)
        consumer->ConsumeWork();
}

}  // namespace OperationChain
