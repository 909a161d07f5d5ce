/*
 * Tests painting, placement, mouse tracking, layering and ancestry on a small pop-up window, and
 * then cursors and fonts, which need no window. The window procedure appends each message it gets
 * to a shared list, and the tests count or compare that list after pumping. The fixture creates
 * the window, settles it so that the list is empty and nothing is invalid, and destroys it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/Cursor.h"
#include "platform/win/Font.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPlacement.h"
#include "platform/win/X11Backend.h"

namespace {

// A window procedure is a plain function with no room for captures, so the messages are gathered
// in a global. It is shared by the windows of this class, and entries do not tell which window
// they came from.
std::vector<uint32_t> seen;

Win::LRESULT SilentProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    seen.push_back(message);
    // Answers WM_PAINT without validating: the pump must not spin on it.
    if (message == Win::WM_PAINT)
        return 0;
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

class WindowPaintTest : public ::testing::Test {
protected:
    WindowPaintTest()
    {
        seen.clear();
        Win::EnsureWindowClass("QxPaintTest", &SilentProc);
        window_ = Win::CreateWindowExW(0, "QxPaintTest", u"", Win::WS_POPUP | Win::WS_VISIBLE, 100, 100, 50, 40,
                                       nullptr, nullptr, nullptr);
        Settle(window_);
    }
    ~WindowPaintTest() override
    {
        Win::DestroyWindow(window_);
        // Handles what is still queued now, so that it does not reach the next test's list.
        Win::PumpMessages();
        Win::ResetInputState();
    }
    // Under an X server a shown window is exposed once the server has mapped it, and the exposure
    // invalidates it whenever it arrives, which may be in the middle of a test. After a round trip
    // it has arrived and is handled; the window then starts valid with nothing pending, as it does
    // headless.
    static void Settle(Win::HWND window)
    {
        Win::SyncX11Display();
        Win::PumpMessages();
        Win::ValidateRect(window, nullptr);
        seen.clear();
    }
    size_t Count(uint32_t message) const { return static_cast<size_t>(std::count(seen.begin(), seen.end(), message)); }

    Win::HWND window_ = nullptr;
};

TEST_F(WindowPaintTest, InvalidPartsGatherIntoOneWmPaintThatBeginPaintTakes)
{
    const Win::RECT a{0, 0, 10, 10};
    const Win::RECT b{20, 5, 30, 8};
    ASSERT_TRUE(Win::InvalidateRect(window_, &a, false));
    ASSERT_TRUE(Win::InvalidateRect(window_, &b, false));
    Win::RECT update;
    EXPECT_TRUE(Win::GetUpdateRect(window_, &update, false));
    // The update rectangle is the smallest one around both parts: right comes from b and bottom
    // from a.
    EXPECT_EQ(update, (Win::RECT{0, 0, 30, 10}));
    // A part off the client area is clipped to it.
    const Win::RECT off{40, 30, 90, 90};
    // Clipped to the 50 by 40 client area this is {40, 30, 50, 40}, which stretches the gathered
    // rectangle over the whole client area.
    Win::InvalidateRect(window_, &off, false);
    Win::GetUpdateRect(window_, &update, false);
    EXPECT_EQ(update, (Win::RECT{0, 0, 50, 40}));

    Win::PAINTSTRUCT paint;
    EXPECT_NE(Win::BeginPaint(window_, &paint), nullptr);
    EXPECT_EQ(paint.rcPaint, (Win::RECT{0, 0, 50, 40}));
    EXPECT_TRUE(Win::EndPaint(window_, &paint));
    // BeginPaint took the whole region, so no part is left invalid and the pump below finds
    // nothing to deliver.
    EXPECT_FALSE(Win::GetUpdateRect(window_, nullptr, false));
    EXPECT_EQ(Win::PumpMessages(), 0u);

    // A procedure that never validates gets its WM_PAINT once per invalidation.
    Win::InvalidateRect(window_, nullptr, true);
    Win::PumpMessages();
    // The window is still invalid here, since the procedure did not validate it. The second pump
    // shows that this alone brings no further WM_PAINT.
    Win::PumpMessages();
    EXPECT_EQ(Count(Win::WM_PAINT), 1u);
    // Posted messages come first.
    seen.clear();
    Win::InvalidateRect(window_, nullptr, true);
    // Posted after the invalidation, yet expected first: painting waits until the queue is empty.
    Win::PostMessageW(window_, Win::WM_USER, 0, 0);
    Win::PumpMessages();
    EXPECT_EQ(seen, (std::vector<uint32_t>{Win::WM_USER, Win::WM_PAINT}));
    Win::PAINTSTRUCT none;
    EXPECT_EQ(Win::BeginPaint(nullptr, &none), nullptr);
}

TEST_F(WindowPaintTest, PlacementTellsMinimisedAndMaximisedAndRestores)
{
    Win::WINDOWPLACEMENT placement;
    ASSERT_TRUE(Win::GetWindowPlacement(window_, &placement));
    EXPECT_EQ(placement.showCmd, static_cast<uint32_t>(Win::SW_SHOWNORMAL));
    // Created at 100, 100 with a size of 50 by 40; the rectangle holds edges, so right is 150 and
    // bottom 140.
    EXPECT_EQ(placement.rcNormalPosition, (Win::RECT{100, 100, 150, 140}));
    placement.showCmd = Win::SW_MINIMIZE;
    ASSERT_TRUE(Win::SetWindowPlacement(window_, &placement));
    EXPECT_TRUE(Win::IsIconic(window_));
    ASSERT_TRUE(Win::GetWindowPlacement(window_, &placement));
    // The state is set as SW_MINIMIZE but read back as SW_SHOWMINIMIZED, so the two values must
    // not be compared directly.
    EXPECT_EQ(placement.showCmd, static_cast<uint32_t>(Win::SW_SHOWMINIMIZED));
    Win::ShowWindow(window_, Win::SW_RESTORE);
    Win::RECT rect;
    Win::GetWindowRect(window_, &rect);
    // Restoring brings back the rectangle from before the window was minimised.
    EXPECT_EQ(rect, (Win::RECT{100, 100, 150, 140}));
    EXPECT_FALSE(Win::GetWindowPlacement(nullptr, &placement));
}

TEST_F(WindowPaintTest, TheMouseLeavingATrackedWindowIsPostedOnce)
{
    // The cursor has to be inside the window before tracking starts; the window spans 100 to 150
    // across and 100 to 140 down.
    Win::SetCursorPos(110, 110);
    Win::TRACKMOUSEEVENT track;
    track.dwFlags = Win::TME_LEAVE;
    track.hwndTrack = window_;
    ASSERT_TRUE(Win::TrackMouseEvent(&track));
    // Still inside the window, so this move must not count as leaving.
    Win::SetCursorPos(120, 120);
    Win::PumpMessages();
    EXPECT_EQ(Count(Win::WM_MOUSELEAVE), 0u);
    Win::SetCursorPos(10, 10);
    // The first move out used up the request, so a second move outside posts nothing more.
    Win::SetCursorPos(5, 5);
    Win::PumpMessages();
    EXPECT_EQ(Count(Win::WM_MOUSELEAVE), 1u);

    // Cancelled: nothing comes.
    Win::SetCursorPos(110, 110);
    // The earlier request is spent, so tracking is asked for again to have something to cancel.
    Win::TrackMouseEvent(&track);
    track.dwFlags = Win::TME_LEAVE | Win::TME_CANCEL;
    Win::TrackMouseEvent(&track);
    Win::SetCursorPos(5, 5);
    Win::PumpMessages();
    // The list was not cleared in between, so the count stays at the one message from before.
    EXPECT_EQ(Count(Win::WM_MOUSELEAVE), 1u);
    // One field is wrong at a time, first the flags and then the window, so that each refusal has
    // a single cause.
    track.dwFlags = 0x1234;
    EXPECT_FALSE(Win::TrackMouseEvent(&track));
    track.dwFlags = Win::TME_LEAVE;
    track.hwndTrack = nullptr;
    EXPECT_FALSE(Win::TrackMouseEvent(&track));
}

TEST_F(WindowPaintTest, ARedrawOfAllChildrenPaintsTheWindowAndItsChildAtOnce)
{
    const Win::HWND child = Win::CreateWindowExW(0, "QxPaintTest", u"", Win::WS_CHILD | Win::WS_VISIBLE, 5, 5, 20, 10,
                                                 window_, nullptr, nullptr);
    // Settling also empties the list, so the counts below leave out the messages of the child's
    // creation.
    Settle(child);
    const uint32_t all = Win::RDW_INVALIDATE | Win::RDW_NOERASE | Win::RDW_ALLCHILDREN | Win::RDW_UPDATENOW;
    ASSERT_TRUE(Win::RedrawWindow(window_, nullptr, all));
    // Both windows use the same procedure and list, so one WM_PAINT each makes two.
    EXPECT_EQ(Count(Win::WM_PAINT), 2u) << "both, before the call returns";
    // The procedure answered without validating, so the child is still invalid after its paint.
    EXPECT_TRUE(Win::GetUpdateRect(child, nullptr, false));
    EXPECT_EQ(Win::GetRedrawRecord(window_).count, 1u);
    EXPECT_EQ(Win::GetRedrawRecord(window_).lastFlags, all);
    // The record belongs to the window named in the call; the child was painted but not named, so
    // its count stays 0.
    EXPECT_EQ(Win::GetRedrawRecord(child).count, 0u);

    // Without the children flag the child's region is left alone, and nothing paints until asked.
    Win::ValidateRect(child, nullptr);
    // Both windows are still invalid from the first redraw, and a leftover region would spoil the
    // checks that follow.
    Win::ValidateRect(window_, nullptr);
    seen.clear();
    ASSERT_TRUE(Win::RedrawWindow(window_, nullptr, Win::RDW_INVALIDATE));
    EXPECT_TRUE(Win::GetUpdateRect(window_, nullptr, false));
    EXPECT_FALSE(Win::GetUpdateRect(child, nullptr, false));
    EXPECT_EQ(Count(Win::WM_PAINT), 0u);
    EXPECT_FALSE(Win::RedrawWindow(nullptr, nullptr, Win::RDW_INVALIDATE));
    Win::DestroyWindow(child);
}

TEST_F(WindowPaintTest, LayeredAlphaIsKeptOnlyForALayeredWindow)
{
    uint8_t alpha = 0;
    uint32_t flags = 0;
    // The window was created without WS_EX_LAYERED, so there is no alpha to set or to read yet.
    EXPECT_FALSE(Win::SetLayeredWindowAttributes(window_, 0, 100, Win::LWA_ALPHA));
    EXPECT_FALSE(Win::GetLayeredWindowAttributes(window_, nullptr, &alpha, &flags));
    // This writes the whole extended style. The window was created with 0, so no other bit is
    // lost.
    Win::SetWindowLongPtrW(window_, Win::GWL_EXSTYLE, static_cast<intptr_t>(Win::WS_EX_LAYERED));
    EXPECT_TRUE(Win::SetLayeredWindowAttributes(window_, 0, 100, Win::LWA_ALPHA));
    ASSERT_TRUE(Win::GetLayeredWindowAttributes(window_, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 100);
    EXPECT_EQ(flags, Win::LWA_ALPHA);
}

// A floating editor: a pop-up owned by the host's main window, with the editor's parent inside.
TEST_F(WindowPaintTest, TheRootOwnerFollowsTheOwnersAboveTheRoot)
{
    // For a pop-up the window argument names its owner; for the WS_CHILD window below it names the
    // parent.
    const Win::HWND owned = Win::CreateWindowExW(0, "QxPaintTest", u"", Win::WS_POPUP | Win::WS_VISIBLE, 0, 0, 30, 30,
                                                 window_, nullptr, nullptr);
    const Win::HWND inner = Win::CreateWindowExW(0, "QxPaintTest", u"", Win::WS_CHILD | Win::WS_VISIBLE, 0, 0, 10, 10,
                                                 owned, nullptr, nullptr);
    // GA_ROOT climbs parents and stops at the pop-up, while GA_ROOTOWNER goes on from there to the
    // pop-up's owner.
    EXPECT_EQ(Win::GetAncestor(inner, Win::GA_ROOT), owned);
    EXPECT_EQ(Win::GetAncestor(inner, Win::GA_ROOTOWNER), window_);
    EXPECT_EQ(Win::GetAncestor(window_, Win::GA_ROOTOWNER), window_);
    Win::DestroyWindow(owned);
}

TEST(CursorObjectTest, SystemCursorsAreSharedAndPicturesAreTheCallers)
{
    EXPECT_EQ(Win::LoadCursorA(nullptr, Win::IDC_HAND), Win::LoadCursorA(nullptr, Win::IDC_HAND));
    EXPECT_EQ(Win::LoadCursorA(nullptr, Win::MAKEINTRESOURCEA(1)), nullptr);
    // Its address serves as a module handle that is not null, so the lookup goes to the module's
    // resources and not to the system cursors.
    static const char module = 0;
    EXPECT_EQ(Win::LoadCursorA(&module, Win::MAKEINTRESOURCEA(503)), nullptr);
    EXPECT_EQ(Win::GetLastError(), Win::ERROR_RESOURCE_NAME_NOT_FOUND);

    // Counts are compared with this starting value, so cursors left by other code do not matter.
    const size_t before = Win::CountPictureCursors();
    // One bit per pixel: 32 * 32 / 8 = 128 bytes for each plane.
    uint8_t andPlane[128];
    uint8_t xorPlane[128];
    std::memset(andPlane, 0xFF, sizeof andPlane);
    std::memset(xorPlane, 0, sizeof xorPlane);
    const Win::HCURSOR cursor = Win::CreateCursor(nullptr, 3, 4, 32, 32, andPlane, xorPlane);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->hotX, 3);
    EXPECT_EQ(cursor->andPlane.size(), 128u);
    EXPECT_EQ(Win::CountPictureCursors(), before + 1);
    // Columns run from 0 to 31, so a hot spot at 32 lies just outside.
    EXPECT_EQ(Win::CreateCursor(nullptr, 32, 0, 32, 32, andPlane, xorPlane), nullptr) << "hot spot outside";
    EXPECT_EQ(Win::CreateCursor(nullptr, 0, 0, 32, 32, nullptr, xorPlane), nullptr);
    EXPECT_TRUE(Win::DestroyCursor(cursor));
    // The first call gave up the cursor, so the same handle is refused the second time.
    EXPECT_FALSE(Win::DestroyCursor(cursor));
    // Destroying a shared system cursor reports success, but it is no picture cursor and leaves
    // the count below unchanged.
    EXPECT_TRUE(Win::DestroyCursor(Win::LoadCursorA(nullptr, Win::IDC_ARROW)));
    EXPECT_EQ(Win::CountPictureCursors(), before);
}

TEST(FontObjectTest, AFontKeepsItsDescriptionUntilDeleted)
{
    const int before = Win::LiveFontCount();
    // A negative height asks for the height of the characters instead of the cell; it is kept with
    // its sign, as the check of lfHeight shows.
    const Win::HFONT font = Win::CreateFontA(-12, 0, 0, 0, Win::FW_NORMAL, 0, 0, 0, Win::DEFAULT_CHARSET,
                                             Win::OUT_DEFAULT_PRECIS, Win::CLIP_DEFAULT_PRECIS, Win::DEFAULT_QUALITY,
                                             Win::DEFAULT_PITCH | Win::FF_DONTCARE, "MS Shell Dlg");
    ASSERT_NE(font, nullptr);
    Win::LOGFONTA description;
    EXPECT_EQ(Win::GetObjectA(font, sizeof description, &description), static_cast<int>(sizeof description));
    EXPECT_EQ(description.lfHeight, -12);
    EXPECT_EQ(description.lfWeight, Win::FW_NORMAL);
    EXPECT_STREQ(description.lfFaceName, "MS Shell Dlg");
    // Four bytes cannot hold the description, so nothing is reported as copied.
    EXPECT_EQ(Win::GetObjectA(font, 4, &description), 0);
    // A face name has room for 32 characters with its terminator, so 40 are refused and not cut
    // short.
    EXPECT_EQ(Win::CreateFontA(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, std::string(40, 'x').c_str()), nullptr);
    EXPECT_TRUE(Win::DeleteFont(font));
    EXPECT_FALSE(Win::DeleteFont(font));
    // Neither the refused font nor the second delete may change the count, so it ends where it
    // began.
    EXPECT_EQ(Win::LiveFontCount(), before);
}

}  // namespace
