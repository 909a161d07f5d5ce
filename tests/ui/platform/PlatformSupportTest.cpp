/*
 * Sets key, toggle and cursor state through the Win layer, then checks what the UI platform
 * support object reports about it, along with its conversions between client and window
 * rectangles. The queries are asked on the one shared object and partly through free functions in
 * UI::Native. Key and cursor state outlives a single test, so the tests that change it call
 * Win::ResetInputState when they finish.
 */
#include <gtest/gtest.h>

#include "platform/win/Window.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupport.h"

namespace {

using UI::Rect;
using UI::Native::HostWindowOptions;
using UI::Native::PlatformSupportFactoryImpl;

TEST(PlatformSupportTest, TheTwoRectangleConversionsUndoEachOther)
{
    PlatformSupportFactoryImpl& platform = PlatformSupportFactoryImpl::Get();
    struct Case {
        const char* name;
        HostWindowOptions options;
        bool menu;
    };
    HostWindowOptions fixed;
    fixed.resizable = false;
    HostWindowOptions tool;
    tool.toolWindow = true;
    const Case cases[] = {
        {"resizable", HostWindowOptions(), false},
        {"resizable with a menu", HostWindowOptions(), true},
        {"fixed", fixed, false},
        {"tool window", tool, true},
    };
    // The edges are x1, x2, y1, y2 with the last pixel included, so this client area is 400 by
    // 300.
    const Rect client(100, 499, 50, 349);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect outer = platform.ClientToWindowRect(client, c.menu, c.options, "Title");
        // The outer rectangle must start strictly left of and above the client one. Without this,
        // two conversions that return their input unchanged would pass the round trip below.
        EXPECT_LT(outer.x1, client.x1);
        EXPECT_LT(outer.y1, client.y1);
        EXPECT_EQ(platform.WindowToClientRect(outer, c.menu, c.options, "Title"), client);
    }
}

TEST(PlatformSupportTest, AMenuLessPopUpHasNoFrameWhateverResizableSays)
{
    for (const bool resizable : {false, true}) {
        HostWindowOptions popup;
        popup.popup = true;
        popup.resizable = resizable;
        const Rect rect(10, 109, 20, 69);
        EXPECT_EQ(UI::Native::ClientToWindowRect(rect, false, popup, ""), rect);
        EXPECT_EQ(PlatformSupportFactoryImpl::Get().WindowToClientRect(rect, false, popup, ""), rect);
    }
}

TEST(PlatformSupportTest, AFrameWithoutANativeWindowHasTheCursorAndItsOriginAtZero)
{
    UI::Frame frame(nullptr, UI::Point(0, 0), Rect(0, 99, 0, 99));
    // The cursor stands away from (0, 0), so a zero answer cannot be its real screen position.
    Win::SetCursorPos(40, 40);
    EXPECT_EQ(PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(&frame), UI::Point(0, 0));
    EXPECT_EQ(PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(&frame), UI::Point(0, 0));
    EXPECT_EQ(PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(nullptr), UI::Point(0, 0));
    Win::ResetInputState();
}

TEST(PlatformSupportTest, TheKeysAreTheirPhysicalState)
{
    PlatformSupportFactoryImpl& platform = PlatformSupportFactoryImpl::Get();
    Win::ResetInputState();
    EXPECT_FALSE(platform.IsControlDown() || platform.IsShiftDown() || platform.IsAltDown());
    Win::SetKeyDown(Win::VK_CONTROL, true);
    Win::SetKeyDown(Win::VK_LSHIFT, true);
    Win::SetKeyDown(Win::VK_MENU, true);
    Win::SetKeyDown(Win::VK_RWIN, true);
    // Only the toggle is set and the key is not held: Caps Lock is read as a lock state, unlike
    // the keys above.
    Win::SetKeyToggled(Win::VK_CAPITAL, true);
    EXPECT_TRUE(UI::Native::IsControlDown());
    EXPECT_TRUE(UI::Native::IsShiftDown());
    EXPECT_TRUE(platform.IsSecondShiftDown());
    EXPECT_TRUE(UI::Native::IsAltDown());
    EXPECT_TRUE(platform.IsWindowsKeyDown());
    EXPECT_TRUE(platform.IsCapsLockOn());
    EXPECT_FALSE(platform.IsScrollLockDown());
    Win::ResetInputState();
    // The reset has to clear toggles as well as held keys, or Caps Lock would leak into later
    // tests.
    EXPECT_FALSE(platform.IsCapsLockOn());
}

// Each key alone, through every name it is asked under: the second Shift query answers as Shift,
// Scroll Lock counts while held and not while only toggled on.
TEST(PlatformSupportTest, EachKeyQueryAnswersForItsOwnKey)
{
    PlatformSupportFactoryImpl& platform = *UI::Native::GetPlatformSupport();
    EXPECT_EQ(&platform, &PlatformSupportFactoryImpl::Get());
    struct Case {
        const char* name;
        // 0 stands for no key: nothing is pressed and every query must answer false.
        int key;
        bool toggle;
    };
    const Case cases[] = {
        {"nothing", 0, false},
        {"left Control", Win::VK_CONTROL, false},
        {"right Shift", Win::VK_RSHIFT, false},
        {"Alt", Win::VK_MENU, false},
        {"left Windows", Win::VK_LWIN, false},
        {"Caps Lock on", Win::VK_CAPITAL, true},
        {"Scroll Lock held", Win::VK_SCROLL, false},
        {"Scroll Lock on", Win::VK_SCROLL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous row's key, which would otherwise still count here.
        Win::ResetInputState();
        if (c.key != 0 && c.toggle)
            Win::SetKeyToggled(c.key, true);
        else if (c.key != 0)
            Win::SetKeyDown(c.key, true);
        // For "Scroll Lock on" this is false, so IsScrollLockDown must be false although the key
        // matches. In the row without a key it is true, but 0 equals none of the key codes.
        const bool held = !c.toggle;
        EXPECT_EQ(platform.IsCtrlDown(), held && c.key == Win::VK_CONTROL);
        EXPECT_EQ(platform.IsShiftDown(), held && c.key == Win::VK_RSHIFT);
        EXPECT_EQ(platform.IsShiftDownAlt(), platform.IsShiftDown());
        EXPECT_EQ(platform.IsAltDown(), held && c.key == Win::VK_MENU);
        EXPECT_EQ(platform.IsWinKeyDown(), held && c.key == Win::VK_LWIN);
        EXPECT_EQ(platform.IsCapsLockOn(), c.toggle && c.key == Win::VK_CAPITAL);
        EXPECT_EQ(platform.IsScrollLockDown(), held && c.key == Win::VK_SCROLL);
    }
    Win::ResetInputState();
}

}  // namespace
