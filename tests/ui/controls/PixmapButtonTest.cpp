/*
 * Checks how a PixmapButton picks, sizes and draws its face images and overlays. The fixture opens
 * the embedded resource archive, puts a root window on a test canvas and hands out 30 x 30
 * buttons; the tests set images on them and read the result back through getters or from rendered
 * pixels. The archive must be open before a path is set, because sizes and pixels come from the
 * images loaded there.
 */
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/CheckedValue.h"
#include "tests/support/WindowPixels.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/PixmapButton.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/Image.h"

namespace UI {
namespace {

// From the archive: 20 x 20, 24 x 24, 20 x 20 and 6 x 6.
constexpr const char* kNormal = "UI/png/Buttons/Pixmap/Normal.png";
constexpr const char* kPressed = "UI/png/Buttons/Pixmap/Pressed.png";
constexpr const char* kDisabled = "UI/png/Buttons/Pixmap/Disabled.png";
constexpr const char* kIcon = "UI/png/Buttons/Pixmap/Icon.png";
// Not in the archive.
constexpr const char* kMissing = "UI/png/Buttons/Pixmap/Missing.png";

// The stride counts pixels, not bytes, as it goes into an index of the pixel array: with a stride
// of 24, pixel (2, 2) is element 2 * 24 + 2 = 50.
uint32_t PixelOf(const std::shared_ptr<Image>& image, int32_t x, int32_t y)
{
    const std::shared_ptr<DIBits> bits = image->GetBits(1.0f);
    return bits->pixels[static_cast<std::ptrdiff_t>(y) * bits->stride + x];
}

// Each colour byte of an opaque pixel drawn at an alpha over black, within rounding.
void ExpectDimmed(uint32_t drawn, uint32_t source, uint32_t alpha)
{
    // Walks the three colour bytes and leaves out the top one. The division truncates: 200 at
    // alpha 128 gives 25600 / 255 = 100, so 99 to 101 pass.
    for (const int shift : {0, 8, 16}) {
        const int expected = static_cast<int>(((source >> shift) & 0xFFu) * alpha / 255u);
        EXPECT_LE(std::abs(static_cast<int>((drawn >> shift) & 0xFFu) - expected), 1) << "byte at " << shift;
    }
}

struct PixmapButtons : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};

    void SetUp() override
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
        root.SetBounds(0, 0, 400, 300);
    }
    // Returns an owning raw pointer although the root is the parent: callers wrap it in a
    // unique_ptr, which deletes the button while the root still exists.
    PixmapButton* Make()
    {
        auto* button = new PixmapButton(&f.frame, &root, "Reset");
        button->SetBounds(10, 10, 30, 30);
        return button;
    }
};

TEST_F(PixmapButtons, TheFaceFollowsEnabledAndPressed)
{
    // The values index the faces array below, so both must keep the same order.
    enum Face { kNone, kNormalFace, kPressedFace, kDisabledFace };
    struct Case {
        const char* what;
        const char* disabledPath;
        bool enabled;
        bool pressed;
        Face expected;
    };
    const Case cases[] = {
        {"released", nullptr, true, false, kNormalFace},
        {"pressed", nullptr, true, true, kPressedFace},
        {"disabled without a disabled image", nullptr, false, false, kNormalFace},
        {"disabled and pressed without a disabled image", nullptr, false, true, kPressedFace},
        {"disabled with a disabled image", kDisabled, false, true, kDisabledFace},
        {"enabled with a disabled image", kDisabled, true, false, kNormalFace},
        // Counts as set although it draws nothing.
        {"disabled with a missing disabled image", kMissing, false, false, kDisabledFace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<PixmapButton> button(Make());
        button->SetStringProperty(PixmapButton::kNormalImage, kNormal);
        button->SetStringProperty(PixmapButton::kPressedImage, kPressed);
        if (c.disabledPath != nullptr)
            button->SetStringProperty(PixmapButton::kDisabledImage, c.disabledPath);
        button->SetEnabled(c.enabled);
        button->SetPressed(c.pressed);
        const std::shared_ptr<Image> faces[] = {nullptr, button->GetNormalImage(), button->GetPressedImage(),
                                                button->GetDisabledImage()};
        EXPECT_EQ(button->GetCurrentImage(), faces[c.expected]);
        // Without this, a row would also pass if the current image and the expected face were both
        // null. A missing path still yields an Image object.
        EXPECT_NE(button->GetCurrentImage(), nullptr);
    }
}

TEST_F(PixmapButtons, ADisabledButtonShowsItsFaceAtTheBasesReducedAlpha)
{
    std::unique_ptr<PixmapButton> button(Make());
    button->SetStringProperty(PixmapButton::kNormalImage, kNormal);
    const uint32_t source = PixelOf(button->GetNormalImage(), 10, 10);
    EXPECT_EQ(TestSupport::WindowPixels(*button).At(10, 10) & 0xFFFFFFu, source & 0xFFFFFFu);
    button->SetEnabled(false);
    EXPECT_EQ(button->GetImageAlpha(), Button::kDisabledAlpha);
    EXPECT_EQ(button->GetOverlayAlpha(), Button::kDisabledAlpha);
    ExpectDimmed(TestSupport::WindowPixels(*button).At(10, 10), source, Button::kDisabledAlpha);
}

TEST_F(PixmapButtons, EachLoadedImageSizesTheButtonAndAMissingOneKeepsTheSize)
{
    std::unique_ptr<PixmapButton> button(Make());
    EXPECT_EQ(button->GetWidth(), 30) << "no image, no resize";
    button->SetStringProperty(PixmapButton::kNormalImage, kNormal);
    // Rect takes left, right, top and bottom with inclusive edges: 20 pixels starting at 10 end at
    // 29.
    EXPECT_EQ(button->GetBounds(), Rect(10, 29, 10, 29));
    button->SetStringProperty(PixmapButton::kPressedImage, kPressed);
    EXPECT_EQ(button->GetBounds(), Rect(10, 33, 10, 33)) << "the larger pressed image wins";
    // The failed load leaves an Image of size (-1, -1) in the slot. That size is not applied, so
    // the 24 x 24 from the pressed image stays.
    button->SetStringProperty(PixmapButton::kDisabledImage, kMissing);
    EXPECT_EQ(button->GetWidth(), 24);
    EXPECT_EQ(button->GetHeight(), 24);
    EXPECT_EQ(button->GetDisabledImage()->GetSize1x(), Size(-1, -1));
    button->SetStringProperty(PixmapButton::kNormalImage, kMissing);
    EXPECT_EQ(button->GetWidth(), 24);

    // Images handed over in code: the normal one sizes the button, an empty one changes nothing.
    button->SetImages(nullptr, Image::Create(kNormal));
    // The first argument is the normal image, the second the pressed one. The pressed image is 20
    // wide, so a width still at 24 shows that it does not size the button here.
    EXPECT_EQ(button->GetWidth(), 24);
    EXPECT_EQ(button->GetNormalImage(), nullptr);
    button->SetImages(Image::Create(kIcon), nullptr);
    EXPECT_EQ(button->GetWidth(), 6);
    EXPECT_EQ(button->GetPressedImage(), nullptr);
}

TEST_F(PixmapButtons, OverlaysAreCentredByTruncationAndMoveDownWhilePressed)
{
    struct Case {
        const char* what;
        Size button;
        Point normalOffset;
        Point pressedOffset;
        bool pressed;
        Point expected;
    };
    // Each axis is (button - 6) / 2, cut to a whole number, plus the offset for the state, plus 1
    // downwards while pressed. Width 15 gives 4.5 and so 4; height 20 gives 7, or 8 when pressed.
    // In the last row, x is 7 + 5 = 12 and y is 7 + 5 + 1 = 13.
    const Case cases[] = {
        {"odd width", Size(15, 20), Point(0, 0), Point(0, 0), false, Point(4, 7)},
        {"odd width, pressed", Size(15, 20), Point(0, 0), Point(0, 0), true, Point(4, 8)},
        {"normal offset", Size(20, 21), Point(2, -3), Point(5, 5), false, Point(9, 4)},
        {"pressed offset", Size(20, 21), Point(2, -3), Point(5, 5), true, Point(12, 13)},
    };
    const std::shared_ptr<DIBits> icon = DIBits::Create(Size(6, 6), 0xFFFF0000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<PixmapButton> button(Make());
        button->SetBounds(0, 0, c.button.width, c.button.height);
        // One bitmap for both states: the pressed overlay still moves.
        button->SetOverlayBits(icon, icon, c.normalOffset, c.pressedOffset);
        button->SetPressed(c.pressed);
        Point at(-50, -50);
        ASSERT_NE(button->GetOverlayImage(at), nullptr);
        EXPECT_EQ(at, c.expected);
    }

    // An empty bitmap gives no overlay, and the caller's position stays.
    std::unique_ptr<PixmapButton> button(Make());
    // Only the pressed bitmap is null: the pressed state does not fall back to the normal overlay.
    button->SetOverlayBits(icon, nullptr, Point(0, 0), Point(0, 0));
    button->SetPressed(true);
    Point at(-50, -50);
    EXPECT_EQ(button->GetOverlayImage(at), nullptr);
    EXPECT_EQ(at, Point(-50, -50));
}

TEST_F(PixmapButtons, AnOverlayLargerThanTheButtonIsCentredAndClipped)
{
    std::unique_ptr<PixmapButton> button(Make());
    button->SetStringProperty(PixmapButton::kNormalImage, kNormal);
    const std::shared_ptr<Image> overlay = Image::Create(kPressed);
    button->SetOverlayImages(overlay, nullptr, Point(0, 0), Point(0, 0));
    Point at;
    button->GetOverlayImage(at);
    // (20 - 24) / 2 = -2 on both axes, so window pixel (x, y) shows overlay pixel (x + 2, y + 2)
    // and two pixels are cut off at each edge.
    EXPECT_EQ(at, Point(-2, -2));
    const TestSupport::WindowPixels pixels(*button);
    EXPECT_EQ(pixels.At(0, 0), PixelOf(overlay, 2, 2));
    EXPECT_EQ(pixels.At(19, 19), PixelOf(overlay, 21, 21));
    // A point off the diagonal also catches swapped axes, which the two corners cannot.
    EXPECT_EQ(pixels.At(10, 3), PixelOf(overlay, 12, 5));
}

}  // namespace
}  // namespace UI
