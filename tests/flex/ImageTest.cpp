/*
 * Checks that LoadImage finds a picture's plain file and its @2x sibling, shares decoded bitmaps
 * between loads and reports failures by exception. A test reads from the embedded archive or
 * passes the fixture's loader, which serves the bytes in files and counts the calls in requests.
 * The cache works across calls, so the tests with a loader keep to paths of their own; a reused
 * path could be answered without a request and upset the counts.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "flex/Image.h"

namespace {

using Brisvel::Image;
using Brisvel::LoadImage;

class FlexImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on without the
        // archive.
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }

    // The bytes of an archive member, to hand out under another name.
    static std::string Member(const char* path)
    {
        const auto member = Util::ResourceArchive::Instance().Find(path);
        // Built from pointer and length, because picture bytes may contain zeros that would end a
        // C string early.
        return std::string(reinterpret_cast<const char*>(member.data), member.size);
    }

    // Serves `files` and counts every request, so that a test sees what the cache spared.
    Brisvel::ImageLoader Loader()
    {
        // The loader captures the fixture and returns pointers into the strings of files, so it is
        // valid only while the fixture lives and the entry is left unchanged.
        return [this](const std::string& path) -> std::pair<const uint8_t*, uint32_t> {
            // Counted before the lookup, so that requests for missing files show up too.
            ++requests[path];
            const auto found = files.find(path);
            if (found == files.end())
                return {nullptr, 0};
            return {reinterpret_cast<const uint8_t*>(found->second.data()),
                    static_cast<uint32_t>(found->second.size())};
        };
    }

    std::map<std::string, std::string> files;
    std::map<std::string, int> requests;
};

TEST_F(FlexImageTest, LoadsBothVariantsWithTheNominalSizeOfTheFirst)
{
    const std::optional<Image> image = LoadImage("UI/png/ComboBox/carrot.png");
    ASSERT_TRUE(image);
    ASSERT_EQ(image->bitmaps.size(), 2u);
    EXPECT_EQ(image->bitmaps.at(1.0f)->width, 9);
    EXPECT_EQ(image->bitmaps.at(2.0f)->width, 18);
    EXPECT_EQ(image->nominalWidth, 9.0f);
    EXPECT_EQ(image->nominalHeight, 5.0f);
    // A scale that has a file gets that very bitmap, with no resampling.
    EXPECT_EQ(image->GetBitmap(2.0f), image->bitmaps.at(2.0f));
    EXPECT_FALSE(image->centerInsets);
    EXPECT_FALSE(image->tint);
}

TEST_F(FlexImageTest, OnlyTheDoubleVariantGivesHalfItsSizeRoundedUp)
{
    // A 12 × 1 picture served as the 2x file of a path that has no 1x file.
    files["Test/Lone@2x.png"] = Member("UI/png/ScrollBar/Vertical/TrackMiddle.png");
    const std::optional<Image> image = LoadImage("Test/Lone.png", Loader());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->bitmaps.size(), 1u);
    EXPECT_EQ(image->bitmaps.count(2.0f), 1u);
    // Half of 12 is 6, and half of 1 is 0.5, which rounds up to 1 so that the height does not
    // vanish.
    EXPECT_EQ(image->nominalWidth, 6.0f);
    EXPECT_EQ(image->nominalHeight, 1.0f);
    EXPECT_EQ(requests["Test/Lone.png"], 1);
}

TEST_F(FlexImageTest, AnOddScaleResamplesTheLargestVariantOnce)
{
    const std::optional<Image> image = LoadImage("UI/png/Buttons/Panel.png");
    ASSERT_TRUE(image);
    const Brisvel::ImageBitmap resampled = image->GetBitmap(1.5f);
    ASSERT_TRUE(resampled);
    // 1.5 times a nominal 12 is 18; the request for scale 3 below gives 36 from the same 12.
    EXPECT_EQ(resampled->width, 18);
    EXPECT_EQ(resampled->height, 18);
    EXPECT_EQ(resampled->scale, 1.5f);
    EXPECT_EQ(image->GetBitmap(1.5f), resampled);
    // Copies share the resampled bitmap; another scale replaces it.
    const Image copy = *image;
    EXPECT_EQ(copy.GetBitmap(1.5f), resampled);
    const Brisvel::ImageBitmap other = copy.GetBitmap(3.0f);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->width, 36);
    // The copy's request for 3.0 took the one shared place, so the original has to resample for
    // 1.5 again. The local pointer still holds the old bitmap, so the new one cannot land at its
    // address and compare equal by chance.
    EXPECT_NE(image->GetBitmap(1.5f), resampled);
}

TEST_F(FlexImageTest, TwoLoadsShareTheDecodedBitmaps)
{
    files["Test/Shared.png"] = Member("UI/png/Alert.png");
    const std::optional<Image> first = LoadImage("Test/Shared.png", Loader());
    const std::optional<Image> second = LoadImage("Test/Shared.png", Loader());
    ASSERT_TRUE(first && second);
    // Equal pointers, not merely equal pixels: the second load decoded nothing.
    EXPECT_EQ(first->bitmaps.at(1.0f), second->bitmaps.at(1.0f));
    EXPECT_EQ(requests["Test/Shared.png"], 1);
    // The missing 2x variant is asked again: only what was found is cached.
    EXPECT_EQ(requests["Test/Shared@2x.png"], 2);
}

TEST_F(FlexImageTest, FailuresThrowWithTheirTexts)
{
    files["Test/Broken.png"] = "not a picture";
    // Starts with a valid PNG signature, so the failure comes from the data after it. Only the @2x
    // file exists here, yet the exception names the path that was asked for.
    files["Test/BrokenDouble@2x.png"] = "\x89PNG\r\n\x1a\n cut short";
    files["Test/Fine.png"] = Member("UI/png/Alert.png");
    struct Case {
        const char* path;
        int kind;
        const char* text;
    };
    const Case cases[] = {
        {"Test/Nowhere.png", Image::Exception::ResourceNotFound,
         "Resource not found for path 'Test/Nowhere.png' in bundled resources."},
        {"Test/Broken.png", Image::Exception::DecodeFailure, "Failed to decode 'Test/Broken.png'."},
        {"Test/BrokenDouble.png", Image::Exception::DecodeFailure, "Failed to decode 'Test/BrokenDouble.png'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            LoadImage(c.path, Loader());
            // Reached only when LoadImage returns, since a throw leaves the block before it.
            ADD_FAILURE() << "no exception";
        } catch (const Image::Exception& e) {
            EXPECT_EQ(e.Kind(), c.kind);
            EXPECT_EQ(e.Path(), c.path);
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    // A kind without a text of its own falls back to a general one that still carries the path.
    EXPECT_STREQ(Image::Exception(7, "P").what(), "Unknown error: P");
    // A path whose load failed has cached nothing that could hide a repaired file.
    files["Test/Broken.png"] = Member("UI/png/Alert.png");
    EXPECT_TRUE(LoadImage("Test/Broken.png", Loader()));
}

}  // namespace
