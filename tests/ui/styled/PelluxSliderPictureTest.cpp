/*
 * Loads a two-group layout text into a canvas window, feeds it mouse input and compares parameter
 * values, readout texts and single pixels with known colours. PrepareCanvas has to run before
 * Editor::Build, because the layout refers to window types and palette entries by name.
 * Editor::Build binds the two parameters, loads the layout and reports whether each group found
 * its own parameter. Two fixtures share these helpers: one posts window messages and reads the
 * host's presented image, the other goes through an X server and is skipped where there is no
 * display. Both use the process-wide clipboard, so both clear it when a test ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "QxBase/Util/Clipboard.h"
#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/system/Clipboard.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/ScratchFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/LayoutPictureSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/styled/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/controls/Menu.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/palette/Palette.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"
#include "ui/styled/PelluxSlider.h"

// The imager's band-width slider as the product reaches it: a layout names "PelluxSliderGroup",
// binds it by key path to a band's width and sets its colours, label and units; the canvas has the
// product's layout types, the default fonts the group uses and a palette of the entries the
// slider and its menu read. A user drags, wheels and right-clicks it in a host window, and the
// presented image shows it.
namespace {

using UI::Point;
using UI::Rect;

// These colours all differ from one another, so one pixel is enough to tell which part was drawn
// there. The top byte is 0xFF in each, and the comparisons include it.
constexpr uint32_t kBackground = 0xFF13161Au;
constexpr uint32_t kBand1 = 0xFF09B2DEu;
constexpr uint32_t kBand2 = 0xFFE0A020u;
constexpr uint32_t kDustTan = 0xFF566068u;
// Filed in the palette as "DialogGreyButtons". The second group names no track colour, and the
// test expects this one on its track.
constexpr uint32_t kGrey = 0xFF313A42u;
constexpr uint32_t kMenuFrame = 0xFF808890u;
constexpr uint32_t kMenuBackground = 0xFF22262Bu;

// NewChild makes a window, while Child addresses one the group has made itself, here the slider
// called by the group's name plus "Slider". The character reference &#x0A; is a line break: it
// splits the first label into "Band 1" and "Width", which the test finds in two label windows.
// Colour values are palette entry names and must match those set in PrepareCanvas.
const char* const kLayout =
    "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
    "<NewChild Name=\"Band1 Width\" Type=\"PelluxSliderGroup\" X=\"60\" Y=\"40\" Width=\"24\" Height=\"150\">"
    "<Child Name=\"Band1 WidthSlider\">"
    "<Property Name=\"Track Color Palette ID\" Type=\"String\" Value=\"PelluxDustTan\" />"
    "</Child>"
    "<Property Name=\"Orientation\" Type=\"Orientation\" Value=\"Vertical\" />"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Band1Width\" />"
    "<Property Name=\"Label\" Type=\"String\" Value=\"Band 1&#x0A;Width\" />"
    "<Property Name=\"Label X Offset\" Type=\"Int\" Value=\"-12\" />"
    "<Property Name=\"Label Y Offset\" Type=\"Int\" Value=\"-24\" />"
    "<Property Name=\"Slider Fill Color\" Type=\"String\" Value=\"Band1Color\" />"
    "<Property Name=\"Units\" Type=\"String\" Value=\"%\" />"
    "<Property Name=\"Num Decimal Places\" Type=\"UInt\" Value=\"1\" />"
    "<Property Name=\"Ignore Decimal Digits on Min/Max\" Type=\"Bool\" Value=\"true\" />"
    "<Property Name=\"Mouse Wheel Scroll Delta\" Type=\"Float\" Value=\"5.0\" />"
    "</NewChild>\n"
    "<NewChild Name=\"Stereo Amount\" Type=\"PelluxSliderGroup\" X=\"150\" Y=\"150\" Width=\"100\" Height=\"18\">"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Amount\" />"
    "<Property Name=\"Label\" Type=\"String\" Value=\"Amount\" />"
    "<Property Name=\"Label Y Offset\" Type=\"Int\" Value=\"-18\" />"
    "<Property Name=\"Slider Fill Color\" Type=\"String\" Value=\"Band2Color\" />"
    "<Property Name=\"Fill From Center\" Type=\"Bool\" Value=\"true\" />"
    "</NewChild>\n"
    "</QxCanvasLayout-1>\n";

// What the main window prepares before it loads the layouts: the layout types, the fonts the
// groups use (by id: the normal one and the large one of the inline editor) and the palette.
void PrepareCanvas(UI::Canvas& canvas)
{
    // The entry names are the link to the layout: "Band1Color" there is looked up as the entry set
    // here, so renaming one side alone breaks the pixel checks.
    auto palette = std::make_shared<UI::Palette>();
    palette->SetColor("BaseColor", 0xFFEBEBEBu);
    palette->SetColor("Band1Color", kBand1);
    palette->SetColor("Band2Color", kBand2);
    palette->SetColor("PelluxDustTan", kDustTan);
    palette->SetColor("DialogGreyButtons", kGrey);
    palette->SetColor("BandViewInactiveButtonColor", 0xFF52585Du);
    palette->SetColor("SliderLabelColor", 0xFF8A949Cu);
    palette->SetColor("SliderReadoutColor", 0xFFEBEBEBu);
    palette->SetColor("MenuFrameColor", kMenuFrame);
    palette->SetColor("MenuSelectedColor", 0xFF3A6EA5u);
    palette->SetColor("MenuUnselectedColor", kMenuBackground);
    palette->SetColor("MenuTextSelectedColor", 0xFFFFFFFFu);
    palette->SetColor("MenuTextUnselectedColor", 0xFFD0D0D0u);
    palette->SetColor("DialogBackgroundColor", kBackground);
    canvas.SetPalette(palette);
    canvas.InstallDefaultFonts();
    // Needed before any layout is loaded: "PelluxSliderGroup" is a plain string in the layout, and
    // the canvas's factory is where it becomes a type.
    UI::RegisterProductWindowTypes(canvas.GetWindowFactory());
}

// The host's side of a band width: it sees a begin and an end around each gesture.
class RecordingParam : public Controller::FloatParamMemory {
public:
    RecordingParam(float value, value_range<float> range) : Controller::FloatParamMemory(value, range) {}
    // Counted instead of flagged, so a drag that opened a gesture for each mouse move would show
    // up as 2 or more and not pass as one.
    void OnBeginChange() override { ++begins; }
    void OnEndChange() override { ++ends; }
    int begins = 0;
    int ends = 0;
};

// Holds the bound parameters next to the windows that point at them, so an Editor has to outlive
// the window tree built from it. The accessors below dereference band or its parts and are valid
// after Build has returned true.
struct Editor {
    Controller::KeyValueCodingMap dsp;
    // 50 of 0..100 puts the handle halfway, which leaves track above it and fill below it for the
    // pixel checks and room for drags both ways.
    RecordingParam width{50.0f, {0.0f, 100.0f}};
    // (50 + 100) / 200 = 0.75, so this value lies three quarters along its range, clear of the
    // middle from which the group fills.
    RecordingParam amount{50.0f, {-100.0f, 100.0f}};
    UI::Window* root = nullptr;
    UI::PelluxSliderGroup* band = nullptr;
    UI::PelluxSliderGroup* stereo = nullptr;

    // The parameters are bound first, because the layout's key paths refer to them:
    // "dsp.Band1Width" is the key "Band1Width" under the root "dsp". Returns false when the layout
    // does not load, a group is absent or of another type, or a group holds the wrong parameter.
    bool Build(UI::Frame& frame, const TestSupport::ScratchFolder& folder)
    {
        UI::Canvas& canvas = *frame.GetCanvas();
        TestSupport::BindDspRoot(canvas, dsp, {{"Band1Width", &width}, {"Amount", &amount}});
        root = new UI::Window(&frame, nullptr, "Main");
        frame.SetRootWindow(root);
        if (!TestSupport::LoadLayoutText(frame, *root, folder, "UI/Layout/Bands.layout", kLayout))
            return false;
        // A missing child and a child of another class both end as null here, and the return below
        // turns either into false.
        band = dynamic_cast<UI::PelluxSliderGroup*>(root->FindChild("Band1 Width"));
        stereo = dynamic_cast<UI::PelluxSliderGroup*>(root->FindChild("Stereo Amount"));
        // The null tests come first so that GetParam is not called through a null pointer.
        // Comparing addresses, not values, matters because both parameters start at 50.
        return band != nullptr && stereo != nullptr && band->GetParam() == &width && stereo->GetParam() == &amount;
    }
    UI::PelluxSlider& Slider() const { return *band->GetPelluxSlider(); }
    // The handle dot's centre in frame coordinates.
    Point DotCentre(const UI::PelluxSlider& slider) const
    {
        // The dot's rectangle is relative to the slider, so the slider's frame position is added.
        // The result is computed afresh on each call and follows the handle after a drag.
        const Rect dot = slider.GetHandleDot();
        return slider.GetFramePosition() + Point((dot.x1 + dot.x2) / 2, (dot.y1 + dot.y2) / 2);
    }
    Point DotCentre() const { return DotCentre(Slider()); }
    // The argument runs along the track in the slider's own coordinates, a row for a vertical
    // slider and a column for a horizontal one; the other coordinate is the middle of the bar.
    Point TrackPoint(const UI::PelluxSlider& slider, int32_t along) const
    {
        const Rect track = slider.GetTrackBar();
        if (slider.IsVertical())
            return slider.GetFramePosition() + Point((track.x1 + track.x2) / 2, along);
        return slider.GetFramePosition() + Point(along, (track.y1 + track.y2) / 2);
    }
    String Readout() const { return Slider().GetReadout()->GetText(); }
    // The tests first call this after a right click, once the group has a menu to show.
    UI::Menu& Menu() const { return *band->GetContextMenu(); }
    // A point on the menu's background, left of every row's highlight, in frame coordinates.
    Point MenuBackground() const { return Menu().GetFramePosition() + Point(2, Menu().GetHeight() - 3); }
};

// The clipboard is the process's: each test leaves it empty, as it found it.
void EmptyClipboard()
{
    // The clipboard must be open before it can be emptied, and it has to be closed again or later
    // users in the process could not open it.
    Win::OpenClipboard(nullptr);
    Win::EmptyClipboard();
    Win::CloseClipboard();
}

// Runs the slider in a popup host window and reads pixels from the image the host presents, so no
// X server has to be read back.
class PelluxSliderPicture : public ::testing::Test {
protected:
    // Runs once, before the first fixture object of the suite is constructed. The X11 suite below
    // does the same, so either suite can be run alone.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    PelluxSliderPicture()
    {
        // The order matters: the canvas must know its types before the layout is loaded, and the
        // frame that Build fills exists once the host does.
        PrepareCanvas(canvas_);
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 319, 0, 219), 1, kBackground);
        // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor,
        // so the outcome is stored and each test asserts it first.
        built_ = editor_.Build(*host_->GetFrame(), folder_);
        EmptyClipboard();
        Win::PumpMessages();
    }
    // The clipboard is the process's: the next test finds it empty, as this one did.
    ~PelluxSliderPicture() override
    {
        // The groups hold pointers to the parameters in editor_. As editor_ is declared after
        // host_, it would be destroyed first, so the host and its windows are dropped here while
        // the parameters still exist.
        host_.reset();
        EmptyClipboard();
        Win::PumpMessages();
    }
    uint32_t Presented(const Point& p) const { return TestSupport::PresentedPixel(*host_, p.x, p.y); }
    // Takes frame coordinates. The tests check results directly after a call, without pumping
    // messages themselves, so they rely on the helper to have delivered the message.
    void Mouse(uint32_t message, Win::WPARAM wParam, const Point& p)
    {
        TestSupport::PostMouseAt(*host_, message, wParam, p);
    }

    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    // Initialised from registry_, which therefore has to stay declared above it.
    Util::ConfigFile settings_{"SOFTWARE/QxTest/PelluxSliderPicture", registry_};
    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    Editor editor_;
    bool built_ = false;
};

TEST_F(PelluxSliderPicture, TheBandWidthShowsDragsWheelsAndOpensItsMenu)
{
    // Everything below dereferences the groups, so a failed build has to stop the test here.
    ASSERT_TRUE(built_);
    ASSERT_NE(host_->GetPresentedImage(), nullptr) << "headless: the window's recorded image";
    RecordingParam& width = editor_.width;
    UI::PelluxSlider& slider = editor_.Slider();
    // Rect takes x1, x2, y1, y2 with both ends included: X 60 and width 24 give 60..83, Y 40 and
    // height 150 give 40..189.
    EXPECT_EQ(editor_.band->GetBounds(), Rect(60, 83, 40, 189)) << "the layout's bounds, kept by its orientation";
    EXPECT_EQ(editor_.band->GetLabelWindow()->GetText(), String("Band 1"));
    ASSERT_NE(editor_.band->GetSecondLabel(), nullptr);
    EXPECT_EQ(editor_.band->GetSecondLabel()->GetText(), String("Width"));
    EXPECT_EQ(editor_.Readout(), String("50.0"));

    // The dot and the fill in the band's colour, the track in the layout's track colour.
    const Point dot = editor_.DotCentre();
    EXPECT_EQ(Presented(dot), kBand1);
    EXPECT_EQ(Presented(editor_.TrackPoint(slider, 20)), kDustTan) << "the track above the handle";
    EXPECT_EQ(Presented(editor_.TrackPoint(slider, 130)), kBand1) << "the fill below it";
    // The readout, the label and the unit hold drawn text.
    for (const UI::Window* text : {static_cast<const UI::Window*>(slider.GetReadout()),
                                   static_cast<const UI::Window*>(editor_.band->GetLabelWindow()),
                                   static_cast<const UI::Window*>(editor_.band->GetUnitLabel())}) {
        // Adds the window's name to a failure message, since the same check runs for three
        // windows.
        SCOPED_TRACE(text->GetName().CString());
        const Rect r = text->GetFrameRect();
        int drawn = 0;
        // Both loops include their upper bound, because x2 and y2 are the last column and row of
        // the rectangle.
        for (int32_t y = r.y1; y <= r.y2; ++y)
            for (int32_t x = r.x1; x <= r.x2; ++x)
                drawn += Presented(Point(x, y)) != kBackground;
        EXPECT_GT(drawn, 3);
    }
    // The horizontal group fills from its middle to the handle (the value 50 of -100..100).
    const UI::PelluxSlider& stereo = *editor_.stereo->GetPelluxSlider();
    const Rect stereoTrack = stereo.GetTrackBar();
    // The fill is measured from the middle of the bar, so 8 columns to either side separate filled
    // from unfilled track without depending on where the handle stands.
    const int32_t middle = (stereoTrack.x1 + stereoTrack.x2) / 2;
    EXPECT_EQ(Presented(editor_.TrackPoint(stereo, middle + 8)), kBand2) << "right of the middle";
    EXPECT_EQ(Presented(editor_.TrackPoint(stereo, middle - 8)), kGrey) << "left of it the track";

    // A drag of the handle 30 rows down: one gesture, and the dot follows in the picture.
    Mouse(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, dot);
    // Each position is given relative to the press point: 15 and then 30 rows down make a drag of
    // 30, not 45. Two moves within one press also show that the gesture is not begun again.
    Mouse(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, dot + Point(0, 15));
    Mouse(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, dot + Point(0, 30));
    Mouse(Win::WM_LBUTTONUP, 0, dot + Point(0, 30));
    EXPECT_EQ(width.begins, 1);
    EXPECT_EQ(width.ends, 1);
    // Down means smaller on the vertical slider. The exact value depends on the length of the
    // track, so the direction is checked here and the distance by the dot below.
    EXPECT_LT(width.GetValue(), 50.0f);
    EXPECT_EQ(editor_.DotCentre(), dot + Point(0, 30));
    EXPECT_EQ(Presented(dot + Point(0, 30)), kBand1);
    EXPECT_EQ(Presented(dot + Point(0, -10)), kDustTan) << "the old place shows the track";

    // A wheel notch up over the group adds the layout's 5.
    const float dragged = width.GetValue();
    // A wheel message carries screen coordinates, unlike the button messages, so the point is
    // converted first.
    const Point screen = TestSupport::ScreenPoint(*host_, editor_.DotCentre());
    // The high word holds the wheel turn, and 120 is one notch up; the low word stays 0, meaning
    // no key or button is held.
    Win::PostMessageW(host_->GetNativeHandle(), Win::WM_MOUSEWHEEL, Win::WPARAM{120} << 16,
                      Win::MAKELPARAM(screen.x, screen.y));
    Win::PumpMessages();
    // Compared with the value read after the drag, so the check does not depend on how many units
    // a pixel is worth.
    EXPECT_FLOAT_EQ(width.GetValue(), dragged + 5.0f);
    EXPECT_EQ(editor_.Readout(), String("%1").Arg(width.GetValue(), 1));

    // A press on the readout and a drag 20 rows up: the handle follows the pointer from there.
    const float wheeled = width.GetValue();
    const Point before = editor_.DotCentre();
    const Rect readout = slider.GetReadout()->GetFrameRect();
    const Point onReadout((readout.x1 + readout.x2) / 2, (readout.y1 + readout.y2) / 2);
    // The first drag has already counted one begin and one end, so both are reset to count this
    // gesture alone.
    width.begins = width.ends = 0;
    Mouse(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, onReadout);
    Mouse(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, onReadout + Point(0, -20));
    Mouse(Win::WM_LBUTTONUP, 0, onReadout + Point(0, -20));
    // The handle moves by the pointer's own 20 rows and does not jump to the pointer, although the
    // press was away from it.
    EXPECT_EQ(editor_.DotCentre(), before + Point(0, -20));
    EXPECT_GT(width.GetValue(), wheeled);
    EXPECT_EQ(width.begins, 1);
    EXPECT_EQ(width.ends, 1);

    // A right click on the handle opens the group's own menu; its "Copy" row puts the value out.
    const Point handle = editor_.DotCentre();
    Mouse(Win::WM_RBUTTONDOWN, Win::MK_RBUTTON, handle);
    Mouse(Win::WM_RBUTTONUP, 0, handle);
    UI::Menu& menu = editor_.Menu();
    ASSERT_TRUE(menu.IsVisible());
    // The row count rests on the clipboard having been emptied in the constructor. It is asserted
    // because the Copy row is indexed further down.
    ASSERT_EQ(menu.GetItems().size(), 2u) << "Copy and Edit: the clipboard holds no number";
    EXPECT_EQ(menu.GetFramePosition(), handle);
    EXPECT_EQ(Presented(editor_.MenuBackground()), kMenuBackground);
    EXPECT_EQ(Presented(menu.GetFramePosition() + Point(menu.GetWidth() - 1, 0)), kMenuFrame);
    // Written while the menu is open, so the picture shows it over the slider. The test takes an
    // empty optional as a successful write.
    const std::filesystem::path picture = TestSupport::PictureFolder() / "PelluxSliderPicture.png";
    EXPECT_EQ(host_->WritePresentedImage(picture.string().c_str()), std::nullopt);

    // An item's rectangle is relative to the menu, so it is moved by the menu's position to give a
    // point in the frame.
    const Rect copyRow = menu.GetItems()[0].rect.Translated(menu.GetFramePosition());
    // The press alone triggers the row; the menu is expected to be closed before any release is
    // sent.
    Mouse(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, Point(copyRow.x1 + 10, (copyRow.y1 + copyRow.y2) / 2));
    EXPECT_FALSE(menu.IsVisible());
    // The copied text has five decimals, while the readout shows the one decimal set in the
    // layout.
    EXPECT_EQ(Util::GetClipboardText(nullptr, 1000), String("%1").Arg(width.GetValue(), 5));
    // The closed menu is still asked for its position and height, so this reads the same pixel as
    // the check made while it was open.
    EXPECT_NE(Presented(editor_.MenuBackground()), kMenuBackground) << "the menu is gone from the picture";
}

// The same layout in a host's X11 window: the pixels read back from the server, and a second
// client's right click opens the menu there.
class X11PelluxSlider : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    void SetUp() override
    {
        // Skipping and asserting both return from the function, which is why this setup is in
        // SetUp and not in a constructor.
        if (Win::GetDisplayBackend() == nullptr)
            GTEST_SKIP() << "no X display";
        Win::ResetInputState();
        ASSERT_TRUE(parent_.Open(400, 300));
        PrepareCanvas(canvas_);
        // The unique_ptr takes over the window the factory creates. The cast is unchecked and
        // holds as long as the factory creates this host class.
        host_.reset(static_cast<UI::Native::HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Main", nullptr, nullptr)));
        host_->GetFrame()->SetBackground(kBackground, true);
        host_->GetFrame()->SetPaintEnabled(true);
        // The layout is built before the window opens, so its first appearance already contains
        // the sliders.
        ASSERT_TRUE(editor_.Build(*host_->GetFrame(), folder_));
        host_->OpenAt(parent_.Handle(), nullptr, "Editor", Rect(0, 319, 0, 219), true, UI::Native::HostWindowOptions(),
                      false);
        // Asked for after OpenAt, when the host has its native window. Zero stands for no window
        // and would make every pixel read below meaningless.
        x_ = Win::X11WindowOf(host_->GetNativeHandle());
        ASSERT_NE(x_, 0u);
        TestSupport::SettleX11(2);
    }
    void TearDown() override
    {
        // Also runs after a skipped SetUp, when host_ is still empty and reset does nothing.
        // Otherwise it closes the host before parent_ and editor_, which it depends on, are
        // destroyed.
        host_.reset();
        EmptyClipboard();
    }
    // The top byte is forced to 0xFF so that a server pixel can be compared with the constants:
    // 0x0009B2DE becomes 0xFF09B2DE, which is kBand1.
    uint32_t Pixel(const Point& p) const { return X11Client::PixelAt(x_, p.x, p.y) | 0xFF000000u; }
    // Buttons are numbered the X way, 1 for left and 3 for right.
    void Button(bool press, unsigned button, const Point& p) const
    {
        TestSupport::SendX11Button(*host_, x_, press, button, p.x, p.y);
    }

    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    TestSupport::X11Parent parent_;
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    Editor editor_;
    X11Client::WindowId x_ = 0;
};

TEST_F(X11PelluxSlider, TheServerShowsTheSliderAndTheMenuOfAnotherClientsRightClick)
{
    const Point dot = editor_.DotCentre();
    EXPECT_EQ(Pixel(dot), kBand1);
    EXPECT_EQ(Pixel(editor_.TrackPoint(editor_.Slider(), 20)), kDustTan);
    EXPECT_EQ(Pixel(editor_.TrackPoint(editor_.Slider(), 130)), kBand1);

    Button(true, 3, dot);
    Button(false, 3, dot);
    UI::Menu& menu = editor_.Menu();
    ASSERT_TRUE(menu.IsVisible());
    // Drawing reaches the server some time after the click, so an update is requested and given
    // time to arrive before the pixels are read.
    host_->RequestUpdate();
    TestSupport::SettleX11(2);
    EXPECT_EQ(Pixel(editor_.MenuBackground()), kMenuBackground) << "the menu on the server";
    EXPECT_EQ(Pixel(menu.GetFramePosition() + Point(menu.GetWidth() - 1, 0)), kMenuFrame);

    const Rect copyRow = menu.GetItems()[0].rect.Translated(menu.GetFramePosition());
    Button(true, 1, Point(copyRow.x1 + 10, (copyRow.y1 + copyRow.y2) / 2));
    Button(false, 1, Point(copyRow.x1 + 10, (copyRow.y1 + copyRow.y2) / 2));
    EXPECT_FALSE(menu.IsVisible());
    // Still the starting value: the right click on the handle opened the menu without moving the
    // slider.
    EXPECT_EQ(Util::GetClipboardText(nullptr, 1000), String("50.00000"));
    EXPECT_NE(Pixel(editor_.MenuBackground()), kMenuBackground) << "gone from the server too";
}

}  // namespace
