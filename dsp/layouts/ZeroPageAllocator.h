#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace DSP {

// Zeroed storage that is not written until it is used: a block of four pages or more is mapped
// straight from the system, whose fresh pages read as zero and cost nothing until touched; a
// smaller one comes from calloc. (calloc clears by hand whatever it carves from the heap, and it
// clears a large block too once the allocator has raised its mapping threshold, as it does after
// the first large block is freed: in a process that makes and destroys instances that was most of
// a meter's set-up, and in a new instance the clearing and its page faults were most of the
// instance's start-up, for buffers sized for the host's largest block that short runs never fill.
// Below four pages a mapping's own calls cost about what clearing does.) Blocks are at least
// 16-byte aligned, a mapped one page aligned.
struct ZeroPages {
    static constexpr size_t kMappedBytes = 16 * 1024;

    static void* Allocate(size_t bytes)
    {
        if (bytes >= kMappedBytes) {
            void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            return p;
        }
        if (void* p = std::calloc(bytes != 0 ? bytes : 1, 1))
            return p;
        throw std::bad_alloc();
    }
    // `bytes` as allocated.
    static void Free(void* p, size_t bytes)
    {
        if (p == nullptr)
            return;
        if (bytes >= kMappedBytes)
            ::munmap(p, bytes);
        else
            std::free(p);
    }
};

// Storage for rings and buffers that start at zero: ZeroPages, and value-initialisation left
// out, so that storage of zeros is not written at all until it is used. Growing such a vector in
// place would leave old values in the new room: it is only ever grown from empty.
template <typename T>
struct ZeroPageAllocator {
    using value_type = T;
    ZeroPageAllocator() = default;
    template <typename U>
    ZeroPageAllocator(const ZeroPageAllocator<U>&)
    {
    }
    T* allocate(size_t n) { return static_cast<T*>(ZeroPages::Allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { ZeroPages::Free(p, n * sizeof(T)); }
    template <typename U>
    void construct(U*) noexcept
    {
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const ZeroPageAllocator<U>&) const
    {
        return true;
    }
};

// A vector of zeros that costs no clearing and no pages until it is written (ZeroPageAllocator).
template <typename T>
using ZeroedVector = std::vector<T, ZeroPageAllocator<T>>;

}  // namespace DSP
