/*
 * Exercises a host window from opening to closing: where it is placed, what it stores in the
 * settings, how it limits its size, and how queued messages reach the windows in its frame.
 * Opening reads the geometry text kept under the window's name, checks it, and falls back to the
 * caller's rectangle; closing writes the text again, and the next opening depends on it. The free
 * functions for parsing, clamping and placing are also tested alone with tables of cases.
 * Monitors, cursor, focus and tick clock are shared state that tests set, and posted messages take
 * effect when they are pumped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "QxBase/Util/ConfigFile.h"
#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/ManualTickCount.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/HostWindow.h"
#include "ui/core/Window.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace {

using UI::Rect;
using UI::Native::HostWindow;
using UI::Native::HostWindowOptions;
using UI::Native::PlatformSupportFactoryImpl;

// A host window named Main over a settings store of its own, on one 1920 x 1080 display whose work
// area ends above a 40-pixel task bar.
class HostWindowTest : public ::testing::Test {
protected:
    HostWindowTest()
    {
        // The monitors are set before the window is made, since placing and clamping depend on
        // them; a test that changes them does not affect the next one, as each fixture sets them
        // anew.
        Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
        window_.reset(PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Main", nullptr, &settings_));
    }
    ~HostWindowTest() override
    {
        // The window is destroyed while its canvas and settings still exist, and the pump then
        // empties the queue for the next test.
        window_.reset();
        Win::PumpMessages();
    }

    // Reads a value under the window's own name. A missing value reads as the word none, so it
    // cannot be mistaken for a stored text.
    String Stored(const char* value) { return settings_.GetString(window_->SettingName(value), String("none")); }

    // The options of a plain resizable window.
    static HostWindowOptions Plain() { return HostWindowOptions(); }

    // The registry must come before the settings that are built over it. The window is declared
    // last, so it would also be the first member to be destroyed.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/HostWindow", registry_};
    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<HostWindow> window_;
};

TEST_F(HostWindowTest, TheGeometryIsWrittenUnderTheWindowsNameWhenItClosesAndRestoredAtTheNextOpen)
{
    window_->Open(nullptr, "Pellux", Rect(100, 899, 50, 649), true, Plain(), false);
    ASSERT_NE(window_->GetNativeHandle(), nullptr);
    EXPECT_TRUE(window_->IsVisible());
    EXPECT_EQ(window_->GetFrame()->GetNativeHandle(), window_->GetNativeHandle());
    window_->Close();
    EXPECT_EQ(window_->GetNativeHandle(), nullptr);
    EXPECT_EQ(window_->GetFrame()->GetNativeHandle(), nullptr);
    EXPECT_FALSE(window_->IsVisible());
    std::vector<String> names;
    settings_.ValueNames(names, "HostWindowGeometry");
    // Exactly these three values appear; at display scale 1 nothing is stored about the scale.
    EXPECT_EQ(names, (std::vector<String>{"Main.FullScreen", "Main.Geometry", "Main.Maximized"}));
    // The text holds the first corner, the last corner and the size. Both corners lie inside, so
    // 100 to 899 is a width of 800.
    EXPECT_EQ(Stored("Geometry"), "[(100,50)-(899,649) 800x600]");
    // The fallback is the opposite of what is expected, so a value that was not written would fail
    // here too.
    EXPECT_FALSE(settings_.GetBool(window_->SettingName("Maximized"), true));

    // The text is changed between the two openings, so getting the new rectangle proves that
    // opening reads the settings and not something the window remembered. The rectangle passed to
    // Open then serves just as the default.
    settings_.SetString(window_->SettingName("Geometry"), "[(10,10)-(109,209) 100x200]");
    window_->Open(nullptr, "Pellux", Rect(100, 899, 50, 649), false, Plain(), false);
    EXPECT_EQ(window_->GetWindowRect(), Rect(10, 109, 10, 209));
    Win::RECT native;
    ASSERT_TRUE(Win::GetWindowRect(window_->GetNativeHandle(), &native));
    // A native rectangle excludes its right and bottom edges, so 109 and 209 become 110 and 210.
    EXPECT_EQ(native, (Win::RECT{10, 10, 110, 210}));
    // The frame has the client area: the sizing frame and the caption taken off.
    EXPECT_EQ(window_->GetFrame()->GetRect(),
              Rect(0, 100 - 2 * Win::kSizingFrame - 1, 0, 200 - 2 * Win::kSizingFrame - Win::kCaptionHeight - 1));
}

// The cursor in frame coordinates and the frame's screen origin follow the client area of the
// native window: the window at (100, 50) less its sizing frame and caption.
TEST_F(HostWindowTest, TheCursorIsReadInTheFramesCoordinates)
{
    window_->Open(nullptr, "Pellux", Rect(100, 899, 50, 649), true, Plain(), false);
    UI::Frame* frame = window_->GetFrame();
    ASSERT_NE(frame->GetNativeHandle(), nullptr);
    PlatformSupportFactoryImpl& platform = PlatformSupportFactoryImpl::Get();
    // The caption lies above the client area alone, so it is added to y and not to x.
    const UI::Point client(100 + Win::kSizingFrame, 50 + Win::kSizingFrame + Win::kCaptionHeight);
    EXPECT_EQ(platform.GetFrameScreenOrigin(frame), client);
    Win::SetCursorPos(300, 200);
    EXPECT_EQ(platform.GetCursorPosInFrame(frame), UI::Point(300 - client.x, 200 - client.y));
    // Left of the client area the coordinate turns negative; it is not held at the frame's edge.
    Win::SetCursorPos(client.x - 5, client.y);
    EXPECT_EQ(platform.GetCursorPosInFrame(frame), UI::Point(-5, 0));
    // The cursor position belongs to no window and would otherwise carry over into later tests.
    Win::ResetInputState();
}

TEST_F(HostWindowTest, AnInconsistentOrDamagedGeometryGivesTheDefaultRectangle)
{
    // Each text breaks one thing. The first says 150 where the corners give 200, and the second
    // lacks its last number. In the third the size agrees with the corners, as 9 - 10 + 1 is 0,
    // but the rectangle is empty. The number 4294967306 is 2^32 + 10: cut to 32 bits it would be a
    // fitting 10, so the range has to be checked before the number is narrowed.
    const char* const damaged[] = {
        "[(10,10)-(109,209) 100x150]",
        "[(10,10)-(109,209) 100x]",
        "[(10,10)-(9,209) 0x200]",
        "[(10,10)-(109,209)100x200",
        "(10,10)-(109,209) 100x200]",
        "[(4294967306,10)-(109,209) 100x200]",
        "[(10,10)-(109,99999999999999999999) 100x200]",
        "garbage",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        // Set anew on every pass, because closing the window at the end of the pass writes a good
        // geometry over the damaged one.
        settings_.SetString(window_->SettingName("Geometry"), text);
        window_->Open(nullptr, "Pellux", Rect(100, 299, 100, 199), false, Plain(), false);
        // The one without the closing bracket has all six numbers and is taken, as sscanf would.
        const bool taken = std::string(text) == "[(10,10)-(109,209)100x200";
        EXPECT_EQ(window_->GetWindowRect(), taken ? Rect(10, 109, 10, 209) : Rect(100, 299, 100, 199));
        window_->Close();
    }
}

TEST(HostWindowGeometryTest, MutatedGeometryTextsNeverGiveAnInconsistentRectangle)
{
    const std::string valid = "[(100,50)-(899,649) 800x600]";
    const std::string alphabet = "0123456789-+()[],x 9";
    // A fixed seed gives the same run of random numbers each time, so a failure can be repeated.
    std::mt19937 random(20261216);
    for (int i = 0; i < 5000; ++i) {
        std::string text = valid;
        const int edits = 1 + static_cast<int>(random() % 4);
        // The check for an empty text protects the remainder below, which would otherwise divide
        // by zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                text[at] = alphabet[random() % alphabet.size()];
                break;
            case 1:
                text.erase(at, 1);
                break;
            default:
                // The first ten characters of the alphabet are the digits, so this inserts up to
                // twelve copies of one digit. Such runs push numbers past the 32-bit range, which
                // single replaced characters would seldom do.
                text.insert(at, std::string(1 + random() % 12, alphabet[random() % 10]));
                break;
            }
        }
        // About one text in five is also cut short. Adding one to the size lets the cut fall
        // anywhere from nothing left to the whole text.
        if (random() % 5 == 0)
            text.resize(random() % (text.size() + 1));
        SCOPED_TRACE(text);
        const std::optional<Rect> rect = UI::Native::ParseGeometry(text.c_str());
        // What is taken is a rectangle whose size matches its corners.
        if (rect) {
            // Most edits may simply be refused. What is accepted must have an area and must
            // survive being written and parsed again, which fails if the size and corners
            // disagree.
            EXPECT_FALSE(rect->IsEmpty());
            EXPECT_EQ(UI::Native::ParseGeometry(rect->ToString()), rect);
        }
    }
}

TEST_F(HostWindowTest, AFixedSizeTakesOnlyTheStoredCornerAndNeverOpensMaximised)
{
    // The stored text offers 300 x 300 at 40, 40, but the window asks for 200 x 100 and is fixed.
    // Just the corner is taken, which gives 40 to 239 and 40 to 139.
    settings_.SetString(window_->SettingName("Geometry"), "[(40,40)-(339,339) 300x300]");
    settings_.SetBool(window_->SettingName("Maximized"), true);
    window_->Open(nullptr, "Pellux", Rect(0, 199, 0, 99), true, Plain(), true);
    EXPECT_EQ(window_->GetWindowRect(), Rect(40, 239, 40, 139));
    EXPECT_FALSE(window_->IsMaximized());
    EXPECT_FALSE(Win::IsZoomed(window_->GetNativeHandle()));

    window_->Close();
    // Closing has just stored that the window was not maximised, so the flag is set once more.
    // With the same flag, a window of free size does open maximised.
    settings_.SetBool(window_->SettingName("Maximized"), true);
    window_->Open(nullptr, "Pellux", Rect(0, 199, 0, 99), true, Plain(), false);
    EXPECT_TRUE(window_->IsMaximized());
    EXPECT_TRUE(Win::IsZoomed(window_->GetNativeHandle()));
}

TEST_F(HostWindowTest, AWindowLargerThanTheWorkAreaIsNarrowedOrWithKeepSizeOnlyMoved)
{
    struct Case {
        Rect rect;
        bool keepSize;
        Rect expected;
    };
    // In the first case 3000 pixels do not fit into 1920, so the window fills the width. With the
    // size kept it starts at 0 and runs over the right edge to 2999. The third fits and is only
    // moved: its bottom goes to 1039, the end of the work area, and not to 1079, the end of the
    // display. The last already fits and stays.
    const Case cases[] = {
        {Rect(100, 3099, 100, 399), false, Rect(0, 1919, 100, 399)},
        {Rect(100, 3099, 100, 399), true, Rect(0, 2999, 100, 399)},
        {Rect(1800, 2099, 1000, 1199), false, Rect(1620, 1919, 840, 1039)},
        {Rect(-50, 149, -20, 79), false, Rect(0, 199, 0, 99)},
        {Rect(10, 209, 10, 109), false, Rect(10, 209, 10, 109)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect.ToString().Bytes());
        // Set before opening, as the rectangle is clamped while the window opens.
        window_->SetKeepSizeOnClamp(c.keepSize);
        window_->OpenAt(nullptr, nullptr, "Pop-up", c.rect, false, Plain(), true);
        EXPECT_EQ(window_->GetWindowRect(), c.expected);
        window_->Close();
    }
    // Without monitor information the work area is the rectangle itself.
    Win::SetMonitors({});
    EXPECT_EQ(UI::Native::ClampRectToMonitor(Rect(-5000, 5000, 0, 10)), Rect(-5000, 5000, 0, 10));
}

// A tool window 700 x 480 (its corner does not count) beside an owner on a 1920 x 1040 work area,
// or on the second of two side by side, 8 pixels from it unless the case says otherwise.
TEST(HostWindowPlacementTest, AWindowGoesToTheFirstSideWithRoomAndStaysInTheWorkArea)
{
    const Rect tool(-50, 649, -70, 409);
    const Rect work(0, 1919, 0, 1039);
    // Room for a frame of 16 pixels and a title bar above: a host's window without a frame here.
    const UI::Native::Clearance framed{16, 39, 16, 16};
    struct Case {
        const char* what;
        Rect owner;
        Rect work;
        Rect expected;
        UI::Native::Clearance clearance{8, 8, 8, 8};
    };
    // The sides are tried in the order right, left, below, above. In the first case the owner ends
    // at 719, eight pixels stay free, and the window starts at 728. For the second, 728 pixels do
    // not remain on the right, so the window ends at 1191, eight pixels before 1200. A window
    // beside its owner takes the owner's top and is lifted if it would pass the bottom; 800
    // becomes 560 that way. In the last case a clearance of 8 would leave room on the left, but 16
    // does not: 710 - 16 - 700 is -6.
    const Case cases[] = {
        {"right of an owner at the top left", Rect(0, 719, 0, 369), work, Rect(728, 1427, 0, 479)},
        {"left of an owner at the right edge", Rect(1200, 1919, 0, 369), work, Rect(492, 1191, 0, 479)},
        {"no room beside or below: above", Rect(400, 1519, 600, 969), work, Rect(400, 1099, 112, 591)},
        {"no room beside: below", Rect(400, 1519, 20, 389), work, Rect(400, 1099, 398, 877)},
        {"beside, lifted to end at the work area's bottom", Rect(0, 719, 800, 1039), work, Rect(728, 1427, 560, 1039)},
        {"below, moved in from the right edge", Rect(620, 1299, 0, 359), Rect(0, 1299, 0, 1039),
         Rect(600, 1299, 368, 847)},
        {"an owner over the whole work area: inside it, on the right", work, work, Rect(1220, 1919, 0, 479)},
        {"on the second monitor, where the owner is", Rect(3000, 3719, 100, 469), Rect(1920, 3839, 0, 1039),
         Rect(2292, 2991, 100, 579)},
        {"no work area known: to the right", Rect(0, 719, 0, 369), Rect(), Rect(728, 1427, 0, 479)},
        {"right, clear of the owner's frame, in line with the owner", Rect(0, 719, 31, 400), work,
         Rect(736, 1435, 31, 510), framed},
        {"above, clear of the owner's title bar", Rect(400, 1519, 600, 969), work, Rect(400, 1099, 81, 560), framed},
        {"no room left of the frame: below it", Rect(710, 1909, 20, 389), work, Rect(710, 1409, 406, 885), framed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect placed = UI::Native::PlaceBeside(c.owner, tool, c.work, c.clearance);
        EXPECT_EQ(placed, c.expected) << placed.ToString().Bytes();
        // The owner grown by its clearance, less one pixel on each side. In the first case this
        // ends at 726 and the window starts at 728, so they must not overlap. An owner that fills
        // the work area is left out, since covering it cannot be avoided.
        const Rect clear(c.owner.x1 - c.clearance.left + 1, c.owner.x2 + c.clearance.right - 1,
                         c.owner.y1 - c.clearance.top + 1, c.owner.y2 + c.clearance.bottom - 1);
        EXPECT_TRUE(c.owner == c.work || !placed.Overlaps(clear)) << "it covers the owner";
    }
}

// The owner's top-level window is the one the window goes beside, on its own monitor's work area,
// 8 pixels from its frame: from a frame like its own for a window without one (a host's window,
// which a window manager frames).
TEST_F(HostWindowTest, AWindowGoesBesideItsOwnersTopLevelWindowOnThatWindowsMonitor)
{
    struct Case {
        const char* what;
        uint32_t style;
        Rect expected;
        Rect expectedWithoutMonitor;
    };
    // The owner covers 3000 to 3838, which leaves no room on its right before 3839, so the window
    // goes left. With a frame the gap is 8 pixels and the window ends at 2991; without one it is
    // 16 and the end is 2983. Without monitors nothing limits the right side, and the window
    // starts at 3847 or 3855.
    const Case cases[] = {
        {"a window with a frame", Win::WS_OVERLAPPEDWINDOW | Win::WS_VISIBLE, Rect(2292, 2991, 100, 579),
         Rect(3847, 4546, 100, 579)},
        {"a window without one", Win::WS_POPUP | Win::WS_VISIBLE, Rect(2284, 2983, 100, 579),
         Rect(3855, 4554, 100, 579)},
    };
    Win::EnsureWindowClass("QxPlacementOwner", &Win::DefWindowProcW);
    const Rect tool(0, 699, 0, 479);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}},
                          {Win::RECT{1920, 0, 3840, 1080}, Win::RECT{1920, 0, 3840, 1040}}});
        const Win::HWND top = Win::CreateWindowExW(0, "QxPlacementOwner", u"", c.style, 3000, 100, 839, 370, nullptr,
                                                   Win::GetModuleHandleA(nullptr), nullptr);
        // The owner handed over is this child, not the top-level window. Placing beside the child
        // itself would give other numbers, so the expected ones show that its top-level window is
        // looked up.
        const Win::HWND editor = Win::CreateWindowExW(0, "QxPlacementOwner", u"", Win::WS_CHILD | Win::WS_VISIBLE, 0, 0,
                                                      720, 300, top, Win::GetModuleHandleA(nullptr), nullptr);
        EXPECT_EQ(UI::Native::PlaceBesideOwner(editor, tool), c.expected);
        EXPECT_EQ(UI::Native::PlaceBesideOwner(nullptr, tool), tool) << "without an owner it stays as it is";
        Win::SetMonitors({});
        EXPECT_EQ(UI::Native::PlaceBesideOwner(editor, tool), c.expectedWithoutMonitor)
            << "without a monitor: to the right";
        // Destroying the top-level window destroys its child as well, so the editor needs no call
        // of its own.
        Win::DestroyWindow(top);
    }
    Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
}

TEST_F(HostWindowTest, AMaximumWidthAloneShrinksTheClientAreaInOpenAndInApplySizeLimits)
{
    HostWindow::SizeLimits limits;
    limits.maxWidth = 300;
    window_->SetSizeLimits(limits);
    const HostWindowOptions options = Plain();
    // The limit applies to the client area while Open takes an outer rectangle, so the 500 x 200
    // client area is converted first. Opening cuts the width to 300 and leaves the height of 200
    // alone.
    const Rect outer = PlatformSupportFactoryImpl::Get().ClientToWindowRect(Rect(0, 499, 0, 199), false, options, "");
    window_->Open(nullptr, "Pellux", outer, false, options, false);
    EXPECT_EQ(window_->GetClientRect(), Rect(0, 299, 0, 199));
    EXPECT_EQ(window_->GetFrame()->GetWidth(), 300);

    // Widened by hand past the limit, then the limits are applied again.
    window_->SetBounds(window_->GetWindowRect().x1, window_->GetWindowRect().y1, 700, 400);
    // SetBounds does not apply the limits by itself. This makes sure the window really is too
    // wide, as the check after ApplySizeLimits would otherwise prove nothing.
    ASSERT_GT(window_->GetClientRect().Width(), 300);
    window_->ApplySizeLimits();
    EXPECT_EQ(window_->GetClientRect().Width(), 300);
    EXPECT_EQ(window_->GetClientRect().Height(), 400 - 2 * Win::kSizingFrame - Win::kCaptionHeight);
}

TEST_F(HostWindowTest, TwoUpdateRequestsWithinTheRenewalTimePostOneMessage)
{
    TestSupport::ManualTickCount clock(1000);
    const Win::ScopedTickClock installed(clock);
    window_->Open(nullptr, "Pellux", Rect(0, 199, 0, 99), false, Plain(), false);
    const uint32_t update = UI::Native::HostWindowWindows::GetCanvasUpdateMessage();
    // Counts the update messages in the queue and leaves their number unchanged.
    auto waiting = [&] {
        size_t count = 0;
        Win::MSG message;
        // Looked at without taking them out, each in turn.
        std::vector<Win::MSG> taken;
        // Peeking without removing would return the same first message each time, so the messages
        // are taken out. They are posted back after the loop has ended; doing it inside would keep
        // the loop running for ever.
        while (Win::PeekMessageW(&message, window_->GetNativeHandle(), update, update, Win::PM_REMOVE)) {
            taken.push_back(message);
            ++count;
        }
        for (const Win::MSG& m : taken)
            Win::PostMessageW(m.hwnd, m.message, m.wParam, m.lParam);
        return count;
    };
    window_->RequestUpdate();
    // The first request was at 1000 and this one comes at 3999, one millisecond short of the
    // renewal time of 3000, so it relies on the message already waiting.
    clock.Advance(2999);
    window_->RequestUpdate();
    EXPECT_EQ(waiting(), 1u);
    // Handled: the frame painted its dirty rectangles, and the next request posts again.
    UI::Frame& frame = *window_->GetFrame();
    // Painting has to be on for the update message to clear the dirty rectangles, which is how the
    // test sees that the message was handled.
    frame.SetPaintEnabled(true);
    ASSERT_FALSE(frame.GetDirtyRects().empty());
    Win::PumpMessages();
    EXPECT_TRUE(frame.GetDirtyRects().empty());
    // The clock still stands at 3999, so it is the handling of the message and not the passing of
    // time that lets this request post again.
    window_->RequestUpdate();
    EXPECT_EQ(waiting(), 1u);
    // A post older than the renewal time counts as lost.
    clock.Advance(3000);
    // The earlier message is still in the queue, but it is now 3000 old and no longer holds back a
    // new one. Hence two are waiting.
    window_->RequestUpdate();
    EXPECT_EQ(waiting(), 2u);
}

TEST_F(HostWindowTest, AVetoedCloseKeepsTheWindowOpenAndEmitsNoClosing)
{
    window_->Open(nullptr, "Pellux", Rect(0, 199, 0, 99), true, Plain(), false);
    Trackable tracker;
    int requested = 0;
    int closing = 0;
    int aboutToClose = 0;
    bool veto = true;
    window_->CloseRequested.Connect(tracker, [&] {
        ++requested;
        // The veto is given from inside the handler, while the request is being decided. A refused
        // request emits neither Closing nor AboutToClose.
        if (veto)
            window_->VetoClose();
    });
    window_->Closing.Connect(tracker, [&](HostWindow*) { ++closing; });
    window_->AboutToClose.Connect(tracker, [&](HostWindow*) { ++aboutToClose; });
    // RequestClose needs the pump to take effect, so the counts are looked at after it.
    window_->RequestClose();
    Win::PumpMessages();
    EXPECT_EQ(requested, 1);
    EXPECT_EQ(closing, 0);
    EXPECT_NE(window_->GetNativeHandle(), nullptr);
    veto = false;
    window_->RequestClose();
    Win::PumpMessages();
    EXPECT_EQ(requested, 2);
    EXPECT_EQ(closing, 1);
    EXPECT_EQ(aboutToClose, 1);
    EXPECT_EQ(window_->GetNativeHandle(), nullptr);
    // The closing state must not outlast the close, or the same object could not tell a later
    // opening from a window on its way out.
    EXPECT_FALSE(window_->IsClosing());
    EXPECT_EQ(Stored("Geometry"), "[(0,0)-(199,99) 200x100]");
}

TEST_F(HostWindowTest, ClosingAWindowOpenedAtARectangleWritesOnlyFullScreen)
{
    // A place given by the caller is not the user's choice to remember, so unlike after Open
    // neither Geometry nor Maximized is written.
    window_->OpenAt(nullptr, nullptr, "Pop-up", Rect(10, 109, 10, 109), true, Plain(), false);
    window_->Close();
    std::vector<String> names;
    settings_.ValueNames(names, "HostWindowGeometry");
    EXPECT_EQ(names, (std::vector<String>{"Main.FullScreen"}));
    EXPECT_FALSE(settings_.GetBool(window_->SettingName("FullScreen"), true));
}

TEST_F(HostWindowTest, BoundsWithoutAreaChangeNothing)
{
    window_->OpenAt(nullptr, nullptr, "Pop-up", Rect(10, 109, 10, 109), false, Plain(), false);
    // A zero or negative extent is refused as a whole: the corner at 50, 50 is not taken either,
    // and the old rectangle stays.
    for (const auto& [width, height] : {std::pair{0, 10}, {10, 0}, {-5, 20}}) {
        window_->SetBounds(50, 50, width, height);
        EXPECT_EQ(window_->GetWindowRect(), Rect(10, 109, 10, 109));
    }
    window_->SetBounds(50, 60, 30, 40);
    // SetBounds takes a corner and a size, so 30 x 40 at 50, 60 ends at 79 and 99.
    EXPECT_EQ(window_->GetWindowRect(), Rect(50, 79, 60, 99));
}

TEST_F(HostWindowTest, TheTitleCarriesAStarWhenModifiedAndAnEmptyOneIsNull)
{
    window_->OpenAt(nullptr, nullptr, "", Rect(10, 109, 10, 109), false, Plain(), false);
    EXPECT_TRUE(window_->GetTitle().IsNull());
    // The star comes from the flag and is no part of the title passed in, so the caller hands over
    // the plain title each time and the star goes when the flag does.
    window_->SetTitle("Preset", true);
    EXPECT_EQ(window_->GetTitle(), "Preset*");
    window_->SetTitle("Preset", false);
    EXPECT_EQ(window_->GetTitle(), "Preset");
}

TEST_F(HostWindowTest, ActivationIsAnnouncedAndTheMouseIsOverWhereTheWindowIs)
{
    window_->OpenAt(nullptr, nullptr, "Pop-up", Rect(100, 299, 100, 199), false, Plain(), false);
    Trackable tracker;
    int activated = 0;
    // The window was opened hidden, and the handler is connected before it is shown, so the single
    // activation counted comes from Show.
    window_->Activated.Connect(tracker, [&] { ++activated; });
    EXPECT_FALSE(window_->IsActive());
    window_->Show(true);
    EXPECT_TRUE(window_->IsActive());
    EXPECT_EQ(activated, 1);
    // The cursor is given in screen coordinates, and 150, 150 lies within 100 to 299 by 100 to
    // 199.
    Win::SetCursorPos(150, 150);
    EXPECT_TRUE(window_->IsMouseOver());
    Win::SetCursorPos(50, 50);
    EXPECT_FALSE(window_->IsMouseOver());
    Win::ResetInputState();
}

// A window that takes left-downs and keys and remembers where and what they were.
class ClickWindow : public UI::Window {
public:
    ClickWindow(UI::Frame* frame, UI::Window* parent, const String& name) : UI::Window(frame, parent, name) {}
    // A click is noted even when it is refused. The result decides whether it stops here or goes
    // on to the parent.
    bool OnLeftDown(const UI::Point& point, uint32_t modifiers) override
    {
        clicks.push_back({point, modifiers});
        return takes;
    }
    // Takes every key, and notes whether it was a repeat; the second argument is not kept.
    bool OnKeyDown(uint32_t key, uint32_t, bool repeat) override
    {
        keys.push_back({key, repeat});
        return true;
    }
    bool takes = true;
    std::vector<std::pair<UI::Point, uint32_t>> clicks;
    std::vector<std::pair<uint32_t, bool>> keys;
};

TEST_F(HostWindowTest, PostedMouseAndKeyMessagesReachTheFramesWindows)
{
    window_->Open(nullptr, "Pellux", Rect(100, 899, 50, 649), true, Plain(), false);
    UI::Frame* frame = window_->GetFrame();
    auto* parent = new ClickWindow(frame, nullptr, "Panel");
    parent->SetBounds(10, 10, 300, 200);
    auto* child = new ClickWindow(frame, parent, "Button");
    child->SetBounds(20, 30, 50, 20);
    frame->SetFocusWindow(child);

    const Win::HWND handle = window_->GetNativeHandle();
    // The message carries client coordinates. The button starts at 10 + 20 across and 10 + 30 down
    // in the frame, so 35, 45 arrives as 5, 5 in its own coordinates. The native button and
    // control flags are translated into the frame's flags on the way.
    Win::PostMessageW(handle, Win::WM_LBUTTONDOWN, Win::MK_LBUTTON | Win::MK_CONTROL, Win::MAKELPARAM(35, 45));
    Win::PumpMessages();
    ASSERT_EQ(child->clicks.size(), 1u);
    EXPECT_EQ(child->clicks[0].first, UI::Point(5, 5));
    EXPECT_EQ(child->clicks[0].second, UI::Frame::kLeftButton | UI::Frame::kCtrl);
    EXPECT_TRUE(parent->clicks.empty());

    // Refused by the button, the click bubbles to the panel.
    child->takes = false;
    Win::PostMessageW(handle, Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, Win::MAKELPARAM(35, 45));
    Win::PumpMessages();
    ASSERT_EQ(parent->clicks.size(), 1u);
    // The point is converted again for the panel, whose corner is at 10, 10, so it reads 25, 35
    // and not the button's 5, 5.
    EXPECT_EQ(parent->clicks[0].first, UI::Point(25, 35));

    // A key down goes to the focused window, bit 30 marking a repeat.
    Win::PostMessageW(handle, Win::WM_KEYDOWN, 'Q', Win::LPARAM{1} << 30);
    Win::PumpMessages();
    ASSERT_EQ(child->keys.size(), 1u);
    EXPECT_EQ(child->keys[0], (std::pair<uint32_t, bool>{'Q', true}));
}

TEST_F(HostWindowTest, RegainingTheSystemFocusAppliesThePendingFocus)
{
    window_->Open(nullptr, "Pellux", Rect(100, 899, 50, 649), true, Plain(), false);
    UI::Frame* frame = window_->GetFrame();
    auto* button = new ClickWindow(frame, nullptr, "Button");
    // The host gives up the system focus first, so the focus asked for below cannot be applied at
    // once and is kept as pending.
    Win::SetFocus(nullptr);
    Win::PumpMessages();
    canvas_.SetTakeFocus(true);
    frame->SetFocusWindow(button);
    EXPECT_EQ(frame->GetFocus().GetFocusWindow(), nullptr);
    EXPECT_EQ(frame->GetFocus().GetPendingFocus(), button);

    Win::SetFocus(window_->GetNativeHandle());
    Win::PumpMessages();
    EXPECT_EQ(frame->GetFocus().GetFocusWindow(), button);
    EXPECT_TRUE(button->IsFocused());

    // Losing the system focus turns the focused window back into the pending one, so that the
    // button is remembered for the next time the host gets the focus.
    Win::SetFocus(nullptr);
    Win::PumpMessages();
    EXPECT_EQ(frame->GetFocus().GetFocusWindow(), nullptr);
    EXPECT_EQ(frame->GetFocus().GetPendingFocus(), button);
}

}  // namespace
