#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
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

// The desktop's clipboard as a display's backend would be, with a holder the test sets.
class FakeDesktop final : public DesktopClipboard {
public:
    void Claim() override { ++claims; }
    Contents Read() override
    {
        ++reads;
        if (duringRead) {
            // Once: what happens while another program is asked.
            const std::function<void()> during = std::move(duringRead);
            duringRead = nullptr;
            during();
        }
        return contents;
    }

    Contents contents;
    int claims = 0;
    int reads = 0;
    std::function<void()> duringRead;
};

// The store with the fake desktop installed, emptied first.
class DesktopClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Copy(CF_TEXT, "");
        SetDesktopClipboard(&desktop_);
    }
    void TearDown() override
    {
        CloseClipboard();
        ForgetDesktopClipboard(&desktop_);
    }
    // Opened, emptied, filled and closed, as a copy is.
    static void Copy(uint32_t format, const std::string& bytes)
    {
        ASSERT_TRUE(OpenClipboard(&editor));
        ASSERT_TRUE(EmptyClipboard());
        if (!bytes.empty()) {
            ASSERT_TRUE(SetClipboardData(format, bytes.data(), bytes.size()));
        }
        ASSERT_TRUE(CloseClipboard());
    }
    // The Unicode text an opening reads, without its terminator; none when there is none.
    static std::optional<std::u16string> ReadText()
    {
        std::vector<uint8_t> block;
        EXPECT_TRUE(OpenClipboard(&otherWindow));
        const bool read = GetClipboardData(CF_UNICODETEXT, block);
        EXPECT_TRUE(CloseClipboard());
        if (!read)
            return std::nullopt;
        std::u16string text(block.size() / 2, u'\0');
        std::memcpy(text.data(), block.data(), text.size() * 2);
        EXPECT_EQ(text.back(), u'\0');
        text.pop_back();
        return text;
    }

    FakeDesktop desktop_;
    const uint32_t private_ = RegisterClipboardFormatW(u"Tavrion Slider Value");
};

TEST_F(DesktopClipboardTest, ACopyGoesToTheDesktopWholeAndAsksNoOtherProgram)
{
    Copy(private_, "abcd");
    EXPECT_EQ(desktop_.claims, 1) << "claimed once, when closed";
    EXPECT_EQ(desktop_.reads, 0) << "an opening that only copies asks nobody";

    // Emptied alone, the desktop's clipboard is emptied too.
    Copy(private_, "");
    EXPECT_EQ(desktop_.claims, 2);

    // An opening that reads claims nothing.
    ASSERT_TRUE(OpenClipboard(&editor));
    std::vector<uint8_t> block;
    EXPECT_FALSE(GetClipboardData(private_, block));
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(desktop_.claims, 2);
    EXPECT_EQ(desktop_.reads, 1);
}

TEST_F(DesktopClipboardTest, ReadsFindWhatTheDesktopHolds)
{
    struct Case {
        const char* label;
        DesktopClipboard::Holder holder;
        std::optional<std::u16string> theirs;
        bool keepsOurs;
        std::optional<std::u16string> text;
    };
    using Holder = DesktopClipboard::Holder;
    const Case cases[] = {
        {"this process", Holder::kThisProcess, std::nullopt, true, std::nullopt},
        {"another program's text", Holder::kAnotherProgram, u"Gr\u00FC\u00DFe \u20AC", false,
         u"Gr\u00FC\u00DFe \u20AC"},
        {"another program without text", Holder::kAnotherProgram, std::nullopt, false, std::nullopt},
        {"an empty text", Holder::kAnotherProgram, u"", false, u""},
        {"nobody", Holder::kNobody, std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        desktop_.contents = DesktopClipboard::Contents();
        Copy(private_, "abcd");
        desktop_.contents = DesktopClipboard::Contents{c.holder, c.theirs};
        EXPECT_EQ(IsClipboardFormatAvailable(private_), c.keepsOurs);
        EXPECT_EQ(IsClipboardFormatAvailable(CF_UNICODETEXT), c.text.has_value());
        EXPECT_EQ(ReadText(), c.text);
    }
}

TEST_F(DesktopClipboardTest, AnOpeningAsksOnceAndShowsWhatItFoundUntilItCloses)
{
    desktop_.contents = DesktopClipboard::Contents{DesktopClipboard::Holder::kAnotherProgram, u"first"};
    ASSERT_TRUE(OpenClipboard(&editor));
    EXPECT_EQ(GetClipboardDataSize(CF_UNICODETEXT), 12u);
    desktop_.contents.text = u"second one";
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(GetClipboardDataSize(CF_UNICODETEXT), 12u);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(desktop_.reads, 1);
    // Closed, each read asks.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(ReadText(), u"second one");
    EXPECT_EQ(desktop_.reads, 3);
}

TEST_F(DesktopClipboardTest, ACopyMadeWhileTheDesktopIsAskedIsNotOverwritten)
{
    desktop_.contents = DesktopClipboard::Contents{DesktopClipboard::Holder::kAnotherProgram, u"stale"};
    // Another thread's copy, between the question and its answer.
    desktop_.duringRead = [this] { Copy(private_, "wxyz"); };
    EXPECT_TRUE(IsClipboardFormatAvailable(private_));
    std::vector<uint8_t> block;
    EXPECT_FALSE(PeekClipboardData(CF_UNICODETEXT, block));
    ASSERT_TRUE(PeekClipboardData(private_, block));
    EXPECT_EQ(block, (std::vector<uint8_t>{'w', 'x', 'y', 'z'}));
}

TEST_F(DesktopClipboardTest, WhatAnotherProgramTookGoesUnlessTheClipboardIsOpen)
{
    Copy(private_, "abcd");
    ASSERT_TRUE(OpenClipboard(&editor));
    DesktopClipboardTaken();
    EXPECT_EQ(GetClipboardDataSize(private_), 4u) << "a reader keeps what it found";
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_TRUE(SetClipboardData(private_, "ab", 2));
    DesktopClipboardTaken();
    ASSERT_TRUE(SetClipboardData(CF_TEXT, "x", 2));
    EXPECT_EQ(GetClipboardDataSize(private_), 2u) << "a copy being made stays whole";
    ASSERT_TRUE(CloseClipboard());

    std::vector<uint8_t> block;
    EXPECT_TRUE(PeekClipboardData(private_, block));
    EXPECT_EQ(block, (std::vector<uint8_t>{'a', 'b'}));
    DesktopClipboardTaken();
    EXPECT_FALSE(PeekClipboardData(private_, block));
    EXPECT_EQ(block, (std::vector<uint8_t>{'a', 'b'})) << "untouched";
}

TEST_F(DesktopClipboardTest, AnotherDesktopInstalledSinceStaysWhenTheFirstGoes)
{
    FakeDesktop later;
    SetDesktopClipboard(&later);
    ForgetDesktopClipboard(&desktop_);
    Copy(private_, "abcd");
    EXPECT_EQ(later.claims, 1);
    EXPECT_EQ(desktop_.claims, 0);
    ForgetDesktopClipboard(&later);
    Copy(private_, "abcd");
    EXPECT_EQ(later.claims, 1) << "the store works alone";
}

}  // namespace
}  // namespace Win
