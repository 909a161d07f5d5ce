/*
 * Checks the look and behaviour of the Pellux dialog controls by reading pixels back from an
 * options page, in a popup host window and in an X11 window. PrepareCanvas fills the palette with
 * known colours, OptionsPage::Build makes the controls from a layout and in code, and the tests
 * compare single pixels with those colours or count bright pixels where a text or mark should be.
 * One test instead loads a layout of many control types, saves it and searches the written file.
 * Rectangles give left, right, top and bottom, all inclusive, so Rect(170, 239, 160, 189) is 70 by
 * 30.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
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
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/styled/EditorTypes.h"
#include "ui/styled/ProductControlFactories.h"
#include "ui/styled/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/ScrollView.h"
#include "ui/core/Frame.h"
#include "ui/palette/Palette.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/proper/CorvelControlTypes.h"
#include "ui/proper/CorvelDialogButton.h"
#include "ui/styled/PelluxControls.h"

// An options page as the product's dialogs build it: a layout's check box, combo box, combo
// button and grey push button, and in code the OK and Cancel buttons, a list with the product's
// scroll bar, a dialog button and a button asked of the product creator set. The canvas is set up
// as the main window sets it up.
namespace {

using UI::Point;
using UI::Rect;

// Its green, 0x23, lies below both thresholds used for counting bright pixels, so bare page adds
// nothing to a count.
constexpr uint32_t kBackground = 0xFF1E2328u;
constexpr uint32_t kGrey = 0xFF3A4048u;
constexpr uint32_t kOutline = 0xFF8A949Cu;
constexpr uint32_t kField = 0xFF2A2F36u;
// These two palette colours differ from the styled pair below, so one pixel of the scroll bar
// tells which source won.
constexpr uint32_t kTrack = 0xFF30363Du;
constexpr uint32_t kThumb = 0xFFA0A8B0u;
// What the archive's style sheet gives every product scroll bar over the palette's two colours.
constexpr uint32_t kStyledTrack = 0xFF313A42u;
constexpr uint32_t kStyledThumb = 0xFFEBEBEBu;
// The common buttons' pictures as the image tool draws them: normal and active.
constexpr uint32_t kOkFill = 0xFF3A6EA5u;
constexpr uint32_t kOkActiveFill = 0xFF5A9AD8u;
constexpr uint32_t kCancelFill = 0xFF5A5F66u;

// Type names have to match the registered ones to the letter. The push button's is spelled
// PelluxPushButon here, although its class is PelluxPushButton. The combo box and the combo button
// share the key path dsp.Scale.
const char* const kOptionsLayout =
    "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
    "<NewChild Name=\"Hold\" Type=\"PelluxCheckBox\" X=\"20\" Y=\"20\" Width=\"120\" Height=\"30\">"
    "<Property Name=\"Label\" Type=\"String\" Value=\"Show Peak Hold\" />"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Hold\" />"
    "</NewChild>\n"
    "<NewChild Name=\"Scale\" Type=\"PelluxComboBox\" X=\"20\" Y=\"50\" Width=\"120\" Height=\"20\">"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Scale\" />"
    "</NewChild>\n"
    "<NewChild Name=\"Step\" Type=\"PelluxComboButton\" X=\"160\" Y=\"52\" Width=\"62\" Height=\"16\">"
    "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Scale\" />"
    "</NewChild>\n"
    "<NewChild Name=\"Apply\" Type=\"PelluxPushButon\" X=\"160\" Y=\"18\" Width=\"80\" Height=\"24\">"
    "<Property Name=\"Caption Text\" Type=\"String\" Value=\"Apply\" />"
    "<Property Name=\"Button Edge Radius\" Type=\"UInt\" Value=\"12\" />"
    "</NewChild>\n"
    "</QxCanvasLayout-1>\n";

// The main window's order: the product creators, the palette, the default fonts, then the
// family's registry, the layout widgets' and the product's.
void PrepareCanvas(UI::Canvas& canvas)
{
    UI::RegisterEditorTypes();
    UI::InstallProductCreatorsIntoCanvas(&canvas);
    auto palette = std::make_shared<UI::Palette>();
    palette->SetColor("DialogGreyButtons", kGrey);
    // The green of this colour, 0xEB, is above the default threshold of 0xA0, so text drawn in it
    // is counted, while the 0x2F of the combo box's field is not.
    palette->SetColor("BaseColor", 0xFFEBEBEBu);
    palette->SetColor("LabelTextColor", 0xFFD0D0D0u);
    palette->SetColor("ComboBoxOutlineColor", kOutline);
    palette->SetColor("ComboBoxFillColor", kField);
    palette->SetColor("ComboBoxButtonMarkingColor", 0xFFEBEBEBu);
    palette->SetColor("ComboBoxTextColor", 0xFFEBEBEBu);
    palette->SetAlpha("ComboBoxButtonPressedAlpha", 255);
    // The test compares the combo button's pixel with this number written out, so the two have to
    // change together.
    palette->SetColor("ComboButtonFillNormalColor", 0xFF34404Cu);
    palette->SetColor("ComboButtonFillPressedColor", 0xFFE0A020u);
    palette->SetColor("ComboButtonCaptionNormalColor", 0xFFEBEBEBu);
    palette->SetColor("DialogButtonColor", 0xFFD8DEE4u);
    palette->SetColor("ScrollBarTrackColor", kTrack);
    palette->SetColor("ScrollBarFillColor", kThumb);
    palette->SetColor("ListBoxItemTextColor", 0xFFC8C8C8u);
    palette->SetColor("ListBoxItemSelectedFillColor", 0xFF2D7DD2u);
    canvas.SetPalette(palette);
    canvas.InstallDefaultFonts();
    UI::RegisterCorvelControlTypes(canvas.GetWindowFactory());
    UI::RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
    UI::RegisterProductWindowTypes(canvas.GetWindowFactory());
}

// Keeps the parameters together with plain pointers to the controls of the page. Without a folder,
// Build sets only root, ok and cancel, and the other pointers stay null.
struct OptionsPage {
    Controller::KeyValueCodingMap dsp;
    Controller::BoolParamMemory hold{false};
    // Choice 1 is Log, the text the combo box is expected to draw.
    Controller::EnumParamMemory scale{1u, {"Linear", "Log", "Mel"}};
    UI::Window* root = nullptr;
    UI::PelluxCheckBox* check = nullptr;
    UI::PelluxComboBox* combo = nullptr;
    UI::PelluxComboButton* step = nullptr;
    UI::PelluxPushButton* apply = nullptr;
    UI::PelluxPushButton* ok = nullptr;
    UI::PelluxPushButton* cancel = nullptr;
    UI::PelluxListBox* list = nullptr;
    UI::CorvelDialogButton* compare = nullptr;
    int okClicks = 0;

    // Only the OK and Cancel buttons without a folder.
    bool Build(UI::Frame& frame, const TestSupport::ScratchFolder* folder)
    {
        root = new TestSupport::FilledWindow(&frame, nullptr, "Options", kBackground);
        // The root takes the size the frame has at this moment, so the frame has to be sized
        // before Build is called.
        root->SetBounds(0, 0, frame.GetWidth(), frame.GetHeight());
        frame.SetRootWindow(root);
        ok = new UI::PelluxPushButton(&frame, root, "OK", String(""), UI::PelluxPushButton::kOk);
        // The 10 by 10 does not last: the button keeps the position but takes the size of its
        // picture, which the test checks as 70 by 30.
        ok->SetBounds(170, 160, 10, 10);
        cancel = new UI::PelluxPushButton(&frame, root, "Cancel", String(""), UI::PelluxPushButton::kCancel);
        cancel->SetBounds(250, 160, 10, 10);
        // Counts clicks, so that a test can tell a finished press and release from a press alone.
        ok->GetClickedSignal().Connect(*root, [this] { ++okClicks; });
        // The X11 test stops here; it needs neither the parameters nor the layout file.
        if (folder == nullptr)
            return true;

        // Bound before the layout loads, so that dsp.Hold and dsp.Scale already lead to the
        // parameters when the controls are made.
        TestSupport::BindDspRoot(*frame.GetCanvas(), dsp, {{"Hold", &hold}, {"Scale", &scale}});
        if (!TestSupport::LoadLayoutText(frame, *root, *folder, "UI/Layout/Options.layout", kOptionsLayout))
            return false;
        check = dynamic_cast<UI::PelluxCheckBox*>(root->FindChild("Hold"));
        combo = dynamic_cast<UI::PelluxComboBox*>(root->FindChild("Scale"));
        step = dynamic_cast<UI::PelluxComboButton*>(root->FindChild("Step"));
        apply = dynamic_cast<UI::PelluxPushButton*>(root->FindChild("Apply"));
        list = new UI::PelluxListBox(&frame, root, "Presets");
        // Seven items go into a height of 60. The list has to overflow, because the test reads its
        // vertical scroll bar.
        list->SetBounds(20, 84, 120, 60);
        for (const char* preset : {"Wide", "Narrow", "Mono Bass", "Haas", "Mid Side", "Velvet", "Spread"})
            list->InsertItem(preset);
        list->SelectItem(1, false);
        compare = new UI::CorvelDialogButton(&frame, root, "Compare", String("Compare"));
        compare->SetBounds(20, 160, 80, 24);
        // Runs last, so that the controls made in code are in the tree as well as those of the
        // layout. The scroll bar's style sheet colours have to survive this pass.
        UI::Window::UpdatePaletteColors(root);
        // The check box and the combo box must also be bound to these very parameters; the combo
        // button is only checked to exist.
        return check != nullptr && combo != nullptr && step != nullptr && apply != nullptr &&
               check->GetParam() == &hold && combo->GetParam() == &scale;
    }
    // Turns an offset from the window's own corner into frame coordinates, which the pixel readers
    // of both fixtures take.
    static Point At(const UI::Window& window, int32_t dx, int32_t dy)
    {
        return window.GetFramePosition() + Point(dx, dy);
    }
    // For the OK button of 70 by 30 this is 35, 15 from its corner.
    static Point Centre(const UI::Window& window) { return At(window, window.GetWidth() / 2, window.GetHeight() / 2); }
};

// Counts the pixels whose green is above the threshold, which finds text or a mark without fixing
// its exact shape. One channel is enough to part pale text from dark fields. The rectangle is not
// clipped, so it has to lie inside the image, and the stride counts pixels.
int CountBright(const UI::Native::DIBSection& image, const Rect& rect, uint32_t threshold)
{
    int bright = 0;
    for (int32_t y = rect.y1; y <= rect.y2; ++y)
        for (int32_t x = rect.x1; x <= rect.x2; ++x)
            bright += ((image.pixels[y * image.stride + x] >> 8) & 0xFF) > threshold ? 1 : 0;
    return bright;
}

class PelluxDialogControlsPicture : public ::testing::Test {
protected:
    // The style sheet that colours the scroll bar is in this archive, so it is opened before the
    // fixture builds a page.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    // The canvas gets its palette and types before the host is opened on it, and the page is
    // painted once before a test starts. built_ keeps the result for the test to assert, since a
    // constructor cannot use the ASSERT macros.
    PelluxDialogControlsPicture()
    {
        Win::ResetInputState();
        PrepareCanvas(canvas_);
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 339, 0, 199), 1, kBackground);
        built_ = page_.Build(*host_->GetFrame(), &folder_);
        Repaint();
    }
    ~PelluxDialogControlsPicture() override
    {
        // page_ is declared after host_ and would be destroyed before it; this ends the host while
        // the page's parameters still exist.
        host_.reset();
        Win::PumpMessages();
    }
    // Brings the presented image up to date after a test has changed a parameter or a control
    // directly. The press and release on OK are read without it.
    void Repaint()
    {
        host_->GetFrame()->Paint(true);
        Win::PumpMessages();
    }
    uint32_t Presented(const Point& p) const { return TestSupport::PresentedPixel(*host_, p.x, p.y); }
    // The part is given relative to the window and moved into frame coordinates here. The default
    // threshold suits text at full strength; faded text needs a lower one.
    int Bright(const UI::Window& window, const Rect& part, uint32_t threshold = 0xA0) const
    {
        return CountBright(*host_->GetPresentedImage(), part.Translated(window.GetFramePosition()), threshold);
    }

    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/PelluxDialogControlsPicture", registry_};
    TestSupport::ScratchFolder folder_;
    UI::Canvas canvas_{"UI/Layout"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    OptionsPage page_;
    bool built_ = false;
};

TEST_F(PelluxDialogControlsPicture, TheOptionsPageShowsTheProductLookAndTheOkButtonPresses)
{
    ASSERT_TRUE(built_);
    ASSERT_NE(host_->GetPresentedImage(), nullptr);
    OptionsPage& page = page_;

    // The common buttons at their pictures' size, whatever their bounds said.
    EXPECT_EQ(page.ok->GetBounds(), Rect(170, 239, 160, 189));
    EXPECT_EQ(Presented(OptionsPage::At(*page.ok, 6, 15)), kOkFill);
    // Column 6 is on the fill, left of the word, which is looked for from column 20 on.
    EXPECT_EQ(Presented(OptionsPage::At(*page.cancel, 6, 15)), kCancelFill);
    EXPECT_GT(Bright(*page.ok, Rect(20, 50, 8, 22)), 10) << "the word on the picture";
    UI::Native::HostWindowWindows& host = *host_;
    TestSupport::PostMouseAt(host, Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, OptionsPage::Centre(*page.ok));
    EXPECT_EQ(Presented(OptionsPage::At(*page.ok, 6, 15)), kOkActiveFill) << "the active picture while held";
    TestSupport::PostMouseAt(host, Win::WM_LBUTTONUP, 0, OptionsPage::Centre(*page.ok));
    // The press and release together have to give exactly one click.
    EXPECT_EQ(page.okClicks, 1);
    EXPECT_EQ(Presented(OptionsPage::At(*page.ok, 6, 15)), kOkFill);

    // The layout's grey pill with its caption, and the button the product creator set makes.
    EXPECT_EQ(Presented(OptionsPage::At(*page.apply, 40, 2)), kGrey);
    // The radius of 12 is half the height of 24, so the ends are half circles and the pixel at 0,
    // 0 lies outside the shape.
    EXPECT_EQ(Presented(OptionsPage::At(*page.apply, 0, 0)), kBackground) << "a rounded corner";
    EXPECT_GT(Bright(*page.apply, Rect(20, 60, 4, 20)), 10) << "\"Apply\"";
    UI::PushButton* more = UI::ProductControlFactories().pushButton(host.GetFrame(), page.root, "More", "More", "");
    // The creator hands back the base class, so the cast is what shows that the product's own
    // button was made.
    EXPECT_NE(dynamic_cast<UI::PelluxPushButton*>(more), nullptr);
    more->SetBounds(250, 18, 70, 24);

    // The new button was made after the fixture's paint, so its pixels exist only after another
    // one.
    Repaint();
    EXPECT_EQ(Presented(OptionsPage::At(*more, 4, 12)), kGrey);

    // The check box: 25 x 15, the mark only while its parameter is set, the label beside it.
    EXPECT_EQ(page.check->GetBounds(), Rect(20, 44, 20, 34));
    // The box may have bright pixels without its mark, so the mark is measured as a gain of more
    // than 8 over this count.
    const int unchecked = Bright(*page.check, Rect(0, 14, 0, 14));
    // Set through the parameter and not by a click, which also checks that the control follows its
    // parameter.
    page.hold.SetValue(true);
    Repaint();
    EXPECT_GT(Bright(*page.check, Rect(0, 14, 0, 14)), unchecked + 8) << "the check mark";
    // The label is a window of its own, so the rectangle counts from the label's corner and not
    // from the box's.
    EXPECT_GT(Bright(*page.check->GetLabelWindow(), Rect(0, 40, 0, 10)), 10) << "\"Show Peak Hold\"";

    // The combo box's outline and field, its item also while disabled; the combo button's field.
    EXPECT_EQ(Presented(OptionsPage::At(*page.combo, 40, 0)), kOutline);
    // Row 2 is inside the outline and just above the area from row 3 on where the item's text is
    // looked for.
    EXPECT_EQ(Presented(OptionsPage::At(*page.combo, 40, 2)), kField);
    const Rect item(4, 60, 3, 16);
    EXPECT_GT(Bright(*page.combo, item), 10) << "\"Log\"";
    // Disabling fades the text, so the next count uses 0x70, which is still far above the 0x2F of
    // the field.
    page.combo->SetEnabled(false);
    Repaint();
    // Faded with the box, well above the field.
    EXPECT_GT(Bright(*page.combo, item, 0x70), 10) << "still shown while disabled";
    EXPECT_EQ(Presented(OptionsPage::At(*page.step, 20, 2)), 0xFF34404Cu);

    // The list's product scroll bar: a thin track in the middle of its 16 pixels, the thumb on top,
    // in the style sheet's colours, which the palette pass leaves.
    auto* bar = dynamic_cast<UI::PelluxScrollBar*>(page.list->GetScrollView()->GetVerticalScrollBar());
    // The cast gives null for a missing bar as well as for one of another type, so this one check
    // covers both.
    ASSERT_NE(bar, nullptr);
    // The list stands at its top, so the thumb is expected 6 pixels from the upper end and bare
    // track 6 pixels from the lower end.
    EXPECT_EQ(Presented(OptionsPage::At(*bar, 8, bar->GetHeight() - 6)), kStyledTrack);
    EXPECT_EQ(Presented(OptionsPage::At(*bar, 8, 6)), kStyledThumb);
    // Column 1 is beside the thin track, so the track's colour must not reach it.
    EXPECT_NE(Presented(OptionsPage::At(*bar, 1, bar->GetHeight() - 6)), kStyledTrack) << "no arrows, no outline";

    // The dialog button: a frame at half alpha over a fill at 38.
    const uint32_t frame = Presented(OptionsPage::At(*page.compare, 0, 12));
    const uint32_t fill = Presented(OptionsPage::At(*page.compare, 6, 12));
    // Only the order of the blues is checked, the background below the fill and the fill below the
    // frame, so the exact blends stay open.
    EXPECT_GT(frame & 0xFFu, fill & 0xFFu);
    EXPECT_GT(fill & 0xFFu, kBackground & 0xFFu);

    EXPECT_EQ(host.WritePresentedImage((TestSupport::PictureFolder() / "PelluxDialogControls.png").string().c_str()),
              std::nullopt);
}

// Every family display name and the four product names in one layout: each window is made by its
// row and written back under the same type name.
TEST_F(PelluxDialogControlsPicture, ALayoutOfEveryFamilyAndProductNameWritesBackTheSameTypes)
{
    const char* const types[] = {
        "Container visible on bool",
        "Container visible on enum",
        "Label",
        "Thumb Scrub",
        "Corvel Scrub Text",
        "Button Group bool",
        "Button Group enum",
        "On Off Button",
        "Slider (Horizontal)",
        "Slider (Vertical)",
        "Check Box",
        "Combo Box",
        "Combo Button",
        "Edit Box",
        "Push Button",
        "Corvel Radio Button",
        "Radio Button View",
        "Divider",
        "Menu",
        "PelluxPushButon",
        "PelluxCheckBox",
        "PelluxComboBox",
        "PelluxComboButton",
    };
    std::string text = "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n";
    int index = 0;
    for (const char* type : types) {
        // The windows stand 8 pixels apart; the last of the 23 starts at 4 + 8 * 22 = 180 and
        // still fits into the page's 200. The index goes up only after this line, so name and
        // position use the same one.
        const int y = 4 + 8 * index;
        text += "<NewChild Name=\"W" + std::to_string(index++) + "\" Type=\"" + type + "\" X=\"250\" Y=\"" +
                std::to_string(y) + "\" Width=\"40\" Height=\"8\" />\n";
    }
    text += "</QxCanvasLayout-1>\n";
    UI::Frame& frame = *host_->GetFrame();
    // A window of its own for these types, so that the layout is saved from it and not from the
    // options page's root.
    UI::Window* page = new UI::Window(&frame, page_.root, "All");
    page->SetBounds(0, 0, 340, 200);
    ASSERT_TRUE(TestSupport::LoadLayoutText(frame, *page, folder_, "UI/Layout/All.layout", text));
    // The path is relative to the scratch folder, so the file lands where the stream below opens
    // it.
    ASSERT_TRUE(UI::SaveCanvasLayout(FilePath::FromDirectoryText(String(folder_.Path().string())),
                                     "UI/Layout/Written.layout", &frame, page->GetDesignInterface(), {}));
    // Binary mode keeps the bytes as they were written, without any change of line ends.
    std::ifstream file(folder_.File("UI/Layout/Written.layout"), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Starts again at 0, so that W0, W1 and the rest line up with their types a second time.
    index = 0;
    for (const char* type : types) {
        SCOPED_TRACE(type);
        const std::string name = "W" + std::to_string(index++);
        ASSERT_NE(page->FindChild(String(name.c_str())), nullptr);
        // The searched text has Type directly after Name, so the check also relies on the writer
        // keeping these two attributes side by side in this order.
        EXPECT_NE(written.find("Name=\"" + name + "\" Type=\"" + type + "\""), std::string::npos);
    }
    // The written file has to keep the layouts' spelling, PelluxPushButon, and never use that of
    // the class.
    EXPECT_EQ(written.find("Type=\"PelluxPushButton\""), std::string::npos);
}

// The dialog's OK and Cancel buttons in a host's X11 window: another client presses OK, the
// server shows the active picture, and the release clicks it.
class X11PelluxDialogButtons : public TestSupport::X11EditorFixture {
protected:
    // The host is shown at its size of 340 by 200 before the page is built, because Build sizes
    // the root from the frame. As the page comes after the window, an update is requested and
    // settled before a test reads pixels. Without a display the test is skipped.
    void SetUp() override
    {
        if (!Start(400, 300))
            GTEST_SKIP() << "no X display";
        PrepareCanvas(canvas_);
        MakeHost(canvas_, kBackground);
        x_ = TestSupport::ShowInX11Parent(*host_, parent_, Rect(0, 339, 0, 199));
        ASSERT_NE(x_, 0u);
        ASSERT_TRUE(page_.Build(*host_->GetFrame(), nullptr));
        host_->RequestUpdate();
        TestSupport::SettleX11(2);
    }

    UI::Canvas canvas_{"UI/Layout"};
    OptionsPage page_;
};

TEST_F(X11PelluxDialogButtons, APressOnOkShowsItsActivePictureAndTheReleaseClicks)
{
    const Point okAt = OptionsPage::At(*page_.ok, 6, 15);
    EXPECT_EQ(Pixel(okAt), kOkFill);
    EXPECT_EQ(Pixel(OptionsPage::At(*page_.cancel, 6, 15)), kCancelFill);
    const Point centre = OptionsPage::Centre(*page_.ok);
    TestSupport::SendX11Button(*host_, x_, true, 1, centre.x, centre.y);
    // The state is checked as well as the pixel, so a failure tells a lost press from a picture
    // that was not painted.
    EXPECT_TRUE(page_.ok->IsPressed());
    EXPECT_EQ(Pixel(okAt), kOkActiveFill) << "read back from the server";
    // The press must change the OK button alone.
    EXPECT_EQ(Pixel(OptionsPage::At(*page_.cancel, 6, 15)), kCancelFill);
    TestSupport::SendX11Button(*host_, x_, false, 1, centre.x, centre.y);
    EXPECT_EQ(page_.okClicks, 1);
    EXPECT_EQ(Pixel(okAt), kOkFill);
}

}  // namespace
