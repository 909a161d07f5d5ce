#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "platform/system/LastError.h"

namespace {

// The value belongs to the thread that set it: a file layer failing on the processing thread
// must not change what an exception thrown on the UI thread records.
TEST(LastError, EachThreadKeepsItsOwn)
{
    Win::SetLastError(183);

    uint32_t seenOnStart = 1;
    uint32_t seenAfterOwnSet = 0;
    std::thread other([&] {
        seenOnStart = Win::GetLastError();
        Win::SetLastError(5);
        seenAfterOwnSet = Win::GetLastError();
    });
    other.join();

    EXPECT_EQ(seenOnStart, 0u);
    EXPECT_EQ(seenAfterOwnSet, 5u);
    EXPECT_EQ(Win::GetLastError(), 183u);
    Win::SetLastError(0);
}

}  // namespace
