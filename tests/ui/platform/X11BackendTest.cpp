#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Cursor.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/XTestInput.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameInput.h"
#include "ui/core/Window.h"
#include "ui/graphics/Direct3dDrawContext.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

// Under an X server (scripts/test runs this program through xvfb-run): the host is a client of its
// own that makes the editor's parent window and plays the user with events it sends.
namespace {

using UI::Point;
using UI::Rect;
using UI::Native::HostWindowWindows;

constexpr uint32_t kRed = 0xFFFF0000u;

class RecordingFrame : public UI::Frame {
public:
    explicit RecordingFrame(UI::Canvas* canvas) : UI::Frame(canvas, Point(0, 0), Rect(0, 99, 0, 99)) {}
    bool PreviewMouseEvent(uint32_t kind, Point& point, uint32_t, float, float dy) override
    {
        events.push_back({kind, point, dy});
        return false;
    }
    struct Event {
        uint32_t kind;
        Point point;
        float dy;
    };
    std::vector<Event> events;
};

class KeyWindow : public UI::Window {
public:
    explicit KeyWindow(UI::Frame* frame) : UI::Window(frame, nullptr, "Root") {}
    bool OnKeyDown(uint32_t key, uint32_t, bool) override
    {
        keys.push_back(key);
        return true;
    }
    std::vector<uint32_t> keys;
};

class X11BackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Win::GetDisplayBackend() == nullptr)
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(parent_.Open(800, 400));
        frame_ = new RecordingFrame(&canvas_);
        host_.reset(static_cast<HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Main", frame_, nullptr)));
    }

    // The host window goes before its parent.
    void TearDown() override { host_.reset(); }
    static void Settle() { TestSupport::SettleX11(); }

    void Open(UI::Window* root, Win::HWND parent, const Rect& rect)
    {
        frame_->SetRootWindow(root);
        host_->OpenAt(parent, nullptr, "Editor", rect, true, UI::Native::HostWindowOptions(), false);
        ASSERT_NE(host_->GetNativeHandle(), nullptr);
        x_ = Win::X11WindowOf(host_->GetNativeHandle());
        ASSERT_NE(x_, 0u);
        Settle();
    }

    void OpenPainted(uint32_t rootColor = 0xFF000000u, const Rect& rect = Rect(0, 719, 0, 369))
    {
        auto* root = new TestSupport::FilledWindow(frame_, nullptr, "Root", rootColor);
        auto* red = new TestSupport::FilledWindow(frame_, root, "Red", kRed);
        red->SetBounds(5, 5, 10, 10);
        frame_->SetBackground(0xFF000000u, true);
        frame_->SetPaintEnabled(true);
        Open(root, parent_.Handle(), rect);
    }

    TestSupport::X11Parent parent_;
    UI::Canvas canvas_{"UI/Layouts"};
    RecordingFrame* frame_ = nullptr;
    std::unique_ptr<HostWindowWindows> host_;
    X11Client::WindowId x_ = 0;
};

TEST_F(X11BackendTest, AHostWindowInsideTheHostsX11WindowShowsWhatTheFramePainted)
{
    OpenPainted();
    X11Client::Attributes attributes;
    ASSERT_TRUE(X11Client::Query(x_, attributes));
    EXPECT_EQ(attributes.width, 720);
    EXPECT_EQ(attributes.height, 370);
    EXPECT_TRUE(attributes.viewable);
    EXPECT_EQ(attributes.parent, parent_.Id());

    host_->RequestUpdate();
    Settle();
    struct Case {
        int x;
        int y;
        uint32_t color;
    };
    const Case cases[] = {{10, 10, 0xFF0000u}, {5, 5, 0xFF0000u}, {14, 14, 0xFF0000u}, {15, 15, 0}, {4, 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(X11Client::PixelAt(x_, c.x, c.y), c.color);
    }
}

TEST_F(X11BackendTest, ButtonsMotionTheWheelAndTheLeaveReachTheFrame)
{
    OpenPainted();
    X11Client::SendButton(x_, true, 1, 10, 10, 0, 0);
    Settle();
    ASSERT_FALSE(frame_->events.empty());
    EXPECT_EQ(frame_->events.back().kind, UI::Frame::kLeftDown);
    EXPECT_EQ(frame_->events.back().point, Point(10, 10));
    X11Client::SendButton(x_, false, 1, 10, 10, 0, 0);
    Settle();
    EXPECT_EQ(frame_->events.back().kind, UI::Frame::kLeftUp);

    // The wheel: a notch of 120 at the client point (posted with the screen point it carries).
    Win::POINT origin{0, 0};
    Win::ClientToScreen(host_->GetNativeHandle(), &origin);
    X11Client::SendButton(x_, true, 5, 30, 40, origin.x + 30, origin.y + 40);
    Settle();
    EXPECT_EQ(frame_->events.back().kind, UI::Frame::kMouseWheel);
    EXPECT_EQ(frame_->events.back().point, Point(30, 40));
    EXPECT_EQ(frame_->events.back().dy, -120.0f);

    X11Client::SendMotion(x_, 50, 60);
    Settle();
    EXPECT_EQ(frame_->events.back().kind, UI::Frame::kMouseMove);
    EXPECT_EQ(frame_->events.back().point, Point(50, 60));
    EXPECT_TRUE(frame_->GetInput().IsMouseInside());
    X11Client::SendLeave(x_);
    Settle();
    EXPECT_FALSE(frame_->GetInput().IsMouseInside());
}

TEST_F(X11BackendTest, KeysArriveWithTheirVirtualKeysAndCharacters)
{
    auto* root = new KeyWindow(frame_);
    Open(root, parent_.Handle(), Rect(0, 199, 0, 99));
    constexpr unsigned long kKeySymA = 0x61;
    X11Client::SendKeyPress(x_, kKeySymA);
    Settle();
    // The key down, then its character.
    EXPECT_EQ(root->keys, (std::vector<uint32_t>{'A', 'a'}));
}

// The input messages a window was given.
std::vector<uint32_t> g_probeInput;

Win::LRESULT InputProbeProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if ((message >= Win::WM_MOUSEMOVE && message <= Win::WM_MOUSEHWHEEL) ||
        (message >= Win::WM_KEYDOWN && message <= Win::WM_SYSKEYUP))
        g_probeInput.push_back(message);
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

// The pointer and the keys as the server gives them to a person (XTest), over a disabled child
// that covers the editor, as the OpenGL overlay does: the editor beneath takes them at its own
// points (the keys typed over it, the host keeping the keyboard) and keeps the mouse inside;
// enabled, the child takes them itself.
TEST_F(X11BackendTest, TheServersInputOverADisabledChildGoesToTheWindowBeneath)
{
    if (!XTestInput::Open())
        GTEST_SKIP() << "no XTest extension";
    auto* root = new KeyWindow(frame_);
    Open(root, parent_.Handle(), Rect(0, 199, 0, 99));
    ASSERT_TRUE(Win::EnsureWindowClass("QxX11InputProbe", &InputProbeProc));
    g_probeInput.clear();
    const Win::HWND cover =
        Win::CreateWindowExW(0, "QxX11InputProbe", u"", Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_DISABLED, 0, 0, 200,
                             100, host_->GetNativeHandle(), nullptr, nullptr);
    ASSERT_NE(cover, nullptr);
    Settle();
    const auto settle = [] {
        XTestInput::Sync();
        TestSupport::SettleX11(2);
    };

    frame_->events.clear();
    XTestInput::MoveTo(x_, 30, 40);
    XTestInput::Click();
    XTestInput::WheelNotch(false);
    settle();
    struct Seen {
        uint32_t kind;
        Point point;
    };
    std::vector<Seen> seen;
    for (const RecordingFrame::Event& event : frame_->events)
        seen.push_back({event.kind, event.point});
    const auto has = [&](uint32_t kind) {
        return std::any_of(seen.begin(), seen.end(),
                           [&](const Seen& s) { return s.kind == kind && s.point == Point(30, 40); });
    };
    EXPECT_TRUE(has(UI::Frame::kMouseMove));
    EXPECT_TRUE(has(UI::Frame::kLeftDown));
    EXPECT_TRUE(has(UI::Frame::kLeftUp));
    EXPECT_TRUE(has(UI::Frame::kMouseWheel));
    EXPECT_TRUE(frame_->GetInput().IsMouseInside()) << "over the child the pointer is still in the editor";
    EXPECT_EQ(XTestInput::FocusWindow(), parent_.Id()) << "the click took the host's keyboard";

    constexpr unsigned long kKeySymB = 0x62;
    XTestInput::Key(kKeySymB);
    settle();
    EXPECT_EQ(root->keys, (std::vector<uint32_t>{'B', 'b'}));
    EXPECT_TRUE(g_probeInput.empty()) << "the disabled child was given input";

    // Enabled, the child selects the input again and takes the next click.
    Win::EnableWindow(cover, true);
    Settle();
    frame_->events.clear();
    XTestInput::MoveTo(x_, 60, 50);
    XTestInput::Click();
    settle();
    EXPECT_NE(std::find(g_probeInput.begin(), g_probeInput.end(), Win::WM_LBUTTONDOWN), g_probeInput.end());
    EXPECT_TRUE(std::none_of(frame_->events.begin(), frame_->events.end(),
                             [](const RecordingFrame::Event& e) { return e.kind == UI::Frame::kLeftDown; }));
    Win::DestroyWindow(cover);
    Settle();
    XTestInput::Close();
}

// What lies under a screen point is what the server shows there. A host that runs its own
// window system keeps a record of its window too, with nothing of the editor in it; and it may
// place its window anywhere, which the window standing for it follows.
TEST_F(X11BackendTest, ThePointOverTheHostsWindowFindsTheEditorWhereverTheHostPutsIt)
{
    OpenPainted(0xFF000000u, Rect(10, 209, 20, 119));
    const Win::HWND editor = host_->GetNativeHandle();
    ASSERT_TRUE(Win::EnsureWindowClass("QxX11InputProbe", &InputProbeProc));
    // In the records it lies in front, over the host's window; on the server it lies elsewhere.
    const Win::HWND record = Win::CreateWindowExW(0, "QxX11InputProbe", u"", Win::WS_POPUP | Win::WS_VISIBLE, 0, 0, 800,
                                                  400, nullptr, nullptr, nullptr);
    ASSERT_NE(record, nullptr);
    Settle();
    X11Client::MoveWindow(Win::X11WindowOf(record), 900, 600);
    Settle();

    struct Case {
        int hostX;
        int hostY;
    };
    for (const Case c : {Case{0, 0}, Case{300, 200}}) {
        SCOPED_TRACE(std::to_string(c.hostX) + "," + std::to_string(c.hostY));
        X11Client::MoveWindow(parent_.Id(), c.hostX, c.hostY);
        TestSupport::SettleX11(2);
        Win::POINT origin;
        ASSERT_TRUE(Win::ClientToScreen(editor, &origin));
        EXPECT_EQ(origin, (Win::POINT{c.hostX + 10, c.hostY + 20})) << "the editor's place on the screen";
        EXPECT_EQ(Win::WindowFromPoint(Win::POINT{c.hostX + 15, c.hostY + 25}), editor);
        EXPECT_EQ(Win::WindowFromPoint(Win::POINT{c.hostX + 5, c.hostY + 5}), parent_.Handle());
    }
    Win::DestroyWindow(record);
    Settle();
}

TEST_F(X11BackendTest, TheManagersCloseIsWmCloseAndEventsOfWindowsThatWentAreDropped)
{
    Open(nullptr, nullptr, Rect(50, 249, 50, 149));
    Trackable tracker;
    int requested = 0;
    host_->CloseRequested.Connect(tracker, [&] {
        ++requested;
        host_->VetoClose();
    });
    X11Client::SendDeleteWindow(x_);
    Settle();
    EXPECT_EQ(requested, 1);
    EXPECT_NE(host_->GetNativeHandle(), nullptr) << "vetoed";

    // A press still on its way when the window goes finds no window: dropped.
    X11Client::SendButton(x_, true, 1, 10, 10, 0, 0);
    host_->Close();
    Settle();
    EXPECT_TRUE(frame_->events.empty());
}

// Without a window manager the server stacks top-level windows in the order they were mapped:
// a window brought to the front must be raised there too, or it stays behind the others.
TEST_F(X11BackendTest, AWindowBroughtToTheFrontIsRaisedOnTheServer)
{
    ASSERT_TRUE(Win::EnsureWindowClass("QxX11StackProbe", &Win::DefWindowProcW));
    const auto make = [](int32_t x) {
        return Win::CreateWindowExW(0, "QxX11StackProbe", u"Probe", Win::WS_POPUP | Win::WS_VISIBLE, x, 10, 100, 80,
                                    nullptr, nullptr, nullptr);
    };
    const Win::HWND back = make(10);
    const Win::HWND front = make(60);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(front, nullptr);
    Settle();
    const auto above = [](Win::HWND upper, Win::HWND lower) {
        const std::vector<X11Client::WindowId> order = X11Client::StackingOrder();
        const auto u = std::find(order.begin(), order.end(), Win::X11WindowOf(upper));
        const auto l = std::find(order.begin(), order.end(), Win::X11WindowOf(lower));
        return u != order.end() && l != order.end() && u > l;
    };
    EXPECT_TRUE(above(front, back)) << "mapped later";

    EXPECT_TRUE(Win::BringWindowToTop(back));
    Settle();
    EXPECT_TRUE(above(back, front));
    // A move of the window behind leaves the order alone.
    Win::SetWindowPos(front, nullptr, 70, 10, 100, 80, Win::SWP_NOZORDER | Win::SWP_NOACTIVATE);
    Settle();
    EXPECT_TRUE(above(back, front));

    Win::DestroyWindow(front);
    Win::DestroyWindow(back);
    Settle();
}

// A host sizes the window it gave the editor: the editor keeps its place and reaches the new edges.
TEST_F(X11BackendTest, TheHostResizingItsWindowResizesTheEditorInsideIt)
{
    OpenPainted(0xFF000000u, Rect(10, 709, 20, 369));
    X11Client::ResizeWindow(parent_.Id(), 600, 300);
    TestSupport::SettleX11(2);
    X11Client::Attributes attributes;
    ASSERT_TRUE(X11Client::Query(x_, attributes));
    EXPECT_EQ(attributes.width, 590);
    EXPECT_EQ(attributes.height, 280);
    EXPECT_EQ(frame_->GetRect(), Rect(0, 589, 0, 279));
    host_->RequestUpdate();
    Settle();
    EXPECT_EQ(X11Client::PixelAt(x_, 10, 10), 0xFF0000u);

    // Its own size again (a restack, say) changes nothing.
    X11Client::ResizeWindow(parent_.Id(), 600, 300);
    TestSupport::SettleX11(2);
    EXPECT_EQ(frame_->GetRect(), Rect(0, 589, 0, 279));
}

// The presenter: the frame goes to the window through an MIT-SHM image, not the GDI way.
TEST_F(X11BackendTest, AHostWindowPresentsThroughSharedMemoryAndFollowsItsNewSize)
{
    constexpr uint32_t kNavy = 0xFF000080u;
    OpenPainted(kNavy, Rect(0, 199, 0, 99));
    const auto* presenter = dynamic_cast<const UI::Direct3dDrawContext*>(host_->GetDrawContext());
    ASSERT_NE(presenter, nullptr);
    ASSERT_TRUE(presenter->IsDirect3dEnabled()) << "Xvfb has MIT-SHM";
    struct Case {
        int x;
        int y;
        uint32_t color;
    };
    // Shown once the update is done: red in its square, the navy root around it.
    const auto expectShown = [&](std::initializer_list<Case> cases) {
        host_->RequestUpdate();
        Settle();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
            EXPECT_EQ(X11Client::PixelAt(x_, c.x, c.y), c.color & 0xFFFFFFu);
        }
    };
    expectShown({{10, 10, kRed}, {14, 14, kRed}, {15, 15, kNavy}, {199, 99, kNavy}});
    EXPECT_EQ(host_->GetPresentedImage(), nullptr) << "nothing went the GDI way";

    // A larger window: the device is made again for it and an image of the new size is put.
    host_->SetBounds(0, 0, 300, 150);
    Settle();
    expectShown({{10, 10, kRed}, {250, 120, kNavy}, {299, 149, kNavy}});
    EXPECT_TRUE(presenter->IsDirect3dEnabled());
    EXPECT_FALSE(presenter->IsResetPending());
}

TEST(X11KeySymTest, KeySymsGiveVirtualKeysAndUtf16Text)
{
    struct Case {
        unsigned long keySym;
        uint32_t virtualKey;
        bool extended;
        std::u16string text;
    };
    const Case cases[] = {
        // a, Return, keypad Enter, Tab, Left, F5, e acute (the X11 numbers).
        {0x61, 'A', false, u"a"},
        {0xFF0D, Win::VK_RETURN, false, u"\r"},
        {0xFF8D, Win::VK_RETURN, true, u"\r"},
        {0xFF09, Win::VK_TAB, false, u"\t"},
        {0xFF51, Win::VK_LEFT, true, u""},
        {0xFFC2, Win::VK_F1 + 4, false, u""},
        {0xE9, 0, false, u"\u00E9"},
        {0x1000416, 0, false, u"\u0416"},
        // Cyrillic_zhe, as a legacy Cyrillic layout sends it.
        {0x6D6, 0, false, u"\u0436"},
        {0x101F600, 0, false, u"\U0001F600"},
        {0x100D800, 0, false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keySym);
        const Win::X11Key key = Win::VirtualKeyOfKeySym(c.keySym);
        EXPECT_EQ(key.virtualKey, c.virtualKey);
        EXPECT_EQ(key.extended, c.extended);
        EXPECT_EQ(Win::TextOfKeySym(c.keySym), c.text);
    }
}

}  // namespace
