/*
 * Drives a small panel of two mode selectors and a gain box with mouse input, then checks the
 * shared mode parameter, the controls' texts and the drawn pixels. PrepareCanvas must run on a
 * canvas before Panel::Build, which binds the parameter, loads the layout and looks up the
 * controls. One fixture posts window messages to a popup host and reads its presented image; the
 * other sends X events and reads pixels back from the server. Both take click positions from the
 * live controls, and both release the host before the panel's parameter goes away.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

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
#include "ui/styled/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/palette/Palette.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"
#include "ui/proper/CorvelControlTypes.h"
#include "ui/proper/CorvelEditBox.h"
#include "ui/proper/CorvelProperComboBox.h"
#include "ui/proper/CorvelProperComboButton.h"

// The family's selectors as a band panel lays them out: a combo box with step buttons and a combo
// button, both bound to the band's stereo mode, and an edit box for its gain. The canvas is set up
// as the main window sets it up; the user clicks, steps and picks from the list.
namespace {

using UI::Point;
using UI::Rect;

// The probed parts have different colours, so one pixel tells which part was drawn there. The
// green byte matters too: kListHighlight has 0x7D, below the 0x90 that CountBright asks for, while
// kBoxOutline has 0x94 and would be counted as text.
constexpr uint32_t kBackground = 0xFF1E2328u;
constexpr uint32_t kBoxOutline = 0xFF8A949Cu;
constexpr uint32_t kBoxFill = 0xFF2A2F36u;
constexpr uint32_t kButtonOutline = 0xFFB0B8C0u;
constexpr uint32_t kButtonFill = 0xFF3C4650u;
constexpr uint32_t kListFrame = 0xFF6FC3FFu;
constexpr uint32_t kListFill = 0xFF262B31u;
constexpr uint32_t kListHighlight = 0xFF2D7DD2u;
constexpr uint32_t kComboButtonFill = 0xFF34404Cu;
constexpr uint32_t kComboButtonPressedFill = 0xFFE0A020u;
constexpr uint32_t kEditBackground = 0xFF101418u;
constexpr uint32_t kEditBorder = 0xFF5A6470u;

// Both selectors name the key path dsp.Mode and so share one parameter. The tests repeat these
// positions as numbers: the box covers rows 20 to 39, so its list is expected from row 41. Whoever
// moves or resizes the box has to change those numbers as well.
const char* const kLayout =
    "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
    "<NewChild Name=\"Mode Box\" Type=\"Combo Box\" X=\"80\" Y=\"20\" Width=\"140\" Height=\"20\">"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Mode\" />"
    "<Property Name=\"UndoPrefix\" Type=\"String\" Value=\"Mode\" />"
    "<Property Name=\"Label Text\" Type=\"String\" Value=\"Mode\" />"
    "</NewChild>\n"
    "<NewChild Name=\"Mode Button\" Type=\"Combo Button\" X=\"80\" Y=\"60\" Width=\"80\" Height=\"16\">"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Mode\" />"
    "<Property Name=\"Label Text\" Type=\"String\" Value=\"Step\" />"
    "</NewChild>\n"
    "<NewChild Name=\"Gain\" Type=\"Edit Box\" X=\"80\" Y=\"96\" Width=\"100\" Height=\"20\">"
    "<Property Name=\"Corner Radius\" Type=\"UInt\" Value=\"10\" />"
    "<Property Name=\"Draw Fill\" Type=\"Bool\" Value=\"true\" />"
    "</NewChild>\n"
    "</QxCanvasLayout-1>\n";

// The main window's order: palette, default fonts, the family's registry, then the product's.
void PrepareCanvas(UI::Canvas& canvas)
{
    auto palette = std::make_shared<UI::Palette>();
    palette->SetColor("ComboBoxOutlineColor", kBoxOutline);
    palette->SetColor("ComboBoxFillColor", kBoxFill);
    palette->SetColor("ComboBoxButtonOutlineColor", kButtonOutline);
    palette->SetColor("ComboBoxButtonFillColor", kButtonFill);
    palette->SetColor("ComboBoxButtonMarkingColor", 0xFFEBEBEBu);
    palette->SetColor("ComboBoxTextColor", 0xFFEBEBEBu);
    palette->SetColor("ComboBoxLabelTextColor", 0xFFD0D0D0u);
    // Both alphas are 255, so the box's buttons are not mixed with what lies below them.
    palette->SetAlpha("ComboBoxButtonPressedAlpha", 255);
    palette->SetAlpha("ComboBoxButtonUnpressedAlpha", 255);
    palette->SetColor("ComboBoxPopupFrameColor", kListFrame);
    palette->SetColor("ComboBoxPopupUnselectedColor", kListFill);
    palette->SetColor("ComboBoxPopupSelectedColor", kListHighlight);
    palette->SetColor("ComboBoxPopupTextColor", 0xFFB4BEC8u);
    palette->SetColor("ComboBoxPopupSelectedTextColor", 0xFFFFFFFFu);
    palette->SetColor("ComboBoxPopupSeparatorColor", 0xFF4A5560u);
    palette->SetColor("ComboButtonOutlineNormalColor", kButtonOutline);
    palette->SetColor("ComboButtonOutlinePressedColor", 0xFFFFFFFFu);
    palette->SetColor("ComboButtonFillNormalColor", kComboButtonFill);
    palette->SetColor("ComboButtonFillPressedColor", kComboButtonPressedFill);
    palette->SetColor("ComboButtonCaptionNormalColor", 0xFFEBEBEBu);
    palette->SetColor("ComboButtonCaptionPressedColor", 0xFF000000u);
    palette->SetColor("ComboButtonLabelColor", 0xFFD0D0D0u);
    palette->SetColor("EditBoxBorderColor", kEditBorder);
    palette->SetColor("EditBoxBackgroundColor", kEditBackground);
    palette->SetColor("EditBoxTextColor", 0xFFEBEBEBu);
    canvas.SetPalette(palette);
    canvas.InstallDefaultFonts();
    // The family's registration leaves a name that is already taken as it is. Run after the
    // product's, it would not replace a product type of the same name.
    UI::RegisterCorvelControlTypes(canvas.GetWindowFactory());
    UI::RegisterProductWindowTypes(canvas.GetWindowFactory());
}

// The parameter lives in the panel and the bound controls refer to it by address, so a panel must
// outlive its windows and must not be moved after Build.
struct Panel {
    Controller::KeyValueCodingMap dsp;
    // Five items with indexes 0 to 4, starting at Stereo. The expected list height of 5 * 23
    // pixels and the row numbers in the tests follow from this list.
    Controller::EnumParamMemory mode{0u, {"Stereo", "Mono", "Wide", "Mid", "Side"}};
    UI::CorvelProperComboBox* box = nullptr;
    UI::CorvelProperComboButton* button = nullptr;
    UI::CorvelEditBox* gain = nullptr;
    UI::Window* root = nullptr;

    // Returns false when the layout does not load, when a control is missing or of another class,
    // or when a selector is not bound to mode. The control pointers may be null after a failure,
    // so callers assert the result first.
    bool Build(UI::Frame& frame, const TestSupport::ScratchFolder& folder)
    {
        UI::Canvas& canvas = *frame.GetCanvas();
        // Bound before the layout is loaded, so that dsp.Mode leads to a parameter when the
        // controls are made.
        TestSupport::BindDspRoot(canvas, dsp, {{"Mode", &mode}});
        root = new TestSupport::FilledWindow(&frame, nullptr, "Main", kBackground);
        root->SetBounds(0, 0, frame.GetWidth(), frame.GetHeight());
        frame.SetRootWindow(root);
        if (!TestSupport::LoadLayoutText(frame, *root, folder, "UI/Layout/Modes.layout", kLayout))
            return false;
        // The cast gives null both for a child that is not found and for one of another class, so
        // the single null check below covers both.
        box = dynamic_cast<UI::CorvelProperComboBox*>(root->FindChild("Mode Box"));
        button = dynamic_cast<UI::CorvelProperComboButton*>(root->FindChild("Mode Button"));
        gain = dynamic_cast<UI::CorvelEditBox*>(root->FindChild("Gain"));
        if (box == nullptr || button == nullptr || gain == nullptr)
            return false;
        box->SetStepButtons(true, false);
        gain->SetText("-3.5 dB");
        // Comparing addresses proves that the key path reached this very parameter and not another
        // one with the same value.
        return box->GetParam() == &mode && button->GetParam() == &mode;
    }
    // Turns an offset inside a window into frame coordinates, which is what the posted messages
    // and the pixel reads take.
    static Point At(const UI::Window& window, int32_t dx, int32_t dy)
    {
        return window.GetFramePosition() + Point(dx, dy);
    }
    static Point Centre(const UI::Window& window) { return At(window, window.GetWidth() / 2, window.GetHeight() / 2); }
    // The rectangle is relative to the window, as the button rectangles are; the result is in
    // frame coordinates.
    static Point Mid(const UI::Window& window, const Rect& rect)
    {
        return At(window, (rect.x1 + rect.x2) / 2, (rect.y1 + rect.y2) / 2);
    }
    // Worked out anew at each call, so the point follows the button if the box is laid out again.
    Point Drop() const { return Mid(*box, box->GetDropButtonRect()); }
    Point Up() const { return Mid(*box, box->GetUpButtonRect()); }
};

// Bright pixels in a rectangle of an image: where light text was drawn on the dark panel.
int CountBright(const std::vector<uint32_t>& pixels, int32_t stride, const Rect& rect)
{
    // Judges by the green byte of 0xAARRGGBB: the text colour 0xFFEBEBEB gives 0xEB and counts,
    // the field's 0xFF2A2F36 gives 0x2F and does not.
    int bright = 0;
    // Rect takes x1, x2, y1, y2, and its last column and row are inside, hence <=. Nothing is
    // clipped, so the caller must keep the rectangle within the image.
    for (int32_t y = rect.y1; y <= rect.y2; ++y)
        for (int32_t x = rect.x1; x <= rect.x2; ++x)
            bright += ((pixels[y * stride + x] >> 8) & 0xFF) > 0x90 ? 1 : 0;
    return bright;
}

// Copies the pixels, so a later paint does not change what is being checked. The stride is counted
// in pixels, not bytes, which fits the index y * stride + x.
std::vector<uint32_t> Pixels(const UI::Native::DIBSection& image)
{
    return std::vector<uint32_t>(image.pixels, image.pixels + image.stride * image.height);
}

class CorvelComboControlsPicture : public ::testing::Test {
protected:
    // Runs once, before the first fixture is constructed, because the constructor already prepares
    // a canvas and loads a layout.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    CorvelComboControlsPicture()
    {
        // Input state is shared by the whole process, so a button or capture left over from an
        // earlier test is cleared before the window exists.
        Win::ResetInputState();
        PrepareCanvas(canvas_);
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 279, 0, 139), 1, kBackground);
        // An ASSERT cannot be used in a constructor, so the result is kept and the test asserts it
        // first.
        built_ = panel_.Build(*host_->GetFrame(), folder_);
        Win::PumpMessages();
    }
    ~CorvelComboControlsPicture() override
    {
        // Members are destroyed in reverse order, which would take panel_ and its parameter before
        // host_. Resetting the host here removes the windows while the parameter they are bound to
        // still exists.
        host_.reset();
        Win::PumpMessages();
    }
    uint32_t Presented(const Point& p) const { return TestSupport::PresentedPixel(*host_, p.x, p.y); }
    // Messages go to the panel's host even when the point lies over the open list, as they do
    // while a button is held down.
    void Post(uint32_t message, Win::WPARAM wParam, const Point& p)
    {
        TestSupport::PostMouseAt(*host_, message, wParam, p);
    }
    void Click(const Point& p)
    {
        Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, p);
        // The release carries no MK_LBUTTON, since the flags name the buttons still down after the
        // event.
        Post(Win::WM_LBUTTONUP, 0, p);
    }
    int CaptionInk() const
    {
        // For the box at 80, 20 this is columns 84 to 160 and rows 22 to 37. The inset keeps the
        // outline out, which is bright enough to be counted. The presented image must not be null.
        const Rect text = panel_.box->GetFrameRect();
        const UI::Native::DIBSection& image = *host_->GetPresentedImage();
        return CountBright(Pixels(image), image.stride, Rect(text.x1 + 4, text.x1 + 80, text.y1 + 2, text.y2 - 2));
    }

    // settings_ takes registry_ in its initializer, so registry_ has to be declared before it.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/CorvelComboControlsPicture", registry_};
    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    Panel panel_;
    bool built_ = false;
};

TEST_F(CorvelComboControlsPicture, ClicksStepsAndTheListChangeTheModeEverywhere)
{
    ASSERT_TRUE(built_);
    // CaptionInk dereferences this image, so the test stops here if nothing was presented.
    ASSERT_NE(host_->GetPresentedImage(), nullptr);
    UI::CorvelProperComboBox& box = *panel_.box;
    UI::CorvelProperComboButton& button = *panel_.button;
    EXPECT_EQ(button.GetCaptionText(), String("Stereo"));
    EXPECT_EQ(box.GetDisplayedName(), String("Stereo"));
    EXPECT_EQ(panel_.gain->GetCornerRadius(), 10u);

    // The box's frame, field and drop button; the combo button's fill; the pill's corner and fill.
    EXPECT_EQ(Presented(Panel::At(box, 0, 0)), kBoxOutline);
    EXPECT_EQ(Presented(Panel::At(box, 40, 10)), kBoxFill);
    EXPECT_EQ(Presented(Panel::At(box, box.GetDropButtonRect().x1, 2)), kButtonOutline);
    EXPECT_EQ(Presented(Panel::At(button, 2, 2)), kComboButtonFill);
    // The layout's radius of 10 is half the height of 20, so the ends are round and the corner
    // pixel still shows the root window. Halfway along the top edge, at 50, the border is
    // straight.
    EXPECT_EQ(Presented(Panel::At(*panel_.gain, 0, 0)), kBackground) << "the rounded corner";
    EXPECT_EQ(Presented(Panel::At(*panel_.gain, 50, 0)), kEditBorder);
    EXPECT_EQ(Presented(Panel::At(*panel_.gain, 80, 10)), kEditBackground);
    // Kept for the end of the test, where another item's name must give a different count.
    const int stereo = CaptionInk();
    EXPECT_GT(stereo, 10) << "the item's name";

    // The combo button steps the mode, and the box follows.
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, Panel::Centre(button));
    // Probed at 2, 2, near the corner, where the centred press and the caption do not get in the
    // way.
    EXPECT_EQ(Presented(Panel::At(button, 2, 2)), kComboButtonPressedFill) << "held";
    Post(Win::WM_LBUTTONUP, 0, Panel::Centre(button));
    EXPECT_EQ(panel_.mode.GetValue(), 1u);
    EXPECT_EQ(button.GetCaptionText(), String("Mono"));
    EXPECT_EQ(box.GetDisplayedName(), String("Mono"));
    EXPECT_EQ(Presented(Panel::At(button, 2, 2)), kComboButtonFill) << "released";

    // The upper step button goes to the next item.
    Click(panel_.Up());
    // One step on from Mono at 1 gives Wide at 2, and a step button must not open the list.
    EXPECT_EQ(panel_.mode.GetValue(), 2u);
    EXPECT_FALSE(box.GetPopup()->IsOpen());

    // A press on the drop button opens the list one pixel below the box in a window of its own.
    std::vector<String> undo;
    // Connected after the two steps, so the vector holds just what the choice from the list
    // reports.
    box.GetUndoTextSignal().Connect(*panel_.root, [&undo](String& text) { undo.push_back(text); });
    // There is no release yet: the button stays down through the moves below, and the release over
    // a row makes the choice.
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, panel_.Drop());
    UI::ComboBoxPopup& popup = *box.GetPopup();
    ASSERT_TRUE(popup.IsOpen());
    UI::Native::HostWindow& list = *box.GetPopupHostWindow();
    // The box ends at row 39 and row 40 is the gap, so five rows of 23 pixels cover 41 to 155. The
    // width is that of the box, 80 to 219.
    EXPECT_EQ(list.GetWindowRect(), Rect(80, 219, 41, 41 + 5 * 23 - 1));
    // Ten pixels into the row with index 3: 41 + 69 + 10 = 120, in the coordinates of the panel's
    // host.
    const Point over(panel_.Drop().x, 41 + 3 * 23 + 10);
    // The first move is 30 pixels into the list, on row 1, and the second goes on to row 3. Row 1
    // must then be back to its plain fill.
    Post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, Point(over.x, 41 + 30));
    Post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, over);
    EXPECT_EQ(popup.GetHoverIndex(), std::optional<unsigned int>(3u));
    auto* listWindow = static_cast<UI::Native::HostWindowWindows*>(&list);
    // The list is a host window with its own frame, so it is painted and pumped separately before
    // its image is read.
    listWindow->GetFrame()->Paint(true);
    Win::PumpMessages();
    ASSERT_NE(listWindow->GetPresentedImage(), nullptr);
    const UI::Native::DIBSection& drawn = *listWindow->GetPresentedImage();
    const std::vector<uint32_t> open = Pixels(drawn);
    // The alpha byte is set on the pixel read, so the comparison with the opaque constants rests
    // on the colour alone.
    EXPECT_EQ(open[0] | 0xFF000000u, kListFrame);
    EXPECT_EQ(open[30 * drawn.stride + 100] | 0xFF000000u, kListFill);
    EXPECT_EQ(open[(3 * 23 + 4) * drawn.stride + 5] | 0xFF000000u, kListHighlight) << "the row under the pointer";
    EXPECT_GT(CountBright(open, drawn.stride, Rect(6, 100, 3 * 23 + 4, 3 * 23 + 19)), 10) << "its name";
    EXPECT_EQ(
        listWindow->WritePresentedImage((TestSupport::PictureFolder() / "CorvelComboBoxPopup.png").string().c_str()),
        std::nullopt);

    Post(Win::WM_LBUTTONUP, 0, over);
    EXPECT_EQ(panel_.mode.GetValue(), 3u);
    // The text is the layout's UndoPrefix, a colon and the chosen item, and one choice reports it
    // once.
    EXPECT_EQ(undo, std::vector<String>{"Mode: Mid"});
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_EQ(button.GetCaptionText(), String("Mid"));
    // Brings the panel's image up to date before the caption is counted again.
    host_->GetFrame()->Paint(true);
    Win::PumpMessages();
    EXPECT_NE(CaptionInk(), stereo) << "the box shows the new item";
    EXPECT_EQ(host_->WritePresentedImage((TestSupport::PictureFolder() / "CorvelComboControls.png").string().c_str()),
              std::nullopt);
}

// The same panel in a host's X11 window: another client's click opens the list as an X window of
// its own, the pointer moving over a row highlights it, and a click there changes the caption.
class X11CorvelComboControls : public TestSupport::X11EditorFixture {
protected:
    // A skip or a failed assertion here keeps the test body from running, but TearDown still runs.
    void SetUp() override
    {
        if (!Start(400, 300))
            GTEST_SKIP() << "no X display";
        // The screen size is fixed before the host opens, so the list's placement does not depend
        // on the display the test runs on.
        Win::SetMonitors({{Win::RECT{0, 0, 1280, 1024}, Win::RECT{0, 0, 1280, 1024}}});
        PrepareCanvas(canvas_);
        MakeHost(canvas_, kBackground);
        host_->OpenAt(parent_.Handle(), nullptr, "Editor", Rect(0, 279, 0, 139), true, UI::Native::HostWindowOptions(),
                      false);
        ASSERT_TRUE(panel_.Build(*host_->GetFrame(), folder_));
        x_ = Win::X11WindowOf(host_->GetNativeHandle());
        ASSERT_NE(x_, 0u);
        host_->RequestUpdate();
        TestSupport::SettleX11(2);
    }
    void TearDown() override
    {
        // The host belongs to the base fixture and would otherwise outlive canvas_ and panel_,
        // which are destroyed first. After a skip there may be no host to release.
        host_.reset();
        Win::PumpMessages();
        // Takes back the monitor set by SetUp, so later tests do not inherit it.
        Win::SetMonitors({});
    }
    static Win::POINT Origin(Win::HWND window)
    {
        Win::POINT origin{0, 0};
        Win::ClientToScreen(window, &origin);
        return origin;
    }
    static void Send(X11Client::WindowId window, Win::HWND handle, bool press, const Point& p)
    {
        const Win::POINT origin = Origin(handle);
        // The cursor position and the event have to agree. The event carries the point twice,
        // relative to the window and to the screen: with the origin at 100, 50, the point 30, 56
        // is 130, 106 on the screen.
        Win::SetCursorPos(origin.x + p.x, origin.y + p.y);
        X11Client::SendButton(window, press, 1, p.x, p.y, origin.x + p.x, origin.y + p.y);
        TestSupport::SettleX11(2);
    }
    static void Move(X11Client::WindowId window, Win::HWND handle, const Point& p)
    {
        const Win::POINT origin = Origin(handle);
        Win::SetCursorPos(origin.x + p.x, origin.y + p.y);
        X11Client::SendMotion(window, p.x, p.y, origin.x + p.x, origin.y + p.y);
        TestSupport::SettleX11(2);
    }
    int CaptionInk() const
    {
        const Rect text = panel_.box->GetFrameRect();
        // The size repeats that of the host, Rect(0, 279, 0, 139). The capture is as wide as the
        // window, so 280 is also the stride.
        const std::vector<uint32_t> pixels = X11Client::Capture(x_, 280, 140);
        return CountBright(pixels, 280, Rect(text.x1 + 4, text.x1 + 80, text.y1 + 2, text.y2 - 2));
    }

    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    Panel panel_;
};

TEST_F(X11CorvelComboControls, TheListOpensInItsOwnWindowHighlightsTheRowUnderThePointerAndChooses)
{
    UI::CorvelProperComboBox& box = *panel_.box;
    const int stereo = CaptionInk();
    EXPECT_GT(stereo, 10);
    EXPECT_EQ(X11Client::PixelAt(x_, box.GetFrameRect().x1, box.GetFrameRect().y1) | 0xFF000000u, kBoxOutline);

    // Press and release on the same spot: unlike the drag at the end of this test, this leaves the
    // list open for a second click.
    Send(x_, host_->GetNativeHandle(), true, panel_.Drop());
    Send(x_, host_->GetNativeHandle(), false, panel_.Drop());
    ASSERT_TRUE(box.GetPopup()->IsOpen()) << "a release on the box keeps the list open";
    UI::Native::HostWindow& list = *box.GetPopupHostWindow();
    const X11Client::WindowId listX = Win::X11WindowOf(list.GetNativeHandle());
    ASSERT_NE(listX, 0u);
    X11Client::Attributes attributes;
    ASSERT_TRUE(X11Client::Query(listX, attributes));
    EXPECT_TRUE(attributes.viewable);
    EXPECT_EQ(attributes.height, 5 * 23);
    EXPECT_NE(attributes.parent, x_) << "a window of its own";
    // The box starts at row 20, is 20 high and has one free row below it: 20 + 21 = 41 below the
    // host's top.
    EXPECT_EQ(Origin(list.GetNativeHandle()).y, Origin(host_->GetNativeHandle()).y + 20 + 21);

    // Over the third row ("Wide"): its highlight is read back from the server.
    const Point wide(30, 2 * 23 + 10);
    Move(listX, list.GetNativeHandle(), wide);
    EXPECT_EQ(box.GetPopup()->GetHoverIndex(), std::optional<unsigned int>(2u));
    EXPECT_EQ(X11Client::PixelAt(listX, 5, 2 * 23 + 4) | 0xFF000000u, kListHighlight);
    EXPECT_EQ(X11Client::PixelAt(listX, 5, 1 * 23 + 4) | 0xFF000000u, kListFill);

    Send(listX, list.GetNativeHandle(), true, wide);
    // The press may already have chosen and closed the list, and then its window must not be sent
    // a release.
    if (box.GetPopup()->IsOpen())
        Send(listX, list.GetNativeHandle(), false, wide);
    EXPECT_EQ(panel_.mode.GetValue(), 2u);
    EXPECT_FALSE(box.GetPopup()->IsOpen());
    host_->RequestUpdate();
    TestSupport::SettleX11(2);
    EXPECT_NE(CaptionInk(), stereo) << "the caption read back from the server changed";
    EXPECT_EQ(panel_.button->GetCaptionText(), String("Wide"));

    // Pressed on the drop button, dragged into the list and released over the fifth row ("Side"):
    // the press's implicit grab gives the editor's window the motion and the release.
    TestSupport::SettleX11(2);
    Send(x_, host_->GetNativeHandle(), true, panel_.Drop());
    ASSERT_TRUE(box.GetPopup()->IsOpen());
    // Row 39 + 2 = 41, the list's top in the panel's coordinates, since the drag's events go to
    // the panel's window.
    const int32_t listTop = box.GetFrameRect().y2 + 2;
    Move(x_, host_->GetNativeHandle(), Point(panel_.Drop().x, listTop + 3 * 23 + 10));
    // 41 + 92 + 10 = 143 is below the window's last row, 139, so the pointer has left the panel's
    // window while its events still go there.
    const Point side(panel_.Drop().x, listTop + 4 * 23 + 10);
    Move(x_, host_->GetNativeHandle(), side);
    EXPECT_EQ(box.GetPopup()->GetHoverIndex(), std::optional<unsigned int>(4u));
    Send(x_, host_->GetNativeHandle(), false, side);
    EXPECT_EQ(panel_.mode.GetValue(), 4u);
    EXPECT_FALSE(box.GetPopup()->IsOpen());
}

}  // namespace
