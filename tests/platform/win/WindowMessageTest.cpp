/*
 * Checks how message names are mapped to numbers. Most tests use a registry of their own, so
 * numbering starts at kFirstMessage and exact values can be expected. They cover repeated names,
 * refused names, an exhausted range and threads racing for the same names; the last test uses the
 * process-wide registry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/LastError.h"
#include "platform/win/WindowMessage.h"

namespace {

using Win::WindowMessageRegistry;

TEST(WindowMessageTest, ANameKeepsItsNumberAndNamesDiffer)
{
    WindowMessageRegistry registry;
    const uint32_t first = registry.Register("Test_WM_FIRST");
    const uint32_t second = registry.Register("Test_WM_SECOND");
    EXPECT_EQ(first, WindowMessageRegistry::kFirstMessage);
    EXPECT_EQ(second, WindowMessageRegistry::kFirstMessage + 1);
    EXPECT_EQ(registry.Register("Test_WM_FIRST"), first);
    // The platform's names are atoms, which ignore the case of letters.
    EXPECT_EQ(registry.Register("test_wm_first"), first);
    EXPECT_EQ(registry.Register("TEST_WM_SECOND"), second);
    // Letter case is ignored but a trailing space is not, so this is a new name.
    EXPECT_NE(registry.Register("Test_WM_FIRST "), first);
}

TEST(WindowMessageTest, AMissingNameIsRefused)
{
    WindowMessageRegistry registry;
    const char* const cases[] = {nullptr, ""};
    for (const char* name : cases) {
        // Cleared first, so that a code left by an earlier call cannot pass for the one expected
        // here.
        Win::SetLastError(0);
        EXPECT_EQ(registry.Register(name), 0u);
        EXPECT_EQ(Win::GetLastError(), 87u);
    }
    // Refusals take no number.
    EXPECT_EQ(registry.Register("Test_WM_AFTER"), WindowMessageRegistry::kFirstMessage);
}

TEST(WindowMessageTest, TheRangeRunsOutAtItsLastNumber)
{
    WindowMessageRegistry registry;
    // Both ends belong to the range, hence the + 1.
    const uint32_t available = WindowMessageRegistry::kLastMessage - WindowMessageRegistry::kFirstMessage + 1;
    uint32_t last = 0;
    for (uint32_t i = 0; i < available; ++i)
        last = registry.Register(("Test_WM_" + std::to_string(i)).c_str());
    EXPECT_EQ(last, WindowMessageRegistry::kLastMessage);

    Win::SetLastError(0);
    EXPECT_EQ(registry.Register("Test_WM_ONE_TOO_MANY"), 0u);
    EXPECT_EQ(Win::GetLastError(), 8u);
    // A full range refuses new names, while a name registered earlier still gets its number.
    EXPECT_EQ(registry.Register("Test_WM_0"), WindowMessageRegistry::kFirstMessage);
}

TEST(WindowMessageTest, ThreadsRegisteringTheSameNamesAgree)
{
    WindowMessageRegistry registry;
    constexpr int kThreads = 4;
    constexpr int kNames = 200;
    // Each thread writes to its own row, and the rows are sized beforehand, so the results need no
    // lock.
    std::vector<std::vector<uint32_t>> seen(kThreads, std::vector<uint32_t>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread walks the names from a different start, so that first registrations race.
            for (int k = 0; k < kNames; ++k) {
                // With 4 threads and 200 names the starts are 0, 50, 100 and 150, and the
                // remainder brings each walk round to the names before its start.
                const int n = (k + t * kNames / kThreads) % kNames;
                seen[t][n] = registry.Register(("Test_WM_RACE_" + std::to_string(n)).c_str());
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[t], seen[0]);
    const std::set<uint32_t> distinct(seen[0].begin(), seen[0].end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kNames));
    EXPECT_GE(*distinct.begin(), WindowMessageRegistry::kFirstMessage);
    // 200 different numbers within a span of 200 leave no gaps, so a thread that loses a race uses
    // up no number.
    EXPECT_LE(*distinct.rbegin(), WindowMessageRegistry::kFirstMessage + kNames - 1);
}

TEST(WindowMessageTest, TheProcessWideRegistryIsSharedByEveryCaller)
{
    const uint32_t number = Win::RegisterWindowMessageA("Test_WM_PROCESS_WIDE");
    // Other code in the process may have registered names before, so the range is checked and not
    // an exact number.
    EXPECT_GE(number, WindowMessageRegistry::kFirstMessage);
    EXPECT_LE(number, WindowMessageRegistry::kLastMessage);
    uint32_t onOtherThread = 0;
    std::thread([&] { onOtherThread = Win::RegisterWindowMessageA("Test_WM_PROCESS_WIDE"); }).join();
    EXPECT_EQ(onOtherThread, number);
    EXPECT_NE(Win::RegisterWindowMessageA("Test_WM_PROCESS_WIDE_OTHER"), number);
}

}  // namespace
