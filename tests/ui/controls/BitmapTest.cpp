/*
 * Tests the bitmap, the stretched background and the banner by calling their handlers and Paint
 * directly, without a host window. The fixture supplies a frame, a root window and a factory with
 * the layout widget types registered, so a widget can be made by type name as a layout does or
 * through its constructor. Drawing is checked in two ways: ImageDrawRecorder turns the draw calls
 * into text, which shows positions and alpha, while WindowPixels gives the resulting colours.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "tests/support/WindowPixels.h"
#include "tests/ui/controls/ImageDrawRecorder.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/SimpleBannerBG.h"
#include "ui/core/Frame.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/ImageCache.h"

namespace UI {
namespace {

// From the archive: a 6 x 6 solid square, a 20 x 20 face, the history window's 80 x 100 panel.
constexpr const char* kIcon = "UI/png/Buttons/Pixmap/Icon.png";
constexpr const char* kFace = "UI/png/Buttons/Pixmap/Normal.png";
constexpr const char* kHistory = "UI/png/Dialog/History/history_window_bg.png";
// A name without an image, for the checks of a failed load.
constexpr const char* kMissing = "UI/png/Nowhere/Missing.png";

// Drops the alpha, since the result is compared with WindowPixels::Rgb, which gives colour alone.
// The cast makes the row offset a pointer-sized product instead of a 32-bit one.
uint32_t BitsAt(const DIBits& bits, int32_t x, int32_t y)
{
    return bits.pixels[static_cast<std::ptrdiff_t>(y) * bits.stride + x] & 0x00FFFFFFu;
}

// The frame has to be declared before root, which is constructed on it and is destroyed before it.
struct BitmapWindows : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};

    void SetUp() override
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
        root.SetBounds(0, 0, 400, 300);
        RegisterLayoutWidgetTypes(f.canvas.GetWindowFactory());
    }
    // Creates a child of root through the factory. The result is null when the factory makes
    // nothing, and callers narrow it with dynamic_cast, so they assert on the pointer before using
    // it.
    Window* MakeByName(const char* type, const char* name)
    {
        Quendle::DesignInterface* made =
            f.canvas.GetWindowFactory().CreateWindow(type, &f.frame, root.GetDesignInterface(), name);
        return made != nullptr ? made->GetWindow() : nullptr;
    }
};

TEST_F(BitmapWindows, ALayoutBitmapStartsDisabledInDesignModeThreeAndConsumesItsClicks)
{
    auto* bitmap = dynamic_cast<Bitmap*>(MakeByName("Bitmap", "Icon"));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_FALSE(bitmap->IsEnabled()) << "so that it never takes the keyboard focus";
    EXPECT_EQ(bitmap->GetDesignerMode(), 3u);
    EXPECT_EQ(bitmap->GetBounds().TopLeft(), Point(0, 0));
    EXPECT_EQ(bitmap->GetImage(), nullptr);
    EXPECT_EQ(f.canvas.GetWindowFactory().GetRegisteredTypeName(bitmap->GetDesignInterface()), String("Bitmap"));

    std::vector<std::string> heard;
    bitmap->GetClickedSignal().Connect(*bitmap, [&] { heard.push_back("clicked"); });
    bitmap->GetDoubleClickedSignal().Connect(*bitmap, [&] { heard.push_back("double"); });
    bitmap->GetRightClickedSignal().Connect(*bitmap, [&] { heard.push_back("right"); });
    // The left press adds "clicked"; the double click adds "clicked" and then "double". A listener
    // on both signals therefore hears a double click twice.
    EXPECT_TRUE(bitmap->OnLeftDown(Point(1, 1), 0));
    EXPECT_TRUE(bitmap->OnLeftDoubleClick(Point(1, 1), 0));
    bitmap->SetConsumeClicks(false);
    // The signal is still sent when clicks are not consumed: "right" is in the list below although
    // the handler returns false.
    EXPECT_FALSE(bitmap->OnRightDown(Point(1, 1), 0)) << "the flag is the handlers' answer";
    EXPECT_EQ(heard, (std::vector<std::string>{"clicked", "clicked", "double", "right"}));
}

TEST_F(BitmapWindows, TheImagePropertyKeepsTheSizeWhileSetImageAdoptsTheImageSize)
{
    Bitmap bitmap(&f.frame, &root, "Icon", kFace, Point(30, 40));
    // A 20 x 20 image at (30, 40) ends at 30 + 19 = 49 and 40 + 19 = 59, as both ends of a Rect
    // are included.
    EXPECT_EQ(bitmap.GetBounds(), Rect(30, 49, 40, 59)) << "its image's size at the position";

    bitmap.SetStringProperty(Bitmap::kImage, kIcon);
    ASSERT_NE(bitmap.GetImage(), nullptr);
    EXPECT_EQ(bitmap.GetImage()->GetName(), String(kIcon));
    EXPECT_EQ(bitmap.GetWidth(), 20) << "the property does not resize";

    bitmap.SetImage(kIcon);
    EXPECT_EQ(bitmap.GetWidth(), 6);
    EXPECT_EQ(bitmap.GetHeight(), 6);
    bitmap.SetAutoSize(false);
    bitmap.SetImage(kFace);
    EXPECT_EQ(bitmap.GetWidth(), 6) << "without auto size the window stays";
}

TEST_F(BitmapWindows, TheImageIsCentredAtTheWindowAlphaAndAnEmptyOrUnknownNameDrawsNothing)
{
    struct Case {
        const char* image;
        std::vector<std::string> expected;
    };
    // Traced for the first case: 10 - 3 = 7 across and 5 - 3 = 2 down, with the whole 6 x 6 source
    // from 0 to 5.
    const Case cases[] = {
        // (21 / 2 - 6 / 2, 10 / 2 - 6 / 2): integer halves.
        {kIcon, {std::string("image ") + kIcon + " 0,5 0,5 at 7,2 a255"}},
        {"", {}},
        {kMissing, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        Bitmap bitmap(&f.frame, &root, "Icon");
        bitmap.SetBounds(0, 0, 21, 10);
        bitmap.SetStringProperty(Bitmap::kImage, c.image);
        // A failed load still leaves an image object, so a null check does not detect it; the size
        // of -1 x -1 does. GetImage is null on a bitmap that was given no name at all.
        if (c.expected.empty()) {
            ASSERT_NE(bitmap.GetImage(), nullptr);
            EXPECT_EQ(bitmap.GetImage()->GetSize1x(), Size(-1, -1)) << "recorded -1 x -1";
        }
        TestSupport::ImageDrawRecorder dc;
        bitmap.Paint(dc);
        EXPECT_EQ(dc.shapes, c.expected);
    }
}

TEST_F(BitmapWindows, TheOverlayTintsOnlyWhileSwitchedOnAndSwitchingOffKeepsTheTint)
{
    Bitmap bitmap(&f.frame, &root, "Icon", kIcon, Point(0, 0));
    const uint32_t plain = TestSupport::WindowPixels(bitmap).Rgb(3, 3);

    // The tint is applied at the moment the colour is set, and then only if the switch is already
    // on. That is why the same colour is set again after the switch, and why switching off later
    // does not take it back.
    bitmap.SetUIntProperty(Bitmap::kColorOverlay, 0xFF0000u);
    EXPECT_EQ(TestSupport::WindowPixels(bitmap).Rgb(3, 3), plain) << "\"Use Color Overlay\" is off";

    bitmap.SetBoolProperty(Bitmap::kUseColorOverlay, true);
    EXPECT_EQ(TestSupport::WindowPixels(bitmap).Rgb(3, 3), plain) << "the switch alone does nothing";
    bitmap.SetUIntProperty(Bitmap::kColorOverlay, 0xFF0000u);
    EXPECT_EQ(TestSupport::WindowPixels(bitmap).Rgb(3, 3), 0xFF0000u);

    bitmap.SetBoolProperty(Bitmap::kUseColorOverlay, false);
    EXPECT_EQ(TestSupport::WindowPixels(bitmap).Rgb(3, 3), 0xFF0000u);
    // Uses the same image name as the tinted bitmap, so a tint written into shared image data
    // would show here.
    Bitmap other(&f.frame, &root, "Other", kIcon, Point(0, 0));
    EXPECT_EQ(TestSupport::WindowPixels(other).Rgb(3, 3), plain) << "the cache's bitmap stays untinted";
}

TEST_F(BitmapWindows, TheHistoryBackgroundKeepsItsCornersAtAnySizeAndItsLastImageBelowItsEdges)
{
    const std::shared_ptr<DIBits> source = LoadImageBits(kHistory);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->width, 80);
    // The edges are 10 + 10 wide and 20 + 60 high, which makes 20 x 80 the smallest size that can
    // be composed.
    StretchableBitmap background(&f.frame, &root, "History Background", kHistory, 10, 10, 20, 60);
    EXPECT_EQ(background.GetDesignerMode(), 0u);
    EXPECT_EQ(background.GetBounds(), Rect(0, 79, 0, 99)) << "the image's own size";

    struct Case {
        int32_t width;
        int32_t height;
    };
    // The 33 x 81 case has to stay last: the checks after the loop expect that size to remain when
    // a smaller one is refused.
    for (const Case& c : {Case{80, 100}, Case{300, 240}, Case{20, 80}, Case{33, 81}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        background.SetBounds(0, 0, c.width, c.height);
        const TestSupport::WindowPixels pixels(background);
        // Each corner mark and the rim beside it stay where the source has them.
        for (const Point& p : {Point(1, 1), Point(5, 5)}) {
            EXPECT_EQ(pixels.Rgb(p.x, p.y), BitsAt(*source, p.x, p.y));
            // At 300 x 240 the point (5, 5) is mirrored to (294, 234) and has to match the source
            // at (74, 94).
            EXPECT_EQ(pixels.Rgb(c.width - 1 - p.x, c.height - 1 - p.y), BitsAt(*source, 79 - p.x, 99 - p.y));
            EXPECT_EQ(pixels.Rgb(c.width - 1 - p.x, p.y), BitsAt(*source, 79 - p.x, p.y));
            EXPECT_EQ(pixels.Rgb(p.x, c.height - 1 - p.y), BitsAt(*source, p.x, 99 - p.y));
        }
        // At 20 x 80 the edges leave nothing between them, so the centre pixel comes from an edge
        // part and must still have the body's colour.
        EXPECT_EQ(pixels.Rgb(c.width / 2, c.height / 2), BitsAt(*source, 40, 50)) << "the body";
    }

    // Too small in one direction is enough: 19 is below 20 although the height of 300 would do,
    // and the earlier composed image stays.
    background.SetBounds(0, 0, 19, 300);
    EXPECT_EQ(background.GetStretchableBits().GetCurrentSize(), Size(33, 81)) << "narrower than 10 + 10";
    background.SetBounds(0, 0, 300, 79);
    EXPECT_EQ(background.GetStretchableBits().GetCurrentSize(), Size(33, 81)) << "lower than 20 + 60";
}

TEST_F(BitmapWindows, ABannerFillsOpaqueAtTheWindowAlphaAndDrawsItsImageUnscaledFromTheCorner)
{
    auto* banner = dynamic_cast<SimpleBannerBG*>(MakeByName("SimpleBannerBG", "Modes Banner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->GetDesignerMode(), 3u);
    banner->SetBounds(0, 0, 50, 30);
    // A layout's "000000.00": black with alpha 0, which still fills.
    banner->SetColorProperty(0x00000000u);
    banner->SetAlpha(200);
    banner->SetStringProperty(SimpleBannerBG::kImage, kFace);
    // The colour's own alpha of 0 is replaced by ff in the recorded fill; the window's 200 is
    // passed beside it and applies to both the fill and the image.
    TestSupport::ImageDrawRecorder dc;
    banner->Paint(dc);
    EXPECT_EQ(dc.shapes,
              (std::vector<std::string>{"rect fill 0,49 0,29 #ff000000 a200", "bits 20x20 0,19 0,19 at 0,0 a200"}));

    banner->SetBounds(0, 0, 120, 80);
    // The recorder adds to its list, so it is emptied before each new Paint.
    dc.shapes.clear();
    banner->Paint(dc);
    EXPECT_EQ(dc.shapes.back(), "bits 20x20 0,19 0,19 at 0,0 a200") << "a resize neither scales nor moves it";

    // Unlike Bitmap, which keeps an image object of size -1 x -1, the banner has null bits after a
    // failed load and Paint leaves the image out.
    banner->SetStringProperty(SimpleBannerBG::kImage, kMissing);
    EXPECT_EQ(banner->GetImageBits(), nullptr);
    dc.shapes.clear();
    banner->Paint(dc);
    EXPECT_EQ(dc.shapes, (std::vector<std::string>{"rect fill 0,119 0,79 #ff000000 a200"})) << "only the colour";
}

TEST_F(BitmapWindows, ABannerMadeWithOptionsTakesThemAtOnce)
{
    SimpleBannerBG banner(&f.frame, &root, "Banner", 0x80336699u, String(kIcon));
    // Compares the colour without its alpha, which the constructor was given as 80.
    EXPECT_EQ(banner.GetColor() & 0x00FFFFFFu, 0x336699u);
    ASSERT_NE(banner.GetImageBits(), nullptr);
    EXPECT_EQ(banner.GetImageBits()->width, 6);
}

}  // namespace
}  // namespace UI
