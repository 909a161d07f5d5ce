#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <vector>

#include "platform/host/PluginInstance.h"
#include "platform/host/ProcessCall.h"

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

// Runs `cycle(n)` for n from 1 to `last`: what the process holds after the last is within 5 MB
// of what it held after cycle `from` (both printed). Stops at a fatal failure.
template <typename Cycle>
void ExpectHeldMemoryFlat(int from, int last, Cycle&& cycle)
{
    size_t atFrom = 0;
    for (int n = 1; n <= last; ++n) {
        cycle(n);
        if (::testing::Test::HasFatalFailure())
            return;
        if (n == from)
            atFrom = HeldBytes();
    }
    const size_t atLast = HeldBytes();
    std::cout << "held after cycle " << from << ": " << atFrom / 1024 << " KB, after cycle " << last << ": "
              << atLast / 1024 << " KB\n";
    EXPECT_LE(atLast, atFrom + size_t{5} * 1024 * 1024);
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
