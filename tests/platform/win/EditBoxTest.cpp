#include <gtest/gtest.h>

#include <string>

#include "platform/win/EditBox.h"
#include "platform/win/Window.h"

namespace {

namespace Edit = Win::EditBox;

// An edit box with a text, focused, and the keyboard typing into the focus.
struct EditBoxTest : ::testing::Test {
    Win::HWND box = nullptr;

    void Open(const char16_t* text)
    {
        ASSERT_TRUE(Edit::EnsureEditClass());
        box = Win::CreateWindowExW(0, Edit::kClassName, text, Win::WS_POPUP | Edit::ES_CENTER, 0, 0, 29, 18, nullptr,
                                   Win::GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(box, nullptr);
        Win::SetFocus(box);
    }
    ~EditBoxTest() override
    {
        if (box != nullptr)
            Win::DestroyWindow(box);
        Win::PumpMessages();
        Win::ResetInputState();
    }
    void Type(const std::u16string& units)
    {
        for (const char16_t unit : units)
            Edit::PostKeyboardInput(Win::WM_CHAR, unit, 0);
        Win::PumpMessages();
    }
    void Key(int key)
    {
        Edit::PostKeyboardInput(Win::WM_KEYDOWN, static_cast<Win::WPARAM>(key), 0);
        Win::PumpMessages();
    }
    std::u16string Text() const
    {
        char16_t buffer[64];
        Win::GetWindowTextW(box, buffer, 64);
        return buffer;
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
    Win::SendMessageW(box, Win::EM_SETSEL, 0, -1);
    EXPECT_EQ(Display().selectionEnd, 4u);
    Type(u"\u0416\u0443\u043a");
    EXPECT_EQ(Text(), u"\u0416\u0443\u043a");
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

}  // namespace
