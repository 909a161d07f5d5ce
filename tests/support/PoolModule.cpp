// A small shared library that runs work on the default thread pool, for the tests that load and
// unload libraries: its pool's workers must be gone, joined, once it is unloaded.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/system/ThreadPool.h"

// Runs `count` items on the pool, each holding a worker for a moment so that several are made,
// and waits for all of them. Answers how many workers the pool has then.
extern "C" __attribute__((visibility("default"))) uint32_t QxRunOnPool(uint32_t count)
{
    std::atomic<uint32_t> ran{0};
    {
        Win::ThreadPoolCleanupGroup group;
        for (uint32_t i = 0; i < count; ++i) {
            group.Submit([&ran] {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ++ran;
            });
        }
        group.CloseMembers(false);
    }
    return ran.load() == count ? static_cast<uint32_t>(Win::CountThreadPoolWorkers()) : 0;
}
