#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "QxBase/Util/VectorFunctions.h"
#include "platform/vmath/VMath.h"

namespace {

TEST(ComplexMagnitudesTest, EveryCountGivesEachPairsMagnitudeAndWritesNoFurther)
{
    // Pythagorean pairs, so every magnitude is exact; each position has its own pair, so a
    // lane mix-up in the four-wide step shows as a wrong value at a known index.
    const float pairs[][3] = {{3, 4, 5},   {5, -12, 13}, {-8, 15, 17}, {7, 24, 25}, {-20, -21, 29}, {12, 35, 37},
                              {9, 40, 41}, {28, 45, 53}, {0, 0, 0},    {0, -6, 6},  {11, 60, 61}};
    constexpr unsigned kMax = sizeof(pairs) / sizeof(pairs[0]);
    // Counts around the four-wide groups, and buffers off the 16-byte boundary.
    for (unsigned count : {0u, 1u, 3u, 4u, 5u, 6u, 8u, 9u, kMax}) {
        for (unsigned offset : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << "count " << count << ", offset " << offset);
            std::vector<float> input(2 * kMax + 2, 999.0f), output(kMax + 2, -1.0f);
            for (unsigned i = 0; i < count; ++i) {
                input[offset + 2 * i] = pairs[i][0];
                input[offset + 2 * i + 1] = pairs[i][1];
            }
            ComplexMagnitudes(count, input.data() + offset, output.data() + offset);
            for (unsigned i = 0; i < output.size(); ++i) {
                const bool written = i >= offset && i < offset + count;
                EXPECT_EQ(output[i], written ? pairs[i - offset][2] : -1.0f) << "index " << i;
            }
        }
    }
}

TEST(ComplexMagnitudesTest, VectorAndSingleStepsAgreeOnHardValues)
{
    // The same pair in a vector lane (index 0) and in the single-step tail (index 4) must give
    // the same value, infinities and quiet results included.
    const float big = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float pairs[][2] = {{big, big}, {tiny, tiny}, {1e-30f, 0.0f}, {-0.0f, 0.0f}, {1.5f, -2.25f}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(testing::Message() << pair[0] << ", " << pair[1]);
        std::vector<float> input(10, 0.0f), output(5, -1.0f);
        input[0] = input[8] = pair[0];
        input[1] = input[9] = pair[1];
        ComplexMagnitudes(5, input.data(), output.data());
        EXPECT_EQ(output[0], output[4]);
        EXPECT_EQ(output[4], std::sqrt(pair[0] * pair[0] + pair[1] * pair[1]));
    }
}

TEST(NormL2Test, GivesTheNormOrZeroWhenRefused)
{
    const float values[] = {3.0f, 4.0f};
    EXPECT_EQ(NormL2(2, values), 5.0f);
    EXPECT_EQ(NormL2(0, values), 0.0f);
    EXPECT_EQ(NormL2(2, nullptr), 0.0f);
    // Beyond the library's signed count: refused rather than passed on as a negative length.
    EXPECT_EQ(NormL2(0x80000000u, values), 0.0f);
}

// Records the fill calls that reach the vector library.
class FillDoubleTest : public testing::Test {
protected:
    struct Call {
        const double* destination;
        int length;
    };
    static std::vector<Call>& Calls()
    {
        static std::vector<Call> calls;
        return calls;
    }
    static void Observe(double, const double* destination, int length) { Calls().push_back({destination, length}); }

    void SetUp() override
    {
        Calls().clear();
        VMath::Probe::SetFillObserver(&FillDoubleTest::Observe);
    }
    void TearDown() override { VMath::Probe::SetFillObserver(nullptr); }
};

TEST_F(FillDoubleTest, FillsInPiecesOfAtMost1024InAscendingOrder)
{
    struct Case {
        unsigned count;
        std::vector<std::pair<int, int>> pieces;  // offset, length
    };
    const Case cases[] = {
        {2500, {{0, 1024}, {1024, 1024}, {2048, 452}}},
        {1024, {{0, 1024}}},
        {1025, {{0, 1024}, {1024, 1}}},
        {3, {{0, 3}}},
        {0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Calls().clear();
        std::vector<double> data(c.count + 1, -1.0);
        DSP::FillDouble(c.count, data.data(), 0.25);
        ASSERT_EQ(Calls().size(), c.pieces.size());
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_EQ(Calls()[i].destination, data.data() + c.pieces[i].first) << "piece " << i;
            EXPECT_EQ(Calls()[i].length, c.pieces[i].second) << "piece " << i;
        }
        for (unsigned i = 0; i < c.count; ++i)
            ASSERT_EQ(data[i], 0.25) << "index " << i;
        EXPECT_EQ(data[c.count], -1.0) << "wrote past the count";
    }
}

}  // namespace
