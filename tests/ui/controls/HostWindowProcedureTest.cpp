/*
 * Opens a host window inside a plain parent window, feeds it window messages and checks what comes
 * out at the frame, the root window, the parent and the window's own state. The fixture wires one
 * canvas, a recording frame and a key-noting root to the host. A test opens the host first, then
 * drives it with Send or with posted messages that Win::PumpMessages delivers. The parent's
 * procedure writes to globals of the file, which the fixture's constructor empties before each
 * test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "platform/win/Cursor.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPlacement.h"
#include "tests/support/FakeRegistry.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ComboBoxPopup.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameInput.h"
#include "ui/core/Window.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace {

using UI::Point;
using UI::Rect;
using UI::Native::HostWindowOptions;
using UI::Native::HostWindowWindows;

// A frame that notes every mouse event the host window hands it, and lets it route on.
class RecordingFrame : public UI::Frame {
public:
    // A wheel message puts its turn in dy, 120 or -120 in the tests here, and leaves dx at 0.
    struct Event {
        uint32_t kind;
        Point point;
        float dx;
        float dy;
    };
    explicit RecordingFrame(UI::Canvas* canvas) : UI::Frame(canvas, Point(0, 0), Rect(0, 99, 0, 99)) {}
    bool PreviewMouseEvent(uint32_t kind, Point& point, uint32_t, float dx, float dy) override
    {
        // The point arrives by reference, so the copy keeps it as it was on arrival, whatever
        // later routing does to it.
        events.push_back({kind, point, dx, dy});
        return false;
    }
    std::vector<Event> events;
};

// The root window: notes the keys (a character arrives as its key) and takes those it is told to.
class KeyWindow : public UI::Window {
public:
    KeyWindow(UI::Frame* frame) : UI::Window(frame, nullptr, "Root") {}
    bool OnKeyDown(uint32_t key, uint32_t, bool) override
    {
        // Noted before the answer is given, so a key that the root refuses is in the list too.
        keys.push_back(key);
        return takes;
    }
    // Key-ups are answered but not noted: the list holds key-downs and characters only.
    bool OnKeyUp(uint32_t, uint32_t) override { return takes; }
    bool takes = true;
    std::vector<uint32_t> keys;
};

// What a plain window of the test gets: the messages in order.
std::vector<std::pair<uint32_t, Win::WPARAM>> received;
// The window that ParentProc sends key-downs back to, or null for no echo. It must be a live
// window while keys are sent.
Win::HWND echoTo = nullptr;

// Runs inside the sender's SendMessageW, so an echoed key re-enters the host before the host's own
// forwarding call has returned. The 100 added to the echo's answer marks it as having passed
// through here: 0 from DefWindowProcW becomes 100.
Win::LRESULT ParentProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    received.emplace_back(message, wParam);
    // Sends a key straight back to the window that forwarded it.
    if (echoTo != nullptr && message == Win::WM_KEYDOWN)
        return Win::SendMessageW(echoTo, message, wParam, lParam) + 100;
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

// Does no more than DefWindowProcW, but has an address of its own, by which a class registered
// with it can be recognised.
Win::LRESULT OtherProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

// A 300 x 200 host window of canvas "Pellux" (version 2000) inside a plain parent window.
class HostWindowProcedureTest : public ::testing::Test {
protected:
    HostWindowProcedureTest()
    {
        // Cleared before the parent exists, because ParentProc already runs while CreateWindowExW
        // is creating the window.
        received.clear();
        echoTo = nullptr;
        Win::ResetInputState();
        Win::EnsureWindowClass("QxTestParent", &ParentProc);
        parent_ = Win::CreateWindowExW(0, "QxTestParent", u"Host", Win::WS_OVERLAPPEDWINDOW | Win::WS_VISIBLE, 0, 0,
                                       800, 600, nullptr, nullptr, nullptr);
        frame_ = new RecordingFrame(&canvas_);
        host_.reset(static_cast<HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Main", frame_, &settings_)));
        root_ = new KeyWindow(frame_);
        frame_->SetRootWindow(root_);
    }
    // The host goes before the parent, since destroying a parent window destroys its children too.
    // The pump then drains messages still queued, so that none is left for the next test.
    ~HostWindowProcedureTest() override
    {
        host_.reset();
        Win::DestroyWindow(parent_);
        Win::PumpMessages();
        Win::ResetInputState();
    }

    // Rect takes left, right, top, bottom with both ends included: 10 to 309 is 300 wide and 20 to
    // 219 is 200 high.
    void OpenInParent() { host_->OpenAt(parent_, nullptr, "Editor", Rect(10, 309, 20, 219), false, Options(), false); }
    static HostWindowOptions Options() { return HostWindowOptions(); }
    // The message has been handled by the time this returns, unlike a posted one, which waits for
    // Win::PumpMessages. The host must have been opened, as its handle is the target.
    Win::LRESULT Send(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
    {
        return Win::SendMessageW(host_->GetNativeHandle(), message, wParam, lParam);
    }
    // Counts a single message kind, so that other traffic to the parent, such as its creation
    // messages, does not disturb a test.
    size_t Received(uint32_t message) const
    {
        size_t count = 0;
        for (const auto& [m, w] : received)
            count += m == message ? 1 : 0;
        return count;
    }

    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    // Must stay below registry_: members are initialised in the order of declaration, and this one
    // is built from it.
    Util::ConfigFile settings_{"SOFTWARE/QxTest/HostWindowProcedure", registry_};
    UI::Canvas canvas_{"Pellux", 2000, "UI/Layouts", UI::LayoutCacheSettings{}};
    Win::HWND parent_ = nullptr;
    RecordingFrame* frame_ = nullptr;
    KeyWindow* root_ = nullptr;
    // Declared last and so destroyed first, ahead of the canvas and settings it was created with;
    // the destructor body resets it earlier still.
    std::unique_ptr<HostWindowWindows> host_;
};

TEST_F(HostWindowProcedureTest, WindowsOfACanvasShareTheClassAndAChildIsVisibleBeforeShow)
{
    const std::string name = HostWindowWindows::ClassNameOf(&canvas_);
    EXPECT_EQ(name.rfind("Qx_Pellux_v2000_Win32Window.", 0), 0u) << name;
    // The only dot of the expected prefix is its last character, so what follows the first dot is
    // the canvas's part of the name: upper-case hex digits without a leading zero.
    const std::string address = name.substr(name.find('.') + 1);
    EXPECT_FALSE(address.empty());
    EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos) << address;
    EXPECT_NE(address[0], '0');

    OpenInParent();
    ASSERT_NE(host_->GetNativeHandle(), nullptr);
    const auto style = static_cast<uint32_t>(Win::GetWindowLongPtrW(host_->GetNativeHandle(), Win::GWL_STYLE));
    // Comparing with both bits, not with non-zero, makes the check fail if either is missing. No
    // call has shown the window yet.
    EXPECT_EQ(style & (Win::WS_CHILD | Win::WS_VISIBLE), Win::WS_CHILD | Win::WS_VISIBLE);
    EXPECT_EQ(Win::GetParent(host_->GetNativeHandle()), parent_);

    // A second window of the same canvas, opened with neither a frame nor settings of its own;
    // afterwards the class must still be found under the one name.
    auto second = std::unique_ptr<HostWindowWindows>(static_cast<HostWindowWindows*>(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Second", nullptr, nullptr)));
    second->OpenAt(nullptr, nullptr, "Second", Rect(0, 99, 0, 99), false, Options(), false);
    ASSERT_NE(second->GetNativeHandle(), nullptr);
    Win::WNDCLASSEXA info;
    ASSERT_TRUE(Win::GetClassInfoExA(Win::GetModuleHandleA(nullptr), name.c_str(), &info));
    // Without this class style Windows sends no double-click messages, which the mouse test below
    // would not notice because it sends one directly.
    EXPECT_EQ(info.style & 0x0008u, 0x0008u) << "double clicks";
}

TEST_F(HostWindowProcedureTest, AClassLeftWithAnotherProcedureIsRegisteredAgain)
{
    UI::Canvas other{"Stale", 7, "UI/Layouts", UI::LayoutCacheSettings{}};
    const std::string name = HostWindowWindows::ClassNameOf(&other);
    // Has to come before OpenAt, so that the host finds its class name already taken by a foreign
    // procedure.
    ASSERT_TRUE(Win::EnsureWindowClass(name.c_str(), &OtherProc));
    auto host = std::unique_ptr<HostWindowWindows>(static_cast<HostWindowWindows*>(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&other, "Main", nullptr, nullptr)));
    host->OpenAt(nullptr, nullptr, "Stale", Rect(0, 99, 0, 99), false, Options(), false);
    ASSERT_NE(host->GetNativeHandle(), nullptr);
    Win::WNDCLASSEXA info;
    ASSERT_TRUE(Win::GetClassInfoExA(Win::GetModuleHandleA(nullptr), name.c_str(), &info));
    EXPECT_NE(info.lpfnWndProc, &OtherProc);
}

TEST_F(HostWindowProcedureTest, AHandledTabKeySwallowsItsCharacterAndAnUnhandledOneDoesNot)
{
    OpenInParent();
    root_->takes = true;
    EXPECT_EQ(Send(Win::WM_KEYDOWN, Win::VK_TAB, 0), 0);
    // VK_TAB and the Tab character are both 9, so an entry left by the key-down would look just
    // like the character's.
    root_->keys.clear();
    Send(Win::WM_CHAR, '\t', 0);
    EXPECT_TRUE(root_->keys.empty()) << "the Tab character was delivered again";
    // Swallowed once only.
    Send(Win::WM_CHAR, '\t', 0);
    EXPECT_EQ(root_->keys, std::vector<uint32_t>{'\t'});

    root_->takes = false;
    root_->keys.clear();
    frame_->GetFocus().SetUseFocusChain(true);
    host_->SetKeyHooks(nullptr, [](uint32_t, uint32_t, uint32_t, char16_t, uint32_t, bool, bool&) { return false; });
    // The frame answers Tab itself (focus navigation) unless the root takes it: a pre-hook that
    // declines and a frame without windows to walk still handle it, so a refused Tab is one the
    // pre-hook forwards.
    host_->SetKeyHooks(
        [](uint32_t, uint32_t kind, uint32_t key, char16_t, uint32_t, bool, bool& forward) {
            // Only the Tab key-down is forwarded; for anything else the flag is set to false.
            forward = kind == UI::Frame::kKeyDown && key == Win::VK_TAB;
            return false;
        },
        nullptr);
    Send(Win::WM_KEYDOWN, Win::VK_TAB, 0);
    Send(Win::WM_CHAR, '\t', 0);
    // One entry is expected, the character's: the forwarded key-down leaves none, and it must not
    // cause the character to be swallowed.
    EXPECT_EQ(root_->keys, std::vector<uint32_t>{'\t'});
}

TEST_F(HostWindowProcedureTest, AnUnhandledKeyGoesToTheParentAndComingBackReachesDefWindowProc)
{
    OpenInParent();
    root_->takes = false;
    // One level means the direct parent, and false means the key is sent, so the parent's answer
    // can become the result of Send.
    host_->SetUnhandledKeyForwarding(1, false);
    echoTo = host_->GetNativeHandle();
    // The parent sends it back: the host passes it on to DefWindowProcW (0) instead of
    // forwarding it again, and the parent's answer comes back through the host.
    EXPECT_EQ(Send(Win::WM_KEYDOWN, 'Q', 0), 100);
    // A count of two would mean that the host had forwarded the returning key again, which could
    // go round without end.
    EXPECT_EQ(Received(Win::WM_KEYDOWN), 1u);
    // A single entry also shows that the returning key is not offered to the root a second time.
    EXPECT_EQ(root_->keys, std::vector<uint32_t>{'Q'});

    // Posted instead of sent.
    echoTo = nullptr;
    received.clear();
    host_->SetUnhandledKeyForwarding(1, true);
    Send(Win::WM_KEYUP, 'Q', 0);
    // Still empty when Send returns, since a posted key waits in the queue until the pump.
    EXPECT_TRUE(received.empty());
    Win::PumpMessages();
    EXPECT_EQ(Received(Win::WM_KEYUP), 1u);

    // Without levels nothing leaves the host.
    received.clear();
    host_->SetUnhandledKeyForwarding(0, false);
    Send(Win::WM_KEYDOWN, 'Q', 0);
    // Pumped before the check, so that a key wrongly posted would show up as well as one wrongly
    // sent.
    Win::PumpMessages();
    EXPECT_TRUE(received.empty());
}

TEST_F(HostWindowProcedureTest, KeysReachTheFrameAsTheirKeyCodesAndFullCharacters)
{
    OpenInParent();
    struct Case {
        const char* what;
        uint32_t message;
        Win::WPARAM wParam;
        Win::LPARAM lParam;
        uint32_t key;
    };
    // In a key message, bit 24 of lParam marks an extended key, which is all that tells the
    // keypad's Enter from the main one, and bit 29 says that Alt is held. 0x0416 does not fit in a
    // byte: cut to eight bits it would arrive as 0x16.
    const Case cases[] = {
        {"keypad Enter", Win::WM_KEYDOWN, Win::VK_RETURN, Win::LPARAM{1} << 24, HostWindowWindows::kKeypadEnter},
        {"Enter", Win::WM_KEYDOWN, Win::VK_RETURN, 0, 13},
        {"Cyrillic Zhe", Win::WM_CHAR, 0x0416, 0, 0x416},
        {"a character keeps bit 24 as it is", Win::WM_CHAR, '\r', Win::LPARAM{1} << 24, 13},
        {"Alt+F", Win::WM_SYSKEYDOWN, 'F', Win::LPARAM{1} << 29, 'F'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root_->keys.clear();
        // The root takes keys by default, so the answer is 0 and nothing is left over for the
        // parent.
        EXPECT_EQ(Send(c.message, c.wParam, c.lParam), 0);
        EXPECT_EQ(root_->keys, std::vector<uint32_t>{c.key});
    }
}

TEST_F(HostWindowProcedureTest, MouseMessagesReachTheFrameAtTheirClientPoints)
{
    OpenInParent();
    Win::POINT origin{0, 0};
    // Wheel messages carry screen coordinates while button messages carry client ones, so the
    // wheel cases add this origin and expect it to be taken off again.
    ASSERT_TRUE(Win::ClientToScreen(host_->GetNativeHandle(), &origin));
    struct Case {
        uint32_t message;
        Win::WPARAM wParam;
        Win::LPARAM lParam;
        uint32_t kind;
        Point point;
        float dy;
    };
    // The wheel's turn is the signed high word of wParam: 0xFF88 is 65416, and less 65536 that is
    // -120. The point -3 checks in the same way that coordinates are read as signed words.
    const Case cases[] = {
        {Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, Win::MAKELPARAM(10, 12), UI::Frame::kLeftDown, Point(10, 12), 0},
        {Win::WM_RBUTTONDBLCLK, Win::MK_RBUTTON, Win::MAKELPARAM(-3, 7), UI::Frame::kRightDoubleClick, Point(-3, 7), 0},
        {Win::WM_MOUSEWHEEL, Win::WPARAM{120} << 16, Win::MAKELPARAM(origin.x + 40, origin.y + 30),
         UI::Frame::kMouseWheel, Point(40, 30), 120},
        {Win::WM_MOUSEWHEEL, Win::WPARAM{0xFF88} << 16, Win::MAKELPARAM(origin.x + 5, origin.y + 6),
         UI::Frame::kMouseWheel, Point(5, 6), -120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        frame_->events.clear();
        Send(c.message, c.wParam, c.lParam);
        // Fatal on purpose, as the lines below read the first event; it also catches a message
        // that is delivered twice.
        ASSERT_EQ(frame_->events.size(), 1u);
        EXPECT_EQ(frame_->events[0].kind, c.kind);
        EXPECT_EQ(frame_->events[0].point, c.point);
        EXPECT_EQ(frame_->events[0].dy, c.dy);
        EXPECT_EQ(frame_->events[0].dx, 0.0f);
    }
}

TEST_F(HostWindowProcedureTest, TheFirstMoveTracksTheMouseUntilItLeaves)
{
    OpenInParent();
    const Win::HWND handle = host_->GetNativeHandle();
    Win::RECT screen;
    ASSERT_TRUE(Win::GetWindowRect(handle, &screen));
    // Moves the cursor to the place that the message reports, so that tracking starts with the
    // cursor over the window.
    Win::SetCursorPos(screen.left + 5, screen.top + 5);
    Send(Win::WM_MOUSEMOVE, 0, Win::MAKELPARAM(5, 5));
    EXPECT_TRUE(frame_->GetInput().IsMouseInside());
    EXPECT_EQ(Win::GetMouseTracked(), handle);
    // Off the window: one WM_MOUSELEAVE, and the frame's mouse is out.
    Win::SetCursorPos(screen.right + 50, screen.bottom + 50);
    // Tracking ends as soon as the cursor is off the window, but the frame learns of it only when
    // the pump delivers the leave message.
    EXPECT_EQ(Win::GetMouseTracked(), nullptr);
    Win::PumpMessages();
    EXPECT_FALSE(frame_->GetInput().IsMouseInside());
    // A second leave for a mouse already out changes nothing.
    Send(Win::WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(frame_->GetInput().IsMouseInside());
}

TEST_F(HostWindowProcedureTest, PaintPresentsTheUpdateRegionAndAnEmptyOneNothing)
{
    host_->OpenAt(
        nullptr, nullptr, "Editor", Rect(0, 99, 0, 79), true,
        [] {
            HostWindowOptions options;
            options.popup = true;
            return options;
        }(),
        false);
    const Win::HWND handle = host_->GetNativeHandle();
    // Sent by hand while nothing is invalid, so the handler meets an empty update region.
    EXPECT_EQ(Send(Win::WM_PAINT, 0, 0), 0);
    EXPECT_EQ(host_->GetPresentedImage(), nullptr) << "an empty region presented";
    frame_->SetPaintEnabled(true);
    frame_->SetBackground(0xFF112233u, true);
    Win::PostMessageW(handle, HostWindowWindows::GetCanvasUpdateMessage(), 0, 0);
    Win::PumpMessages();
    ASSERT_NE(host_->GetPresentedImage(), nullptr);
    // A Win::RECT is left, top, right, bottom with the last two excluded, unlike Rect: this one
    // covers 6 x 6 pixels.
    const Win::RECT part{2, 3, 8, 9};
    ASSERT_TRUE(Win::InvalidateRect(handle, &part, false));
    // WM_PAINT comes once the queue is empty and leaves the window valid.
    EXPECT_GE(Win::PumpMessages(), 1u);
    EXPECT_FALSE(Win::GetUpdateRect(handle, nullptr, false));
    // A paint handler that left the region invalid would be sent WM_PAINT again and again; zero
    // messages shows that the window has settled.
    EXPECT_EQ(Win::PumpMessages(), 0u);
}

TEST_F(HostWindowProcedureTest, MinimisingKeepsTheFrameSizeAndLimitsSetOnlyTheirFields)
{
    host_->OpenAt(nullptr, nullptr, "Editor", Rect(100, 499, 100, 399), true, Options(), false);
    // Windows reports a client size of zero for a minimised window, and the frame must not take
    // that over.
    const Rect before = frame_->GetRect();
    host_->Minimize();
    EXPECT_TRUE(Win::IsIconic(host_->GetNativeHandle()));
    EXPECT_EQ(frame_->GetRect(), before);
    host_->Restore();
    EXPECT_EQ(frame_->GetRect(), before);

    Win::MINMAXINFO info;
    // The -1 serves as a mark: a field that still holds it afterwards was not written by the host.
    info.ptMinTrackSize = Win::POINT{-1, -1};
    info.ptMaxTrackSize = Win::POINT{-1, -1};
    EXPECT_EQ(Send(Win::WM_GETMINMAXINFO, 0, reinterpret_cast<Win::LPARAM>(&info)), 0);
    EXPECT_EQ(info.ptMinTrackSize, (Win::POINT{-1, -1})) << "no limit set";
    UI::Native::HostWindow::SizeLimits limits;
    limits.minWidth = 200;
    host_->SetSizeLimits(limits);
    Send(Win::WM_GETMINMAXINFO, 0, reinterpret_cast<Win::LPARAM>(&info));
    // Limits are for the client area but the message wants the outer size, so the 200 (100 to 299)
    // is converted with the window's own options. The height given here plays no part, as only the
    // width is compared.
    const Rect outer = UI::Native::PlatformSupportFactoryImpl::Get().ClientToWindowRect(Rect(100, 299, 100, 599), false,
                                                                                        Options(), "");
    EXPECT_EQ(info.ptMinTrackSize, (Win::POINT{static_cast<int32_t>(outer.Width()), -1}));
    EXPECT_EQ(info.ptMaxTrackSize, (Win::POINT{-1, -1}));
}

TEST_F(HostWindowProcedureTest, FixedAnswersAndMessagesWithoutAHost)
{
    OpenInParent();
    // Asks a dialog manager to leave every key, Tab and the arrows included, to this window.
    EXPECT_EQ(Send(Win::WM_GETDLGCODE, 0, 0), Win::DLGC_WANTALLKEYS);
    // Non-zero tells Windows that the background is dealt with, so it is not erased before
    // painting.
    EXPECT_EQ(Send(Win::WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(Send(Win::WM_TIMER, 0, 0), 1);
    // Without its host (as after destruction), the window is the platform's: its close destroys it.
    const Win::HWND handle = host_->GetNativeHandle();
    // The window procedure finds its host through this slot; with zero in it, messages get the
    // default handling.
    Win::SetWindowLongPtrW(handle, Win::GWLP_USERDATA, 0);
    EXPECT_EQ(Win::SendMessageW(handle, Win::WM_KEYDOWN, 'Q', 0), 0);
    EXPECT_TRUE(root_->keys.empty());
    // Put back before the fixture destroys the host, so that the window's last messages find it
    // again.
    Win::SetWindowLongPtrW(handle, Win::GWLP_USERDATA, reinterpret_cast<intptr_t>(host_.get()));
}

TEST_F(HostWindowProcedureTest, CaptionsStayActiveWhileAComboPopupOfTheCanvasHasTheActivation)
{
    host_->OpenAt(nullptr, nullptr, "Editor", Rect(0, 299, 0, 199), false, Options(), false);
    const Win::HWND editor = host_->GetNativeHandle();
    // The list of a combo box of the editor, in a frame and host window of its own.
    auto list = std::unique_ptr<HostWindowWindows>(static_cast<HostWindowWindows*>(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "List", nullptr, nullptr)));
    auto* combo = new UI::ComboBox(frame_, root_, "Mode ComboBox");
    combo->SetItemNames({String("Stereo"), String("Mono")});
    auto* popup = new UI::ComboBoxPopup(list.get(), combo);
    list->GetFrame()->SetRootWindow(popup);
    HostWindowOptions popupOptions;
    popupOptions.popup = true;
    // Starts at row 200, right below the editor's rows 0 to 199, with the editor's handle passed
    // second and no parent.
    list->OpenAt(nullptr, editor, "List", Rect(0, 79, 200, 240), false, popupOptions, false);
    const Win::HWND listWindow = list->GetNativeHandle();
    ASSERT_NE(listWindow, nullptr);

    // Each step starts from the captions that the one before left, so their order matters.
    // Activating the list straight after the editor keeps both captions active, while activating
    // it from outside lights only its own.
    struct Step {
        Win::HWND activate;
        bool editorActive;
        bool listActive;
    };
    // The parent stands for a window outside the editor.
    const Step steps[] = {
        {editor, true, false},     {listWindow, true, true}, {parent_, false, false},
        {listWindow, false, true}, {editor, true, false},    {listWindow, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.activate == editor ? "editor" : step.activate == listWindow ? "list" : "outside");
        Win::SetActiveWindow(step.activate);
        EXPECT_EQ(Win::IsCaptionActive(editor), step.editorActive);
        EXPECT_EQ(Win::IsCaptionActive(listWindow), step.listActive);
    }
    // The editor's own resynchronisation reaches the caption as a plain deactivation.
    Win::SendMessageW(editor, Win::WM_NCACTIVATE, 0, -1);
    EXPECT_FALSE(Win::IsCaptionActive(editor));
    // wParam 0 asks for an inactive caption and lParam names the list window. The caption was
    // inactive just before, so it can be active now only if the host turns the request into an
    // activation.
    Win::SendMessageW(editor, Win::WM_NCACTIVATE, 0, reinterpret_cast<Win::LPARAM>(listWindow));
    EXPECT_TRUE(Win::IsCaptionActive(editor)) << "the popup taking the activation keeps it";
    // The list goes while the editor still exists, because its popup was built on the editor's
    // combo box.
    list.reset();
}

}  // namespace
