#include "QxBase/OperationChain/ImmediateExecutor.h"

namespace OperationChain {

bool ImmediateExecutor::Execute(WorkItem&& item)
{
    WorkItem running(std::move(item));
    running();
    return true;
}

const std::shared_ptr<ImmediateExecutor>& ImmediateExecutor::ProcessWide()
{
    // Function-local so that a static initializer of another unit can already use it.
    static const std::shared_ptr<ImmediateExecutor> instance = std::make_shared<ImmediateExecutor>();
    return instance;
}

namespace {
// Made while the library loads, so that no processing-thread call is ever the first one.
[[maybe_unused]] const bool g_processWideMadeAtLoad = (ImmediateExecutor::ProcessWide(), true);
}  // namespace

}  // namespace OperationChain
