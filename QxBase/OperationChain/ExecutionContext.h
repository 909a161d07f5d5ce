#pragma once

#include <memory>

#include "QxBase/OperationChain/BlockArena.h"
#include "QxBase/OperationChain/Executor.h"
#include "QxBase/OperationChain/TypeErasedFixedSizeContainer.h"

namespace OperationChain {

class ExecutorMap;

// What travels with a running chain from step to step: where it is (the map executor that ran its
// latest step; that road's destination is the chain's channel) and the arena that holds its
// operations. Moved, never copied; releasing it frees the arena.
class ExecutionContext {
public:
    // [ui-thread] A context on the map's immediate executor of the UI channel to itself, with an
    // arena of one block: a chain always starts as if on the UI channel. A null map gives a
    // context on no executor.
    explicit ExecutionContext(const std::shared_ptr<ExecutorMap>& map);

    ExecutionContext(ExecutionContext&&) noexcept = default;
    ExecutionContext& operator=(ExecutionContext&&) noexcept = default;
    ExecutionContext(const ExecutionContext&) = delete;
    ExecutionContext& operator=(const ExecutionContext&) = delete;

    std::weak_ptr<Executor> executor;
    detail_OperationChain::BlockArena arena;
};

// The callable that starts a chain.
using StartCallable = TypeErasedFixedSizeContainer<detail::mo_function_pimpl<void, ExecutionContext>, 272>;

}  // namespace OperationChain
