#include <gtest/gtest.h>

#include <vector>

#include "platform/vmath/Stats.h"

namespace {

using VMath::Status;

// Every length around the vector width, with the minimum at the first, a middle and the last
// position and the maximum beside it, so that the lanes, their merge and the scalar tail are all checked.
TEST(VMathStats, MinMaxFindsTheExtremesWherever)
{
    for (int length = 1; length <= 21; ++length) {
        for (int where : {0, length / 2, length - 1}) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", extremes at " << where);
            std::vector<float> values(static_cast<size_t>(length));
            for (int i = 0; i < length; ++i)
                values[static_cast<size_t>(i)] = 0.01f * static_cast<float>((i * 7) % 5) - 0.02f;
            values[static_cast<size_t>((where + 1) % length)] = 2.5f;
            values[static_cast<size_t>(where)] = -3.0f;
            float minimum = 0.0f;
            float maximum = 0.0f;
            ASSERT_EQ(VMath::MinMax32f(values.data(), length, &minimum, &maximum), Status::kNoError);
            EXPECT_EQ(minimum, -3.0f);
            EXPECT_EQ(maximum, length == 1 ? -3.0f : 2.5f);
        }
    }
}

TEST(VMathStats, MinMaxRefusesBadArgumentsAndWritesNothing)
{
    const float values[] = {1.0f, 2.0f};
    float minimum = 7.0f;
    float maximum = 7.0f;
    EXPECT_EQ(VMath::MinMax32f(values, 0, &minimum, &maximum), Status::kSizeError);
    EXPECT_EQ(VMath::MinMax32f(nullptr, 2, &minimum, &maximum), Status::kNullPointerError);
    EXPECT_EQ(VMath::MinMax32f(values, 2, nullptr, &maximum), Status::kNullPointerError);
    EXPECT_EQ(minimum, 7.0f);
    EXPECT_EQ(maximum, 7.0f);
}

}  // namespace
