#include <gtest/gtest.h>

#include <vector>

#include "platform/system/Clipboard.h"

namespace Win {
namespace {

const char editor = 0;
const char otherWindow = 0;

// Leaves the process-wide clipboard closed whatever a test did.
class ClipboardTest : public ::testing::Test {
protected:
    void TearDown() override { CloseClipboard(); }
};

TEST_F(ClipboardTest, PrivateFormatsAreNumberedByName)
{
    const uint32_t slider = RegisterClipboardFormatW(u"Tavrion Slider Value");
    const uint32_t knob = RegisterClipboardFormatW(u"Tavrion Knob Value");
    EXPECT_GE(slider, kFirstPrivateFormat);
    EXPECT_GE(knob, kFirstPrivateFormat);
    EXPECT_NE(slider, knob);
    EXPECT_EQ(RegisterClipboardFormatW(u"tavrion slider VALUE"), slider);
    EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
    EXPECT_EQ(RegisterClipboardFormatW(nullptr), 0u);
}

TEST_F(ClipboardTest, OnlyTheOpenerWhoEmptiedItFillsIt)
{
    const uint8_t bytes[] = {1, 2, 3};
    std::vector<uint8_t> read;

    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(SetClipboardData(CF_TEXT, bytes, sizeof bytes));
    EXPECT_FALSE(CloseClipboard());

    ASSERT_TRUE(OpenClipboard(&editor));
    EXPECT_FALSE(OpenClipboard(&otherWindow));
    EXPECT_TRUE(OpenClipboard(&editor));
    EXPECT_FALSE(SetClipboardData(CF_TEXT, bytes, sizeof bytes));  // not emptied yet
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_TRUE(SetClipboardData(CF_TEXT, bytes, sizeof bytes));
    EXPECT_FALSE(SetClipboardData(0, bytes, sizeof bytes));
    EXPECT_TRUE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(GetClipboardData(CF_TEXT, read));  // not open
    EXPECT_EQ(GetClipboardDataSize(CF_TEXT), 0u);

    ASSERT_TRUE(OpenClipboard(&otherWindow));
    EXPECT_FALSE(SetClipboardData(CF_TEXT, bytes, 1));  // opened, but another emptied it
    EXPECT_EQ(GetClipboardDataSize(CF_TEXT), 3u);
    ASSERT_TRUE(GetClipboardData(CF_TEXT, read));
    EXPECT_EQ(read, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(GetClipboardData(CF_UNICODETEXT, read));
    EXPECT_EQ(read, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

}  // namespace
}  // namespace Win
