#include "QxBase/OperationChain/ExecutionContext.h"

#include "QxBase/OperationChain/ExecutorMap.h"
#include "QxBase/OperationChain/ThreadChannel.h"

namespace OperationChain {

ExecutionContext::ExecutionContext(const std::shared_ptr<ExecutorMap>& map)
    : arena(detail_OperationChain::BlockArena::WithOneBlock())
{
    if (map)
        executor = map->GetExecutor(kUIChannel, kUIChannel, ExecutorKind::IMMEDIATE);
}

}  // namespace OperationChain
