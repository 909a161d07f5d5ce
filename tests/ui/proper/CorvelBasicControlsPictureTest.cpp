/*
 * Builds one band panel from a layout text and checks, pixel by pixel, that its controls show and
 * change the parameters they are bound to. PrepareCanvas fills the palette with known colours and
 * registers the control types; Panel then binds its parameters under `dsp`, loads the layout and
 * offers points whose colour depends on a control's state. One fixture presents the panel in a
 * popup window and reads the recorded image, the other shows it in a host's X11 window and reads
 * the server's pixels. In both, the canvas is prepared first and the panel built last.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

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
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/styled/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/ParamView.h"
#include "ui/core/Frame.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"
#include "ui/palette/Palette.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"
#include "ui/proper/CorvelControlTypes.h"
#include "ui/proper/CorvelDivider.h"
#include "ui/proper/CorvelLabel.h"
#include "ui/proper/CorvelProperCheckBox.h"
#include "ui/proper/CorvelProperOnOffButton.h"
#include "ui/proper/CorvelProperPushButton.h"
#include "ui/styled/PelluxControls.h"

// The family's basic controls as a band panel lays them out: a title label over a divider, the
// link on/off button, a push button, a solo check box, the product's stereoize switch, and two
// panels that show only while the link is on and while the second band is chosen. The canvas is
// set up as the main window sets it up; the test toggles the parameters and the user clicks.
namespace {

using UI::Point;
using UI::Rect;

// The colours are opaque and differ from one another, so a pixel can be compared exactly and tells
// which part painted it.
constexpr uint32_t kBackground = 0xFF1E2328u;
constexpr uint32_t kOutlineOn = 0xFF6FC3FFu;
constexpr uint32_t kOutlineOff = 0xFF4A5560u;
constexpr uint32_t kFillOn = 0xFF2D7DD2u;
constexpr uint32_t kFillOff = 0xFF2A2F36u;
constexpr uint32_t kCheckOutline = 0xFF8A949Cu;
constexpr uint32_t kCheckFill = 0xFFE0A020u;
constexpr uint32_t kDivider = 0xFF5A6470u;
// The two marks repeat the Color values of the dividers inside the panels, 30C070 and C04060 in
// kLayout, and must change with them.
constexpr uint32_t kLinkedMark = 0xFF30C070u;
constexpr uint32_t kBandMark = 0xFFC04060u;

// Build finds the controls by the Name values and binds the key paths to its parameters, so both
// must match the strings there. The button and the Linked Panel share dsp.Link, which is how a
// click on the one shows or hides the other.
const char* const kLayout =
    "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
    "<NewChild Name=\"Title\" Type=\"Label\" X=\"10\" Y=\"8\" Width=\"140\" Height=\"16\">"
    "<Property Name=\"Text\" Type=\"String\" Value=\"Band 2 Width\" />"
    "</NewChild>\n"
    "<NewChild Name=\"Rule\" Type=\"Divider\" X=\"10\" Y=\"30\" Width=\"300\" Height=\"1\" />\n"
    "<NewChild Name=\"Link\" Type=\"On Off Button\" X=\"10\" Y=\"44\" Width=\"62\" Height=\"16\">"
    "<Property Name=\"Caption\" Type=\"String\" Value=\"Link\" />"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Link\" />"
    "</NewChild>\n"
    "<NewChild Name=\"Reset\" Type=\"Push Button\" X=\"90\" Y=\"44\" Width=\"62\" Height=\"16\">"
    "<Property Name=\"Caption Text\" Type=\"String\" Value=\"Reset\" />"
    "</NewChild>\n"
    "<NewChild Name=\"Solo\" Type=\"Check Box\" X=\"10\" Y=\"72\" Width=\"100\" Height=\"16\">"
    "<Property Name=\"Label\" Type=\"String\" Value=\"Solo\" />"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Solo\" />"
    "</NewChild>\n"
    "<NewChild Name=\"Stereoize\" Type=\"PelluxOnOffButton\" X=\"130\" Y=\"72\" Width=\"15\" Height=\"15\">"
    "<Property Name=\"Draw Color Overlay\" Type=\"Bool\" Value=\"false\" />"
    "<Property Name=\"Bits Off\" Type=\"Image\" Value=\"UI/png/Crossover/solobutton_white.png\" />"
    "<Property Name=\"Bits On\" Type=\"Image\" Value=\"UI/png/Crossover/powerbutton_white.png\" />"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Stereoize\" />"
    "</NewChild>\n"
    "<NewChild Name=\"Linked Panel\" Type=\"Container visible on bool\" X=\"180\" Y=\"40\" Width=\"120\" "
    "Height=\"40\">"
    "<Property Name=\"Visible When True\" Type=\"Bool\" Value=\"true\" />"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Link\" />"
    "<NewChild Name=\"Linked Mark\" Type=\"Divider\" X=\"0\" Y=\"0\" Width=\"120\" Height=\"40\">"
    "<Property Name=\"Color\" Type=\"Color\" Value=\"30C070\" />"
    "</NewChild>"
    "</NewChild>\n"
    "<NewChild Name=\"Band Panel\" Type=\"Container visible on enum\" X=\"180\" Y=\"100\" Width=\"120\" "
    "Height=\"30\">"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Band\" />"
    "<Property Name=\"Visible When Equal To\" Type=\"Int\" Value=\"2\" />"
    "<NewChild Name=\"Band Mark\" Type=\"Divider\" X=\"0\" Y=\"0\" Width=\"120\" Height=\"30\">"
    "<Property Name=\"Color\" Type=\"Color\" Value=\"C04060\" />"
    "</NewChild>"
    "</NewChild>\n"
    "</QxCanvasLayout-1>\n";

// The main window's order: palette, default fonts, the family's registry, then the product's.
void PrepareCanvas(UI::Canvas& canvas)
{
    auto palette = std::make_shared<UI::Palette>();
    palette->SetColor("ButtonOnOutlineColor", kOutlineOn);
    palette->SetColor("ButtonOffOutlineColor", kOutlineOff);
    palette->SetColor("ButtonOnFillColor", kFillOn);
    palette->SetColor("ButtonOffFillColor", kFillOff);
    palette->SetColor("ButtonOnTextColor", 0xFFFFFFFFu);
    palette->SetColor("ButtonOffTextColor", 0xFFB4BEC8u);
    palette->SetColor("CheckBoxOutlineColor", kCheckOutline);
    palette->SetColor("CheckBoxFillColor", kCheckFill);
    // Full alpha lets the checked colours reach the image unblended, so they equal the constants.
    palette->SetAlpha("CheckBoxCheckedOutlineAlpha", 255);
    palette->SetAlpha("CheckBoxCheckedFillAlpha", 255);
    palette->SetColor("LabelTextColor", 0xFFD0D0D0u);
    palette->SetColor("SrubTextDisabledTextColor", 0xFFA0A8B0u);
    palette->SetColor("PanelDividerColor", kDivider);
    palette->SetAlpha("PanelDividerAlpha", 255);
    palette->SetColor("DialogGreyButtons", 0xFF808890u);
    palette->SetColor("DialogBackgroundColor", kBackground);
    canvas.SetPalette(palette);
    canvas.InstallDefaultFonts();
    // Both registrations come before Panel::Build, whose layout names its controls by type.
    UI::RegisterCorvelControlTypes(canvas.GetWindowFactory());
    UI::RegisterProductWindowTypes(canvas.GetWindowFactory());
}

// The parameters play the host's side of the controls. The window pointers are looked up in the
// tree under the frame's root and are null until Build has run.
struct Panel {
    Controller::KeyValueCodingMap dsp;
    Controller::BoolParamMemory link{false};
    Controller::BoolParamMemory solo{false};
    Controller::BoolParamMemory stereoize{false};
    // Starts at 0, so the Band Panel, which shows at 2, begins hidden.
    Controller::EnumParamMemory band{0u, value_range<unsigned int>(0u, 3u)};
    UI::CorvelLabel* title = nullptr;
    UI::CorvelDivider* rule = nullptr;
    UI::CorvelProperOnOffButton* linkButton = nullptr;
    UI::CorvelProperPushButton* reset = nullptr;
    UI::CorvelProperCheckBox* soloBox = nullptr;
    UI::PelluxOnOffButton* stereoizeButton = nullptr;
    UI::Window* linkedPanel = nullptr;
    UI::Window* bandPanel = nullptr;

    // Binds first, so that the layout's key paths have their parameters when it loads. Returns
    // false when the layout fails to load, a child is missing or has another type, or a control
    // did not get the very parameter meant for it.
    bool Build(UI::Frame& frame, const TestSupport::ScratchFolder& folder)
    {
        UI::Canvas& canvas = *frame.GetCanvas();
        TestSupport::BindDspRoot(canvas, dsp,
                                 {{"Link", &link}, {"Solo", &solo}, {"Stereoize", &stereoize}, {"Band", &band}});
        // The root fills the frame with the ground colour that the hidden panels and clear pixels
        // are compared with, and takes the frame's size as it is now.
        auto* root = new TestSupport::FilledWindow(&frame, nullptr, "Main", kBackground);
        root->SetBounds(0, 0, frame.GetWidth(), frame.GetHeight());
        frame.SetRootWindow(root);
        if (!TestSupport::LoadLayoutText(frame, *root, folder, "UI/Layout/Band.layout", kLayout))
            return false;
        title = dynamic_cast<UI::CorvelLabel*>(root->FindChild("Title"));
        rule = dynamic_cast<UI::CorvelDivider*>(root->FindChild("Rule"));
        linkButton = dynamic_cast<UI::CorvelProperOnOffButton*>(root->FindChild("Link"));
        reset = dynamic_cast<UI::CorvelProperPushButton*>(root->FindChild("Reset"));
        soloBox = dynamic_cast<UI::CorvelProperCheckBox*>(root->FindChild("Solo"));
        stereoizeButton = dynamic_cast<UI::PelluxOnOffButton*>(root->FindChild("Stereoize"));
        linkedPanel = root->FindChild("Linked Panel");
        bandPanel = root->FindChild("Band Panel");
        return title != nullptr && rule != nullptr && linkButton != nullptr && reset != nullptr && soloBox != nullptr &&
               stereoizeButton != nullptr && linkedPanel != nullptr && bandPanel != nullptr &&
               linkButton->GetParam() == &link && soloBox->GetParam() == &solo &&
               stereoizeButton->GetParam() == &stereoize;
    }
    // Turns an offset inside a control into a frame point, the coordinates in which pixels are
    // read and clicks are sent.
    static Point At(const UI::Window& window, int32_t dx, int32_t dy)
    {
        return window.GetFramePosition() + Point(dx, dy);
    }
    // For the 62 by 16 link button at (10, 44) this is (10 + 31, 44 + 8) = (41, 52).
    static Point Centre(const UI::Window& window) { return At(window, window.GetWidth() / 2, window.GetHeight() / 2); }
    // A point inside the link button's fill, clear of its caption.
    Point LinkFill() const { return At(*linkButton, 3, 3); }
    Point LinkOutline() const { return At(*linkButton, 30, 0); }
    // Inside the box's one-pixel inset: the fill while unchecked, the ground while checked.
    Point SoloEdge() const { return At(*soloBox, 1, 1); }
    // Far enough in that the checked fill, inset by 2, covers it: frame point (14, 76).
    Point SoloInner() const { return At(*soloBox, 4, 4); }
    // A pixel that the on picture covers and the off picture leaves clear.
    std::optional<Point> StereoizeOnOnly() const
    {
        const std::shared_ptr<UI::DIBits> on = stereoizeButton->GetOnBits()->GetBits(1.0f);
        const std::shared_ptr<UI::DIBits> off = stereoizeButton->GetOffBits()->GetBits(1.0f);
        if (on == nullptr || off == nullptr)
            return std::nullopt;
        for (int32_t y = 0; y < on->height; ++y)
            for (int32_t x = 0; x < on->width; ++x) {
                // Rows lie one after another: in a picture 15 wide, x 3 and y 2 give 2 * 15 + 3 =
                // 33. The same index goes into the off picture, so the two must have the same
                // size.
                const auto i = static_cast<std::size_t>(y * on->width + x);
                // The top byte is alpha. Fully opaque in the one and fully clear in the other
                // means that the pixel shows either the picture's own colour or the bare ground,
                // with no blend to allow for.
                if (on->pixels[i] >> 24 == 0xFF && off->pixels[i] >> 24 == 0)
                    return At(*stereoizeButton, x, y);
            }
        return std::nullopt;
    }
};

class CorvelBasicControlsPicture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs once before the suite's first fixture is constructed, so the archive is open before
        // a layout with pictures loads.
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    // Googletest's ASSERT macros return from the function and can't be used in a constructor, so
    // the outcome of Build is kept in built_ for the test to assert.
    CorvelBasicControlsPicture()
    {
        PrepareCanvas(canvas_);
        // Rect takes left, right, top and bottom, all inclusive: 0 to 319 by 0 to 159 is 320 by
        // 160.
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 319, 0, 159), 1, kBackground);
        built_ = panel_.Build(*host_->GetFrame(), folder_);
        Win::PumpMessages();
    }
    uint32_t Presented(const Point& p) const { return TestSupport::PresentedPixel(*host_, p.x, p.y); }
    void Click(const Point& p)
    {
        TestSupport::PostMouseAt(*host_, Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, p);
        // The release carries no MK_LBUTTON, as the button is already up when the message is sent.
        TestSupport::PostMouseAt(*host_, Win::WM_LBUTTONUP, 0, p);
    }

    // Declared before settings_, whose initialiser uses it; members are initialised in the order
    // of declaration.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/CorvelBasicControlsPicture", registry_};
    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    Panel panel_;
    bool built_ = false;
};

TEST_F(CorvelBasicControlsPicture, TheLayoutShowsEachControlAndFollowsItsParameters)
{
    ASSERT_TRUE(built_);
    ASSERT_NE(host_->GetPresentedImage(), nullptr) << "headless: the window's recorded image";
    EXPECT_EQ(panel_.linkButton->GetBounds(), Rect(10, 71, 44, 59));
    EXPECT_EQ(panel_.rule->GetBounds(), Rect(10, 309, 30, 30)) << "the layout sizes a divider";
    EXPECT_FALSE(panel_.stereoizeButton->GetBoolProperty("Draw Color Overlay").value_or(true));
    EXPECT_EQ(panel_.stereoizeButton->GetWidth(), 15) << "the size of its last picture";
    const std::optional<Point> stereoizeOn = panel_.StereoizeOnOnly();
    ASSERT_TRUE(stereoizeOn.has_value());

    // All off: the off colours, the unchecked box, both panels hidden.
    EXPECT_EQ(Presented(panel_.LinkFill()), kFillOff);
    EXPECT_EQ(Presented(panel_.LinkOutline()), kOutlineOff);
    EXPECT_EQ(Presented(Panel::At(*panel_.rule, 150, 0)), kDivider);
    EXPECT_EQ(Presented(panel_.SoloEdge()), kCheckFill);
    EXPECT_EQ(Presented(Panel::At(*panel_.soloBox, 0, 0)), kCheckOutline);
    EXPECT_EQ(Presented(*stereoizeOn), kBackground);
    EXPECT_EQ(Presented(Panel::Centre(*panel_.linkedPanel)), kBackground);
    EXPECT_EQ(Presented(Panel::Centre(*panel_.bandPanel)), kBackground);
    // No one colour is expected of the text; every pixel that differs from the ground adds 1, and
    // the loop's bounds are inclusive.
    int titleInk = 0;
    const Rect title = panel_.title->GetFrameRect();
    for (int32_t y = title.y1; y <= title.y2; ++y)
        for (int32_t x = title.x1; x <= title.x2; ++x)
            titleInk += Presented(Point(x, y)) != kBackground;
    EXPECT_GT(titleInk, 10) << "the title's text is drawn";

    // The host turns everything on.
    panel_.link.SetValue(true);
    panel_.solo.SetValue(true);
    panel_.stereoize.SetValue(true);
    panel_.band.SetValue(2);
    // The parameters are set straight from the test, so the repaint they cause has to be pumped
    // before the image is read.
    Win::PumpMessages();
    EXPECT_EQ(Presented(panel_.LinkFill()), kFillOn);
    EXPECT_EQ(Presented(panel_.LinkOutline()), kOutlineOn);
    EXPECT_EQ(Presented(panel_.SoloEdge()), kBackground) << "the checked fill is inset by 2";
    EXPECT_EQ(Presented(panel_.SoloInner()), kCheckFill);
    EXPECT_EQ(Presented(*stereoizeOn), 0xFFFFFFFFu) << "the power picture in its own white";
    EXPECT_EQ(Presented(Panel::Centre(*panel_.linkedPanel)), kLinkedMark);
    EXPECT_EQ(Presented(Panel::Centre(*panel_.bandPanel)), kBandMark);
    // Written here, between the switch-on and the clicks, so the picture shows the controls in
    // their on state. A returned value instead of nullopt fails the test.
    const std::filesystem::path picture = TestSupport::PictureFolder() / "CorvelBasicControlsPicture.png";
    EXPECT_EQ(host_->WritePresentedImage(picture.string().c_str()), std::nullopt);

    // The user clicks the link off and the box clear; the panel goes with the link.
    Click(Panel::Centre(*panel_.linkButton));
    Click(Panel::Centre(*panel_.soloBox));
    EXPECT_FALSE(panel_.link.GetValue());
    EXPECT_FALSE(panel_.solo.GetValue());
    EXPECT_EQ(Presented(panel_.LinkFill()), kFillOff);
    EXPECT_EQ(Presented(panel_.SoloEdge()), kCheckFill);
    EXPECT_EQ(Presented(Panel::Centre(*panel_.linkedPanel)), kBackground);

    // Disabled, the link button lets its palette's 90 through.
    panel_.linkButton->SetEnabled(false);
    Win::PumpMessages();
    // The link is off at this point, so the fill would be kFillOff if the button were enabled.
    // Only a difference is tested, not the blended colour.
    EXPECT_NE(Presented(panel_.LinkFill()), kFillOff);
}

// The same panel in a host's X11 window: another client's clicks on the link button and the check
// box, and the state colours read back from the server.
class X11CorvelBasicControls : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A suite's set-up serves that suite alone, so this fixture opens the archive for itself.
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    void SetUp() override
    {
        if (Win::GetDisplayBackend() == nullptr)
            GTEST_SKIP() << "no X display";
        // Clears the input state before the windows exist, so that nothing held over from an
        // earlier test takes part in the clicks.
        Win::ResetInputState();
        ASSERT_TRUE(parent_.Open(400, 300));
        PrepareCanvas(canvas_);
        host_.reset(static_cast<UI::Native::HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Main", nullptr, nullptr)));
        host_->GetFrame()->SetBackground(kBackground, true);
        host_->GetFrame()->SetPaintEnabled(true);
        host_->OpenAt(parent_.Handle(), nullptr, "Editor", Rect(0, 319, 0, 159), true, UI::Native::HostWindowOptions(),
                      false);
        // Build sizes the root from the frame, so the window is opened at its rectangle first.
        ASSERT_TRUE(panel_.Build(*host_->GetFrame(), folder_));
        x_ = Win::X11WindowOf(host_->GetNativeHandle());
        ASSERT_NE(x_, 0u);
        host_->RequestUpdate();
        TestSupport::SettleX11(2);
    }
    // Closes the host window while parent_ still holds the parent window and its connection.
    void TearDown() override { host_.reset(); }
    // PixelAt returns no alpha: 0x2A2F36 becomes 0xFF2A2F36, which can be compared with kFillOff.
    uint32_t Pixel(const Point& p) const { return X11Client::PixelAt(x_, p.x, p.y) | 0xFF000000u; }
    void Click(const Point& p) const
    {
        // Button 1 is the left one. Each half is settled before the next, so the release finds the
        // press already handled.
        for (const bool press : {true, false})
            TestSupport::SendX11Button(*host_, x_, press, 1, p.x, p.y);
    }

    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    TestSupport::X11Parent parent_;
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    Panel panel_;
    X11Client::WindowId x_ = 0;
};

TEST_F(X11CorvelBasicControls, ClicksOnTheLinkButtonAndTheCheckBoxShowTheirOnColoursOnTheServer)
{
    // Nothing sets a parameter from the test's side here: the later changes have to come from the
    // clicks.
    EXPECT_EQ(Pixel(panel_.LinkFill()), kFillOff);
    EXPECT_EQ(Pixel(panel_.LinkOutline()), kOutlineOff);
    EXPECT_EQ(Pixel(panel_.SoloEdge()), kCheckFill);
    EXPECT_EQ(Pixel(Panel::Centre(*panel_.linkedPanel)), kBackground);

    Click(Panel::Centre(*panel_.linkButton));
    EXPECT_TRUE(panel_.link.GetValue());
    EXPECT_EQ(Pixel(panel_.LinkFill()), kFillOn);
    EXPECT_EQ(Pixel(panel_.LinkOutline()), kOutlineOn);
    EXPECT_EQ(Pixel(Panel::Centre(*panel_.linkedPanel)), kLinkedMark) << "the linked panel shows with it";

    Click(Panel::Centre(*panel_.soloBox));
    EXPECT_TRUE(panel_.solo.GetValue());
    // Edge and inner point together show the checked box: the ground at (11, 73), the inset fill
    // at (14, 76).
    EXPECT_EQ(Pixel(panel_.SoloEdge()), kBackground);
    EXPECT_EQ(Pixel(panel_.SoloInner()), kCheckFill);

    Click(Panel::Centre(*panel_.linkButton));
    EXPECT_FALSE(panel_.link.GetValue());
    EXPECT_EQ(Pixel(panel_.LinkFill()), kFillOff);
    EXPECT_EQ(Pixel(Panel::Centre(*panel_.linkedPanel)), kBackground);
}

}  // namespace
