/*
 * Checks that an installed sink gets each debug text unchanged, with a null pointer arriving as an
 * empty string, and that without a sink each text ends in exactly one line break on standard
 * error.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/DebugOutput.h"

namespace {

TEST(DebugOutput, ASinkSeesEachTextAsWrittenAndTheDefaultEndsEveryLineOnStandardError)
{
    std::vector<std::string> seen;
    EXPECT_FALSE(Win::SetDebugOutputSink([&seen](const std::string& text) { seen.push_back(text); }));
    Win::OutputDebugStringA("0\tRoot\n");
    Win::OutputDebugStringA("no break");
    Win::OutputDebugStringA(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"0\tRoot\n", "no break", ""}));
    // The sink refers to the local vector, so it comes out before the test ends.
    EXPECT_TRUE(Win::SetDebugOutputSink(nullptr)) << "the previous sink comes back";

    testing::internal::CaptureStderr();
    Win::OutputDebugStringA("first");
    Win::OutputDebugStringA("second\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "first\nsecond\n");
    EXPECT_EQ(seen.size(), 3u) << "a removed sink hears nothing";
}

}  // namespace
