#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <latch>
#include <thread>
#include <vector>

#include "QxBase/Util/FFTPool.h"
#include "tests/support/AllocationCounter.h"

namespace Util {
namespace {

TEST(FFTPoolTest, OrdersWithoutASetupAnswerNullAndLeaveThePoolEmpty)
{
    FFTPool pool("Test");
    for (unsigned order : {32u, 33u, 1000u, static_cast<unsigned>(FFTPool::Setup::kMaxOrder) + 1, 31u}) {
        SCOPED_TRACE(order);
        pool.Prepare(order);
        EXPECT_EQ(pool.Get(order), nullptr);
    }
    EXPECT_EQ(pool.GetPreparedMask(), 0u);
    EXPECT_EQ(pool.GetWorkBuffer(), nullptr);
    EXPECT_EQ(pool.GetWorkBufferSize(), 0u);
}

TEST(FFTPoolTest, GetMakesASetupThatPrepareLaterMarksWithoutMakingAnother)
{
    FFTPool pool("Test");
    const FFTPool::Setup* got = pool.Get(7);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->Length(), 128);
    EXPECT_EQ(pool.GetPreparedMask(), 0u) << "Get must not mark the order prepared";
    EXPECT_EQ(pool.Get(7), got);

    pool.Prepare(7);
    EXPECT_EQ(pool.GetPreparedMask(), 1u << 7);
    EXPECT_EQ(pool.Get(7), got);
    pool.Prepare(0);
    EXPECT_EQ(pool.GetPreparedMask(), (1u << 7) | 1u);
}

TEST(FFTPoolTest, WorkBufferFitsTheLargestOrderAndNeverShrinks)
{
    FFTPool pool("Test");
    pool.Prepare(10);
    const size_t needed = static_cast<size_t>(pool.Get(10)->WorkBufferSize());
    EXPECT_EQ(pool.GetWorkBufferSize(), needed);
    uint8_t* buffer = pool.GetWorkBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(std::all_of(buffer, buffer + needed, [](uint8_t b) { return b == 0; })) << "made zero-filled";

    pool.Prepare(8);
    EXPECT_EQ(pool.GetWorkBuffer(), buffer) << "a smaller order must not replace the buffer";
    EXPECT_EQ(pool.GetWorkBufferSize(), needed);

    pool.Prepare(12);
    EXPECT_GE(pool.GetWorkBufferSize(), static_cast<size_t>(pool.Get(12)->WorkBufferSize()));
    EXPECT_NE(pool.GetWorkBuffer(), buffer);
    // The replaced buffer may still be in a transform's hands: it must stay usable.
    buffer[needed - 1] = 1;
}

// Prepared setups and their buffer are all the processing thread touches: no lock to wait on,
// nothing allocated.
TEST(FFTPoolTest, RunningAPreparedSetupOnTheProcessingThreadAllocatesNothing)
{
    FFTPool pool("PluginFFTPool");
    pool.Prepare(10);
    std::vector<float> signal(1024), spectrum(1026), back(1024);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = std::sin(0.1f * static_cast<float>(i));

    size_t allocations = 1;
    bool ran = false;
    std::thread processing([&] {
        TestSupport::AllocationCounter counter;
        if (((pool.GetPreparedMask() >> 10) & 1u) == 0)
            pool.Prepare(10);
        const FFTPool::Setup* setup = pool.Get(10);
        uint8_t* work = pool.GetWorkBuffer();
        ran = setup != nullptr &&
              setup->ForwardToCCS(signal.data(), spectrum.data(), work) == VMath::Status::kNoError &&
              setup->InverseFromCCS(spectrum.data(), back.data(), work) == VMath::Status::kNoError;
        allocations = counter.Count();
    });
    processing.join();
    ASSERT_TRUE(ran);
    EXPECT_EQ(allocations, 0u);
    EXPECT_NEAR(back[100], signal[100], 1e-5f);
}

TEST(FFTPoolTest, ConcurrentFirstGetsOfOneOrderShareOneSetup)
{
    // Orders whose planning takes long enough for the two threads to meet inside it.
    for (unsigned order : {12u, 14u, 16u, 18u}) {
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(testing::Message() << "order " << order << ", round " << round);
            FFTPool pool("Test");
            std::latch start(2);
            const FFTPool::Setup* seen[2] = {nullptr, nullptr};
            auto first = [&](int index) {
                start.arrive_and_wait();
                seen[index] = pool.Get(order);
            };
            std::thread a(first, 0), b(first, 1);
            a.join();
            b.join();
            ASSERT_NE(seen[0], nullptr);
            EXPECT_EQ(seen[0], seen[1]);
            EXPECT_EQ(pool.Get(order), seen[0]);
        }
    }
}

// The processing thread keeps transforming with the largest prepared order while the
// configuring thread prepares ever larger ones. Every buffer it got must stay alive and large
// enough for the setup it got before it (the address sanitizer reports any use of a freed or
// too small buffer), and every result must be right.
TEST(FFTPoolTest, TransformsRunSafelyWhileTheConfiguringThreadGrowsThePool)
{
    constexpr unsigned kLargest = 16;
    FFTPool pool("Test");
    pool.Prepare(0);
    std::vector<float> signal(1u << kLargest), spectrum((1u << kLargest) + 2), back(1u << kLargest);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = std::cos(0.01f * static_cast<float>(i)) + 0.5f;

    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::atomic<int> transforms{0};
    std::thread processing([&] {
        while (!done.load(std::memory_order_acquire)) {
            const uint32_t mask = pool.GetPreparedMask();
            const unsigned order = 31u - static_cast<unsigned>(std::countl_zero(mask));
            const FFTPool::Setup* setup = pool.Get(order);
            uint8_t* work = pool.GetWorkBuffer();
            if (setup == nullptr || work == nullptr) {
                wrong.fetch_add(1);
                return;
            }
            setup->ForwardToCCS(signal.data(), spectrum.data(), work);
            setup->InverseFromCCS(spectrum.data(), back.data(), work);
            const size_t last = static_cast<size_t>(setup->Length()) - 1;
            if (std::fabs(back[last] - signal[last]) > 1e-5f)
                wrong.fetch_add(1);
            transforms.fetch_add(1);
        }
    });
    for (unsigned order = 1; order <= kLargest; ++order) {
        pool.Prepare(order);
        // Let the processing thread pick the new order up before the buffer is replaced again.
        const int seen = transforms.load();
        while (transforms.load() < seen + 2 && wrong.load() == 0)
            std::this_thread::yield();
    }
    done.store(true, std::memory_order_release);
    processing.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(pool.GetPreparedMask(), (1u << (kLargest + 1)) - 1);
}

}  // namespace
}  // namespace Util
