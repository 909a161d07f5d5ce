#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "plugin/InstanceDiagnostics.h"
#include "tests/support/AllocationCounter.h"

namespace {

// The leading recorded sizes: up to the first empty slot.
size_t Leading(const std::array<int32_t, InstanceDiagnostics::kBlockSizeLogSlots>& log)
{
    size_t count = 0;
    while (count < log.size() && log[count] != -1)
        ++count;
    return count;
}

TEST(InstanceDiagnostics, TheCaptureFlagReadsAsItWasSet)
{
    InstanceDiagnostics diagnostics;
    EXPECT_FALSE(diagnostics.IsBlockSizeCaptureOn());
    diagnostics.SetBlockSizeCapture(true);
    EXPECT_TRUE(diagnostics.IsBlockSizeCaptureOn());
    diagnostics.SetBlockSizeCapture(false);
    EXPECT_FALSE(diagnostics.IsBlockSizeCaptureOn());
}

// The processing thread records ever larger sizes while the UI thread clears and reads. A record
// that met a clear either landed in slot 0 after it or was wiped: the listed sizes always rise,
// and every one was sent.
TEST(InstanceDiagnostics, ARecordMeetingAClearNeverListsOutOfOrder)
{
    InstanceDiagnostics diagnostics;
    diagnostics.SetBlockSizeCapture(true);
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> sent{0};
    std::atomic<size_t> allocations{0};
    std::thread processing([&] {
        TestSupport::AllocationCounter counter;
        for (uint32_t frames = 1; !stop.load(); ++frames) {
            diagnostics.RecordBlockSize(frames);
            sent.store(frames);
        }
        allocations.store(counter.Count());
    });
    std::string fault;
    // The recorder runs throughout: many clears, and enough blocks to meet them.
    while (sent.load() == 0)
        std::this_thread::yield();
    const uint32_t begun = sent.load();
    for (int round = 0; fault.empty() && (round < 5000 || sent.load() - begun < 200000); ++round) {
        diagnostics.ClearBlockSizeLog();
        for (int look = 0; look < 3 && fault.empty(); ++look) {
            const auto log = diagnostics.GetBlockSizeLog();
            const uint32_t highest = sent.load() + 1;
            const size_t count = Leading(log);
            for (size_t i = 0; i < count && fault.empty(); ++i) {
                const bool wasSent = log[i] > 0 && static_cast<uint32_t>(log[i]) <= highest;
                if (!wasSent || (i > 0 && log[i] <= log[i - 1]) || log.back() != -1)
                    fault = "round " + std::to_string(round) + ", slot " + std::to_string(i) + ": " +
                            std::to_string(log[i]) + " after " + (i > 0 ? std::to_string(log[i - 1]) : "none");
            }
        }
    }
    // A clear with no other after it: the recorder fills from slot 0 again.
    diagnostics.ClearBlockSizeLog();
    while (diagnostics.GetBlockSizeLog()[1] == -1)
        std::this_thread::yield();
    const auto refilled = diagnostics.GetBlockSizeLog();
    stop.store(true);
    processing.join();
    EXPECT_EQ(fault, "");
    EXPECT_LT(refilled[0], refilled[1]);
    EXPECT_EQ(allocations.load(), 0u);
}

}  // namespace
