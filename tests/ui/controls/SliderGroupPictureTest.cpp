/*
 * Builds a small editor from layout text, with a vertical slider group and a scrub text bound to
 * one float parameter, and drives it through a live host window. Input goes in as posted window
 * messages or as events from a second X client; results are read back from the parameter's value
 * and gesture counts, the widgets' texts and the pixels shown. Both fixtures share the Editor
 * helper, whose Build must succeed before its widget pointers may be used. Steps inside a test go
 * on from the value the step before left, so their order matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "QxBase/Util/Clipboard.h"
#include "QxBase/Util/ConfigFile.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/ScratchFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/LayoutPictureSupport.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/Menu.h"
#include "ui/controls/ScrubText.h"
#include "ui/controls/SimpleSliderGroup.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

// The slider group as the product reaches it: a layout's vertical simple slider group and a scrub
// text bound by key path to one float parameter inside a host window, driven by the window
// messages of a user's drags, wheel, keys and right click, and seen in the presented image.
namespace {

using UI::Point;
using UI::Rect;

constexpr uint32_t kBackground = 0xFFC8D0D8u;
constexpr uint32_t kTrack = 0xFF888888u;
constexpr uint32_t kHandle = 0xFFAAAAAAu;

// Both widgets name the key path "dsp.Width", so a change made through one must show in the other.
// The two readout decimals also set the step size: a plain key press or wheel notch moves the
// value by 10^(1-2) = 0.1.
const char* const kLayout =
    "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
    "<NewChild Name=\"Width\" Type=\"SimpleSliderGroup Vertical\" X=\"60\" Y=\"40\" Width=\"41\" Height=\"100\">"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Width\" />"
    "<Property Name=\"Label\" Type=\"String\" Value=\"Width\" />"
    "<Property Name=\"Num Readout Decimals\" Type=\"UInt\" Value=\"2\" />"
    "</NewChild>\n"
    "<NewChild Name=\"Width Scrub\" Type=\"ScrubText\" X=\"160\" Y=\"80\" Width=\"60\" Height=\"16\">"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Width\" />"
    "</NewChild>\n"
    "</QxCanvasLayout-1>\n";

// The host's side of the parameter: it sees a begin and an end around each gesture.
class RecordingParam : public Controller::FloatParamMemory {
public:
    // Starting at 0.5 in the range 0 to 1 puts the handle in mid-track, which leaves room to drag
    // it 34 pixels down and to find bare track above it.
    RecordingParam() : Controller::FloatParamMemory(0.5f, value_range<float>(0.0f, 1.0f)) {}
    void OnBeginChange() override { ++begins; }
    void OnEndChange() override { ++ends; }
    int begins = 0;
    int ends = 0;
};

// The editor's window tree: a root that loads the layout, and the frame's shared menu.
struct Editor {
    Controller::KeyValueCodingMap dsp;
    RecordingParam width;
    UI::Window* root = nullptr;
    UI::SimpleSliderGroup* group = nullptr;
    UI::ScrubText* scrub = nullptr;
    UI::Menu* menu = nullptr;

    // The key path root and the widget types go onto the canvas before the layout is loaded,
    // because the layout text refers to both. A failed load returns early and leaves group, scrub
    // and menu null.
    bool Build(UI::Frame& frame, const TestSupport::ScratchFolder& folder)
    {
        UI::Canvas& canvas = *frame.GetCanvas();
        TestSupport::BindDspRoot(canvas, dsp, {{"Width", &width}});
        UI::RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
        root = new UI::Window(&frame, nullptr, "Main");
        frame.SetRootWindow(root);
        if (!TestSupport::LoadLayoutText(frame, *root, folder, "UI/Layout/Width.layout", kLayout))
            return false;
        // A missing child and a child of another type both end as null here, and the check at the
        // end turns either into a failed build.
        group = dynamic_cast<UI::SimpleSliderGroup*>(root->FindChild("Width"));
        scrub = dynamic_cast<UI::ScrubText*>(root->FindChild("Width Scrub"));
        menu = new UI::Menu(&frame, nullptr, "Shared Context Menu");
        frame.SetSharedContextMenu(menu);
        // Comparing addresses proves that the key path led both widgets to this very parameter;
        // equal values alone would not.
        return group != nullptr && scrub != nullptr && group->GetParam() == &width && scrub->GetParam() == &width;
    }
    // The handle's centre in frame coordinates.
    Point HandleCentre() const
    {
        // The handle rectangle is relative to the slider, so the slider's frame position is added.
        // Rectangle ends are inclusive: a handle from y 50 to 64 is 15 pixels tall and has its
        // centre at 57.
        const UI::Slider& slider = *group->GetSlider();
        const Rect handle = slider.GetHandleRect();
        return slider.GetFramePosition() + Point((handle.x1 + handle.x2) / 2, (handle.y1 + handle.y2) / 2);
    }
    String Readout() const { return group->GetSlider()->GetReadout()->GetText(); }
};

class SliderGroupPicture : public ::testing::Test {
protected:
    // The build result is stored instead of asserted because googletest's fatal assertions cannot
    // be used in a constructor; the test asserts built_ first. The final pump lets the window
    // handle its pending messages before a pixel is read.
    SliderGroupPicture()
    {
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 299, 0, 199), 1, kBackground);
        built_ = editor_.Build(*host_->GetFrame(), folder_);
        Win::PumpMessages();
    }
    ~SliderGroupPicture() override
    {
        // host_ is declared before editor_, so member order alone would destroy the parameter
        // first. Closing the host by hand keeps the parameter alive while the window goes away,
        // and the pump then handles what is left in the queue.
        host_.reset();
        Win::PumpMessages();
    }
    uint32_t Presented(const Point& p) const { return TestSupport::PresentedPixel(*host_, p.x, p.y); }
    // Posting and then pumping means the message has been handled by the time this returns, so a
    // test can check the outcome on its next line.
    void Post(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
    {
        Win::PostMessageW(host_->GetNativeHandle(), message, wParam, lParam);
        Win::PumpMessages();
    }
    static Win::LPARAM At(const Point& p) { return Win::MAKELPARAM(p.x, p.y); }
    // A wheel message carries screen coordinates, unlike button and move messages, which carry
    // client ones. With the client area at (100, 50) on the screen, the point (80, 120) becomes
    // (180, 170).
    Win::LPARAM ScreenPoint(const Point& p) const
    {
        Win::POINT origin{0, 0};
        Win::ClientToScreen(host_->GetNativeHandle(), &origin);
        return Win::MAKELPARAM(origin.x + p.x, origin.y + p.y);
    }

    // Declaration order counts: settings_ is built from registry_, and host_ is opened on canvas_
    // and settings_, so they have to exist before it.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/SliderGroupPicture", registry_};
    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    Editor editor_;
    bool built_ = false;
};

TEST_F(SliderGroupPicture, DragsWheelKeysAndTheSharedMenuMoveTheParameter)
{
    ASSERT_TRUE(built_);
    ASSERT_NE(host_->GetPresentedImage(), nullptr) << "headless: the window's recorded image";
    UI::SimpleSliderGroup& group = *editor_.group;
    RecordingParam& width = editor_.width;
    EXPECT_EQ(editor_.Readout(), String("0.50"));
    EXPECT_EQ(editor_.scrub->GetShownText(), String("0.50"));
    const Point start = editor_.HandleCentre();
    EXPECT_EQ(Presented(start), kHandle);
    // Twenty pixels up is well past the handle, which reaches 7 pixels from its centre.
    EXPECT_EQ(Presented(start + Point(0, -20)), kTrack);

    // A right click on the handle opens the shared menu; its "Copy" row puts the value out.
    Post(Win::WM_RBUTTONDOWN, Win::MK_RBUTTON, At(start));
    Post(Win::WM_RBUTTONUP, 0, At(start + Point(1, 1)));
    UI::Menu& menu = *editor_.menu;
    ASSERT_TRUE(menu.IsVisible());
    ASSERT_EQ(menu.GetItems().size(), 2u) << "Copy and Edit: the clipboard holds no number";
    // The row's rectangle is relative to the menu and is moved into frame coordinates for the
    // click. The press alone runs the command and closes the menu; no release is posted.
    const Rect copyRow = menu.GetItems()[0].rect.Translated(menu.GetFramePosition());
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, At(Point(copyRow.x1 + 10, (copyRow.y1 + copyRow.y2) / 2)));
    EXPECT_FALSE(menu.IsVisible());
    // The copied text has five decimals, although the readout shows two.
    EXPECT_EQ(Util::GetClipboardText(nullptr, 1000), String("0.50000"));
    EXPECT_EQ(width.GetValue(), 0.5f);

    // A handle drag of 34 pixels down: one gesture, and the handle and both texts follow.
    width.begins = width.ends = 0;
    // Two moves are sent so that a gesture opened per move would show up as a second begin.
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, At(start));
    Post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, At(start + Point(0, 17)));
    Post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, At(start + Point(0, 34)));
    Post(Win::WM_LBUTTONUP, 0, At(start + Point(0, 34)));
    EXPECT_EQ(width.begins, 1);
    EXPECT_EQ(width.ends, 1);
    EXPECT_LT(width.GetValue(), 0.5f);
    EXPECT_EQ(editor_.HandleCentre(), start + Point(0, 34));
    EXPECT_EQ(Presented(start + Point(0, 34)), kHandle) << "the handle moved in the picture";
    EXPECT_EQ(Presented(start + Point(0, -10)), kTrack);
    // The expected text is formatted from the value, since the exact value depends on how pixels
    // map to positions.
    EXPECT_EQ(editor_.Readout(), String("%1").Arg(width.GetValue(), 2));
    EXPECT_EQ(editor_.scrub->GetShownText(), editor_.Readout());

    // The slider took the focus with the press: a held Up key is one gesture of steps of 0.1.
    const float dragged = width.GetValue();
    width.begins = width.ends = 0;
    Win::SetFocus(host_->GetNativeHandle());
    Win::PumpMessages();
    EXPECT_EQ(host_->GetFrame()->GetFocus().GetFocusWindow(), group.GetSlider());
    Post(Win::WM_KEYDOWN, Win::VK_UP, 0);
    // Bit 30 of lParam says the key was already down, which marks this message as an auto-repeat.
    // The first press has it clear, and the release below sets bits 30 and 31.
    Post(Win::WM_KEYDOWN, Win::VK_UP, Win::LPARAM{1} << 30);
    Post(Win::WM_KEYDOWN, Win::VK_UP, Win::LPARAM{1} << 30);
    EXPECT_EQ(width.begins, 1);
    EXPECT_EQ(width.ends, 0) << "held";
    Post(Win::WM_KEYUP, Win::VK_UP, Win::LPARAM{3} << 30);
    EXPECT_EQ(width.ends, 1);
    EXPECT_FLOAT_EQ(width.GetValue(), dragged + 0.3f);

    // A wheel notch down over the group steps by 0.1 as well.
    const float keyed = width.GetValue();
    // The wheel delta sits in the high word as a signed 16-bit number: 0x10000 - 120 is 0xFF88,
    // which reads back as -120, one notch towards the user.
    Post(Win::WM_MOUSEWHEEL, Win::WPARAM{0x10000u - 120} << 16, ScreenPoint(editor_.HandleCentre()));
    EXPECT_FLOAT_EQ(width.GetValue(), keyed - 0.1f);
    EXPECT_EQ(editor_.Readout(), String("%1").Arg(width.GetValue(), 2));
    EXPECT_EQ(editor_.scrub->GetShownText(), editor_.Readout());
    EXPECT_EQ(Presented(editor_.HandleCentre()), kHandle);

    const std::filesystem::path picture = TestSupport::PictureFolder() / "SliderGroupPicture.png";
    EXPECT_EQ(host_->WritePresentedImage(picture.string().c_str()), std::nullopt);
}

// The same editor inside an X11 parent; a second X client drags the handle and holds the Up key,
// and the pixels read back from the server follow.
class X11SliderGroup : public ::testing::Test {
protected:
    // The setup is done here and not in a constructor because skipping and fatal assertions return
    // from the function they stand in. After either, googletest does not run the test body.
    void SetUp() override
    {
        if (!parent_.Open(400, 300))
            GTEST_SKIP() << "no X display";
        host_.reset(static_cast<UI::Native::HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Main", nullptr, nullptr)));
        host_->GetFrame()->SetBackground(kBackground, true);
        host_->GetFrame()->SetPaintEnabled(true);
        // The editor is built before the window is opened inside the parent, so the layout is in
        // place when the window first appears.
        ASSERT_TRUE(editor_.Build(*host_->GetFrame(), folder_));
        host_->OpenAt(parent_.Handle(), nullptr, "Editor", Rect(0, 299, 0, 199), true, UI::Native::HostWindowOptions(),
                      false);
        x_ = Win::X11WindowOf(host_->GetNativeHandle());
        ASSERT_NE(x_, 0u);
        TestSupport::SettleX11(2);
    }
    // The top byte is filled in so that a server pixel such as 0x00AAAAAA compares equal to the
    // opaque colour constants.
    uint32_t Pixel(const Point& p) const { return X11Client::PixelAt(x_, p.x, p.y) | 0xFF000000u; }
    void Button(bool press, const Point& p) const { TestSupport::SendX11Button(*host_, x_, press, 1, p.x, p.y); }

    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    TestSupport::X11Parent parent_;
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    Editor editor_;
    X11Client::WindowId x_ = 0;
};

TEST_F(X11SliderGroup, AHandleDragAndAHeldKeyMoveTheHandleOnTheServer)
{
    const Point start = editor_.HandleCentre();
    EXPECT_EQ(Pixel(start), kHandle);

    Button(true, start);
    X11Client::SendMotion(x_, start.x, start.y + 30);
    // The motion has to be handled before the release is sent, or the checks below could see a
    // shorter drag.
    TestSupport::SettleX11(2);
    Button(false, start + Point(0, 30));
    const float dragged = editor_.width.GetValue();
    EXPECT_LT(dragged, 0.5f);
    EXPECT_EQ(editor_.HandleCentre(), start + Point(0, 30));
    EXPECT_EQ(Pixel(start + Point(0, 30)), kHandle);
    EXPECT_EQ(Pixel(start + Point(0, -10)), kTrack) << "the old place shows the track";

    // The press focused the slider; the key held down repeats.
    constexpr unsigned long kKeySymUp = 0xFF52;
    // Three presses without a release stand for a held key, and each adds 0.1.
    for (int i = 0; i < 3; ++i)
        X11Client::SendKeyPress(x_, kKeySymUp);
    TestSupport::SettleX11(3);
    EXPECT_FLOAT_EQ(editor_.width.GetValue(), dragged + 0.3f);
    const Point keyed = editor_.HandleCentre();
    EXPECT_LT(keyed.y, start.y + 30);
    EXPECT_EQ(Pixel(keyed), kHandle);
    // The counters still include the finished drag, so the difference is checked: two begins
    // against one end.
    EXPECT_EQ(editor_.width.begins - editor_.width.ends, 1) << "one gesture stays open while the key is held";
}

}  // namespace
