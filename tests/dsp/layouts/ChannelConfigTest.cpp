/*
 * Checks a table of layout codes against the channel count and the display name that two lookup
 * functions return, including codes that must give 0 channels and the name "?".
 */
#include <gtest/gtest.h>

#include <string>

#include "dsp/layouts/ChannelConfig.h"

namespace {

TEST(ChannelConfigTest, CountsAndNamesOfTheLayoutCodes)
{
    struct Case {
        DSP::ChannelConfig code;
        unsigned channels;
        const char* name;
    };
    // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an
    // int before the minus is applied.
    const Case cases[] = {
        {0, 1, "Mono"},         {1, 2, "Stereo"},      {2, 2, "Mid-Side"},
        {7, 5, "5.0"},          {8, 6, "5.1"},         {11, 9, "7.0.2"},
        {14, 10, "7.1.2"},      {15, 3, "3->3"},       {27, 15, "15->15"},
        {36, 24, "24->24"},     {37, 0, "?"},          {38, 3, "LCR"},
        {40, 6, "5.1"},         {41, 6, "5.1 DTS"},    {42, 6, "5.1 FILM"},
        {45, 10, "7.1.2 FILM"}, {46, 9, "7.0.2 FILM"}, {47, 0, "?"},
        {100, 0, "?"},          {-1, 0, "?"},          {-2147483647 - 1, 0, "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(DSP::GetChannelCount(c.code), c.channels);
        EXPECT_EQ(std::string(DSP::GetChannelConfigName(c.code).CString()), c.name);
    }
}

}  // namespace
