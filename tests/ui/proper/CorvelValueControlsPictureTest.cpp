/*
 * Loads a small layout of two sliders, a scrub readout and a thumb wheel into a frame, drags the
 * controls, and checks parameter values, texts and drawn pixels. Panel holds the parameters and
 * finds the controls; both fixtures build it, one in a popup host whose presented image is read,
 * the other in an X11 window whose pixels come back from the server. The canvas must be prepared
 * before the host is opened and the panel built after it, since it needs the host's frame.
 * Expected wheel colours are taken from the frame pictures, not written down as constants.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/ScratchFolder.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/LayoutPictureSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11EditorFixture.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/ImageCache.h"
#include "ui/palette/CorvelPalette.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"
#include "ui/proper/CorvelControlTypes.h"
#include "ui/proper/CorvelProperSlider.h"
#include "ui/proper/CorvelScrubText.h"
#include "ui/proper/CorvelThumbScrubText.h"

// The family's value controls as a band panel lays them out: a horizontal width slider with a
// two-line label, a vertical balance slider, the crossover's scrub readout in kHz and the depth's
// thumb wheel with its caption, in the family's palette. The user drags the wheel and the slider.
namespace {

using UI::Point;
using UI::Rect;

constexpr uint32_t kBackground = 0xFF1E2328u;
// The family palette's groove and handle colours.
constexpr uint32_t kActive = 0xFF444444u;
constexpr uint32_t kPassive = 0xFF222222u;
constexpr uint32_t kHandle = 0xFFEBEBEBu;
constexpr uint32_t kBlack = 0xFF000000u;

// Panel::Build looks the controls up by their Name attributes, and the part of a key path after
// "dsp." must match a name it binds. &#10; is a line feed in XML, so the Width label holds two
// lines, "Width" and "Left"; the test expects the second in a label of its own.
const char* const kLayout =
    "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
    "<NewChild Name=\"Width\" Type=\"Slider (Horizontal)\" X=\"70\" Y=\"24\" Width=\"100\" Height=\"21\">"
    "<Property Name=\"Label\" Type=\"String\" Value=\"Width&#10;Left\" />"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Width\" />"
    "</NewChild>\n"
    "<NewChild Name=\"Balance\" Type=\"Slider (Vertical)\" X=\"250\" Y=\"20\" Width=\"41\" Height=\"100\">"
    "<Property Name=\"Label\" Type=\"String\" Value=\"Balance\" />"
    "<Property Name=\"Label Y Offset\" Type=\"Int\" Value=\"-14\" />"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Balance\" />"
    "</NewChild>\n"
    "<NewChild Name=\"Crossover\" Type=\"Corvel Scrub Text\" X=\"70\" Y=\"84\" Width=\"60\" Height=\"14\">"
    "<Property Name=\"Label\" Type=\"String\" Value=\"Crossover\" />"
    "<Property Name=\"Label Y Offset\" Type=\"Int\" Value=\"-14\" />"
    "<Property Name=\"Units\" Type=\"String\" Value=\"Hz\" />"
    "<Property Name=\"Abbreviate Thousands\" Type=\"Bool\" Value=\"true\" />"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Crossover\" />"
    "</NewChild>\n"
    "<NewChild Name=\"Depth\" Type=\"Thumb Scrub\" X=\"70\" Y=\"120\" Width=\"70\" Height=\"25\">"
    "<Property Name=\"Label Text\" Type=\"String\" Value=\"Depth\" />"
    "<Property Name=\"Justification\" Type=\"Justification\" Value=\"Right\" />"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Depth\" />"
    "</NewChild>\n"
    "</QxCanvasLayout-1>\n";

// The main window's order: palette, default fonts, then the family's registry.
void PrepareCanvas(UI::Canvas& canvas)
{
    canvas.SetPalette(std::make_shared<UI::CorvelPalette>());
    canvas.InstallDefaultFonts();
    UI::RegisterCorvelControlTypes(canvas.GetWindowFactory());
}

// Parameters and control pointers shared by both fixtures. The controls refer to these members by
// address (GetParam() is compared with &width), so a Panel must stay where it is once Build has
// run.
struct Panel {
    Controller::KeyValueCodingMap dsp;
    // The test counts on one unit a pixel here: it drags the handle 30 pixels left and expects 50
    // to become 20. Another range would need other numbers there.
    Controller::FloatParamMemory width{50.0f, {0.0f, 75.0f}};
    Controller::FloatParamMemory balance{0.0f, {-75.0f, 75.0f}};
    Controller::FloatParamMemory crossover{2500.0f, {20.0f, 20000.0f}, "Hz"};
    // A range of 41: the wheel drags by 0.1 a pixel.
    Controller::FloatParamMemory depth{20.0f, {0.0f, 40.0f}};
    // Null until Build finds them. A failed Build can leave some of them null, so the tests stop
    // when it returns false.
    UI::CorvelProperSliderGroup* widthGroup = nullptr;
    UI::CorvelProperSliderGroup* balanceGroup = nullptr;
    UI::CorvelScrubText* crossoverText = nullptr;
    UI::CorvelThumbScrubText* depthWheel = nullptr;

    bool Build(UI::Frame& frame, const TestSupport::ScratchFolder& folder)
    {
        UI::Canvas& canvas = *frame.GetCanvas();
        // Bound before the layout is loaded, because the layout's key paths refer to these names.
        TestSupport::BindDspRoot(
            canvas, dsp, {{"Width", &width}, {"Balance", &balance}, {"Crossover", &crossover}, {"Depth", &depth}});
        auto* root = new TestSupport::FilledWindow(&frame, nullptr, "Main", kBackground);
        root->SetBounds(0, 0, frame.GetWidth(), frame.GetHeight());
        frame.SetRootWindow(root);
        if (!TestSupport::LoadLayoutText(frame, *root, folder, "UI/Layout/Values.layout", kLayout))
            return false;
        // dynamic_cast passes a null on and turns an object of another class into null, so the one
        // check below covers a wrong Type as well as a wrong Name.
        widthGroup = dynamic_cast<UI::CorvelProperSliderGroup*>(root->FindChild("Width"));
        balanceGroup = dynamic_cast<UI::CorvelProperSliderGroup*>(root->FindChild("Balance"));
        crossoverText = dynamic_cast<UI::CorvelScrubText*>(root->FindChild("Crossover"));
        depthWheel = dynamic_cast<UI::CorvelThumbScrubText*>(root->FindChild("Depth"));
        // Width and depth are the parameters whose values are read after a drag, so their binding
        // is checked by address too: a control bound elsewhere fails here and not at the drag.
        return widthGroup != nullptr && balanceGroup != nullptr && crossoverText != nullptr && depthWheel != nullptr &&
               widthGroup->GetParam() == &width && depthWheel->GetParam() == &depth;
    }
    // Turns an offset inside a window into frame coordinates, which the pixel readers and drags
    // take: (5, 5) in a window at (70, 24) gives (75, 29).
    static Point At(const UI::Window& window, int32_t dx, int32_t dy)
    {
        return window.GetFramePosition() + Point(dx, dy);
    }
    // The centre of the horizontal handle, in frame coordinates.
    Point WidthHandle() const
    {
        // The travel starts 12 pixels into the group, so a position of 50 puts the centre at x =
        // 62. Row 10 is the middle of the group's 21 rows.
        return At(*widthGroup, 12 + static_cast<int32_t>(widthGroup->GetSlider()->GetPosition()), 10);
    }
    // A pixel where the wheel's frame differs from another frame, with its place in the frame
    // and its colour in the shown frame: seeing it proves which frame is drawn.
    std::optional<std::pair<Point, uint32_t>> WheelPixel(unsigned int frameIndex) const
    {
        // File names count from 1 and frame indices from 0: index 2 loads Thumbwheel_Frame3.png.
        const auto bits = [](unsigned int index) {
            return UI::LoadImageBits(String("UI/png/Thumbwheel_Frame%1.png").Arg(static_cast<int>(index) + 1));
        };
        const std::shared_ptr<UI::DIBits> shown = bits(frameIndex);
        // Frame 0 is compared with frame 1, any other with frame 0. The wheel shows frame 0 before
        // a drag, so finding the colour afterwards proves that the picture has changed.
        const std::shared_ptr<UI::DIBits> other = bits(frameIndex == 0 ? 1 : 0);
        if (shown == nullptr || other == nullptr || shown->pixels == nullptr || other->pixels == nullptr)
            return std::nullopt;
        for (int32_t y = 2; y < shown->height - 2; ++y)
            for (int32_t x = 6; x < shown->width - 6; ++x) {
                // The stride counts pixels here, not bytes, as the array is read in 32-bit steps.
                // One index serves both pictures, so the frames must share their size and stride.
                const auto i = static_cast<size_t>(y * shown->stride + x);
                const uint32_t a = shown->pixels[i];
                const uint32_t b = other->pixels[i];
                // For 0xFF1E2328 the shifts 16, 8 and 0 give 30, 35 and 40. The signed result
                // keeps the subtraction below from wrapping.
                const auto channel = [](uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFFu); };
                int difference = 0;
                for (const int shift : {16, 8, 0})
                    difference = std::max(difference, std::abs(channel(a, shift) - channel(b, shift)));
                // Both pixels must be fully opaque, so that the background has no part in the
                // colour expected on screen, and at least one channel must differ by 25 or more.
                // The 1 added to x is the picture's offset inside the control.
                if (a >> 24 == 0xFF && b >> 24 == 0xFF && difference > 24)
                    return std::make_pair(At(*depthWheel, 1 + x, y), a);
            }
        return std::nullopt;
    }
    template <typename Read>
    static int Ink(const UI::Window& window, Read read)
    {
        return TestSupport::InkPixels(window, read, kBackground);
    }
};

// The panel is built in the constructor, where gtest's ASSERT macros cannot be used because they
// return from the function. The outcome is kept in built_ and asserted by the test before it
// touches a control.
class CorvelValueControlsPicture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    CorvelValueControlsPicture()
    {
        PrepareCanvas(canvas_);
        // The Rect gives left, right, top and bottom with the last pixel included, so the frame is
        // 340 by 180.
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 339, 0, 179), 1, kBackground);
        built_ = panel_.Build(*host_->GetFrame(), folder_);
        Win::PumpMessages();
    }
    uint32_t Presented(const Point& p) const { return TestSupport::PresentedPixel(*host_, p.x, p.y); }
    void Drag(const Point& from, const Point& to) { TestSupport::PostDrag(*host_, from, to); }

    // The order of declaration matters: settings_ is initialised from registry_, and host_ follows
    // canvas_ so that it is destroyed before the canvas it was opened on.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/CorvelValueControlsPicture", registry_};
    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    Panel panel_;
    bool built_ = false;
};

TEST_F(CorvelValueControlsPicture, TheLayoutShowsTheSlidersReadoutAndWheelAndTheUserTurnsThem)
{
    ASSERT_TRUE(built_);
    ASSERT_NE(host_->GetPresentedImage(), nullptr) << "headless: the window's recorded image";
    const auto read = [this](const Point& p) { return Presented(p); };

    // The width slider at 50 of 75: active from the start to the handle, passive after it.
    const Point handle = panel_.WidthHandle();
    EXPECT_EQ(Presented(Panel::At(*panel_.widthGroup, 5, 5)), kActive) << "the start cap";
    EXPECT_EQ(Presented(Point(handle.x - 20, handle.y - 5)), kActive) << "the upper bar before the handle";
    EXPECT_EQ(Presented(Panel::At(*panel_.widthGroup, 94, 5)), kPassive) << "the end cap";
    EXPECT_EQ(Presented(Point(handle.x - 11, handle.y)), kBlack) << "the handle's outline";
    EXPECT_EQ(Presented(handle), kBlack) << "its centre line";
    EXPECT_EQ(Presented(Point(handle.x + 5, handle.y - 5)), kHandle);
    // With the handle centred at x = 62 its outline is at 51, so column 50 is the first one clear
    // of it, and row 10 falls in the gap between the two bars.
    EXPECT_EQ(Presented(Panel::At(*panel_.widthGroup, 50, 10)), kBackground) << "between the bars";
    EXPECT_EQ(panel_.widthGroup->GetSecondLabel()->GetText(), String("Left"));
    // The ink checks are lower bounds: they show that text was drawn without depending on the
    // exact shapes of the glyphs.
    EXPECT_GT(Panel::Ink(*panel_.widthGroup->GetLabel(), read), 10) << "the label's first line";
    EXPECT_GT(Panel::Ink(*panel_.widthGroup->GetSecondLabel(), read), 10) << "its second line";
    EXPECT_GT(Panel::Ink(*panel_.widthGroup->GetSlider()->GetReadout(), read), 5) << "the readout";

    // The vertical slider at its middle, its handle centred on the travel.
    const auto* balanceSlider = panel_.balanceGroup->GetSlider();
    // The vertical travel runs upwards: from the last row, 99, go 12 pixels of margin and then the
    // position, so a position of 37 gives row 50. This is why the bottom cap is the active one.
    const int32_t centreY = 99 - 12 - static_cast<int32_t>(balanceSlider->GetPosition());
    EXPECT_EQ(Presented(Panel::At(*panel_.balanceGroup, 20, centreY)), kBlack);
    EXPECT_EQ(Presented(Panel::At(*panel_.balanceGroup, 5, 95)), kActive) << "the bottom cap";
    EXPECT_EQ(Presented(Panel::At(*panel_.balanceGroup, 5, 5)), kPassive) << "the top cap";

    // The crossover in kHz and the wheel's first frame, its arrows in white.
    EXPECT_EQ(panel_.crossoverText->GetShownText(), String("2.50"));
    EXPECT_GT(Panel::Ink(*panel_.crossoverText, read), 10);
    EXPECT_GT(Panel::Ink(*panel_.crossoverText->GetUnitLabel(), read), 5) << "kHz";
    EXPECT_GT(Panel::Ink(*panel_.crossoverText->GetAutoLabel(), read), 10) << "the caption";
    const auto first = panel_.WheelPixel(0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(Presented(first->first), first->second);
    int white = 0;
    for (int32_t y = 0; y < 25; ++y)
        for (int32_t x = 29; x < 34; ++x)
            white += Presented(Panel::At(*panel_.depthWheel, x, y)) == 0xFFFFFFFFu;
    EXPECT_GT(white, 5) << "the arrows";
    EXPECT_GT(Panel::Ink(*panel_.depthWheel->GetLabelWindow(), read), 10) << "the wheel's caption";
    const std::filesystem::path picture = TestSupport::PictureFolder() / "CorvelValueControlsPicture.png";
    EXPECT_EQ(host_->WritePresentedImage(picture.string().c_str()), std::nullopt);
    std::cout << "picture: " << picture.string() << "\n";

    // The user turns the wheel up by 8 pixels (0.8: two frames) and drags the handle to 20.
    Drag(Panel::At(*panel_.depthWheel, 12, 12), Panel::At(*panel_.depthWheel, 40, 4));
    // The drag also goes 28 pixels sideways, which adds nothing: 20 + 8 * 0.1 = 20.8. The
    // tolerance allows for 0.1 having no exact binary value.
    EXPECT_NEAR(panel_.depth.GetValue(), 20.8f, 1e-4);
    EXPECT_EQ(panel_.depthWheel->GetFrameIndex(), 2u);
    EXPECT_EQ(panel_.depthWheel->GetShownText(), String("20.8"));
    const auto turned = panel_.WheelPixel(2);
    ASSERT_TRUE(turned.has_value());
    EXPECT_EQ(Presented(turned->first), turned->second) << "the third frame is shown";
    Drag(handle, Point(handle.x - 30, handle.y));
    EXPECT_FLOAT_EQ(panel_.width.GetValue(), 20.0f);
    EXPECT_EQ(Presented(Point(handle.x - 30, handle.y)), kBlack) << "the handle followed";
    const std::filesystem::path turnedPicture = TestSupport::PictureFolder() / "CorvelValueControlsTurned.png";
    EXPECT_EQ(host_->WritePresentedImage(turnedPicture.string().c_str()), std::nullopt);

    // Disabled, the wheel goes translucent over the background.
    panel_.depthWheel->SetEnabled(false);
    // The repaint has to happen before the pixel is read again. The blended colour is not worked
    // out; it is enough that the opaque one is gone.
    Win::PumpMessages();
    EXPECT_NE(Presented(turned->first), turned->second);
}

// The same panel in a host's X11 window: another client drags the thumb wheel, and the frame and
// the readout are read back.
class X11CorvelValueControls : public TestSupport::X11EditorFixture {
protected:
    // GTEST_SKIP and ASSERT_TRUE leave by returning, which a void SetUp allows and a constructor
    // does not. A skip or a fatal failure here also keeps the test body from running, so the body
    // can rely on a complete panel_.
    void SetUp() override
    {
        if (!Start(400, 300))
            GTEST_SKIP() << "no X display";
        PrepareCanvas(canvas_);
        MakeHost(canvas_, kBackground);
        ASSERT_TRUE(OpenInParent(Rect(0, 339, 0, 179)));
        ASSERT_TRUE(panel_.Build(*host_->GetFrame(), folder_));
        // The window was opened empty and filled afterwards, so a redraw is requested and given
        // time to reach the server before a pixel is read.
        host_->RequestUpdate();
        TestSupport::SettleX11(2);
    }
    void Move(const Point& p) const { MovePointer(p); }

    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    Panel panel_;
};

TEST_F(X11CorvelValueControls, DraggingTheWheelTurnsItsFrameAndTheReadoutOnTheServer)
{
    const auto read = [this](const Point& p) { return Pixel(p); };
    const auto first = panel_.WheelPixel(0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(Pixel(first->first), first->second | 0xFF000000u);
    EXPECT_EQ(Pixel(panel_.WidthHandle()), kBlack);
    const int inkBefore = Panel::Ink(*panel_.depthWheel, read);

    // Up by 3 pixels, then by 8 more: one frame (0.3), then two (0.8).
    const Point press = Panel::At(*panel_.depthWheel, 12, 12);
    // Press, moves and release are separate events, so the wheel sees two steps within one drag.
    // Both moves are measured from the press point: 3 up, then 11 up, which is 8 further.
    TestSupport::SendX11Button(*host_, x_, true, 1, press.x, press.y);
    Move(Point(press.x, press.y - 3));
    Move(Point(press.x, press.y - 11));
    // The same point as the last move, so the release adds no travel.
    const Point release(press.x, press.y - 11);
    TestSupport::SendX11Button(*host_, x_, false, 1, release.x, release.y);
    EXPECT_NEAR(panel_.depth.GetValue(), 21.1f, 1e-4);
    // The second move goes on from the frame the first one reached: 1 + 2 = 3.
    EXPECT_EQ(panel_.depthWheel->GetFrameIndex(), 3u);
    EXPECT_EQ(panel_.depthWheel->GetShownText(), String("21.1"));
    const auto turned = panel_.WheelPixel(3);
    ASSERT_TRUE(turned.has_value());
    EXPECT_EQ(Pixel(turned->first), turned->second | 0xFF000000u) << "the fourth frame on the server";
    // Other digits may leave another amount of ink, so half the old count is enough to show that
    // the control was not left blank.
    EXPECT_GT(Panel::Ink(*panel_.depthWheel, read), inkBefore / 2) << "the readout is drawn again";
}

}  // namespace
