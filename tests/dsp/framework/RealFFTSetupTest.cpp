/*
 * Checks the holder that pairs a real FFT from a pool with a work buffer: how a sample count maps
 * to a transform order, when a new size replaces the setup, and what a refused or freed holder
 * reports. Each holder gets a pool of its own and is sized before its setup and buffer are used.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "QxBase/Util/FFTPool.h"
#include "dsp/framework/RealFFTSetup.h"

namespace {

using DSP::RealFFTSetup;

std::shared_ptr<Util::FFTPool> Pool()
{
    return std::make_shared<Util::FFTPool>("Test");
}

TEST(RealFFTSetupTest, OrderIsTheNextPowerOfTwoAndAtLeastOne)
{
    struct Case {
        uint32_t n;
        int order;
    };
    // 1025 no longer fits in 2^10 = 1024, so its order is 11. 0x80000001 needs 2^32, which a
    // uint32_t cannot hold, so the order is returned and not the rounded size.
    const Case cases[] = {
        {0, 1},           {1, 1}, {2, 1}, {3, 2}, {4, 2}, {1000, 10}, {1024, 10}, {1025, 11}, {0x80000000u, 31},
        {0x80000001u, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(RealFFTSetup::OrderFor(c.n), c.order);
    }
}

TEST(RealFFTSetupTest, SetSizeKeepsTheStoredSizeAndRemakesOnlyOnAChange)
{
    RealFFTSetup holder(Pool());
    EXPECT_TRUE(holder.SetSize(0));  // empty stays empty
    EXPECT_EQ(holder.GetSetup(), nullptr);

    ASSERT_TRUE(holder.SetSize(1000));
    EXPECT_EQ(holder.GetSize(), 1000u);
    EXPECT_EQ(holder.GetOrder(), 10);
    ASSERT_NE(holder.GetWorkBuffer(), nullptr);
    const auto* setup = holder.GetSetup();

    ASSERT_TRUE(holder.SetSize(1000));
    // The same pointer shows that an unchanged size kept the existing setup.
    EXPECT_EQ(holder.GetSetup(), setup);

    ASSERT_TRUE(holder.SetSize(1024));
    EXPECT_EQ(holder.GetSize(), 1024u);
    EXPECT_EQ(holder.GetOrder(), 10);
    ASSERT_NE(holder.GetWorkBuffer(), nullptr);
}

TEST(RealFFTSetupTest, TheOwnWorkBufferRunsTheTransformPair)
{
    RealFFTSetup holder(Pool());
    ASSERT_TRUE(holder.SetSize(16));
    const auto* setup = holder.GetSetup();
    std::vector<float> signal(16, 0.0f);
    signal[0] = 1.0f;
    std::vector<float> spectrum(static_cast<size_t>(setup->CCSLength()));
    ASSERT_EQ(setup->ForwardToCCS(signal.data(), spectrum.data(), holder.GetWorkBuffer()), VMath::Status::kNoError);
    // The forward transform is not scaled: an impulse has a flat spectrum of 1.
    for (size_t i = 0; i < spectrum.size(); i += 2)
        EXPECT_NEAR(spectrum[i], 1.0f, 1e-6f);
    std::vector<float> back(16);
    // No division by 16 follows, so the inverse itself must carry the 1/N factor that the forward
    // transform leaves out.
    ASSERT_EQ(setup->InverseFromCCS(spectrum.data(), back.data(), holder.GetWorkBuffer()), VMath::Status::kNoError);
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_NEAR(back[i], signal[i], 1e-6f);
}

TEST(RealFFTSetupTest, AnOrderThePoolCannotMakeLeavesNoTransformAndFreeEmpties)
{
    RealFFTSetup holder(Pool());
    EXPECT_FALSE(holder.SetSize(1u << 25));
    // The refused size stays stored, so a repeated call cannot take an equal size alone as
    // success.
    EXPECT_EQ(holder.GetSize(), 1u << 25);
    EXPECT_EQ(holder.GetSetup(), nullptr);
    EXPECT_EQ(holder.GetWorkBuffer(), nullptr);
    EXPECT_FALSE(holder.SetSize(1u << 25));  // still no transform: not reported as success

    ASSERT_TRUE(holder.SetSize(64));
    holder.Free();
    EXPECT_EQ(holder.GetSize(), 0u);
    EXPECT_EQ(holder.GetSetup(), nullptr);
    // A holder freed and sized again to the old size gets its transform back.
    ASSERT_TRUE(holder.SetSize(64));
    EXPECT_EQ(holder.GetOrder(), 6);
}

}  // namespace
