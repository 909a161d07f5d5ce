/*
 * Checks the float buffer allocation and the element-wise routines of VMath. Routines with
 * different parameter lists are wrapped in lambdas of one signature, so that a single loop can run
 * a whole table of them. The first table checks how far each routine writes and how it answers bad
 * arguments; the second compares the arithmetic with scalar expressions at several lengths. The
 * stereo routine changes two buffers at once and is therefore checked beside the tables.
 * Comparisons are exact, so the routines must round as the scalar expressions do.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/vmath/VMath.h"

namespace VMath {
namespace {

TEST(VMathBufferTest, AlignedBlocksAreAlignedAndRefusedForNoLength)
{
    // At four bytes a float, 16 values fill one 64-byte unit exactly, 1 and 3 fall short of one,
    // and 1000 values end halfway through the 63rd.
    for (int length : {1, 3, 16, 1000}) {
        SCOPED_TRACE(length);
        float* block = Malloc32f(length);
        ASSERT_NE(block, nullptr);
        // The alignment is counted in bytes, hence the cast of the pointer to an integer before
        // the remainder is taken.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
        // The whole length must be writable (the sanitizer build catches a short block).
        EXPECT_EQ(Set32f(1.0f, block, length), Status::kNoError);
        Free(block);
    }
    // A length below one yields null instead of an empty block, and Free accepts null, so a caller
    // can free whatever it was given.
    EXPECT_EQ(Malloc32f(0), nullptr);
    EXPECT_EQ(Malloc32f(-1), nullptr);
    Free(nullptr);
}

TEST(VMathBufferTest, VectorRoutinesTouchExactlyTheGivenLength)
{
    const std::vector<float> source = {1, 2, 3, 4, 5};
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, which is why the constants
        // stand inside the lambda bodies.
        Status (*run)(const float* source, float* destination, int length);
        std::vector<float> expected;
    };
    // The expected values follow from sources 1, 2, 3 and a destination of nines. Operand order
    // matters: subtracting in place gives 9 - 1 = 8, while the two-source form takes the
    // destination as its second operand and gives 1 - 9 = -8. Adding scaled by -2 gives 9 - 2 = 7,
    // then 5 and 3.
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
        // Five elements are allocated but a length of three is passed, so the last two nines
        // reveal a write past the end.
        std::vector<float> destination(5, 9.0f);
        EXPECT_EQ(c.run(source.data(), destination.data(), 3), Status::kNoError);
        EXPECT_EQ(destination, c.expected);

        // A second buffer is needed because the first has been changed by now; it shows that a
        // refused zero length leaves the contents alone.
        std::vector<float> untouched(5, 9.0f);
        EXPECT_EQ(c.run(source.data(), untouched.data(), 0), Status::kSizeError);
        EXPECT_EQ(c.run(source.data(), nullptr, 3), Status::kNullPointerError);
        EXPECT_EQ(untouched, std::vector<float>(5, 9.0f));
    }
    // Null sources are tried outside the table because set, zero and scale in place read no
    // source. Routines with two sources get null in each position in turn, and one buffer serves
    // all calls so that a single comparison at the end covers them.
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

TEST(VMathBufferTest, ArithmeticGivesTheScalarResultsOverWholeBlocksAndTails)
{
    // Lengths around the routines' internal blocks, each element computed as plain C++ would.
    struct Case {
        const char* name;
        // Some of these lambdas capture the factor, which a function pointer could not hold.
        std::function<void(const float* a, float* b, int n)> run;  // b is source and destination
        std::function<float(float a, float b)> expected;
    };
    // The factor has no exact binary form, so products are rounded and the exact comparison also
    // notices a different order of operations.
    const float c = 0.37f;
    const Case cases[] = {
        {"add two", [](const float* a, float* b, int n) { Add32f(a, b, b, n); },
         [](float a, float b) { return a + b; }},
        {"subtract two", [](const float* a, float* b, int n) { Sub32f(a, b, b, n); },
         [](float a, float b) { return a - b; }},
        {"add in place", [](const float* a, float* b, int n) { Add32fInPlace(a, b, n); },
         [](float a, float b) { return b + a; }},
        {"subtract in place", [](const float* a, float* b, int n) { Sub32fInPlace(a, b, n); },
         [](float a, float b) { return b - a; }},
        {"scale", [c](const float* a, float* b, int n) { MulC32f(a, c, b, n); }, [c](float a, float) { return a * c; }},
        {"scale in place", [c](const float*, float* b, int n) { MulC32fInPlace(c, b, n); },
         [c](float, float b) { return b * c; }},
        {"add scaled", [c](const float* a, float* b, int n) { AddProductC32fInPlace(a, c, b, n); },
         [c](float a, float b) { return b + a * c; }},
    };
    // Counted in eights, 7 is all tail, 8 has none, 9 leaves one element over and 19 leaves three
    // after two blocks.
    for (int length : {1, 7, 8, 9, 19, 64}) {
        std::vector<float> a(length), b(length);
        for (int i = 0; i < length; ++i) {
            a[i] = 0.1f * static_cast<float>(i) - 0.7f;
            // The product is taken before the remainder, so i = 3 gives 9 and b = 1.3 - 0.63 =
            // 0.67. The pattern repeats every 11 elements, out of step with blocks of eight, so a
            // value taken from the wrong block tends to show.
            b[i] = 1.3f - 0.07f * static_cast<float>(i * i % 11);
        }
        for (const Case& test : cases) {
            SCOPED_TRACE(testing::Message() << test.name << " " << length);
            // Each routine overwrites its second operand, so it works on a copy and b stays intact
            // for the expected values and the next case.
            std::vector<float> destination = b;
            test.run(a.data(), destination.data(), length);
            for (int i = 0; i < length; ++i)
                EXPECT_EQ(destination[i], test.expected(a[i], b[i])) << i;
        }
        SCOPED_TRACE(length);
        // Both channels are outputs as well as inputs; the expected values below must come from a
        // and b, not from these copies.
        std::vector<float> left = a, right = b;
        EXPECT_EQ(StereoWidth32fInPlace(left.data(), right.data(), 1.4f, length), Status::kNoError);
        for (int i = 0; i < length; ++i) {
            // The sum is kept and the difference scaled by the width before both are recombined.
            // With a = 1, b = 0.5 and width 1.4, m is 1.5 and s is 0.7, which gives about 1.1 on
            // the left and 0.4 on the right.
            const float m = a[i] + b[i];
            const float s = (a[i] - b[i]) * 1.4f;
            EXPECT_EQ(left[i], (m + s) * 0.5f) << i;
            EXPECT_EQ(right[i], (m - s) * 0.5f) << i;
        }
    }
    // Either channel may be the null one, and the other must then keep its nines; a routine that
    // wrote one side before checking the second pointer would fail here.
    std::vector<float> channel(3, 9.0f);
    EXPECT_EQ(StereoWidth32fInPlace(channel.data(), nullptr, 1.0f, 3), Status::kNullPointerError);
    EXPECT_EQ(StereoWidth32fInPlace(nullptr, channel.data(), 1.0f, 3), Status::kNullPointerError);
    EXPECT_EQ(StereoWidth32fInPlace(channel.data(), channel.data(), 1.0f, 0), Status::kSizeError);
    EXPECT_EQ(channel, std::vector<float>(3, 9.0f));
}

}  // namespace
}  // namespace VMath
