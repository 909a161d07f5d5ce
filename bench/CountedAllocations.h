#pragma once

// The global allocations made inside a benchmark's measured loop bodies, so that it reports those
// its calls make and not the framework's own. The header replaces the global operator new and
// delete: include it in exactly one source file of a benchmark program.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> allocations{0};
// The deletes of the same loop bodies: allocations - releases is what outlived them (less any
// block made before the loop and freed inside it).
std::atomic<uint64_t> releases{0};
thread_local bool counting = false;

// Counts while it lives: one per loop body.
struct Counting {
    Counting() { counting = true; }
    ~Counting() { counting = false; }
};
}  // namespace

// Out of line, so that the compiler pairs these with each other rather than with malloc and free.
__attribute__((noinline)) void* operator new(std::size_t size)
{
    if (counting)
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept
{
    if (counting && p != nullptr)
        releases.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept
{
    if (counting && p != nullptr)
        releases.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}
