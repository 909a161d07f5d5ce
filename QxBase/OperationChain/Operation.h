#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "QxBase/OperationChain/ExecutionContext.h"
#include "QxBase/OperationChain/Executor.h"
#include "QxBase/OperationChain/ImmediateExecutor.h"
#include "QxBase/OperationChain/TypeErasedFixedSizeContainer.h"

// The steps of an operation chain and how one hands its result to the next. Nothing here locks or
// allocates while a chain runs: operations live in the chain's arena, steps travel as WorkItems,
// executors are reached through weak references.
namespace OperationChain::detail_OperationChain {

// Stands for the input of a step that takes none and the result of a step that gives none.
struct Nothing {};

template <class T>
using ValueOf = std::conditional_t<std::is_void_v<T>, Nothing, T>;

class OperationBase;

// The children of an operation: room for four, a fifth is refused with std::bad_alloc.
class ChildList {
public:
    static constexpr std::size_t kCapacity = 4;
    void push_back(OperationBase* child)
    {
        if (size_ == kCapacity)
            throw std::bad_alloc();
        items_[size_++] = child;
    }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    OperationBase* operator[](std::size_t i) const noexcept { return items_[i]; }
    OperationBase* const* begin() const noexcept { return items_; }
    OperationBase* const* end() const noexcept { return items_ + size_; }

private:
    OperationBase* items_[kCapacity] = {};
    std::size_t size_ = 0;
};

class OperationBase {
public:
    virtual ~OperationBase() = default;
    virtual void GetChildren(ChildList& children) = 0;
    // Called on every operation of a chain that is dropped without having run.
    virtual void Abandon() {}
};

// What Run gives back: where the step must run and the step itself. The waiting room and park
// hook let DeliverResult keep a step whose road is full instead of losing it.
struct ScheduledStep {
    std::weak_ptr<Executor> executor;
    WorkItem item;
    std::weak_ptr<Executor> waitingRoom;
    void (*park)(WorkItem& item) = nullptr;
};

template <class In>
class OperationChild : public OperationBase {
public:
    virtual ScheduledStep Run(ExecutionContext&& context, ValueOf<In>&& input) = 0;
};

template <class Out>
class OperationParent {
public:
    virtual ~OperationParent() = default;
    virtual void SetChild(std::shared_ptr<OperationChild<Out>> child) = 0;
};

// Whether the operation can reach itself through its children (a repeatable operation).
bool HasCycleThrough(OperationBase* operation);
// Calls Abandon once on the operation and on every operation reachable from it.
void AbandonReachable(OperationBase* operation);

// [any-thread, the step's channel's] Posts the step to its executor. A full road parks the step in its waiting room,
// from where it tries again at the next drain; a step that cannot wait anywhere is dropped, counted
// on the refusing executor and reported. With the executor gone the step is dropped and the chain
// ends there.
void DeliverResult(ScheduledStep&& step);
// Destroys a step without posting it.
void ReleaseResult(ScheduledStep&& step);

inline bool IsProcessWideImmediate(const std::weak_ptr<Executor>& executor)
{
    const std::shared_ptr<Executor>& processWide = ImmediateExecutor::ProcessWide();
    return !executor.owner_before(processWide) && !processWide.owner_before(executor);
}

template <class Selector>
std::weak_ptr<Executor> ResolveExecutor(const ExecutionContext& context, const Selector& selector)
{
    std::weak_ptr<Executor> chosen = selector(context.executor);
    if (chosen.expired())
        return ImmediateExecutor::ProcessWide();
    return chosen;
}

template <class Selector>
std::weak_ptr<Executor> ResolveWaitingRoom(const ExecutionContext& context, const Selector& selector)
{
    if constexpr (requires { selector.WaitingRoom(context.executor); }) {
        return selector.WaitingRoom(context.executor);
    } else {
        return {};
    }
}

template <class Out, class Work, class In>
ValueOf<Out> CallWork(Work& work, In&& input)
{
    if constexpr (std::is_same_v<std::decay_t<In>, Nothing>) {
        if constexpr (std::is_void_v<Out>) {
            work();
            return {};
        } else {
            return work();
        }
    } else {
        if constexpr (std::is_void_v<Out>) {
            work(std::move(input));
            return {};
        } else {
            return work(std::move(input));
        }
    }
}

// Ends a chain: destroying it releases the context and with it the arena, on the thread that ran
// the last step.
struct EndOfChain {
    ExecutionContext context;
    void operator()() {}
};

// The body of every step, on the thread of its resolved executor: the chain moves to that
// executor's channel (the fallback executor never becomes current), the work runs, and the child
// resolves the next hop from there.
template <class Out, class Work, class Child, class In>
ScheduledStep RunWork(ExecutionContext& context, Work& work, Child child, const std::weak_ptr<Executor>& executor,
                      In&& input)
{
    if (!IsProcessWideImmediate(executor))
        context.executor = executor;
    ValueOf<Out> result = CallWork<Out>(work, std::move(input));
    if (child) {
        ScheduledStep next = child->Run(std::move(context), std::move(result));
        // Released before the next step is delivered: that step may end the chain and free the
        // arena in which this child lives.
        child.reset();
        return next;
    }
    return ScheduledStep{ImmediateExecutor::ProcessWide(), WorkItem(EndOfChain{std::move(context)}), {}, nullptr};
}

template <class Step>
void ParkStep(WorkItem& item)
{
    item.Target<Step>()->parked = true;
}

// Sends a parked step back onto its road.
template <class Step>
void Redeliver(Step&& step)
{
    step.parked = false;
    std::weak_ptr<Executor> executor = step.executor;
    std::weak_ptr<Executor> waitingRoom = step.waitingRoom;
    DeliverResult(ScheduledStep{std::move(executor), WorkItem(std::move(step)), std::move(waitingRoom),
                                &ParkStep<std::decay_t<Step>>});
}

// A step whose operation has handed over its work and child: it runs once.
template <class Work, class In, class Out>
struct OneShotStep {
    // The context comes first so that it, and the arena, go last.
    ExecutionContext context;
    Work work;
    std::shared_ptr<OperationChild<Out>> child;
    ValueOf<In> input;
    std::weak_ptr<Executor> executor;
    std::weak_ptr<Executor> waitingRoom;
    bool parked = false;

    OneShotStep(ExecutionContext&& c, Work&& w, std::shared_ptr<OperationChild<Out>>&& ch, ValueOf<In>&& in,
                std::weak_ptr<Executor> e, std::weak_ptr<Executor> room) noexcept
        : context(std::move(c)), work(std::move(w)), child(std::move(ch)), input(std::move(in)), executor(std::move(e)),
          waitingRoom(std::move(room))
    {
    }
    OneShotStep(OneShotStep&&) noexcept = default;
    ~OneShotStep()
    {
        if (child)
            AbandonReachable(child.get());
    }

    void operator()()
    {
        if (parked) {
            Redeliver(std::move(*this));
            return;
        }
        DeliverResult(RunWork<Out>(context, work, std::move(child), executor, std::move(input)));
    }
};

template <class Work, class Selector, class In, class Out>
class Operation;

// A step of an operation that can run again (it reaches itself): it keeps a reference to the
// operation until the operation's work has run.
template <class Op, class In>
struct RepeatableStep {
    ExecutionContext context;
    std::shared_ptr<Op> operation;
    ValueOf<In> input;
    std::weak_ptr<Executor> executor;
    std::weak_ptr<Executor> waitingRoom;
    bool parked = false;

    void operator()()
    {
        if (parked) {
            Redeliver(std::move(*this));
            return;
        }
        std::shared_ptr<Op> running = std::move(operation);
        ScheduledStep next = running->RunAgain(context, executor, std::move(input));
        running.reset();
        DeliverResult(std::move(next));
    }
};

// One step of a chain: its work (taking In, giving Out), the selector of the executor it must run
// on, and the operation after it.
template <class Work, class Selector, class In, class Out>
class Operation final : public OperationChild<In>,
                        public OperationParent<Out>,
                        public std::enable_shared_from_this<Operation<Work, Selector, In, Out>> {
public:
    using Result = Out;

    Operation(Selector selector, Work work) : work_(std::move(work)), selector_(std::move(selector)) {}

    void GetChildren(ChildList& children) override
    {
        if (child_)
            children.push_back(child_.get());
    }

    void SetChild(std::shared_ptr<OperationChild<Out>> child) override { child_ = std::move(child); }

    ScheduledStep Run(ExecutionContext&& context, ValueOf<In>&& input) override
    {
        std::weak_ptr<Executor> executor = ResolveExecutor(context, selector_);
        std::weak_ptr<Executor> waitingRoom = ResolveWaitingRoom(context, selector_);
        if (!HasCycleThrough(this)) {
            using Step = OneShotStep<Work, In, Out>;
            return ScheduledStep{executor,
                                 WorkItem(Step(std::move(context), std::move(work_), std::move(child_),
                                               std::move(input), executor, waitingRoom)),
                                 waitingRoom, &ParkStep<Step>};
        }
        using Step = RepeatableStep<Operation, In>;
        // shared_from_this throws std::bad_weak_ptr for an operation that no shared pointer owns.
        return ScheduledStep{
            executor,
            WorkItem(Step{std::move(context), this->shared_from_this(), std::move(input), executor, waitingRoom}),
            waitingRoom, &ParkStep<Step>};
    }

    // The body of a repeatable step: the operation's own work and child stay in place.
    ScheduledStep RunAgain(ExecutionContext& context, const std::weak_ptr<Executor>& executor, ValueOf<In>&& input)
    {
        return RunWork<Out>(context, work_, child_, executor, std::move(input));
    }

private:
    Work work_;
    Selector selector_;
    std::shared_ptr<OperationChild<Out>> child_;
};

}  // namespace OperationChain::detail_OperationChain
