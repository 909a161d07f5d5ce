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
    const Rect client(100, 499, 50, 349);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect outer = platform.ClientToWindowRect(client, c.menu, c.options, "Title");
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
    Win::SetKeyToggled(Win::VK_CAPITAL, true);
    EXPECT_TRUE(UI::Native::IsControlDown());
    EXPECT_TRUE(UI::Native::IsShiftDown());
    EXPECT_TRUE(platform.IsSecondShiftDown());
    EXPECT_TRUE(UI::Native::IsAltDown());
    EXPECT_TRUE(platform.IsWindowsKeyDown());
    EXPECT_TRUE(platform.IsCapsLockOn());
    EXPECT_FALSE(platform.IsScrollLockDown());
    Win::ResetInputState();
    EXPECT_FALSE(platform.IsCapsLockOn());
}

}  // namespace
