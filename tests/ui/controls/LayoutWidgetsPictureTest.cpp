/*
 * Runs a film strip, a hyperlink and a resize handle in real host windows and checks the pixels
 * they leave behind. A layout held in memory supplies the first two; the handle and a tab are
 * added in code once it is loaded. Time comes from a manual clock, so each step advances it, fires
 * due timers and lets painting finish before anything is read. The first fixture posts window
 * messages and reads the presented image; the second repeats the main steps through an X server,
 * with input sent by another client. A recorder collects clicks, opened addresses and drag offsets
 * for both.
 */
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "platform/system/Shell.h"
#include "platform/system/TickCount.h"
#include "platform/win/Cursor.h"
#include "platform/win/TimerQueue.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/MemoryArchive.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11EditorFixture.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/FilmStripAnimationLoop.h"
#include "ui/controls/Hyperlink.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/ResizeButton.h"
#include "ui/controls/Tab.h"
#include "ui/core/FontDescription.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/graphics/Image.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

// The catalogue's small widgets as a layout builds them inside a host window: a busy indicator's
// film strip ticking on a stepped clock, a hyperlink whose click reaches the shell's opener, and
// the editor's resize handle dragged by posted input, with the pixels read back.
namespace {

using UI::Point;
using UI::Rect;

// The colours carry full alpha because the pixel reader for the presented image forces alpha to FF
// before comparing.
constexpr uint32_t kBackground = 0xFF13161Au;
constexpr uint32_t kStripColor = 0xFFF0A040u;
constexpr const char* kUrl = "https://example.com/manual";

// The value goes into the XML as it is, without escaping, so callers must not pass quotes,
// ampersands or angle brackets.
std::string Property(const char* name, const char* type, const std::string& value)
{
    return std::string("<Property Name=\"") + name + "\" Type=\"" + type + "\" Value=\"" + value + "\" />";
}

std::string Layout()
{
    // Both widgets ask for 10 x 10. The strip is expected to replace that with the size of one
    // frame, which is why the test looks for a width of 24.
    return "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
           "<NewChild Name=\"Busy\" Type=\"FilmStripAnimationLoop\" X=\"20\" Y=\"20\" Width=\"10\" Height=\"10\">" +
           Property("Num Frames", "UInt", "8") + Property("Animation FPS", "Float", "10") +
           Property("Film Strip", "Image", "UI/png/Busy_FilmStrip.png") +
           "</NewChild>"
           "<NewChild Name=\"Link\" Type=\"Hyperlink\" X=\"20\" Y=\"60\" Width=\"10\" Height=\"10\">" +
           Property("Text", "String", "Read the manual") + Property("Text Color", "Color", "40A0F0") +
           Property("URL", "String", kUrl) + "</NewChild></QxCanvasLayout-1>\n";
}

// The position of frame k's lit dot inside a 24 x 24 frame: on a ring of radius 8 from the top,
// clockwise.
Point LitDot(int frame)
{
    // The centre is (12, 12). Diagonal dots lie about 8 * 0.707 = 5.7 away on each axis, rounded
    // to 6, so frame 1 is at (18, 6). Frame numbers past 7 wrap round.
    const Point dots[] = {{12, 4}, {18, 6}, {20, 12}, {18, 18}, {12, 20}, {6, 18}, {4, 12}, {6, 6}};
    return dots[frame % 8];
}

// Everything a layout needs before it can load: registered types, the archive holding the layout
// text, and a font. Both fixtures share it.
struct WidgetModel {
    WidgetModel()
    {
        UI::RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
        canvas.SetResourceArchive(archive.archive);
        canvas.CreateFont(0, UI::FontDescription("Arial", 13.0f));
    }

    // The key is the canvas's folder plus the layout name and extension, so LoadLayout("Widgets")
    // finds this entry. Declared before the canvas, the archive also outlives it.
    TestSupport::MemoryArchive archive{{{"UI/Layouts/Widgets.layout", Layout()}}};
    UI::Canvas canvas{"UI/Layouts"};
};

// The loaded layout's windows and the ones code adds: the resize handle in the bottom right
// corner and a selected tab.
struct Widgets {
    UI::FilmStripAnimationLoop* busy = nullptr;
    UI::Hyperlink* link = nullptr;
    UI::ResizeButton* resize = nullptr;
    UI::Tab* tab = nullptr;

    // Must run after the layout is loaded, because the first two windows are looked up by name
    // among main's children.
    Widgets(UI::Frame* frame, UI::Window& main)
    {
        // dynamic_cast gives null both for a missing child and for one of another type, so
        // Complete catches either case.
        busy = dynamic_cast<UI::FilmStripAnimationLoop*>(main.FindChild("Busy"));
        link = dynamic_cast<UI::Hyperlink*>(main.FindChild("Link"));
        resize = new UI::ResizeButton(frame, &main, "Resize Indicator", "UI/png/resize_handle.png",
                                      "UI/png/resize_handle_hover.png");
        // The handle's size is read from the handle itself, so it touches the bottom right corner
        // whatever the size of its picture.
        resize->SetPosition(main.GetWidth() - resize->GetWidth(), main.GetHeight() - resize->GetHeight());
        tab = new UI::Tab(frame, &main, "Tab General", "General");
        tab->SetBounds(120, 20, 80, 24);
        tab->SetIntProperty(UI::Tab::kCaptionXOffset, 12);
        tab->SetIntProperty(UI::Tab::kCaptionYOffset, 4);
        tab->SetSelected(true);
    }
    bool Complete() const { return busy != nullptr && link != nullptr; }
};

// Replaces the process-wide program launcher for its lifetime, so a click on the link is noted
// down and starts no program.
struct Recorder {
    std::vector<std::string> opened;
    std::vector<Point> drags;
    int clicks = 0;
    Trackable tracker;
    // Last among the members, so the vectors exist before the launcher can be called. The lambda
    // holds this object's address, so a Recorder must stay where it was made.
    Win::ProgramLauncher previous =
        Win::SetProgramLauncher([this](const std::string&, const std::vector<std::string>& arguments) {
            // A launch without arguments is stored as an empty string, so it still counts as an
            // entry and shows up in the comparison.
            opened.push_back(arguments.empty() ? std::string() : arguments[0]);
            return true;
        });
    // Puts the earlier launcher back before the members that the lambda uses are destroyed.
    ~Recorder() { Win::SetProgramLauncher(previous); }
    void Watch(const Widgets& w)
    {
        w.link->Clicked.Connect(tracker, [this] { ++clicks; });
        w.resize->GetDragSignal().Connect(tracker, [this](Point offset) { drags.push_back(offset); });
    }
};

class LayoutWidgetsPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
        // Eight frames of 24 x 24 side by side make 192 x 24. The dot positions and the expected
        // widget width depend on this.
        ASSERT_EQ(UI::Image::Create("UI/png/Busy_FilmStrip.png")->GetSize1x(), UI::Size(192, 24));
        Win::ResetInputState();
        host_ = TestSupport::OpenPopupHostWindow(model_.canvas, settings_, Rect(0, 239, 0, 119), 1, kBackground);
        main_ = std::make_unique<UI::Window>(host_->GetFrame(), nullptr, "Main");
        main_->SetBounds(0, 0, 240, 120);
        Win::PumpMessages();
    }
    void TearDown() override
    {
        // The main window lives in the host's frame, so it goes first; the last pump handles
        // messages left over from closing the host.
        main_.reset();
        host_.reset();
        Win::PumpMessages();
    }
    void Step(uint32_t milliseconds)
    {
        // The order matters: timers compare against the advanced clock, and the repaint they ask
        // for happens only when messages are pumped.
        clock_.Advance(milliseconds);
        Win::FlushTimerQueue();
        Win::PumpMessages();
    }
    void Post(uint32_t message, Win::WPARAM wParam, const UI::Window& window, int32_t dx, int32_t dy)
    {
        // Offsets are relative to the widget and are turned into host coordinates here. They may
        // be negative, as in a drag that leaves the handle.
        const Point p = window.GetFramePosition();
        Win::PostMessageW(host_->GetNativeHandle(), message, wParam, Win::MAKELPARAM(p.x + dx, p.y + dy));
        Win::PumpMessages();
    }
    uint32_t PresentedIn(const UI::Window& window, int32_t dx, int32_t dy) const
    {
        const UI::Native::DIBSection* image = host_->GetPresentedImage();
        const Point p = window.GetFramePosition();
        // Stride counts pixels here, not bytes. There is no range check, so the point must lie
        // inside the presented image.
        return image->pixels[(p.y + dy) * image->stride + (p.x + dx)] | 0xFF000000u;
    }

    // The clock and its installation come before the model and host, so timers started by those
    // run on manual time, and the clock is still in place when they are destroyed.
    TestSupport::ManualTickCount clock_{5000};
    Win::ScopedTickClock installed_{clock_};
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/LayoutWidgetsPicture", registry_};
    WidgetModel model_;
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    std::unique_ptr<UI::Window> main_;
};

TEST_F(LayoutWidgetsPicture, TheStripTicksTheLinkOpensAndTheHandleDrags)
{
    ASSERT_TRUE(main_->LoadLayout("Widgets"));
    const Widgets w(host_->GetFrame(), *main_);
    ASSERT_TRUE(w.Complete());
    Recorder recorder;
    recorder.Watch(w);
    EXPECT_EQ(w.busy->GetWidth(), 24) << "one frame of eight";
    // At 10 frames a second a frame lasts 100 ms, so the 50 ms timer ticks twice per frame.
    EXPECT_EQ(w.busy->GetTimerInterval(), 50u);
    Win::PumpMessages();
    EXPECT_EQ(PresentedIn(*w.busy, LitDot(0).x, LitDot(0).y), kStripColor);

    // Ten ticks of 50 ms at 10 frames a second: frame 5.
    for (int i = 0; i < 11; ++i)
        Step(50);
    // Eleven steps make 550 ms, or 500 ms counted from the first tick; at 100 ms per frame both
    // fall in frame 5.
    EXPECT_EQ(w.busy->GetFrameIndex(), 5u);
    EXPECT_EQ(PresentedIn(*w.busy, LitDot(5).x, LitDot(5).y), kStripColor);
    // The first dot must be gone too, or frames would be drawn over each other without clearing.
    EXPECT_NE(PresentedIn(*w.busy, LitDot(0).x, LitDot(0).y), kStripColor);

    // The link under the pointer shows the hand; a click opens the manual.
    Post(Win::WM_MOUSEMOVE, 0, *w.link, 5, 5);
    EXPECT_EQ(Win::GetCursor(), Win::LoadCursorA(nullptr, Win::IDC_HAND));
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, *w.link, 5, 5);
    // Released one pixel away from the press: such a small move must still count as a click.
    Post(Win::WM_LBUTTONUP, 0, *w.link, 6, 5);
    EXPECT_EQ(recorder.clicks, 1);
    // Comparing the whole vector also proves that the address was opened just once.
    EXPECT_EQ(recorder.opened, std::vector<std::string>{kUrl});
    EXPECT_EQ(w.link->GetLinkColor(), 0xFF40A0F0u) << "the layout's colour";

    // The resize handle, pressed and dragged up and to the left.
    Post(Win::WM_MOUSEMOVE, 0, *w.resize, 8, 8);
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, *w.resize, 8, 8);
    EXPECT_TRUE(w.resize->GetResizingParam().GetValue());
    Post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, *w.resize, -2, 3);
    Post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, *w.resize, -12, -4);
    Post(Win::WM_LBUTTONUP, 0, *w.resize, -12, -4);
    // Offsets are measured from the press point (8, 8), not from the previous move: (-2 - 8, 3 -
    // 8) = (-10, -5), then (-12 - 8, -4 - 8) = (-20, -12). The release at the same place adds no
    // third entry.
    EXPECT_EQ(recorder.drags, (std::vector<Point>{Point(-10, -5), Point(-20, -12)}));
    EXPECT_FALSE(w.resize->GetResizingParam().GetValue());

    Win::PumpMessages();
    // The grip's ridges reach the handle's bottom right corner; its top left stays clear.
    EXPECT_NE(PresentedIn(*w.resize, 13, 13), kBackground);
    EXPECT_EQ(PresentedIn(*w.resize, 1, 1), kBackground);
    const std::filesystem::path png = TestSupport::PictureFolder() / "layout-widgets.png";
    // The call returns an error value if writing fails, so an empty optional means the picture was
    // written.
    ASSERT_EQ(host_->WritePresentedImage(String(png.string())), std::nullopt);
    std::cout << "picture: " << png.string() << "\n";
}

// Under an X server: the same widgets in a host's X11 window; the strip ticks on the stepped
// clock and a second client hovers the link and drags the handle.
class X11LayoutWidgets : public TestSupport::X11EditorFixture {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body doesn't run, so the members left null
        // here are never used by it.
        if (!Start(400, 200))
            GTEST_SKIP() << "no X display";
        frame_ = new UI::Frame(&model_.canvas, Point(0, 0), Rect(0, 239, 0, 119));
        MakeHost(model_.canvas, kBackground, frame_);
        main_ = new UI::Window(frame_, nullptr, "Main");
        main_->SetBounds(0, 0, 240, 120);
        // The layout is loaded before the window becomes the frame's root and before the host is
        // shown, so the first picture already holds the widgets.
        ASSERT_TRUE(main_->LoadLayout("Widgets"));
        frame_->SetRootWindow(main_);
        widgets_ = std::make_unique<Widgets>(frame_, *main_);
        x_ = TestSupport::ShowInX11Parent(*host_, parent_, Rect(0, 239, 0, 119));
        // Events are sent to this window id, so without one the test can't go on.
        ASSERT_NE(x_, 0u);
        TestSupport::SettleX11(2);
    }
    void Step(uint32_t milliseconds)
    {
        // Same order as on the message queue, but the wait at the end also gives the X server time
        // to receive the drawing.
        clock_.Advance(milliseconds);
        Win::FlushTimerQueue();
        TestSupport::SettleX11(2);
    }
    uint32_t PixelIn(const UI::Window& window, int dx, int dy) const
    {
        const Point p = window.GetFramePosition();
        return Pixel(Point(p.x + dx, p.y + dy));
    }
    void Move(const UI::Window& window, int dx, int dy)
    {
        const Point p = window.GetFramePosition();
        // The event goes through the server, so the wait is needed before its effect can be
        // checked.
        X11Client::SendMotion(x_, p.x + dx, p.y + dy);
        TestSupport::SettleX11(2);
    }
    void Button(const UI::Window& window, int dx, int dy, bool down)
    {
        const Point p = window.GetFramePosition();
        X11Client::SendButton(x_, down, 1, p.x + dx, p.y + dy, 0, 0);
        TestSupport::SettleX11(2);
    }

    TestSupport::ManualTickCount clock_{5000};
    Win::ScopedTickClock installed_{clock_};
    WidgetModel model_;
    UI::Frame* frame_ = nullptr;
    UI::Window* main_ = nullptr;
    std::unique_ptr<Widgets> widgets_;
};

TEST_F(X11LayoutWidgets, TheStripTicksAndTheHandleFollowsASecondClient)
{
    const Widgets& w = *widgets_;
    ASSERT_TRUE(w.Complete());
    Recorder recorder;
    recorder.Watch(w);
    EXPECT_EQ(PixelIn(*w.busy, LitDot(0).x, LitDot(0).y), kStripColor);
    for (int i = 0; i < 7; ++i)
        Step(50);
    // Seven steps make 350 ms, or 300 ms from the first tick: frame 3 by either count.
    EXPECT_EQ(w.busy->GetFrameIndex(), 3u);
    EXPECT_EQ(PixelIn(*w.busy, LitDot(3).x, LitDot(3).y), kStripColor) << "the server shows frame 3";

    Move(*w.link, 5, 5);
    EXPECT_EQ(Win::GetCursor(), Win::LoadCursorA(nullptr, Win::IDC_HAND)) << "the hand over the link";
    Button(*w.link, 5, 5, true);
    Button(*w.link, 5, 5, false);
    EXPECT_EQ(recorder.opened, std::vector<std::string>{kUrl});

    Move(*w.resize, 8, 8);
    Button(*w.resize, 8, 8, true);
    Move(*w.resize, -22, -17);
    Button(*w.resize, -22, -17, false);
    // Guards the call to back() below, which is undefined on an empty vector.
    ASSERT_FALSE(recorder.drags.empty());
    // From the press at (8, 8) to (-22, -17) is (-30, -25). Only the last offset is compared, so
    // extra motion reports on the way don't matter.
    EXPECT_EQ(recorder.drags.back(), Point(-30, -25));
    EXPECT_FALSE(w.resize->GetResizingParam().GetValue());
}

}  // namespace
