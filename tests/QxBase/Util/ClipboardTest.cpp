/*
 * Writes a registered binary format and a text to the clipboard through SetClipboard and reads
 * them back with GetClipboardData and GetClipboardText. The tests share one clipboard, so the
 * fixture empties it before each test and closes it afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "QxBase/Util/Clipboard.h"

namespace Util {
namespace {

// Only the addresses matter: they stand in as window handles, and two separate objects have
// different ones.
const char sliderWindow = 0;
const char otherWindow = 0;

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { SetClipboard(&sliderWindow, std::nullopt, {}, ""); }
    // Ends an open that is left over when an assertion stops the busy test before its own close.
    void TearDown() override { Win::CloseClipboard(); }

    const uint32_t format_ = Win::RegisterClipboardFormatW(u"Tavrion Slider Value");
};

TEST_F(ClipboardTest, ValuesComeBackAsTheyWentIn)
{
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        String text;
        std::vector<uint8_t> readBytes;
        String readText;
    };
    const Case cases[] = {
        {"bytes and text", {0, 0, 0x80, 0x3F}, "1.00", {0, 0, 0x80, 0x3F}, "1.00"},
        {"not ASCII",
         {1},
         "-3,5 dB \xC2\xB1 \xE2\x88\x9E \xF0\x9F\x8E\xA7",
         {1},
         "-3,5 dB \xC2\xB1 \xE2\x88\x9E \xF0\x9F\x8E\xA7"},
        {"text only", {}, "12 Hz", {9, 9}, "12 Hz"},
        {"bytes only", {5, 6}, "", {5, 6}, String()},
        {"neither", {}, "", {9, 9}, String()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetClipboard(&sliderWindow, format_, c.bytes, c.text);
        // The sentinel survives where no bytes were stored, which shows that the read leaves the
        // vector alone.
        std::vector<uint8_t> read{9, 9};
        GetClipboardData(&sliderWindow, format_, read, 64);
        EXPECT_EQ(read, c.readBytes);
        const String text = GetClipboardText(&sliderWindow, 64);
        // Tested apart from the equality, so a null text cannot pass for an empty one.
        EXPECT_EQ(text.IsNull(), c.readText.IsNull());
        EXPECT_EQ(text, c.readText);
    }
}

TEST_F(ClipboardTest, AnEmptyTextWithoutFormatEmptiesTheClipboard)
{
    SetClipboard(&sliderWindow, format_, {1, 2}, "0.5");
    // Without a format the byte 3 has nowhere to go, and the earlier bytes and text must vanish
    // too.
    SetClipboard(&sliderWindow, std::nullopt, {3}, "");
    EXPECT_FALSE(Win::IsClipboardFormatAvailable(format_));
    EXPECT_FALSE(Win::IsClipboardFormatAvailable(Win::CF_UNICODETEXT));
    EXPECT_TRUE(GetClipboardText(&sliderWindow, 64).IsNull());
}

TEST_F(ClipboardTest, ReadsRespectTheLimit)
{
    SetClipboard(&sliderWindow, format_, {1, 2, 3, 4}, "abcd");
    struct Case {
        uint32_t maxBytes;
        std::vector<uint8_t> bytes;
        // Remains 1 even when the block exceeds the limit and the vector is left alone. The 0
        // checked further down belongs to a format that is not there.
        int result;
        String text;
    };
    // The text block holds the terminating NUL; its limit counts characters.
    const Case cases[] = {
        {3, {7}, 1, String()},
        {4, {1, 2, 3, 4}, 1, String()},
        {5, {1, 2, 3, 4}, 1, "abcd"},
        {100, {1, 2, 3, 4}, 1, "abcd"},
    };
    // "abcd" takes five characters with its NUL, so a limit of 4 admits the four bytes but yields
    // a null text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxBytes);
        std::vector<uint8_t> read{7};
        EXPECT_EQ(GetClipboardData(&sliderWindow, format_, read, c.maxBytes), c.result);
        EXPECT_EQ(read, c.bytes);
        const String text = GetClipboardText(&sliderWindow, c.maxBytes);
        EXPECT_EQ(text.IsNull(), c.text.IsNull());
        EXPECT_EQ(text, c.text);
    }
    std::vector<uint8_t> read{7};
    const uint32_t unknown = Win::RegisterClipboardFormatW(u"Tavrion Knob Value");
    EXPECT_EQ(GetClipboardData(&sliderWindow, unknown, read, 100), 0);
    EXPECT_EQ(read, std::vector<uint8_t>{7});
}

// Another window holding the clipboard open leaves it untouched for both writing and reading.
TEST_F(ClipboardTest, ABusyClipboardIsLeftAlone)
{
    SetClipboard(&sliderWindow, format_, {1}, "before");
    ASSERT_TRUE(Win::OpenClipboard(&otherWindow));

    // Has no effect while the other window holds the clipboard; "before" is still there after the
    // close.
    SetClipboard(&sliderWindow, format_, {2}, "after");
    std::vector<uint8_t> read;
    EXPECT_EQ(GetClipboardData(&sliderWindow, format_, read, 100), 0);
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(GetClipboardText(&sliderWindow, 100).IsNull());

    ASSERT_TRUE(Win::CloseClipboard());
    EXPECT_EQ(GetClipboardText(&sliderWindow, 100), "before");
}

}  // namespace
}  // namespace Util
