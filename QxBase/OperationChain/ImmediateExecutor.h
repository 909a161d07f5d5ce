#pragma once

#include <memory>

#include "QxBase/OperationChain/Executor.h"

namespace OperationChain {

// Runs work at once on the posting thread. Stateless, so any thread may use it.
class ImmediateExecutor final : public Executor {
public:
    // [any-thread] Invokes the item and destroys it; always accepts. What the item throws leaves
    // here unchanged (the item is destroyed first); a drain further up reports it.
    bool Execute(WorkItem&& item) override;

    // [any-thread] The instance that belongs to no map, made while the library loads: chains run
    // their steps on it when no map executor can be found, and finish on it.
    static const std::shared_ptr<ImmediateExecutor>& ProcessWide();
};

}  // namespace OperationChain
