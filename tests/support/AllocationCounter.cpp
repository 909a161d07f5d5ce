/*
 * Replaces the program's global operator new and delete so that tests can count allocations per
 * thread. Each form of new goes through Allocate or AllocateAligned, which call Note before asking
 * the C library for memory, and Note adds one to the counter that g_active points to on the
 * calling thread. Counters form a stack linked through previous_, so they must be destroyed on
 * their own thread in reverse order of construction. Deletions are not counted.
 */
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace TestSupport {
namespace {
// Innermost live counter of this thread; null means that allocations go uncounted.
thread_local AllocationCounter* g_active = nullptr;
}

AllocationCounter::AllocationCounter() : previous_(g_active)
{
    g_active = this;
}

AllocationCounter::~AllocationCounter()
{
    g_active = previous_;
}

void AllocationCounter::Note()
{
    if (g_active != nullptr)
        ++g_active->count_;
}

}  // namespace TestSupport

namespace {

void* Allocate(std::size_t size)
{
    // Noted once, outside the retry loop, so a request that is retried or fails still counts as
    // one.
    TestSupport::AllocationCounter::Note();
    // malloc(0) may return null, which the loop would take for exhaustion.
    if (size == 0)
        size = 1;
    for (;;) {
        if (void* p = std::malloc(size))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        // A handler that returns may have released memory, so the loop tries again; it leaves by
        // throwing or ending the program.
        handler();
    }
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    TestSupport::AllocationCounter::Note();
    const auto align = static_cast<std::size_t>(alignment);
    // Rounds up to a multiple of the alignment for aligned_alloc: 20 bytes at alignment 16 become
    // 35 / 16 * 16 = 32. Zero bytes stay 0 and take one whole unit below.
    std::size_t rounded = (size + align - 1) / align * align;
    if (rounded == 0)
        rounded = align;
    for (;;) {
        if (void* p = std::aligned_alloc(align, rounded))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        // Also turns an exception thrown by the new-handler into null, since nothing may leave a
        // noexcept function.
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return AllocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return AllocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

// free takes memory from both malloc and aligned_alloc, and ignores null, so every form of delete
// can end in it.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
