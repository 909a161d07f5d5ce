#pragma once

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <utility>
#include <vector>

#include "host/PluginInstance.h"
#include "host/ProcessCall.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtimes' count of live heap bytes (GCC installs no header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace TestSupport {

// Memory the process holds: the resident set, or under a sanitizer (whose quarantine and shadow
// memory swell the resident set with every allocation) the live heap its allocator counts.
inline size_t HeldBytes()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// The bytes of the blocks the process's allocator holds live: the sanitizer's count under a
// sanitizer, else glibc's (in use in the arenas and in blocks of their own mapping). Unlike the
// resident set it moves by what is allocated, not by whole pages or arenas.
inline size_t LiveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// Runs `cycle(n)` for n from 1 to `last`: what `measure()` answers after the last is within
// `slack` bytes of what it answered after cycle `from` (both printed). Stops at a fatal failure.
template <typename Measure, typename Cycle>
void ExpectFlatOverCycles(const char* what, Measure&& measure, int from, int last, size_t slack, Cycle&& cycle)
{
    size_t atFrom = 0;
    for (int n = 1; n <= last; ++n) {
        cycle(n);
        if (::testing::Test::HasFatalFailure())
            return;
        if (n == from)
            atFrom = measure();
    }
    const size_t atLast = measure();
    std::cout << what << " after cycle " << from << ": " << atFrom / 1024 << " KB, after cycle " << last << ": "
              << atLast / 1024 << " KB\n";
    EXPECT_LE(atLast, atFrom + slack);
}

// The resident set (the live heap under a sanitizer) after cycle `last` is within 5 MB of cycle
// `from`.
template <typename Cycle>
void ExpectHeldMemoryFlat(int from, int last, Cycle&& cycle)
{
    ExpectFlatOverCycles("held", HeldBytes, from, last, size_t{5} * 1024 * 1024, std::forward<Cycle>(cycle));
}

// Blocks of a steady stereo signal through selector 23, one after another, as a host plays.
class SteadyAudio {
public:
    int32_t Block(const Host::PluginInstance& instance)
    {
        const int32_t result = call_.Run(instance, kFrames, channels_, 2, position_);
        position_ += kFrames;
        return result;
    }

private:
    static constexpr uint32_t kFrames = 256;
    std::vector<float> left_ = std::vector<float>(kFrames, 0.25f);
    std::vector<float> right_ = std::vector<float>(kFrames, -0.25f);
    float* channels_[2] = {left_.data(), right_.data()};
    Host::ProcessCall call_;
    int64_t position_ = 0;
};

}  // namespace TestSupport
