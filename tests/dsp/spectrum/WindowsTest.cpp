#include <gtest/gtest.h>

#include <vector>

#include "platform/vmath/Windows.h"

namespace {

using VMath::Status;

TEST(AnalysisWindows, SpanTheWholeBufferWithThePlatformParameterConventions)
{
    struct Case {
        const char* name;
        Status (*apply)(float*, int);
        std::vector<float> expected;
    };
    auto blackman = [](float alpha) {
        return [alpha](float* v, int n) { return VMath::WinBlackman32fInPlace(v, n, alpha); };
    };
    // Blackman's parameter has the platform's sign: 0.16 is 0.58 - 0.5 cos x - 0.08 cos 2x, and
    // the textbook window is -0.16.
    static const auto positive = blackman(0.16f);
    static const auto textbook = blackman(-0.16f);
    const Case cases[] = {
        {"Hamming 5", VMath::WinHamming32fInPlace, {0.08f, 0.54f, 1.0f, 0.54f, 0.08f}},
        {"Hann 5", VMath::WinHann32fInPlace, {0.0f, 0.5f, 1.0f, 0.5f, 0.0f}},
        {"Bartlett 5", VMath::WinBartlett32fInPlace, {0.0f, 0.5f, 1.0f, 0.5f, 0.0f}},
        {"Bartlett 4", VMath::WinBartlett32fInPlace, {0.0f, 2.0f / 3.0f, 2.0f / 3.0f, 0.0f}},
        {"Blackman 0.16", [](float* v, int n) { return positive(v, n); }, {0.0f, 0.66f, 1.0f, 0.66f, 0.0f}},
        {"Blackman -0.16", [](float* v, int n) { return textbook(v, n); }, {0.0f, 0.34f, 1.0f, 0.34f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window multiplies what is there.
        std::vector<float> values(c.expected.size(), 2.0f);
        ASSERT_EQ(c.apply(values.data(), static_cast<int>(values.size())), Status::kNoError);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], 2.0f * c.expected[i], 1e-6f) << i;
    }
}

TEST(AnalysisWindows, RefuseWhatHasNoCentreAndWriteNothing)
{
    std::vector<float> values(2, 1.0f);
    EXPECT_EQ(VMath::WinHann32fInPlace(values.data(), 2), Status::kSizeError);
    EXPECT_EQ(VMath::WinBartlett32fInPlace(values.data(), 0), Status::kSizeError);
    EXPECT_EQ(VMath::WinBlackman32fInPlace(values.data(), -1, 0.16f), Status::kSizeError);
    EXPECT_EQ(VMath::WinHamming32fInPlace(nullptr, 8), Status::kNullPointerError);
    EXPECT_EQ(values, std::vector<float>(2, 1.0f));
    EXPECT_EQ(VMath::Mul32fInPlace(values.data(), nullptr, 2), Status::kNullPointerError);
    EXPECT_EQ(VMath::Mul32fInPlace(values.data(), values.data(), 0), Status::kSizeError);
}

TEST(AnalysisWindows, MultiplyFramesElementByElement)
{
    // Past the vector blocks, into the scalar tail.
    std::vector<float> window(19), frame(19);
    for (size_t i = 0; i < window.size(); ++i) {
        window[i] = 0.5f * static_cast<float>(i);
        frame[i] = static_cast<float>(i) - 3.0f;
    }
    ASSERT_EQ(VMath::Mul32fInPlace(window.data(), frame.data(), 19), Status::kNoError);
    for (size_t i = 0; i < frame.size(); ++i)
        EXPECT_EQ(frame[i], 0.5f * static_cast<float>(i) * (static_cast<float>(i) - 3.0f)) << i;
}

}  // namespace
