#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "QxBase/OperationChain/BlockArena.h"
#include "QxBase/OperationChain/ExecutionContext.h"
#include "QxBase/OperationChain/Operation.h"
#include "QxBase/OperationChain/OperationHeapAllocator.h"

namespace OperationChain {

namespace detail_OperationChain {

template <class Work, class In>
struct WorkResult {
    using type = std::invoke_result_t<Work&, In&&>;
};
template <class Work>
struct WorkResult<Work, void> {
    using type = std::invoke_result_t<Work&>;
};

template <class In, class Selector, class Work>
auto AllocateOperation(BlockArena& arena, Selector&& selector, Work&& work)
{
    using Out = typename WorkResult<std::decay_t<Work>, In>::type;
    using Op = Operation<std::decay_t<Work>, std::decay_t<Selector>, In, Out>;
    // Throws std::bad_alloc when the arena has no room left.
    return std::allocate_shared<Op>(OperationHeapAllocator<Op>(&arena), std::forward<Selector>(selector),
                                    std::forward<Work>(work));
}

}  // namespace detail_OperationChain

// A chain under construction or ready to start; Out is the result of its last step. A chain that
// is destroyed without being started abandons its operations and frees its arena.
template <class Out>
class Chain {
public:
    using Result = Out;

    Chain(std::unique_ptr<detail_OperationChain::BlockArena> arena,
          std::shared_ptr<detail_OperationChain::OperationChild<void>> first,
          detail_OperationChain::OperationParent<Out>* tail) noexcept
        : arena_(std::move(arena)), first_(std::move(first)), tail_(tail)
    {
    }

    Chain(Chain&&) noexcept = default;
    Chain& operator=(Chain&&) noexcept = default;
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    ~Chain()
    {
        if (first_)
            detail_OperationChain::AbandonReachable(first_.get());
        first_.reset();  // the operations go before the arena they live in
    }

    // [any-thread, the builder's] Appends a step that takes this chain's result; throws std::bad_alloc when
    // the chain's arena has no room for it.
    template <class Selector, class Work>
    auto Then(Selector selector, Work work) &&
    {
        auto next = detail_OperationChain::AllocateOperation<Out>(*arena_, std::move(selector), std::move(work));
        using Next = typename decltype(next)::element_type;
        auto* nextTail = static_cast<detail_OperationChain::OperationParent<typename Next::Result>*>(next.get());
        tail_->SetChild(std::move(next));
        return Chain<typename Next::Result>(std::move(arena_), std::move(first_), nextTail);
    }

    // For the machinery and its tests.
    const std::shared_ptr<detail_OperationChain::OperationChild<void>>& First() const noexcept { return first_; }
    detail_OperationChain::OperationParent<Out>* Tail() const noexcept { return tail_; }
    detail_OperationChain::BlockArena* Arena() const noexcept { return arena_.get(); }

private:
    template <class>
    friend class Chain;
    template <class R>
    friend void Start(ExecutionContext&& context, Chain<R>&& chain);

    std::unique_ptr<detail_OperationChain::BlockArena> arena_;
    std::shared_ptr<detail_OperationChain::OperationChild<void>> first_;
    detail_OperationChain::OperationParent<Out>* tail_ = nullptr;
};

// [any-thread, the builder's] A chain of one step, which takes no input, in an arena of its own.
template <class Selector, class Work>
auto MakeChain(Selector selector, Work work)
{
    auto arena = std::make_unique<detail_OperationChain::BlockArena>(detail_OperationChain::BlockArena::WithOneBlock());
    auto first = detail_OperationChain::AllocateOperation<void>(*arena, std::move(selector), std::move(work));
    using First = typename decltype(first)::element_type;
    auto* tail = static_cast<detail_OperationChain::OperationParent<typename First::Result>*>(first.get());
    return Chain<typename First::Result>(std::move(arena), std::move(first), tail);
}

// [ui-thread] Runs the chain's first step in the context: inline when it belongs to the
// current channel, else queued. The context takes over the chain's arena; the chain is left empty.
template <class Out>
void Start(ExecutionContext&& context, Chain<Out>&& chain)
{
    context.arena.Append(*chain.arena_);
    StartCallable start([first = std::move(chain.first_)](ExecutionContext running) mutable {
        std::shared_ptr<detail_OperationChain::OperationChild<void>> operation = std::move(first);
        detail_OperationChain::ScheduledStep step =
            operation->Run(std::move(running), detail_OperationChain::Nothing{});
        // Released before delivery, which may end the chain and free the arena it lives in.
        operation.reset();
        detail_OperationChain::DeliverResult(std::move(step));
    });
    start(std::move(context));
}

}  // namespace OperationChain
