#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/vmath/VMath.h"

namespace VMath {
namespace {

TEST(VMathBufferTest, AlignedBlocksAreAlignedAndRefusedForNoLength)
{
    for (int length : {1, 3, 16, 1000}) {
        SCOPED_TRACE(length);
        float* block = Malloc32f(length);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
        // The whole length must be writable (the sanitizer build catches a short block).
        EXPECT_EQ(Set32f(1.0f, block, length), Status::kNoError);
        Free(block);
    }
    EXPECT_EQ(Malloc32f(0), nullptr);
    EXPECT_EQ(Malloc32f(-1), nullptr);
    Free(nullptr);
}

TEST(VMathBufferTest, VectorRoutinesTouchExactlyTheGivenLength)
{
    const std::vector<float> source = {1, 2, 3, 4, 5};
    struct Case {
        const char* name;
        Status (*run)(const float* source, float* destination, int length);
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"copy", [](const float* s, float* d, int n) { return Copy32f(s, d, n); }, {1, 2, 3, 9, 9}},
        {"set", [](const float*, float* d, int n) { return Set32f(0.5f, d, n); }, {0.5f, 0.5f, 0.5f, 9, 9}},
        {"zero", [](const float*, float* d, int n) { return Zero32f(d, n); }, {0, 0, 0, 9, 9}},
        {"add", [](const float* s, float* d, int n) { return Add32fInPlace(s, d, n); }, {10, 11, 12, 9, 9}},
        {"subtract", [](const float* s, float* d, int n) { return Sub32fInPlace(s, d, n); }, {8, 7, 6, 9, 9}},
        {"add two", [](const float* s, float* d, int n) { return Add32f(s, d, d, n); }, {10, 11, 12, 9, 9}},
        {"subtract two", [](const float* s, float* d, int n) { return Sub32f(s, d, d, n); }, {-8, -7, -6, 9, 9}},
        {"scale", [](const float* s, float* d, int n) { return MulC32f(s, -2.0f, d, n); }, {-2, -4, -6, 9, 9}},
        {"scale in place",
         [](const float*, float* d, int n) { return MulC32fInPlace(0.5f, d, n); },
         {4.5f, 4.5f, 4.5f, 9, 9}},
        {"add scaled",
         [](const float* s, float* d, int n) { return AddProductC32fInPlace(s, -2.0f, d, n); },
         {7, 5, 3, 9, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> destination(5, 9.0f);
        EXPECT_EQ(c.run(source.data(), destination.data(), 3), Status::kNoError);
        EXPECT_EQ(destination, c.expected);

        std::vector<float> untouched(5, 9.0f);
        EXPECT_EQ(c.run(source.data(), untouched.data(), 0), Status::kSizeError);
        EXPECT_EQ(c.run(source.data(), nullptr, 3), Status::kNullPointerError);
        EXPECT_EQ(untouched, std::vector<float>(5, 9.0f));
    }
    std::vector<float> destination(3, 9.0f);
    EXPECT_EQ(Copy32f(nullptr, destination.data(), 3), Status::kNullPointerError);
    EXPECT_EQ(Add32fInPlace(nullptr, destination.data(), 3), Status::kNullPointerError);
    EXPECT_EQ(Sub32fInPlace(nullptr, destination.data(), 3), Status::kNullPointerError);
    EXPECT_EQ(Add32f(nullptr, destination.data(), destination.data(), 3), Status::kNullPointerError);
    EXPECT_EQ(Add32f(destination.data(), nullptr, destination.data(), 3), Status::kNullPointerError);
    EXPECT_EQ(Sub32f(nullptr, destination.data(), destination.data(), 3), Status::kNullPointerError);
    EXPECT_EQ(Sub32f(destination.data(), nullptr, destination.data(), 3), Status::kNullPointerError);
    EXPECT_EQ(MulC32f(nullptr, 2.0f, destination.data(), 3), Status::kNullPointerError);
    EXPECT_EQ(AddProductC32fInPlace(nullptr, 2.0f, destination.data(), 3), Status::kNullPointerError);
    EXPECT_EQ(destination, std::vector<float>(3, 9.0f));
}

}  // namespace
}  // namespace VMath
