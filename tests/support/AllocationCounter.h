#pragma once

#include <cstddef>

namespace TestSupport {

// Counts the global allocations made on the constructing thread while it lives (it arms on
// construction). Counters nest: the inner one counts, the outer one resumes when it ends.
// Used to prove that processing-thread code does not allocate.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t Count() const { return count_; }
    void Reset() { count_ = 0; }

    // Called by the replaced allocation functions.
    static void Note();

private:
    std::size_t count_ = 0;
    AllocationCounter* previous_ = nullptr;
};

}  // namespace TestSupport
