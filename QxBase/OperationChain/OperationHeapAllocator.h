#pragma once

#include <algorithm>
#include <cstddef>
#include <new>

#include "QxBase/OperationChain/BlockArena.h"

namespace OperationChain {

// A standard allocator over a chain's arena, so that std::allocate_shared puts each operation and
// its reference counts there. Giving back is a no-op: the arena is freed as a whole, after every
// operation in it is gone.
template <class T>
class OperationHeapAllocator {
public:
    using value_type = T;

    explicit OperationHeapAllocator(detail_OperationChain::BlockArena* arena) noexcept : arena_(arena) {}
    template <class U>
    OperationHeapAllocator(const OperationHeapAllocator<U>& other) noexcept : arena_(other.Arena())
    {
    }

    T* allocate(std::size_t n)
    {
        void* memory = arena_->Allocate(n * sizeof(T), std::max<std::size_t>(alignof(T), 8));
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T*, std::size_t) noexcept {}

    detail_OperationChain::BlockArena* Arena() const noexcept { return arena_; }

    template <class U>
    bool operator==(const OperationHeapAllocator<U>& other) const noexcept
    {
        return arena_ == other.Arena();
    }

private:
    detail_OperationChain::BlockArena* arena_;
};

}  // namespace OperationChain
