/*
 * Drives two film-strip knobs with mouse, key and timer input and checks the picture they produce,
 * once in a popup host window and once in an X11 window. Both fixtures prepare a canvas, build the
 * same Editor from one layout text and send input in frame coordinates. The tests read the
 * parameter values and also find out which strip frame is on show, by comparing presented pixels
 * with the strip's own. Both run on a manual clock, so the hover and release delays do not depend
 * on real time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/system/TickCount.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/TimerQueue.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/GestureCountingParam.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/SteppedTimers.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/LayoutPictureSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11EditorFixture.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/styled/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/PixmapKnob.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameInput.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/Image.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"
#include "ui/styled/VFPixmapKnob.h"
#include "ui/styled/VFSnapKnob.h"

// The knobs as the product reaches them: a layout names a "VFSnapKnob" over an enumeration and a
// "PixmapKnob" over a float, each with the film strip authored for it in the archive. A user drags,
// keys and double-clicks them in a host window, and the presented image shows the frame of each
// value.
namespace {

using UI::Point;
using UI::Rect;

// Fills the host and, in the X11 test, tells the readout's text from empty ground.
constexpr uint32_t kBackground = 0xFF1C2126u;
constexpr const char* kSnapStrip = "UI/png/Knobs/Snap Knob Strip.png";
constexpr const char* kSnapStripDisabled = "UI/png/Knobs/Snap Knob Strip Disabled.png";
constexpr const char* kKnobStrip = "UI/png/Knobs/Knob Strip.png";
// Side of one square frame. The strips stack their frames downwards, so frame n starts at row 40 *
// n.
constexpr int32_t kFrameSide = 40;

// Editor::Build looks the two widgets up by the names given here and checks their key paths. The
// filmstrip frame size has to agree with kFrameSide, or the frame search compares the wrong
// pixels.
const char* const kLayout =
    "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
    "<NewChild Name=\"Width Mode\" Type=\"VFSnapKnob\" X=\"40\" Y=\"110\" Width=\"46\" Height=\"55\">"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.WidthMode\" />"
    "<Property Name=\"Snap Knob Image\" Type=\"Image\" Value=\"UI/png/Knobs/Snap Knob Strip.png\" />"
    "<Property Name=\"Snap Knob Center Frame\" Type=\"UInt\" Value=\"4\" />"
    "<Property Name=\"Snap Knob Invert Params\" Type=\"Bool\" Value=\"true\" />"
    "<Child Name=\"Child Knob\">"
    "<Property Name=\"KnobImage Disabled\" Type=\"Image\" Value=\"UI/png/Knobs/Snap Knob Strip Disabled.png\" />"
    "<Property Name=\"Readout/Label Color\" Type=\"Color\" Value=\"0xFFE8E8E8\" />"
    "</Child>"
    "</NewChild>\n"
    "<NewChild Name=\"Drive\" Type=\"PixmapKnob\" X=\"160\" Y=\"30\" Width=\"40\" Height=\"40\">"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Drive\" />"
    "<Property Name=\"Filmstrip Image\" Type=\"Image\" Value=\"UI/png/Knobs/Knob Strip.png\" />"
    "<Property Name=\"Filmstrip Frame Size\" Type=\"Size\" Value=\"40, 40\" />"
    "<Property Name=\"Show Readout\" Type=\"Bool\" Value=\"false\" />"
    "</NewChild>\n"
    "</QxCanvasLayout-1>\n";

// Layouts name their widgets by type, so the registrations have to be in place before
// Editor::Build loads one.
void PrepareCanvas(UI::Canvas& canvas)
{
    canvas.InstallDefaultFonts();
    UI::RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
    UI::RegisterProductWindowTypes(canvas.GetWindowFactory());
}

using RecordingParam = TestSupport::GestureCountingParam;

// Keeps the two parameters together with plain pointers to the windows that show them. The
// pointers are filled by Build and nothing is deleted here.
struct Editor {
    Controller::KeyValueCodingMap dsp;
    // Index 1, Normal, is the starting choice and also the one a double click goes back to.
    Controller::EnumParamMemory widthMode{1, {"Narrow", "Normal", "Wide"}};
    // Starts at 0.25, which is also its reset value, and counts the begins and ends of gestures.
    RecordingParam drive{0.25f, {0.0f, 1.0f}};
    UI::Window* root = nullptr;
    UI::VFSnapKnob* snap = nullptr;
    UI::PixmapKnob* knob = nullptr;

    bool Build(UI::Frame& frame, const TestSupport::ScratchFolder& folder)
    {
        UI::Canvas& canvas = *frame.GetCanvas();
        // Bound before the layout loads, so that dsp.WidthMode and dsp.Drive already lead to the
        // parameters when the widgets are made.
        TestSupport::BindDspRoot(canvas, dsp, {{"WidthMode", &widthMode}, {"Drive", &drive}});
        root = new UI::Window(&frame, nullptr, "Main");
        frame.SetRootWindow(root);
        if (!TestSupport::LoadLayoutText(frame, *root, folder, "UI/Layout/Knobs.layout", kLayout))
            return false;
        snap = dynamic_cast<UI::VFSnapKnob*>(root->FindChild("Width Mode"));
        knob = dynamic_cast<UI::PixmapKnob*>(root->FindChild("Drive"));
        // Finding the widgets is not enough. The key paths must have led to these very parameters,
        // or the tests would turn the knobs and read values that never move.
        return snap != nullptr && knob != nullptr && snap->GetParam() == &widthMode && knob->GetParam() == &drive;
    }
    UI::VFPixmapKnob& Child() const { return *snap->GetKnob(); }
    // The top-left corner of the strip's frame inside each knob, in frame coordinates.
    Point SnapFrameOrigin() const { return Child().GetFramePosition() + Point(3, 0); }
    Point KnobFrameOrigin() const { return knob->GetFramePosition(); }
    // The 40-pixel strip sits in the middle of a 46-pixel child, which explains the 3 in
    // SnapFrameOrigin; 3 + 20 = 23 is half the child's width.
    Point SnapCentre() const { return SnapFrameOrigin() + Point(kFrameSide / 2, kFrameSide / 2); }
    Point KnobCentre() const { return KnobFrameOrigin() + Point(kFrameSide / 2, kFrameSide / 2); }
};

// Which frame of the strip shows at the origin: the one whose opaque pixels all match.
template <typename PixelAt>
int ShownFrame(const char* strip, const Point& origin, PixelAt pixelAt)
{
    // Takes the bits at scale 1, so the picture being searched has to be presented at that scale
    // too.
    const std::shared_ptr<UI::DIBits> bits = UI::Image::Create(strip)->GetBits(1.0f);
    // The -2 keeps a strip without bits apart from -1, a picture that matches none of the frames.
    if (!bits)
        return -2;
    const int frames = bits->height / kFrameSide;
    for (int frame = 0; frame < frames; ++frame) {
        bool all = true;
        // Every second row and column is enough, at most 400 samples a frame, and the first
        // mismatch ends both loops.
        for (int32_t y = 0; y < kFrameSide && all; y += 2) {
            for (int32_t x = 0; x < kFrameSide && all; x += 2) {
                // The stride counts pixels, not bytes. Row 2 of frame 4, for example, is row 162
                // of the strip.
                const uint32_t source = bits->pixels[(frame * kFrameSide + y) * bits->stride + x];
                // Pixels that are not fully opaque blend with what lies under the knob, so they
                // cannot be compared. For the others the alpha byte is masked off and the colour
                // alone decides.
                if ((source >> 24) == 0xFFu)
                    all = (pixelAt(origin + Point(x, y)) & 0xFFFFFFu) == (source & 0xFFFFFFu);
            }
        }
        if (all)
            return frame;
    }
    return -1;
}

class KnobPicture : public ::testing::Test {
protected:
    // Opened once for the suite, since both the layout's images and the strips that ShownFrame
    // compares with come from the archive.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    // Clears the input state, prepares the canvas, opens the host on it, builds the editor and
    // pumps messages so that a first picture is there. The result goes into built_ because the
    // ASSERT macros cannot be used in a constructor; a test that needs the editor asserts built_
    // first.
    KnobPicture()
    {
        Win::ResetInputState();
        PrepareCanvas(canvas_);
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 259, 0, 199), 1, kBackground);
        built_ = editor_.Build(*host_->GetFrame(), folder_);
        Win::PumpMessages();
    }
    ~KnobPicture() override
    {
        // editor_ is declared after host_ and would be destroyed before it. Resetting the host by
        // hand ends it while the parameters its knobs are bound to still exist.
        host_.reset();
        Win::PumpMessages();
        // Keeps this test's key and mouse state from reaching the next one.
        Win::ResetInputState();
    }
    uint32_t Presented(const Point& p) const { return TestSupport::PresentedPixel(*host_, p.x, p.y); }
    int Frame(const char* strip, const Point& origin) const
    {
        return ShownFrame(strip, origin, [this](const Point& p) { return Presented(p); });
    }
    void Mouse(uint32_t message, Win::WPARAM wParam, const Point& p)
    {
        TestSupport::PostMouseAt(*host_, message, wParam, p);
    }
    // Queues press and release before pumping, so they are handled in that order in one go. The
    // knob that should react needs the focus first, which the tests give it with a click.
    void Key(uint32_t key)
    {
        Win::PostMessageW(host_->GetNativeHandle(), Win::WM_KEYDOWN, key, 0);
        Win::PostMessageW(host_->GetNativeHandle(), Win::WM_KEYUP, key, 0);
        Win::PumpMessages();
    }

    // The order of the members counts: the clock exists before installed_ refers to it, registry_
    // before settings_ takes it, and canvas_ before a host is opened on it.
    TestSupport::ManualTickCount clock_{10000};
    Win::ScopedTickClock installed_{clock_};
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/KnobPicture", registry_};
    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    Editor editor_;
    bool built_ = false;
};

TEST_F(KnobPicture, TheStripsOfTheLayoutsAreInTheArchive)
{
    for (const char* strip : {kSnapStrip, kSnapStripDisabled, kKnobStrip}) {
        SCOPED_TRACE(strip);
        const std::shared_ptr<UI::Image> image = UI::Image::Create(strip);
        EXPECT_EQ(image->GetSize1x().width, kFrameSide);
        // The height has to be a whole number of frames, or the division in ShownFrame would drop
        // the rest.
        EXPECT_EQ(image->GetSize1x().height % kFrameSide, 0);
        EXPECT_NE(image->GetBits(2.0f), nullptr) << "with its @2x variant";
    }
}

TEST_F(KnobPicture, DragsKeysAndDoubleClicksTurnTheKnobsAndTheirFramesFollow)
{
    ASSERT_TRUE(built_);
    ASSERT_NE(host_->GetPresentedImage(), nullptr);
    Editor& e = editor_;
    // Three choices centred on frame 4 of nine, in their own order: Normal is frame 4.
    EXPECT_EQ(e.Child().GetFrameRange().minimum, 3u);
    EXPECT_EQ(e.Child().GetFrameRange().maximum, 5u);
    EXPECT_EQ(e.snap->GetBounds(), Rect(40, 85, 110, 164)) << "the child's size: the strip and its readout";
    EXPECT_EQ(Frame(kSnapStrip, e.SnapFrameOrigin()), 4);
    EXPECT_EQ(e.Child().GetLabel()->GetText(), String("Normal"));
    // 0.25 of the grid is frame 2.25 of 0 .. 9.
    EXPECT_EQ(e.knob->GetFrameCount(), 10);
    EXPECT_EQ(Frame(kKnobStrip, e.KnobFrameOrigin()), 2);

    // Home on the pixmap knob once it has the focus, then a drag of 20 pixels down.
    Mouse(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, e.KnobCentre());
    Mouse(Win::WM_LBUTTONUP, 0, e.KnobCentre());
    // 0x24 is the Home key. It takes the parameter to its maximum, which shows the last of the ten
    // frames, 9.
    Key(0x24);
    EXPECT_FLOAT_EQ(e.drive.GetValue(), 1.0f);
    EXPECT_EQ(Frame(kKnobStrip, e.KnobFrameOrigin()), 9);
    // Drops whatever the click and the key have counted, so that the numbers below belong to the
    // drag alone.
    e.drive.begins = e.drive.ends = 0;
    Mouse(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, e.KnobCentre());
    Mouse(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, e.KnobCentre() + Point(0, 10));
    Mouse(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, e.KnobCentre() + Point(0, 20));
    Mouse(Win::WM_LBUTTONUP, 0, e.KnobCentre() + Point(0, 20));
    // Two moves between press and release still make one gesture.
    EXPECT_EQ(e.drive.begins, 1);
    EXPECT_EQ(e.drive.ends, 1);
    // Twenty pixels down take 0.2 away from 1.0, and 0.8 x 9 = 7.2 shows frame 7.
    EXPECT_NEAR(e.drive.GetValue(), 0.8f, 1e-3f);
    EXPECT_EQ(Frame(kKnobStrip, e.KnobFrameOrigin()), 7);

    // The snap knob: a hover takes the capture, a drag up past half a choice picks Wide (0.4 x 200 positions a pixel), and the
    // release snaps the strip onto Wide's frame.
    Mouse(Win::WM_MOUSEMOVE, 0, e.SnapCentre());
    EXPECT_EQ(host_->GetFrame()->GetInput().GetCaptureWindow(), &e.Child());
    Mouse(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, e.SnapCentre());
    Mouse(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, e.SnapCentre() + Point(0, -80));
    EXPECT_EQ(e.widthMode.GetValue(), 2u);
    EXPECT_EQ(e.Child().GetReadout()->GetText(), String("Wide"));
    EXPECT_TRUE(e.Child().GetReadout()->IsVisible()) << "the drag shows the readout";
    Mouse(Win::WM_LBUTTONUP, 0, e.SnapCentre() + Point(0, -80));
    // On the child's own scale of 0 to 1, the last of the three choices is 1.0.
    EXPECT_FLOAT_EQ(e.Child().GetParam()->GetValue(), 1.0f);
    EXPECT_EQ(Frame(kSnapStrip, e.SnapFrameOrigin()), 5);
    const std::filesystem::path picture = TestSupport::PictureFolder() / "KnobPicture.png";
    // An empty optional is the result of a successful write.
    EXPECT_EQ(host_->WritePresentedImage(picture.string().c_str()), std::nullopt);

    // Its arrow keys step the choices; a double click goes back to the default.
    Key(0x25);
    // 0x25 is the left arrow. Each press goes down one choice, from Wide over Normal to Narrow,
    // and the frame ends at 3.
    EXPECT_EQ(e.widthMode.GetValue(), 1u);
    Key(0x25);
    EXPECT_EQ(e.widthMode.GetValue(), 0u);
    EXPECT_EQ(Frame(kSnapStrip, e.SnapFrameOrigin()), 3);
    Mouse(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, e.SnapCentre());
    Mouse(Win::WM_LBUTTONUP, 0, e.SnapCentre());
    // Windows sends a double-click message in place of the second press, so the sequence is down,
    // up, double click, up.
    Mouse(Win::WM_LBUTTONDBLCLK, Win::MK_LBUTTON, e.SnapCentre());
    Mouse(Win::WM_LBUTTONUP, 0, e.SnapCentre());
    EXPECT_EQ(e.widthMode.GetValue(), 1u);
    EXPECT_EQ(Frame(kSnapStrip, e.SnapFrameOrigin()), 4);

    // The pixmap knob's double click resets it too; the snap knob disabled shows its grey strip.
    Mouse(Win::WM_MOUSEMOVE, 0, Point(250, 190));
    // The move before this press goes to an empty part of the host, away from the snap knob, which
    // takes the capture while it is hovered.
    Mouse(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, e.KnobCentre());
    Mouse(Win::WM_LBUTTONUP, 0, e.KnobCentre());
    Mouse(Win::WM_LBUTTONDBLCLK, Win::MK_LBUTTON, e.KnobCentre());
    Mouse(Win::WM_LBUTTONUP, 0, e.KnobCentre());
    EXPECT_FLOAT_EQ(e.drive.GetValue(), 0.25f);
    EXPECT_EQ(Frame(kKnobStrip, e.KnobFrameOrigin()), 2);
    e.snap->SetEnabled(false);
    // The presented image is read next, so an update is requested and pumped through first.
    host_->RequestUpdate();
    Win::PumpMessages();
    // The frame number stays 4 and only the strip changes, so both strips must hold their frames
    // in the same order.
    EXPECT_EQ(Frame(kSnapStripDisabled, e.SnapFrameOrigin()), 4);
    const std::filesystem::path disabled = TestSupport::PictureFolder() / "KnobPictureDisabled.png";
    EXPECT_EQ(host_->WritePresentedImage(disabled.string().c_str()), std::nullopt);
}

// The same layout in a host's X11 window: a second client's pointer hovers the film-strip knob
// and drags it; the server shows the readout and the new frame, and the label comes back once the
// release timer has run on the stepped clock.
class X11Knobs : public TestSupport::X11EditorFixture {
protected:
    // Skips the test where no display can be reached. The canvas is prepared before the host is
    // made on it, and the editor is built before the window is shown, so the first paint already
    // has the knobs.
    void SetUp() override
    {
        if (!Start(400, 300))
            GTEST_SKIP() << "no X display";
        PrepareCanvas(canvas_);
        MakeHost(canvas_, kBackground);
        ASSERT_TRUE(editor_.Build(*host_->GetFrame(), folder_));
        x_ = TestSupport::ShowInX11Parent(*host_, parent_, Rect(0, 259, 0, 199));
        ASSERT_NE(x_, 0u);
        TestSupport::SettleX11(2);
    }
    int Frame(const char* strip, const Point& origin) const
    {
        return ShownFrame(strip, origin, [this](const Point& p) { return Pixel(p); });
    }
    void Move(const Point& p)
    {
        X11Client::SendMotion(x_, p.x, p.y);
        Settle();
    }
    void Button(bool press, const Point& p) { TestSupport::SendX11Button(*host_, x_, press, 1, p.x, p.y); }
    // The first wait lets the input arrive and change the knob. The update then asks for a paint,
    // and the second wait lets that paint reach the server before Pixel reads it back.
    void Settle()
    {
        TestSupport::SettleX11(2);
        host_->RequestUpdate();
        TestSupport::SettleX11(2);
    }
    // Moves the manual clock on instead of sleeping, then settles, so that a readout shown or
    // hidden by a timer is also on the server.
    void Step(uint32_t milliseconds)
    {
        TestSupport::RunTimersFor(clock_, milliseconds);
        Settle();
    }

    TestSupport::ManualTickCount clock_{10000};
    Win::ScopedTickClock installed_{clock_};
    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    Editor editor_;
};

TEST_F(X11Knobs, AHoverAndADragShowTheReadoutAndTheFrameUntilTheReleaseTimerRan)
{
    Editor& e = editor_;
    EXPECT_EQ(Frame(kSnapStrip, e.SnapFrameOrigin()), 4);
    const UI::Text& readout = *e.Child().GetReadout();
    const UI::Text& label = *e.Child().GetLabel();
    // At rest the label shows and the readout is hidden; the test ends by checking that this state
    // has come back.
    EXPECT_TRUE(label.IsVisible());
    EXPECT_FALSE(readout.IsVisible());

    Move(e.SnapCentre());
    EXPECT_EQ(host_->GetFrame()->GetInput().GetCaptureWindow(), &e.Child()) << "the hover holds the mouse";
    Step(250);
    EXPECT_TRUE(readout.IsVisible()) << "after the first hover tick";
    EXPECT_EQ(readout.GetText(), String("Normal"));

    Button(true, e.SnapCentre());
    Move(e.SnapCentre() + Point(0, -40));
    Move(e.SnapCentre() + Point(0, -80));
    EXPECT_EQ(e.widthMode.GetValue(), 2u);
    EXPECT_EQ(readout.GetText(), String("Wide"));
    // Out sideways, on the same row, and released there: the readout stays until the release timer has seen a second.
    const Point away(240, e.SnapCentre().y - 80);
    // The knob turns with vertical travel, so staying 80 above the centre keeps the choice at Wide
    // while the pointer leaves the knob.
    Move(away);
    Button(false, away);
    EXPECT_EQ(Frame(kSnapStrip, e.SnapFrameOrigin()), 5) << "snapped onto Wide on the server";
    // The rectangle includes its last row and column, hence the <= in both loops. Any pixel other
    // than the background counts as ink, and a low limit avoids fixing the shapes of the letters.
    const Rect shown = readout.GetFrameRect();
    int inked = 0;
    for (int32_t y = shown.y1; y <= shown.y2; ++y)
        for (int32_t x = shown.x1; x <= shown.x2; ++x)
            inked += Pixel(Point(x, y)) != kBackground;
    EXPECT_GT(inked, 3) << "the readout's text on the server";
    // 500 milliseconds after the release are within the second; the next 600 make it 1100, and the
    // readout goes.
    Step(500);
    EXPECT_TRUE(readout.IsVisible());
    Step(600);
    EXPECT_FALSE(readout.IsVisible());
    EXPECT_TRUE(label.IsVisible());
    EXPECT_EQ(label.GetText(), String("Wide"));
}

}  // namespace
