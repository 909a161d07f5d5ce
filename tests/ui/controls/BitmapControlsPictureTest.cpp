/*
 * Loads a layout text of picture-based widgets into a canvas, shows it in a host window and
 * compares single presented pixels with known colours, at rest and after a drag of the depth
 * slider. PrepareEditorCanvas and BitmapEditor are shared by two fixtures, one with a popup host
 * fed by posted mouse messages, the other with an X11 window driven by a second client. The canvas
 * has to be prepared before BitmapEditor::Build, because Build loads the layout by name and
 * creates its widgets from the registered types. Pixel positions in the tests follow from the
 * coordinates in EditorLayout, so the two change together.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/MemoryArchive.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11EditorFixture.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/Bitmap.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/controls/ImageSlider.h"
#include "ui/controls/ImageSliderGroup.h"
#include "ui/controls/LabeledMouseOverPixmapButton.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/SimpleBannerBG.h"
#include "ui/controls/SimpleSlider.h"
#include "ui/controls/Text.h"
#include "ui/core/FontDescription.h"
#include "ui/core/Frame.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/ImageCache.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

// The picture-based layout widgets as an editor's layout names them: a banner behind a strip, two
// bitmaps (one tinted), a horizontal and a vertical image slider group, the simple slider without
// its images, a labelled link button, and the history window's stretched background beside them.
namespace {

using UI::Point;
using UI::Rect;

// Fill of the root window, and so the colour a test expects where a widget draws nothing. It is
// opaque like the colours below, since whole 32-bit pixels are compared.
constexpr uint32_t kBackground = 0xFF5A6470u;
// The archive's image slider colours and the tint the layout gives the assistant badge.
constexpr uint32_t kTrack = 0xFF3A3F46u;
constexpr uint32_t kFill = 0xFF4A90D9u;
constexpr uint32_t kHandle = 0xFFE0E0E0u;
constexpr uint32_t kTint = 0xFFFF3030u;
// The layout's F0C040 with alpha FF in front, the form in which the label's Color property is
// compared.
constexpr uint32_t kLinkColor = 0xFFF0C040u;
constexpr const char* kHistory = "UI/png/Dialog/History/history_window_bg.png";

// Joins the strings without escaping, so a value must not hold a quote, an ampersand or another
// character special to XML.
std::string Property(const char* name, const char* type, const std::string& value)
{
    return std::string("<Property Name=\"") + name + "\" Type=\"" + type + "\" Value=\"" + value + "\" />";
}

// Gives the start tag alone; the caller adds the properties and the matching end tag. A null type
// leaves the Type attribute out, as the layout does for parts inside another widget, such as Depth
// Slider.
std::string Open(const char* tag, const char* name, const char* type, int x, int y, int width, int height)
{
    return std::string("<") + tag + " Name=\"" + name + "\"" +
           (type != nullptr ? std::string(" Type=\"") + type + "\"" : "") + " X=\"" + std::to_string(x) + "\" Y=\"" +
           std::to_string(y) + "\" Width=\"" + std::to_string(width) + "\" Height=\"" + std::to_string(height) + "\">";
}

// The folder is put straight before the file names, so it needs its own trailing slash:
// "Vertical/" gives UI/png/ImageSlider/Vertical/Track.png, an empty one
// UI/png/ImageSlider/Track.png.
std::string SliderImages(const char* folder, int centre)
{
    const std::string base = std::string("UI/png/ImageSlider/") + folder;
    return Property("Track Image", "Image", base + "Track.png") +
           Property("Track Fill Image", "Image", base + "Fill.png") +
           Property("Handle Image", "Image", base + "Handle.png") +
           Property("Handle Center Offset", "UInt", std::to_string(centre));
}

// The window names are the keys Build looks up; renaming one here alone makes Build return false.
std::string EditorLayout()
{
    return "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n" +
           Open("NewChild", "Modes Banner", "SimpleBannerBG", 0, 0, 420, 30) + Property("Color", "Color", "000000.00") +
           Property("Image", "Image", "UI/png/Buttons/Panel.png") + "</NewChild>\n" +
           Open("NewChild", "Logo", "Bitmap", 10, 40, 40, 40) + Property("Image", "Image", "UI/png/Alert.png") +
           "</NewChild>\n" + Open("NewChild", "Badge", "Bitmap", 60, 50, 20, 20) +
           Property("Image", "Image", "UI/png/Assistant/Assistant.png") +
           Property("Use Color Overlay", "Bool", "true") + Property("Color Overlay", "Color", "FF3030") +
           "</NewChild>\n" + Open("NewChild", "Depth", "ImageSliderGroup", 120, 60, 120, 16) +
           Open("Child", "Depth Slider", nullptr, 0, 0, 120, 16) + SliderImages("", 6) + "</Child>" +
           Property("Label Text", "String", "Depth") + Property("Label Y Offset", "Int", "-18") +
           Property("Unit Label Text", "String", "%") + Property("Unit Label Y Offset", "Int", "-18") +
           Property("Unit Label X Offset", "Int", "40") + "</NewChild>\n" +
           Open("NewChild", "Height", "ImageSliderGroup", 380, 50, 16, 120) +
           Open("Child", "Height Slider", nullptr, 0, 0, 16, 120) + SliderImages("Vertical/", 6) +
           Property("Track Fill Mode", "Track Fill Mode", "bipolar") + "</Child>" +
           Property("Orientation", "Orientation", "Vertical") + Property("Label Text", "String", "Height") +
           Property("Label Y Offset", "Int", "-18") + Property("Unit Label Text", "String", "dB") +
           Property("Unit Label Y Offset", "Int", "18") + "</NewChild>\n" +
           Open("NewChild", "Balance", "CanvasSimpleSlider_Horizontal", 120, 110, 115, 12) + "</NewChild>\n" +
           Open("NewChild", "Web", "LabeledMouseOverPixmapButton", 10, 150, 80, 50) +
           Open("Child", "Web Internal Pixmap", nullptr, 30, 4, 20, 20) + "</Child>" +
           Open("Child", "Web Label", nullptr, 0, 28, 80, 16) + "</Child>" +
           Property("Image Button Not Pressed Without Mouse Over", "Image", "UI/png/Buttons/MouseOver/Off.png") +
           Property("Use Color Overlays For Button States", "Bool", "true") +
           Property("Color Overlay For Button Not Pressed Without Mouse Over", "Checked Color", "F0C040") +
           Property("Color Overlay For Button Not Pressed With Mouse Over", "Checked Color", "FFFFFF") +
           Property("Label Text", "String", "Website") + "</NewChild>\n" + "</QxCanvasLayout-1>\n";
}

// Has to run before Build: LoadLayout needs the widget types registered here and the archive that
// holds the layout text.
void PrepareEditorCanvas(UI::Canvas& canvas)
{
    canvas.CreateFont(UI::DEFAULTFONT_NORMAL, UI::FontDescription("Arial", 12.0f));
    UI::RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
    // The entry's path joins the canvas's "UI/Layout" with the "Bitmaps" given to LoadLayout.
    // Being static, the archive is built on the first call and outlives the canvases of both
    // fixtures.
    static TestSupport::MemoryArchive layouts({{"UI/Layout/Bitmaps.layout", EditorLayout()}});
    canvas.SetResourceArchive(layouts.archive);
}

// Holds the widgets the tests look at. The pointers are null until Build has run and nothing is
// freed here, so they must not be used once the windows are gone.
struct BitmapEditor {
    UI::Window* root = nullptr;
    bool loaded = false;
    UI::SimpleBannerBG* banner = nullptr;
    UI::Bitmap* logo = nullptr;
    UI::Bitmap* badge = nullptr;
    UI::ImageSliderGroup* depth = nullptr;
    UI::ImageSliderGroup* height = nullptr;
    UI::SimpleSlider* balance = nullptr;
    UI::LabeledMouseOverPixmapButton* web = nullptr;
    UI::StretchableBitmap* history = nullptr;

    // True when the layout loaded and the seven named widgets exist with the expected types.
    // dynamic_cast turns a wrong type into null and keeps a null result null, so one check covers
    // both cases.
    bool Build(UI::Frame* frame)
    {
        root = new TestSupport::FilledWindow(frame, nullptr, "Main", kBackground);
        root->SetBounds(0, 0, 420, 240);
        frame->SetRootWindow(root);
        loaded = root->LoadLayout("Bitmaps");
        banner = dynamic_cast<UI::SimpleBannerBG*>(root->FindChild("Modes Banner"));
        logo = dynamic_cast<UI::Bitmap*>(root->FindChild("Logo"));
        badge = dynamic_cast<UI::Bitmap*>(root->FindChild("Badge"));
        depth = dynamic_cast<UI::ImageSliderGroup*>(root->FindChild("Depth"));
        height = dynamic_cast<UI::ImageSliderGroup*>(root->FindChild("Height"));
        balance = dynamic_cast<UI::SimpleSlider*>(root->FindChild("Balance"));
        web = dynamic_cast<UI::LabeledMouseOverPixmapButton*>(root->FindChild("Web"));
        // Made by code and not by the layout, so its pointer is not part of the result. Edges 10 +
        // 10 wide and 20 + 60 high keep their size when the image is stretched; SetBounds then
        // gives 150 x 90 instead of the image's own size.
        history = new UI::StretchableBitmap(frame, root, "History Background", kHistory, 10, 10, 20, 60);
        history->SetBounds(130, 140, 150, 90);
        return loaded && banner != nullptr && logo != nullptr && badge != nullptr && depth != nullptr &&
               height != nullptr && balance != nullptr && web != nullptr;
    }
    // The depth slider's grab point in frame coordinates.
    Point DepthGrab() const
    {
        // The 6 has to match the centre offset given to SliderImages, and 8 is half the slider's
        // 16 rows. With the slider at (120, 60) and a handle offset of 0 the point is (126, 68).
        // It moves with the handle.
        const UI::ImageSlider& slider = *depth->GetImageSlider();
        return slider.GetFramePosition() + Point(slider.HandleOffset() + 6, 8);
    }
};

class BitmapControlsPicture : public ::testing::Test {
protected:
    // Runs once, before the first fixture object of the suite is constructed, so the images are
    // available when the constructor builds the editor.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    // A fatal assertion cannot be used in a constructor, so the outcome of Build is kept in built_
    // for the test to assert.
    BitmapControlsPicture()
    {
        PrepareEditorCanvas(canvas_);
        // Rect takes x1, x2, y1, y2 with both ends included: 0 to 419 and 0 to 239 are the 420 x
        // 240 pixels of the root window.
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 419, 0, 239), 1);
        built_ = editor_.Build(host_->GetFrame());
        // Asks for a repaint and handles the queued messages, so that the first pixel read in a
        // test already meets the finished editor.
        host_->RequestUpdate();
        Win::PumpMessages();
    }
    // The host goes first, while the canvas it was opened on still exists. The queue is then
    // emptied, so messages left by closing it do not reach the next test.
    ~BitmapControlsPicture() override
    {
        host_.reset();
        Win::PumpMessages();
    }
    uint32_t Presented(const Point& p) const { return TestSupport::PresentedPixel(*host_, p.x, p.y); }
    void Mouse(uint32_t message, Win::WPARAM wParam, const Point& p)
    {
        TestSupport::PostMouseAt(*host_, message, wParam, p);
    }
    // Whether anything but the background shows inside the window's rectangle.
    bool Inked(const UI::Window& window, uint32_t ground) const
    {
        // The rectangle is in frame coordinates like Presented, and its ends belong to it, hence
        // the <= in both loops. An inverted rectangle visits no pixel and gives false.
        const Rect r = window.GetFrameRect();
        for (int32_t y = r.y1; y <= r.y2; ++y)
            for (int32_t x = r.x1; x <= r.x2; ++x)
                if (Presented(Point(x, y)) != ground)
                    return true;
        return false;
    }

    // Declared before settings_, whose initializer reads it; members are initialized in the order
    // of declaration.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/BitmapControlsPicture", registry_};
    UI::Canvas canvas_{"UI/Layout"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    BitmapEditor editor_;
    bool built_ = false;
};

TEST_F(BitmapControlsPicture, TheLayoutsImageWidgetsShowAndTheImageSliderFollowsADrag)
{
    // Stops the test here on a failed build, before the possibly null widget pointers are used.
    ASSERT_TRUE(built_);
    // The banner's "000000.00" fills black; its image lies in the top left corner, unscaled.
    EXPECT_EQ(Presented(Point(200, 20)), 0xFF000000u);
    // The image covers columns 0 to 11, so column 6 lies on it and column 14 beside it, where the
    // black fill shows again.
    EXPECT_NE(Presented(Point(6, 6)), 0xFF000000u);
    EXPECT_EQ(Presented(Point(14, 6)), 0xFF000000u) << "the 12-pixel image is not stretched";

    // The alert centred in its 40 x 40 window, the badge tinted all over.
    EXPECT_FALSE(editor_.logo->IsEnabled());
    // The logo's window starts at x 10, so this point is inside it. The background showing there
    // means that a bitmap leaves the area around its image unpainted.
    EXPECT_EQ(Presented(Point(12, 60)), kBackground) << "left of the centred image";
    EXPECT_EQ(Presented(Point(22, 70)), 0xFFFAAF40u) << "inside the triangle";
    EXPECT_EQ(Presented(Point(63, 60)), kTint);

    // The depth slider at 0: the fill up to the grab point at 6, the track beyond, the handle.
    const UI::ImageSlider& depth = *editor_.depth->GetImageSlider();
    // The range counts the pixels the handle can travel: 120 wide less 12, twice the centre offset
    // of 6, is 108.
    ASSERT_EQ(depth.GetRange(), 108u);
    const Point at = depth.GetFramePosition();
    EXPECT_EQ(Presented(at + Point(3, 2)), kHandle) << "the handle over the fill's start";
    EXPECT_EQ(Presented(at + Point(60, 4)), kTrack);
    EXPECT_TRUE(Inked(*depth.GetReadout(), kBackground)) << "the readout beside the group";
    const Rect label = editor_.depth->GetLabel()->GetFrameRect();
    EXPECT_EQ(label.x1, 120 + 60) << "the caption starts at the group's centre";

    // The vertical bipolar slider at 0 fills from the middle down to its handle at the bottom.
    const UI::ImageSlider& height = *editor_.height->GetImageSlider();
    ASSERT_TRUE(height.IsVertical());
    EXPECT_EQ(height.GetTrackFillMode(), UI::ImageSlider::TrackFillMode::Bipolar);
    const Point top = height.GetFramePosition();
    // The slider is 120 high with its middle at 60. Row 90 lies between the middle and the handle
    // and is filled; row 30 lies above the middle and stays track. A fill from one end would not
    // tell the modes apart at row 90 alone.
    EXPECT_EQ(Presented(top + Point(4, 90)), kFill);
    EXPECT_EQ(Presented(top + Point(4, 30)), kTrack);
    // The unit label's offset of 18 counts from the group's lower end: 50 + 120 + 18 = 188.
    EXPECT_EQ(editor_.height->GetUnitLabel()->GetFrameRect().y1, 50 + 120 + 18);

    // The simple slider draws nothing of its own, but its caption and readout show.
    EXPECT_EQ(Presented(editor_.balance->GetFramePosition() + Point(50, 6)), kBackground);
    EXPECT_EQ(editor_.balance->GetValueReadout()->GetText(), String("0.0"));
    EXPECT_TRUE(Inked(*editor_.balance->GetValueReadout(), kBackground));
    EXPECT_TRUE(Inked(*editor_.balance->GetLabel(), kBackground));

    // The link's caption in the resting overlay colour.
    EXPECT_EQ(editor_.web->GetLabel()->GetUIntProperty("Color"), std::optional<unsigned int>(kLinkColor));
    EXPECT_EQ(editor_.web->GetLabel()->GetText(), String("Website"));
    EXPECT_TRUE(Inked(*editor_.web->GetLabel(), kBackground));

    // The history background's corners as the source draws them.
    const std::shared_ptr<UI::DIBits> source = UI::LoadImageBits(kHistory);
    // The lambda below reads through this pointer, so a failed load has to end the test here.
    ASSERT_NE(source, nullptr);
    // Rows are stride apart, not width. The alpha is set to FF because the presented pixel is
    // opaque whatever the source holds.
    const auto sourceAt = [&](int32_t x, int32_t y) { return source->pixels[y * source->stride + x] | 0xFF000000u; };
    EXPECT_EQ(Presented(Point(130 + 5, 140 + 5)), sourceAt(5, 5));
    // Five pixels in from the last corner: (274, 224) in the frame against (74, 94) in the 80 x
    // 100 source.
    EXPECT_EQ(Presented(Point(130 + 149 - 5, 140 + 89 - 5)), sourceAt(79 - 5, 99 - 5));

    // Written before the drag, so that this picture shows the resting state. An empty result from
    // WritePresentedImage means success.
    const std::filesystem::path picture = TestSupport::PictureFolder() / "BitmapControlsPicture.png";
    ASSERT_EQ(host_->WritePresentedImage(picture.string().c_str()), std::nullopt);
    std::cout << "picture: " << picture.string() << "\n";

    // A drag of the handle by its grab point, 54 pixels to the right: the fill follows.
    const Point grab = editor_.DepthGrab();
    // The grab point was taken once, because DepthGrab would give another point as soon as the
    // handle moves. The release carries no MK_LBUTTON, as the button is no longer held.
    Mouse(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, grab);
    Mouse(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, grab + Point(54, 0));
    Mouse(Win::WM_LBUTTONUP, 0, grab + Point(54, 0));
    // 54 of 108 pixels is half the range, hence the parameter value of 0.5. The fill now ends near
    // 54 + 6 = 60, so column 40 has turned from track to fill while column 90 is still track.
    EXPECT_EQ(depth.GetPosition(), 54u);
    EXPECT_NEAR(editor_.depth->GetParam()->GetValue(), 0.5f, 0.01f);
    EXPECT_EQ(Presented(at + Point(40, 4)), kFill);
    EXPECT_EQ(Presented(at + Point(90, 4)), kTrack);
    const std::filesystem::path dragged = TestSupport::PictureFolder() / "BitmapControlsPictureDragged.png";
    ASSERT_EQ(host_->WritePresentedImage(dragged.string().c_str()), std::nullopt);
    std::cout << "picture: " << dragged.string() << "\n";
}

// The same editor in a real X11 window; a second client drags the depth handle.
class X11BitmapControls : public TestSupport::X11EditorFixture {
protected:
    void SetUp() override
    {
        // The parent is larger than the 420 x 240 editor. Without a display the test is skipped
        // before a frame or host is made.
        if (!Start(460, 280))
            GTEST_SKIP() << "no X display";
        PrepareEditorCanvas(canvas_);
        frame_ = new UI::Frame(&canvas_, Point(0, 0), Rect(0, 419, 0, 239));
        MakeHost(canvas_, std::nullopt, frame_);
        // Here the editor is built before its window is shown. SetUp is an ordinary void function,
        // so it can assert directly instead of keeping a flag.
        ASSERT_TRUE(editor_.Build(frame_));
        x_ = TestSupport::ShowInX11Parent(*host_, parent_, Rect(0, 419, 0, 239));
        ASSERT_NE(x_, 0u);
    }

    UI::Canvas canvas_{"UI/Layout"};
    UI::Frame* frame_ = nullptr;
    BitmapEditor editor_;
};

TEST_F(X11BitmapControls, ADragFromAnotherClientMovesTheHandleAndTheFillFollows)
{
    const UI::ImageSlider& depth = *editor_.depth->GetImageSlider();
    const Point at = depth.GetFramePosition();
    EXPECT_EQ(Pixel(Point(200, 20)), 0xFF000000u) << "the banner";
    EXPECT_EQ(Pixel(Point(63, 60)), kTint) << "the tinted badge";
    EXPECT_EQ(Pixel(at + Point(60, 4)), kTrack);

    const Point grab = editor_.DepthGrab();
    // The client area's origin on the screen. A motion event carries its position twice, relative
    // to the window and to the screen, and the two must agree.
    Win::POINT origin{0, 0};
    Win::ClientToScreen(host_->GetNativeHandle(), &origin);
    TestSupport::SendX11Button(*host_, x_, true, 1, grab.x, grab.y);
    X11Client::SendMotion(x_, grab.x + 54, grab.y, origin.x + grab.x + 54, origin.y + grab.y);
    TestSupport::SettleX11(2);
    TestSupport::SendX11Button(*host_, x_, false, 1, grab.x + 54, grab.y);
    EXPECT_EQ(depth.GetPosition(), 54u);
    EXPECT_EQ(Pixel(at + Point(40, 4)), kFill) << "the fill read back from the server";
    EXPECT_EQ(Pixel(at + Point(90, 4)), kTrack);
}

}  // namespace
