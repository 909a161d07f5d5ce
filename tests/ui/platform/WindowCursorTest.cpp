#include <memory>

#include <gtest/gtest.h>

#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Cursor.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/Window.h"

namespace {

using UI::Cursor;
using UI::Frame;
using UI::Point;
using UI::Rect;
using UI::Window;

// A host window at (100, 100) whose frame holds a window in its top left corner and one far from
// the frame's origin, with a child of its own; the mouse is only moved on the screen, as when a
// window changes its cursor between two mouse events.
struct WindowCursor : ::testing::Test {
    UI::Canvas canvas{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindow> host{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Main", nullptr, nullptr)};
    // Another application's window, brought to the foreground where a case asks for it.
    std::unique_ptr<UI::Native::HostWindow> other{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Other", nullptr, nullptr)};
    Frame* frame = nullptr;
    Window* corner = nullptr;
    Window* away = nullptr;
    Window* inner = nullptr;

    WindowCursor()
    {
        Win::ResetInputState();
        Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
        host->OpenAt(nullptr, nullptr, "Main", Rect(100, 499, 100, 399), true, UI::Native::HostWindowOptions(), false);
        other->OpenAt(nullptr, nullptr, "Other", Rect(1000, 1199, 600, 799), true, UI::Native::HostWindowOptions(),
                      false);
        frame = host->GetFrame();
        corner = new Window(frame, nullptr, "corner");
        corner->SetBounds(0, 0, 50, 50);
        away = new Window(frame, nullptr, "away");
        away->SetBounds(200, 120, 100, 80);
        inner = new Window(frame, away, "inner");
        inner->SetBounds(60, 40, 30, 30);
        Win::SetForegroundWindow(Native());
        Cursor::SetSystemCursor(Cursor());
    }
    ~WindowCursor() override
    {
        other->Close();
        other.reset();
        host->Close();
        host.reset();
        Win::PumpMessages();
        Win::ResetInputState();
        Cursor::SetSystemCursor(Cursor());
    }
    Win::HWND Native() const { return static_cast<Win::HWND>(const_cast<void*>(frame->GetNativeHandle())); }
    Win::HWND OtherNative() const
    {
        return static_cast<Win::HWND>(const_cast<void*>(other->GetFrame()->GetNativeHandle()));
    }
    // The pointer goes to a point of the frame; no event reaches the frame.
    void PointAt(int32_t x, int32_t y)
    {
        const Point origin = UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(frame);
        Win::SetCursorPos(origin.x + x, origin.y + y);
    }
};

TEST_F(WindowCursor, AWindowAwayFromTheOriginShowsItsCursorWhereTheMouseIs)
{
    ASSERT_EQ(Win::GetForegroundWindow(), Native());
    struct Case {
        const char* what;
        Point mouse;
        bool foreground;
        bool innerOwnsCursor;
        bool force;
        Cursor::CursorShape shown;
    };
    const Case cases[] = {
        {"over it: shown without force", {210, 130}, true, false, false, Cursor::Hand},
        {"over it, forced", {210, 130}, true, false, true, Cursor::Hand},
        {"at the frame's origin, outside it: not even forced", {2, 2}, true, false, true, Cursor::Arrow},
        {"elsewhere in the frame: not even forced", {150, 250}, true, false, true, Cursor::Arrow},
        {"over it in a window in the background: not without force", {210, 130}, false, false, false, Cursor::Arrow},
        {"over it in a window in the background, forced", {210, 130}, false, false, true, Cursor::Hand},
        {"over a child with a cursor of its own: the child decides", {270, 170}, true, true, false, Cursor::Arrow},
        {"over a child with a cursor of its own, forced", {270, 170}, true, true, true, Cursor::Hand},
        {"over a child without one: it decides", {270, 170}, true, false, false, Cursor::Hand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Win::SetForegroundWindow(c.foreground ? Native() : OtherNative());
        inner->SetOwnCursor(c.innerOwnsCursor);
        away->ResetCursor();
        Cursor::SetSystemCursor(Cursor());
        PointAt(c.mouse.x, c.mouse.y);
        away->SetCursor(Cursor(Cursor::Hand), c.force);
        ASSERT_NE(away->GetCursorOverride(), nullptr) << "the override is kept whatever is shown";
        EXPECT_EQ(Cursor::GetSystemCursor().GetShape(), c.shown);
    }
}

// The window in the corner contains the frame's origin but not the mouse: a forced change of its
// cursor leaves the cursor of the window under the mouse alone.
TEST_F(WindowCursor, TheCornerWindowNoLongerTakesTheCursorOfTheWindowUnderTheMouse)
{
    PointAt(210, 130);
    away->SetCursor(Cursor(Cursor::Hand), false);
    ASSERT_EQ(Cursor::GetSystemCursor().GetShape(), Cursor::Hand);
    corner->SetCursor(Cursor(Cursor::Cross), true);
    EXPECT_EQ(Cursor::GetSystemCursor().GetShape(), Cursor::Hand);
    PointAt(10, 10);
    corner->SetCursor(Cursor(Cursor::HBeam), true);
    EXPECT_EQ(Cursor::GetSystemCursor().GetShape(), Cursor::HBeam);
}

}  // namespace
