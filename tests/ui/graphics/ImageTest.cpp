/*
 * Follows an image from its file name, or from a bitmap handed to it, to the pixels it offers at
 * each scale. Named images take their bitmaps from the process's cache, which reads the library's
 * archive, so two images of one file can share a bitmap until a tint gives one its own copy. That
 * cache outlives each test, so lookup counts are compared as differences from a starting value.
 * Other tests change brightness or draw into a bitmap and check which pixels change.
 */
#include <gtest/gtest.h>

#include <vector>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/ImageCache.h"

namespace {

using UI::DIBits;
using UI::Image;
using UI::ImageCache;

constexpr const char* kAssistant = "UI/png/Assistant/Assistant.png";
// The name that scale 2 leads to: "@2x" goes in before the extension.
constexpr const char* kAssistant2x = "UI/png/Assistant/Assistant@2x.png";
// Without a variant.
constexpr const char* kAlert = "UI/png/Alert.png";

// A copy of all rows, so it can be compared after the bitmap has been changed or replaced.
// Widening the stride first keeps the product out of 32-bit arithmetic.
std::vector<uint32_t> Pixels(const DIBits& bits)
{
    return std::vector<uint32_t>(bits.pixels.get(), bits.pixels.get() + int64_t{bits.stride} * bits.height);
}

// Images read the library's own archive through the process's cache.
class ImageTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Runs before each test on the one process-wide archive, so opening it again has to
        // succeed as well. If it fails, the test body is skipped.
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
};

TEST_F(ImageTest, ScaleOneIsTheCachesBitmapAndScaleTwoTheVariant)
{
    const std::shared_ptr<Image> image = Image::Create(kAssistant);
    EXPECT_EQ(image->GetSize1x(), UI::Size(20, 20));
    const std::shared_ptr<DIBits> one = image->GetBits(1.0f);
    ASSERT_TRUE(one);
    // No brightness means that whatever entry the cache has for the name will do; the equal
    // pointer shows that the image made no copy.
    EXPECT_EQ(one, ImageCache::Instance().Find(kAssistant, std::nullopt));
    EXPECT_TRUE(one->hasAlpha);

    const std::shared_ptr<DIBits> two = image->GetBits(2.0f);
    ASSERT_TRUE(two);
    EXPECT_EQ(two, UI::LoadImageBits(kAssistant2x));
    EXPECT_EQ(two->width, 40);
    EXPECT_EQ(two->height, 40);
    EXPECT_EQ(two->scale, 2.0f);
    // A second image of the file shares both.
    const std::shared_ptr<Image> other = Image::Create(kAssistant);
    EXPECT_EQ(other->GetBits(1.0f), one);
    EXPECT_EQ(other->GetBits(2.0f), two);
}

TEST_F(ImageTest, AMissingVariantIsSoughtOnce)
{
    const std::shared_ptr<Image> image = Image::Create(kAlert);
    EXPECT_EQ(image->GetSize1x(), UI::Size(32, 32));
    // Read after the size, so that anything looked up for scale 1 is already counted.
    const uint64_t lookups = ImageCache::Instance().GetCounts().archiveLookups;
    EXPECT_FALSE(image->GetBits(2.0f));
    EXPECT_EQ(ImageCache::Instance().GetCounts().archiveLookups, lookups + 1);
    EXPECT_FALSE(image->GetBits(2.0f));
    EXPECT_FALSE(image->GetBits(1.5f));
    // The image remembers a failed scale, unlike the cache, which would ask the archive again. The
    // second request for 2 cost nothing, and 1.5 cost one lookup of its own.
    EXPECT_EQ(ImageCache::Instance().GetCounts().archiveLookups, lookups + 2);
    // -0 and +0 are one scale.
    EXPECT_FALSE(image->GetBits(0.0f));
    EXPECT_FALSE(image->GetBits(-0.0f));
    EXPECT_EQ(ImageCache::Instance().GetCounts().archiveLookups, lookups + 3);

    const std::shared_ptr<Image> missing = Image::Create("UI/png/NoSuchImage.png");
    // Without a bitmap the size is -1 by -1, which tells it apart from an empty one.
    EXPECT_EQ(missing->GetSize1x(), UI::Size(-1, -1));
    EXPECT_FALSE(missing->GetBits(1.0f));
}

TEST_F(ImageTest, TheScaledFileNameTakesTheLastDot)
{
    struct Case {
        const char* name;
        float scale;
        const char* expected;  // null: a null String
    };
    // Scale 1 returns the name unchanged, even ".png". Other scales put "@2x" or "@1.5x" before
    // the last dot, wherever it is, so a dot in a folder name counts too. With no dot, or with the
    // only dot at the start, the result is null.
    const Case cases[] = {
        {kAssistant, 1.0f, kAssistant},
        {kAssistant, 2.0f, kAssistant2x},
        {kAssistant, 1.5f, "UI/png/Assistant/Assistant@1.5x.png"},
        {"UI/png/a.b.png", 2.0f, "UI/png/a.b@2x.png"},
        {"UI/png.d/file", 2.0f, "UI/png@2x.d/file"},
        {"UI/png/noextension", 2.0f, nullptr},
        {".png", 2.0f, nullptr},
        {".png", 1.0f, ".png"},
        {"", 2.0f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.scale);
        const String scaled = Image::Create(c.name)->ScaledFileName(c.scale);
        if (c.expected == nullptr) {
            EXPECT_TRUE(scaled.IsNull());
        } else {
            // Checked separately, so that a null string is told apart from one with text.
            EXPECT_FALSE(scaled.IsNull());
            EXPECT_EQ(scaled, c.expected);
        }
    }
}

TEST_F(ImageTest, AnImageOfABitmapKnowsItsScaleAlone)
{
    // The scale set below labels the bitmap without resizing it: the 1x size is still reported as
    // 6x4, not halved.
    std::shared_ptr<DIBits> bits = DIBits::Create(UI::Size(6, 4), 0xff00ff00u);
    bits->scale = 2.0f;
    const std::shared_ptr<Image> image = Image::FromBits(bits);
    EXPECT_TRUE(image->GetName().IsNull());
    EXPECT_EQ(image->GetSize1x(), UI::Size(6, 4));
    EXPECT_EQ(image->GetBits(2.0f), bits);
    // Having no file name, the image has nowhere to load another scale from.
    EXPECT_FALSE(image->GetBits(1.0f));

    const std::shared_ptr<Image> none = Image::FromBits(nullptr);
    EXPECT_EQ(none->GetSize1x(), UI::Size(-1, -1));
    EXPECT_FALSE(none->GetBits(1.0f));
}

// Tinting copies the shared bitmaps once and recolours the copies; the alpha of every pixel stays,
// and so does every pixel of the cache's bitmap. Scales loaded later arrive tinted.
TEST_F(ImageTest, TintingTwiceKeepsTheAlphaAndLeavesTheCacheAlone)
{
    const std::shared_ptr<Image> image = Image::Create(kAssistant);
    const std::shared_ptr<DIBits> shared = image->GetBits(1.0f);
    ASSERT_TRUE(shared);
    // Taken before tinting; `shared` points at the cache's own bitmap, so comparing it with itself
    // later would prove nothing.
    const std::vector<uint32_t> original = Pixels(*shared);
    const std::shared_ptr<Image> alert = Image::Create(kAlert);
    // Leaves a remembered miss in this image, so the tinting below also has to cope with a scale
    // that has no bitmap.
    EXPECT_FALSE(alert->GetBits(2.0f));

    // The colours differ in their top byte to show that it is ignored: a pixel 0x40123456 tinted
    // with 0x80ff0000 becomes 0x40ff0000. The second pass replaces the first colour and does not
    // mix with it.
    for (const uint32_t color : {0x80ff0000u, 0x0000ff00u}) {
        SCOPED_TRACE(color);
        image->SetTintColor(color);
        alert->SetTintColor(color);
        const std::shared_ptr<DIBits> tinted = image->GetBits(1.0f);
        ASSERT_TRUE(tinted);
        EXPECT_NE(tinted, shared);
        ASSERT_EQ(Pixels(*tinted).size(), original.size());
        for (size_t i = 0; i < original.size(); ++i)
            ASSERT_EQ(tinted->pixels[i], (original[i] & 0xff000000u) | (color & 0xffffffu)) << i;
        EXPECT_EQ(Pixels(*shared), original);
        EXPECT_FALSE(alert->GetBits(2.0f));
    }
    // Scale 2 is first asked for here, after both tints, and arrives in the last colour, 0x00ff00.
    const std::shared_ptr<DIBits> two = image->GetBits(2.0f);
    const std::shared_ptr<DIBits> sharedTwo = UI::LoadImageBits(kAssistant2x);
    ASSERT_TRUE(two && sharedTwo);
    EXPECT_NE(two, sharedTwo);
    EXPECT_EQ(two->scale, 2.0f);
    for (int32_t i = 0; i < two->width * two->height; ++i)
        ASSERT_EQ(two->pixels[i], (sharedTwo->pixels[i] & 0xff000000u) | 0x00ff00u) << i;
    EXPECT_TRUE(image->IsTinted());
}

TEST_F(ImageTest, ANewBrightnessLoadsEveryScaleAgain)
{
    const std::shared_ptr<Image> image = Image::Create(kAlert);
    const std::shared_ptr<DIBits> plain = image->GetBits(1.0f);
    ASSERT_TRUE(plain);
    const std::vector<uint32_t> plainPixels = Pixels(*plain);
    image->SetBrightness(50.0f);
    const std::shared_ptr<DIBits> brighter = image->GetBits(1.0f);
    ASSERT_TRUE(brighter);
    EXPECT_NE(brighter, plain);
    EXPECT_NE(Pixels(*brighter), plainPixels);
    // Setting the same value again must not discard the loaded bitmap, hence the pointer
    // comparison.
    image->SetBrightness(50.0f);
    EXPECT_EQ(image->GetBits(1.0f), brighter);
    // The cache now holds the brighter bitmap under this name. The pixels are compared, not the
    // pointers, as that entry has to be replaced by a new decoding.
    image->SetBrightness(std::nullopt);
    // Without a brightness of its own the image asks for 0, not for whatever the cache holds.
    EXPECT_EQ(Pixels(*image->GetBits(1.0f)), plainPixels);
}

TEST_F(ImageTest, DrawingIntoAnImageOverwritesItsPixels)
{
    // Twice as wide as the source, so that one half can show what drawing leaves alone. Rectangles
    // below give left, right, top and bottom, with both ends included: (20, 39, 0, 19) is the
    // right half.
    std::shared_ptr<DIBits> canvas = DIBits::Create(UI::Size(40, 20), 0xff123456u);
    const std::shared_ptr<Image> target = Image::FromBits(canvas);
    const std::shared_ptr<Image> source = Image::Create(kAssistant);
    const std::shared_ptr<DIBits> sourceBits = source->GetBits(1.0f);
    ASSERT_TRUE(sourceBits);

    // Nothing at a scale either image lacks.
    Image::DrawImageInto(source, UI::Rect(0, 19, 0, 19), target, UI::Rect(0, 19, 0, 19), 2.0f);
    Image::DrawImageInto(Image::Create(kAlert), UI::Rect(0, 19, 0, 19), target, UI::Rect(0, 19, 0, 19), 2.0f);
    // In the first call the target lacks scale 2, in the second the source lacks it too; both
    // return without touching a pixel or the alpha flag.
    EXPECT_EQ(Pixels(*canvas), std::vector<uint32_t>(40 * 20, 0xff123456u));
    EXPECT_FALSE(canvas->hasAlpha);

    // Unscaled: the source's pixels as they are, corners transparent, the rest untouched.
    Image::DrawImageInto(source, UI::Rect(0, 19, 0, 19), target, UI::Rect(20, 39, 0, 19), 1.0f);
    // The canvas started opaque; copying in pixels with alpha has to raise its flag.
    EXPECT_TRUE(canvas->hasAlpha);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            ASSERT_EQ(canvas->pixels[y * 40 + x], 0xff123456u);
            // Equal to the source including alpha: pixels are replaced, not blended with the
            // colour underneath.
            ASSERT_EQ(canvas->pixels[y * 40 + 20 + x], sourceBits->pixels[y * 20 + x]);
        }
    }
}

}  // namespace
