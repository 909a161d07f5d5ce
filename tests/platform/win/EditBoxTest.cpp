/*
 * Drives an edit box the way a user would, by posting keyboard messages and pumping them, and
 * checks its text, caret, selection and clipboard. The fixture owns one box at a time and gives it
 * the focus, because posted keys have no window of their own and go to whichever window is focused
 * when they are taken. Edits through window messages are sent directly and take effect at once,
 * while keys need the pump that the helpers run. The clipboard helpers work on whole blocks
 * including the terminator, so that missing and early terminators can be tested.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/system/Clipboard.h"
#include "platform/win/EditBox.h"
#include "platform/win/Window.h"

namespace {

namespace Edit = Win::EditBox;

// An edit box with a text, focused, and the keyboard typing into the focus.
struct EditBoxTest : ::testing::Test {
    Win::HWND box = nullptr;

    // Replaces the handle without destroying an earlier box, so a test that opens several must
    // destroy each one first and set the handle to null.
    void Open(const char16_t* text)
    {
        ASSERT_TRUE(Edit::EnsureEditClass());
        box = Win::CreateWindowExW(0, Edit::kClassName, text, Win::WS_POPUP | Edit::ES_CENTER, 0, 0, 29, 18, nullptr,
                                   Win::GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(box, nullptr);
        Win::SetFocus(box);
    }
    // The handle is null if opening failed or a loop already destroyed its box. Resetting the
    // input state keeps a key held in one test from reaching the next.
    ~EditBoxTest() override
    {
        if (box != nullptr)
            Win::DestroyWindow(box);
        Win::PumpMessages();
        Win::ResetInputState();
    }
    // Posts all units before it pumps once. A character outside the basic plane goes in as its two
    // halves, one message each.
    void Type(const std::u16string& units)
    {
        for (const char16_t unit : units)
            Edit::PostKeyboardInput(Win::WM_CHAR, unit, 0);
        Win::PumpMessages();
    }
    // Sends the key-down message alone; no character message follows it, so a letter sent this way
    // types nothing.
    void Key(int key)
    {
        Edit::PostKeyboardInput(Win::WM_KEYDOWN, static_cast<Win::WPARAM>(key), 0);
        Win::PumpMessages();
    }
    // A key pressed while a modifier is held.
    void Chord(int modifier, int key)
    {
        // Key pumps before it returns, so the box handles the key while the modifier still counts
        // as down.
        Win::SetKeyDown(modifier, true);
        Key(key);
        Win::SetKeyDown(modifier, false);
    }
    std::u16string Text() const
    {
        // The extra unit is room for the terminator that the call writes. The returned count
        // leaves it out, so the resize drops it again.
        std::u16string text(static_cast<size_t>(Edit::GetWindowTextLengthW(box)) + 1, u'\0');
        text.resize(static_cast<size_t>(Win::GetWindowTextW(box, text.data(), static_cast<int>(text.size()))));
        return text;
    }
    // The clipboard's Unicode text as a block holds it, terminator and all.
    static void PutOnClipboard(const std::u16string& block)
    {
        ASSERT_TRUE(Win::OpenClipboard(nullptr));
        ASSERT_TRUE(Win::EmptyClipboard());
        // An empty block leaves the clipboard without any Unicode text, which is not the same as a
        // text of only a terminator. The size is passed in bytes and nothing is appended, so a
        // block can lack its terminator.
        if (!block.empty()) {
            ASSERT_TRUE(Win::SetClipboardData(Win::CF_UNICODETEXT, block.data(), block.size() * sizeof(char16_t)));
        }
        ASSERT_TRUE(Win::CloseClipboard());
    }
    // The terminator stays in the result, so a copied "bcd" comes back as four units. Without
    // Unicode text on the clipboard the result is empty.
    static std::u16string ClipboardText()
    {
        std::vector<uint8_t> block;
        EXPECT_TRUE(Win::OpenClipboard(nullptr));
        Win::GetClipboardData(Win::CF_UNICODETEXT, block);
        EXPECT_TRUE(Win::CloseClipboard());
        std::u16string text(block.size() / sizeof(char16_t), u'\0');
        std::memcpy(text.data(), block.data(), text.size() * sizeof(char16_t));
        return text;
    }
    Edit::EditDisplay Display() const
    {
        Edit::EditDisplay display;
        EXPECT_TRUE(Edit::GetEditDisplay(box, &display));
        return display;
    }
};

TEST_F(EditBoxTest, TypingReplacesTheSelectionWithWholeUTF16Units)
{
    Open(u"12.5");
    // An end of -1 stands for the end of the text, so this selects all four characters.
    Win::SendMessageW(box, Win::EM_SETSEL, 0, -1);
    EXPECT_EQ(Display().selectionEnd, 4u);
    Type(u"\u0416\u0443\u043a");
    EXPECT_EQ(Text(), u"\u0416\u0443\u043a");
    // The length counts UTF-16 units: these three Cyrillic letters are 3, though they would take 6
    // bytes in UTF-8.
    EXPECT_EQ(Edit::GetWindowTextLengthW(box), 3);
    EXPECT_EQ(Display().caret, 3u);
    // Control characters other than Backspace and Ctrl+A type nothing.
    Type(u"\r\t\x1b");
    EXPECT_EQ(Text(), u"\u0416\u0443\u043a");
    EXPECT_EQ(Display().alignment, Edit::ES_CENTER);
}

TEST_F(EditBoxTest, CaretKeysBackspaceAndDeleteEditAtTheCaret)
{
    Open(u"abcd");
    // With the caret after "ab", Backspace takes the b and leaves the caret after the a, so Delete
    // then takes the c.
    Win::SendMessageW(box, Win::EM_SETSEL, 2, 2);
    Type(u"\b");
    EXPECT_EQ(Text(), u"acd");
    Key(Edit::VK_DELETE);
    EXPECT_EQ(Text(), u"ad");
    Key(Edit::VK_HOME);
    Type(u"X");
    Key(Edit::VK_END);
    Type(u"Y");
    EXPECT_EQ(Text(), u"XadY");
    // Shift extends from the caret; typing replaces what it selected.
    Win::SetKeyDown(Win::VK_LSHIFT, true);
    // Two steps left from the end at 4 select 2 to 4, the "dY" that the Z then replaces.
    Key(Edit::VK_LEFT);
    Key(Edit::VK_LEFT);
    Win::SetKeyDown(Win::VK_LSHIFT, false);
    uint32_t start = 0;
    uint32_t end = 0;
    Win::SendMessageW(box, Win::EM_GETSEL, reinterpret_cast<Win::WPARAM>(&start), reinterpret_cast<Win::LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 4u);
    Type(u"Z");
    EXPECT_EQ(Text(), u"XaZ");
    // Ctrl+A selects all; a selection start of -1 only drops the selection.
    Type(u"\x01");
    EXPECT_EQ(Display().selectionStart, 0u);
    EXPECT_EQ(Display().selectionEnd, 3u);
    Win::SendMessageW(box, Win::EM_SETSEL, static_cast<Win::WPARAM>(-1), 0);
    EXPECT_EQ(Display().selectionStart, Display().selectionEnd);
    // Out-of-range selections are clamped.
    Win::SendMessageW(box, Win::EM_SETSEL, 10, 20);
    // The text has 3 characters, so 10 and 20 both become 3 and the next character is appended.
    EXPECT_EQ(Display().selectionStart, 3u);
    Type(u"!");
    EXPECT_EQ(Text(), u"XaZ!");
}

TEST_F(EditBoxTest, KeyboardInputGoesToTheFocusAsItIsTakenAndTheFontIsKept)
{
    Open(u"");
    const Win::HFONT font =
        Win::CreateFontA(-12, 0, 0, 0, Win::FW_NORMAL, 0, 0, 0, Win::DEFAULT_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->description.lfFaceName, "MS Shell Dlg");
    Win::SendMessageW(box, Win::WM_SETFONT, reinterpret_cast<Win::WPARAM>(font), 0);
    EXPECT_EQ(Win::SendMessageW(box, Win::WM_GETFONT, 0, 0), reinterpret_cast<Win::LRESULT>(font));
    // Posted while the box has the focus but taken after it lost it. The key is dropped, which
    // shows that the target is chosen when the message is taken, not when it is posted.
    Edit::PostKeyboardInput(Win::WM_CHAR, u'q', 0);
    Win::SetFocus(nullptr);
    Win::PumpMessages();
    EXPECT_EQ(Text(), u"") << "nobody had the focus";
    Win::SetFocus(box);
    Type(u"w");
    EXPECT_EQ(Text(), u"w");
    EXPECT_TRUE(Win::DeleteFont(font));
    Edit::EditDisplay display;
    EXPECT_FALSE(Edit::GetEditDisplay(nullptr, &display));
}

TEST_F(EditBoxTest, TheClipboardsKeysAndMessagesCutCopyAndPasteTheSelection)
{
    struct Case {
        const char* label;
        int modifier;  // 0: the message alone
        int key;
        uint32_t message;
        std::u16string text;
        std::u16string clipboard;
    };
    // The explicit length keeps the 0 in the string; without it the string would end before the
    // terminator.
    const std::u16string theirs(u"XY\0", 3);
    const std::u16string ours(u"bcd\0", 4);
    // Each case starts with "bcd" selected in "abcdef". Copying leaves the text, cutting leaves
    // "aef", and pasting puts "XY" between the a and the ef. The clipboard column shows who wrote
    // last: the box for copy and cut, the test for the rest.
    const Case cases[] = {
        {"Ctrl+C", Win::VK_CONTROL, 'C', 0, u"abcdef", ours},
        {"Ctrl+Insert", Win::VK_CONTROL, Win::VK_INSERT, 0, u"abcdef", ours},
        {"WM_COPY", 0, 0, Edit::WM_COPY, u"abcdef", ours},
        {"Ctrl+X", Win::VK_CONTROL, 'X', 0, u"aef", ours},
        {"Shift+Delete", Win::VK_SHIFT, Edit::VK_DELETE, 0, u"aef", ours},
        {"WM_CUT", 0, 0, Edit::WM_CUT, u"aef", ours},
        {"Ctrl+V", Win::VK_CONTROL, 'V', 0, u"aXYef", theirs},
        {"Shift+Insert", Win::VK_SHIFT, Win::VK_INSERT, 0, u"aXYef", theirs},
        {"WM_PASTE", 0, 0, Edit::WM_PASTE, u"aXYef", theirs},
        // Without Ctrl the letters type, and Delete deletes.
        {"V", 0, 'V', 0, u"abcdef", theirs},
        {"Delete", 0, Edit::VK_DELETE, 0, u"aef", theirs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Open(u"abcdef");
        // Filled anew for each case, since the copy and cut cases overwrite it.
        PutOnClipboard(theirs);
        Win::SendMessageW(box, Win::EM_SETSEL, 1, 4);
        if (c.message != 0)
            Win::SendMessageW(box, c.message, 0, 0);
        else if (c.modifier != 0)
            Chord(c.modifier, c.key);
        else
            Key(c.key);
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(ClipboardText(), c.clipboard);
        Win::DestroyWindow(box);
        box = nullptr;
    }
}

TEST_F(EditBoxTest, APasteTakesTheFirstLineUpToTheBoxsLimitAndNothingLeavesItAsItWas)
{
    // The paste replaces "bc", so the a and the d stay and the box has room for its limit less 2.
    // This text is one unit shorter than that: of "89" only the 8 still fits, and a character of
    // two halves does not fit at all and is left out whole.
    const std::u16string longest(Edit::kMostPastedText - 3, u'7');
    struct Case {
        const char* label;
        std::u16string block;
        std::u16string text;
    };
    const Case cases[] = {
        {"the first line", std::u16string(u"12\r\n34\0", 7), u"a12d"},
        {"the text before its end",
         std::u16string(u"5\0"
                        u"6\0",
                        4),
         u"a5d"},
        {"a line feed alone", std::u16string(u"8\n9\0", 4), u"a8d"},
        {"no terminator", u"xyz", u"axyzd"},
        {"an empty text", std::u16string(u"\0", 1), u"abcd"},
        {"no text", u"", u"abcd"},
        {"as much as the box takes", longest + u"89\0", u"a" + longest + u"8d"},
        {"never half a character", longest + u"\U0001F3A7\0", u"a" + longest + u"d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Open(u"abcd");
        PutOnClipboard(c.block);
        Win::SendMessageW(box, Win::EM_SETSEL, 1, 3);
        Chord(Win::VK_CONTROL, 'V');
        EXPECT_EQ(Text(), c.text);
        Win::DestroyWindow(box);
        box = nullptr;
    }
    // An empty selection copies nothing.
    Open(u"abcd");
    // The copy and the cut must not even empty the clipboard when nothing is selected, so the
    // earlier text has to survive both.
    PutOnClipboard(std::u16string(u"kept\0", 5));
    Win::SendMessageW(box, Win::EM_SETSEL, 2, 2);
    Chord(Win::VK_CONTROL, 'C');
    Chord(Win::VK_CONTROL, 'X');
    EXPECT_EQ(Text(), u"abcd");
    EXPECT_EQ(ClipboardText(), std::u16string(u"kept\0", 5));
}

}  // namespace
