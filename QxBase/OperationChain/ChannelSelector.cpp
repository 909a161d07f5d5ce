#include "QxBase/OperationChain/ChannelSelector.h"

#include "QxBase/OperationChain/ExecutorMap.h"

namespace OperationChain {

std::weak_ptr<Executor> ChannelSelector::operator()(const std::weak_ptr<Executor>& current) const
{
    const std::shared_ptr<ExecutorMap> locked = map.lock();
    if (!locked)
        return {};
    const auto pair = locked->FindChannels(current);
    if (!pair)
        return {};
    return locked->GetExecutor(pair->to, channel, ExecutorKind::IMMEDIATE);
}

std::weak_ptr<Executor> ChannelSelector::WaitingRoom(const std::weak_ptr<Executor>& current) const
{
    const std::shared_ptr<ExecutorMap> locked = map.lock();
    if (!locked)
        return {};
    const auto pair = locked->FindChannels(current);
    if (!pair)
        return {};
    return locked->GetExecutor(pair->to, pair->to, ExecutorKind::DEFERRED);
}

}  // namespace OperationChain
