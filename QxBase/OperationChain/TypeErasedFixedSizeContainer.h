#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

// Move-only callables kept inside a container's own bytes. Work crosses between the host's threads
// through lock-free queues, and the processing thread posts and runs it, so neither holding,
// moving nor invoking a callable may touch the heap.
namespace OperationChain {

namespace detail {

// A held callable, seen through its signature only.
template <class R, class... Args>
class mo_function_pimpl {
public:
    virtual R invoke(Args... args) = 0;
    virtual ~mo_function_pimpl() = default;
};

template <class F, class R, class... Args>
class mo_function_pimpl_impl final : public mo_function_pimpl<R, Args...> {
public:
    explicit mo_function_pimpl_impl(F&& f) noexcept : f_(std::move(f)) {}
    mo_function_pimpl_impl(mo_function_pimpl_impl&& other) noexcept : f_(std::move(other.f_)) {}

    R invoke(Args... args) override { return f_(std::forward<Args>(args)...); }

    F& Callable() noexcept { return f_; }

private:
    F f_;
};

// Maps a signature to its implementation template; the container needs it to build the
// implementation of a callable it is given.
template <class Base>
struct PimplTraits;

template <class R, class... Args>
struct PimplTraits<mo_function_pimpl<R, Args...>> {
    template <class F>
    using Impl = mo_function_pimpl_impl<F, R, Args...>;
    using Result = R;
};

}  // namespace detail

namespace TypeErasedFixedSizeContainer_detail {

template <class Base>
class MoveConstructableBase {
public:
    virtual ~MoveConstructableBase() = default;
    // Builds a moved copy of source at destination and a matching mover at moverStorage.
    virtual std::pair<Base*, MoveConstructableBase*> MoveConstruct(Base* source, void* destination,
                                                                   void* moverStorage) const noexcept = 0;
};

template <class Base, class Impl>
class MoveConstructableImpl final : public MoveConstructableBase<Base> {
public:
    std::pair<Base*, MoveConstructableBase<Base>*> MoveConstruct(Base* source, void* destination,
                                                                 void* moverStorage) const noexcept override
    {
        Impl* moved = ::new (destination) Impl(std::move(*static_cast<Impl*>(source)));
        auto* mover = ::new (moverStorage) MoveConstructableImpl();
        return {moved, mover};
    }
};

}  // namespace TypeErasedFixedSizeContainer_detail

// Holds at most one callable of signature Base whose captured state is at most Capacity bytes.
// A callable that does not fit is rejected when the program is built, never moved to the heap.
// Moving runs the callable's own move constructor, so captured shared pointers, strings and results
// move rather than copy; the source is left empty.
template <class Base, std::size_t Capacity>
class TypeErasedFixedSizeContainer {
    template <class F>
    using ImplOf = typename detail::PimplTraits<Base>::template Impl<F>;

public:
    // The room that one implementation object needs besides its callable (its dispatch pointer and
    // alignment padding): Capacity counts captured state only.
    static constexpr std::size_t kCapacity = Capacity;
    static constexpr std::size_t kStorageBytes = Capacity + alignof(std::max_align_t);

    // Whether a callable of type F can be held: it fits, is not over-aligned, and moves without
    // throwing (a move that threw half way through a queue hand-over could not be undone).
    template <class F>
    static constexpr bool Fits =
        !std::is_same_v<std::decay_t<F>, TypeErasedFixedSizeContainer> && std::is_object_v<std::decay_t<F>> &&
        sizeof(std::decay_t<F>) <= Capacity && alignof(std::decay_t<F>) <= alignof(std::max_align_t) &&
        std::is_nothrow_move_constructible_v<std::decay_t<F>> && sizeof(ImplOf<std::decay_t<F>>) <= kStorageBytes;

    TypeErasedFixedSizeContainer() noexcept = default;

    template <class F>
    requires Fits<F> &&(!std::is_lvalue_reference_v<F>)TypeErasedFixedSizeContainer(F&& f) noexcept
    {  // NOLINT: implicit, a lambda is a work item
        Emplace(std::move(f));
    }

    TypeErasedFixedSizeContainer(TypeErasedFixedSizeContainer&& other) noexcept { *this = std::move(other); }

    TypeErasedFixedSizeContainer& operator=(TypeErasedFixedSizeContainer&& other) noexcept
    {
        if (&other == this)
            return *this;
        Reset();
        if (other.used_ == 0 || other.held_ == nullptr)
            return *this;
        used_ = other.used_;
        auto moved = other.mover_->MoveConstruct(other.held_, storage_, moverStorage_);
        held_ = moved.first;
        mover_ = moved.second;
        other.Reset();
        return *this;
    }

    TypeErasedFixedSizeContainer(const TypeErasedFixedSizeContainer&) = delete;
    TypeErasedFixedSizeContainer& operator=(const TypeErasedFixedSizeContainer&) = delete;

    ~TypeErasedFixedSizeContainer() { Reset(); }

    // Replaces what is held by f (moved in) and returns the held callable, for a caller that still
    // has to adjust it before handing the container on.
    template <class F>
    requires Fits<F> &&(!std::is_lvalue_reference_v<F>)std::decay_t<F>& Emplace(F&& f) noexcept
    {
        using Impl = ImplOf<std::decay_t<F>>;
        using Mover = TypeErasedFixedSizeContainer_detail::MoveConstructableImpl<Base, Impl>;
        static_assert(sizeof(Mover) <= sizeof(moverStorage_));
        Reset();
        Impl* impl = ::new (static_cast<void*>(storage_)) Impl(std::move(f));
        held_ = impl;
        mover_ = ::new (static_cast<void*>(moverStorage_)) Mover();
        used_ = sizeof(Impl);
        return impl->Callable();
    }

    // Destroys the held callable (exactly once) and leaves the container empty.
    void Reset() noexcept
    {
        if (used_ != 0 && held_ != nullptr) {
            held_->~Base();
            used_ = 0;
            held_ = nullptr;
        }
        if (mover_ != nullptr) {
            mover_->~MoveConstructableBase();
            mover_ = nullptr;
        }
    }

    bool IsEmpty() const noexcept { return held_ == nullptr; }
    explicit operator bool() const noexcept { return held_ != nullptr; }

    // Bytes taken by the held implementation; 0 when empty.
    std::uint64_t UsedBytes() const noexcept { return used_; }

    // The held callable when it is of type F, else null.
    template <class F>
    F* Target() noexcept
    {
        using Mover = TypeErasedFixedSizeContainer_detail::MoveConstructableImpl<Base, ImplOf<F>>;
        if (mover_ == nullptr || dynamic_cast<const Mover*>(mover_) == nullptr)
            return nullptr;
        return &static_cast<ImplOf<F>*>(held_)->Callable();
    }

    // Only a non-empty container may be invoked; the executors and chains never invoke an empty one.
    template <class... CallArgs>
    decltype(auto) operator()(CallArgs&&... args)
    {
        assert(held_ != nullptr);
        return held_->invoke(std::forward<CallArgs>(args)...);
    }

private:
    alignas(std::max_align_t) std::byte storage_[kStorageBytes];
    std::uint64_t used_ = 0;
    Base* held_ = nullptr;
    alignas(void*) std::byte moverStorage_[sizeof(void*)];
    TypeErasedFixedSizeContainer_detail::MoveConstructableBase<Base>* mover_ = nullptr;
};

// A unit of work for the executors: no arguments, no result.
using WorkItem = TypeErasedFixedSizeContainer<detail::mo_function_pimpl<void>, 512>;

}  // namespace OperationChain
