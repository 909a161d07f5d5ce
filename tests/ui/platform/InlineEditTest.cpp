/*
 * Runs the inline text entry and key capture over a real host window and checks what they return,
 * where the popup stood and what it painted. Both calls run their own message loop and return only
 * when the entry ends, so each test first queues the keys, clicks or messages that will end it,
 * then makes the call. Afterwards it reads the returned text or key and the view recorded at the
 * popup's last paint. That view, the message queue and the key state are shared by all the tests,
 * so the fixture resets input on both sides of each one.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/EditBox.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/Window.h"
#include "ui/platform/InlineEdit.h"

namespace {

namespace Edit = Win::EditBox;
using UI::Frame;
using UI::Point;
using UI::Rect;

// A host window at (100, 100) whose frame the entry opens over; what the user does is queued
// before the call, and keyboard input reaches the popup once it has the focus.
struct InlineEdit : ::testing::Test {
    // Declared before the host, which is given its address, so it is destroyed after it.
    UI::Canvas canvas{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindow> host{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Main", nullptr, nullptr)};
    // Borrowed from the host and valid only until the host is reset.
    Frame* frame = nullptr;
    // Where the popup was and what it showed when it last painted.
    const Win::RECT& popupRect = UI::Native::GetLastInlineEditView().rect;
    // These are references into the recorded view, not copies: after each entry they show the
    // newest popup, so a test that compares two popups has to copy the values in between.
    const uint32_t& selectionEnd = UI::Native::GetLastInlineEditView().display.selectionEnd;
    const uint32_t& alignment = UI::Native::GetLastInlineEditView().display.alignment;

    InlineEdit()
    {
        Win::ResetInputState();
        // Rect takes x1, x2, y1, y2 with both ends included, so this is 400 x 300 with its corner
        // at (100, 100).
        host->OpenAt(nullptr, nullptr, "Main", UI::Rect(100, 499, 100, 399), true, UI::Native::HostWindowOptions(),
                     false);
        frame = host->GetFrame();
    }
    ~InlineEdit() override
    {
        // The pump comes after the window is gone so that messages still queued are used up here
        // and not by the next test's entry. The reset then releases keys that a test left held
        // down.
        host->Close();
        host.reset();
        Win::PumpMessages();
        Win::ResetInputState();
    }
    // Posts one WM_CHAR for each UTF-16 unit, with no key-down before it. As an entry opens with
    // its text selected whole, the first unit typed replaces the old text.
    static void Type(const std::u16string& units)
    {
        for (const char16_t unit : units)
            Edit::PostKeyboardInput(Win::WM_CHAR, unit, 0);
    }
    // Alt combinations need WM_SYSKEYDOWN as the message. The message says nothing about held
    // modifiers; a test sets those with Win::SetKeyDown.
    static void Key(int key, Win::LPARAM lParam = 0, uint32_t message = Win::WM_KEYDOWN)
    {
        Edit::PostKeyboardInput(message, static_cast<Win::WPARAM>(key), lParam);
    }
    // Through the platform services, as the controls reach the entry.
    bool EditText(String& text, std::optional<int32_t> width = std::nullopt, std::vector<char> replaced = {},
                  int32_t alignmentCode = 0)
    {
        // The point is in the frame's coordinates and becomes the popup's centre. The text goes in
        // as the initial content and is overwritten only when the entry is accepted.
        return UI::Native::PlatformSupportFactoryImpl::Get().EditTextInline(frame, Point(50, 40), text, width, replaced,
                                                                            alignmentCode);
    }
    bool CaptureKey(bool& ctrl, bool& shift, bool& alt, bool& win, int32_t& key, std::optional<int32_t> width)
    {
        return UI::Native::PlatformSupportFactoryImpl::Get().CaptureKeyInline(frame, Point(10, 10), ctrl, shift, alt,
                                                                              win, key, width);
    }
};

TEST_F(InlineEdit, ThePopupIsCentredOnThePointAndAcceptsOnEnterKeypadEnterAndTab)
{
    struct Case {
        int key;
        Win::LPARAM lParam;
    };
    // Bit 24 of a key message's lParam marks an extended key, which is how the keypad's Enter
    // differs from the main one.
    for (const Case c : {Case{Edit::VK_RETURN, 0}, Case{Edit::VK_RETURN, 1 << 24}, Case{Edit::VK_TAB, 0}}) {
        String text("old");
        Type(u"new");
        Key(c.key, c.lParam);
        EXPECT_TRUE(EditText(text)) << c.key;
        EXPECT_EQ(text, String("new"));
    }
    // 29 x 18 around the point on the screen; the text selected whole at first.
    const Point origin = UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(frame);
    const Point centre(origin.x + 50, origin.y + 40);
    // Half of the default width 29 rounds down to 14, so the odd pixel falls on the right: 14 + 15
    // = 29. The right and bottom edges are exclusive.
    EXPECT_EQ(popupRect, (Win::RECT{centre.x - 14, centre.y - 9, centre.x + 15, centre.y + 9}));
    String text("abc");
    // A message for no window comes first; the loop must pass over it and still get to the Esc
    // behind it.
    Win::PostMessageW(nullptr, Win::WM_NULL, 0, 0);
    Key(Edit::VK_ESCAPE);
    EXPECT_FALSE(EditText(text, 60, {}, 2));
    // An even width splits equally, 30 to each side, while the height stays 18. Alignment code 2
    // gives ES_RIGHT.
    EXPECT_EQ(popupRect, (Win::RECT{centre.x - 30, centre.y - 9, centre.x + 30, centre.y + 9}));
    EXPECT_EQ(selectionEnd, 3u);
    EXPECT_EQ(alignment, Edit::ES_RIGHT);
    EXPECT_EQ(text, String("abc")) << "Esc leaves the caller's text";
    const size_t windows = Win::CountWindows();
    Key(Edit::VK_RETURN);
    EditText(text);
    EXPECT_EQ(Win::CountWindows(), windows) << "the popup is destroyed";
}

TEST_F(InlineEdit, ReplacedCharactersComeBackAsDashesAndAWideTextWhole)
{
    String text("");
    Type(u"a/b:c/");
    Key(Edit::VK_RETURN);
    // Both slashes and the colon are in the list, so each of the three becomes a dash and the
    // length stays at six.
    ASSERT_TRUE(EditText(text, std::nullopt, {'/', ':'}));
    EXPECT_EQ(text, String("a-b-c-"));

    Type(u"\u0416\u0443\u043a");
    Key(Edit::VK_RETURN);
    ASSERT_TRUE(EditText(text));
    // The three UTF-16 units come back as six bytes of UTF-8, for example U+0416 as D0 96.
    EXPECT_EQ(text, String("\xD0\x96\xD1\x83\xD0\xBA"));

    // Emptied and accepted: an empty text.
    Type(u"\b");
    // One backspace was enough because it deletes the whole selection, not just the last letter.
    Key(Edit::VK_RETURN);
    ASSERT_TRUE(EditText(text));
    EXPECT_TRUE(text.IsEmpty());
}

TEST_F(InlineEdit, AClickElsewhereAcceptsAndThenReachesItsWindow)
{
    std::vector<uint32_t> seen;
    host->SetMessageHandler(
        [&](Win::HWND, uint32_t message, Win::WPARAM, Win::LPARAM) -> Win::LRESULT {
            seen.push_back(message);
            return 0;
        },
        {Win::WM_LBUTTONDOWN});
    String text("1");
    Type(u"2");
    // The click is for the host, not the popup. The loop must end the entry on seeing it but leave
    // it in the queue, so the handler runs only at the pump below.
    Win::PostMessageW(host->GetNativeHandle(), Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, Win::MAKELPARAM(5, 5));
    EXPECT_TRUE(EditText(text));
    EXPECT_EQ(text, String("2"));
    EXPECT_TRUE(seen.empty()) << "still queued";
    Win::PumpMessages();
    EXPECT_EQ(seen, std::vector<uint32_t>{Win::WM_LBUTTONDOWN});
}

TEST_F(InlineEdit, AltF4CancelsAltBackspaceDoesNotAndQuitOrCancelModeCancel)
{
    String text("keep");
    Type(u"x");
    // The popup has to use up this key itself: passed on to the host window, Alt+F4 would close
    // it.
    Key(Edit::VK_F4, 0, Win::WM_SYSKEYDOWN);
    EXPECT_FALSE(EditText(text));
    EXPECT_EQ(text, String("keep"));
    Win::PumpMessages();
    EXPECT_TRUE(Win::IsWindow(host->GetNativeHandle())) << "Alt+F4 did not close the owner";

    Type(u"y");
    // This is a system key too, but it neither ends the entry nor changes the typed "y", which
    // Enter then accepts.
    Key(Edit::VK_BACK, 0, Win::WM_SYSKEYDOWN);
    Key(Edit::VK_RETURN);
    EXPECT_TRUE(EditText(text));
    EXPECT_EQ(text, String("y"));

    Win::PostMessageW(nullptr, Win::WM_CANCELMODE, 0, 0);
    EXPECT_FALSE(EditText(text));
    Win::PumpMessages();
    Win::PostQuitMessage(0);
    EXPECT_FALSE(EditText(text));
    Win::MSG quit;
    // The entry's loop meets the quit message but must leave it for the loop outside, or the
    // program would go on running. Removing it here also keeps it out of later pumps.
    EXPECT_TRUE(Win::PeekMessageW(&quit, nullptr, Win::WM_QUIT, Win::WM_QUIT, Win::PM_REMOVE)) << "left queued";
    EXPECT_EQ(text, String("y"));
}

TEST_F(InlineEdit, ATooLongTextCancelsTheEntry)
{
    // Accepting a text the entry cannot hand back whole leaves the caller's text as it was.
    String text(std::string(UI::Native::kInlineEditMaxLength + 1, '7'));
    const String before = text;
    // End drops the initial selection and puts the caret behind the last character, so the 8 is
    // appended. Without it the 8 would replace the whole text and the length limit would not be
    // reached.
    Key(Edit::VK_END);
    Type(u"8");
    Key(Edit::VK_RETURN);
    EXPECT_FALSE(EditText(text));
    EXPECT_EQ(text, before);
    // At the limit it is taken.
    text = String(std::string(UI::Native::kInlineEditMaxLength - 1, '7'));
    Key(Edit::VK_END);
    Type(u"8");
    Key(Edit::VK_RETURN);
    EXPECT_TRUE(EditText(text));
    // The limit itself is allowed: one character less than the maximum plus the typed 8 is exactly
    // the maximum.
    EXPECT_EQ(text.Bytes().size(), static_cast<size_t>(UI::Native::kInlineEditMaxLength));
    EXPECT_EQ(text.Bytes().back(), '8');
}

TEST_F(InlineEdit, KeyCaptureSkipsLoneModifiersAndTakesTheNextKeyWithThem)
{
    Win::SetKeyDown(Win::VK_CONTROL, true);
    Win::SetKeyDown(Win::VK_LSHIFT, true);
    // VK_MENU is posted here without being held down, so alt must come back false: the flags
    // follow the key state, not the modifier messages that went by.
    for (const int modifier : {Win::VK_SHIFT, Win::VK_CONTROL, Win::VK_MENU, Win::VK_CAPITAL})
        Key(modifier);
    Key('K');
    bool ctrl = false;
    bool shift = false;
    // These two start as true so that the checks prove the capture writes false for modifiers that
    // are not held.
    bool alt = true;
    bool win = true;
    int32_t key = 0;
    ASSERT_TRUE(CaptureKey(ctrl, shift, alt, win, key, std::nullopt));
    EXPECT_EQ(key, 'K');
    EXPECT_TRUE(ctrl);
    EXPECT_TRUE(shift);
    EXPECT_FALSE(alt);
    EXPECT_FALSE(win);

    // With Alt, the system key is the combination; a click elsewhere cancels a capture.
    Win::SetKeyDown(Win::VK_MENU, true);
    Key(Win::VK_MENU, 0, Win::WM_SYSKEYDOWN);
    Key('X', 0, Win::WM_SYSKEYDOWN);
    ASSERT_TRUE(CaptureKey(ctrl, shift, alt, win, key, 40));
    EXPECT_EQ(key, 'X');
    EXPECT_TRUE(alt);
    Win::PumpMessages();
    Win::PostMessageW(host->GetNativeHandle(), Win::WM_LBUTTONDOWN, 0, 0);
    // Cleared so that the last check shows a cancelled capture leaves the key alone.
    key = 0;
    EXPECT_FALSE(CaptureKey(ctrl, shift, alt, win, key, std::nullopt));
    EXPECT_EQ(key, 0);
}

TEST_F(InlineEdit, AFrameWithoutNativeWindowPlacesThePopupFromTheScreenOrigin)
{
    Frame loose(&canvas, Point(), UI::Rect(0, 99, 0, 99));
    String text("t");
    Key(Edit::VK_RETURN);
    EXPECT_TRUE(Frame::EditTextInline(&loose, Point(100, 50), text, std::nullopt, {}, 1));
    // With no host the point itself is the centre on the screen: 100 - 14 = 86, 100 + 15 = 115, 50
    // - 9 = 41 and 50 + 9 = 59.
    EXPECT_EQ(popupRect, (Win::RECT{86, 41, 115, 59}));
    EXPECT_EQ(alignment, Edit::ES_CENTER);
}

TEST_F(InlineEdit, TheFocusLeavingThePopupAcceptsAndTheLoopDispatchesOtherMessages)
{
    int handled = 0;
    host->SetMessageHandler(
        [&](Win::HWND window, uint32_t, Win::WPARAM, Win::LPARAM) -> Win::LRESULT {
            ++handled;
            // Taking the focus is what ends this entry, as no Enter is queued. It also proves the
            // popup's loop dispatches messages for other windows, since otherwise the handler
            // would not run and the call would not return.
            Win::SetFocus(window);
            return 0;
        },
        {Win::WM_APP});
    String text("a");
    Type(u"b");
    Win::PostMessageW(host->GetNativeHandle(), Win::WM_APP, 0, 0);
    EXPECT_TRUE(EditText(text));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(text, String("b"));
}

// How many pixels of the popup's last image, within the columns, match.
template <class Match>
int CountPixels(int32_t fromX, int32_t toX, Match match)
{
    const auto& image = UI::Native::GetLastInlineEditView().image;
    int count = 0;
    for (int32_t y = 0; image != nullptr && y < image->height; ++y) {
        // Both column bounds are included and cut to the image, so a range reaching past an edge
        // is harmless. With no image the count is 0.
        for (int32_t x = std::max(fromX, 0); x <= std::min(toX, image->width - 1); ++x)
            count += match(image->pixels[int64_t{y} * image->stride + x] | 0xFF000000u) ? 1 : 0;
    }
    return count;
}

bool IsWhite(uint32_t pixel)
{
    return pixel == 0xFFFFFFFFu;
}
// All three colour channels must be below 0x60. The highlight colour fails through its green 0x99
// and blue 0xFF, so it is not mistaken for text.
bool IsDark(uint32_t pixel)
{
    return (pixel & 0xFFu) < 0x60 && ((pixel >> 8) & 0xFFu) < 0x60 && ((pixel >> 16) & 0xFFu) < 0x60;
}
bool IsSelection(uint32_t pixel)
{
    return pixel == 0xFF3399FFu;
}

// The rectangle round the dark pixels of the popup's last image (the text and the caret).
Rect DarkBounds()
{
    const auto& image = UI::Native::GetLastInlineEditView().image;
    Rect bounds;
    for (int32_t y = 0; image != nullptr && y < image->height; ++y) {
        for (int32_t x = 0; x < image->width; ++x) {
            if (!IsDark(image->pixels[int64_t{y} * image->stride + x] | 0xFF000000u))
                continue;
            // The first dark pixel makes a one-pixel rectangle, which counts as not empty because
            // the bounds are inclusive; later ones widen it. An empty result therefore means no
            // dark pixel was found.
            bounds = bounds.IsEmpty() ? Rect(x, x, y, y)
                                      : Rect(std::min(bounds.x1, x), std::max(bounds.x2, x), std::min(bounds.y1, y),
                                             std::max(bounds.y2, y));
        }
    }
    return bounds;
}

// Over a frame at display scale 2 the entry is as a user sees it over the 2x readout: twice as
// wide and high around the point's place in the display's pixels, its text twice as large.
TEST_F(InlineEdit, AtScaleTwoThePopupAndItsTextAreTwiceTheirSizeAtScaleOne)
{
    struct Seen {
        Win::RECT rect;
        Rect dark;
    };
    std::vector<Seen> seen;
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        canvas.SetDisplayScale(scale);
        String text("");
        Type(u"M5");
        Key(Edit::VK_RETURN);
        ASSERT_TRUE(EditText(text, 31));
        const auto& view = UI::Native::GetLastInlineEditView();
        ASSERT_NE(view.image, nullptr);
        EXPECT_EQ(view.image->width, static_cast<int32_t>(31 * scale));
        EXPECT_EQ(view.image->height, static_cast<int32_t>(UI::Native::kInlineEditHeight * scale));
        // Copied, because the next round's popup overwrites the recorded view.
        seen.push_back({popupRect, DarkBounds()});
    }
    ASSERT_EQ(seen.size(), 2u);
    const Point origin = UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(frame);
    // At scale 2 the point (50, 40) lies at (100, 80) from the origin, and the 31 x 18 entry
    // reaches 31 and 18 pixels to each side. The origin is read while the canvas is still at that
    // scale.
    EXPECT_EQ(seen[1].rect,
              (Win::RECT{origin.x + 100 - 31, origin.y + 80 - 18, origin.x + 100 + 31, origin.y + 80 + 18}))
        << "62 x 36 round (50, 40) at the scale";
    EXPECT_EQ(seen[0].rect.right - seen[0].rect.left, 31);
    ASSERT_FALSE(seen[0].dark.IsEmpty());
    ASSERT_FALSE(seen[1].dark.IsEmpty());
    const auto ratio = [](int64_t large, int64_t small) {
        return static_cast<double>(large) / static_cast<double>(small);
    };
    EXPECT_NEAR(ratio(seen[1].dark.Height(), seen[0].dark.Height()), 2.0, 0.2)
        << "the text and caret are twice as tall";
    EXPECT_NEAR(ratio(seen[1].dark.Width(), seen[0].dark.Width()), 2.0, 0.25) << "and twice as wide";
    canvas.SetDisplayScale(1.0f);
}

TEST_F(InlineEdit, ThePopupDrawsItsTextSelectionAndCaretIntoItsImage)
{
    // Typed text, the caret behind it: dark text on white, nothing highlighted.
    String text("");
    Type(u"MM");
    Key(Edit::VK_RETURN);
    ASSERT_TRUE(EditText(text, 80));
    const auto& view = UI::Native::GetLastInlineEditView();
    ASSERT_NE(view.image, nullptr);
    EXPECT_EQ(view.image->width, 80);
    EXPECT_EQ(view.image->height, UI::Native::kInlineEditHeight);
    EXPECT_EQ(view.display.text, u"MM");
    EXPECT_GT(CountPixels(0, 40, IsDark), 10) << "the text";
    EXPECT_EQ(CountPixels(0, 79, IsSelection), 0);
    // Twenty columns times the full height means every pixel there is white, with no border, text
    // or highlight.
    EXPECT_EQ(CountPixels(60, 79, IsWhite), 20 * UI::Native::kInlineEditHeight) << "the background";

    // Shift+Left from the whole text selected leaves the first two characters selected: the
    // highlight covers them, the third stays dark on white.
    text = String("MMM");
    // Shift has to stay down until the call returns, because the queued Left key is handled only
    // inside it.
    Win::SetKeyDown(Win::VK_SHIFT, true);
    Key(Edit::VK_LEFT);
    Key(Edit::VK_RETURN);
    ASSERT_TRUE(EditText(text, 80));
    Win::SetKeyDown(Win::VK_SHIFT, false);
    EXPECT_EQ(view.display.selectionStart, 0u);
    // The selection starts as 0 to 3 with its moving end at 3, so one step left gives 0 to 2.
    EXPECT_EQ(view.display.selectionEnd, 2u);
    const int highlighted = CountPixels(0, 79, IsSelection);
    EXPECT_GT(highlighted, 10 * (UI::Native::kInlineEditHeight - 2));
    EXPECT_GT(CountPixels(0, 79, IsWhite), 0);
    // Where the highlight ends the unselected character begins, dark on white.
    int32_t lastSelected = 0;
    // Finds the rightmost column holding the exact highlight colour, which is taken as the border
    // between the second and third characters.
    for (int32_t x = 0; x < 80; ++x) {
        if (CountPixels(x, x, IsSelection) > 0)
            lastSelected = x;
    }
    EXPECT_GT(CountPixels(0, lastSelected, [](uint32_t p) { return IsWhite(p) || p == 0xFFFFFFFFu; }), 0)
        << "the selected text is white over the highlight";
    EXPECT_GT(CountPixels(lastSelected + 1, 79, IsDark), 5) << "the third character";
}

}  // namespace
