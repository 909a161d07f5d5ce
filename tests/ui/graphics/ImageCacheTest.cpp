/*
 * Loads small generated PNGs through an image cache and follows which bitmaps it keeps, finds
 * again or decodes anew. A fixture writes files into a scratch folder, which its archive reads as
 * an override, and the cache loads from that archive. Results are judged by pointer identity, by
 * weak pointers that show when a bitmap dies, and by the cache's counters of lookups and decodes.
 * The last test sets up its own archives to compare a linked member with an override file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "tests/support/ScratchFolder.h"
#include "tools/images/PngWriter.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/ImageCache.h"

namespace {

using UI::DIBits;
using UI::ImageCache;
using Util::ResourceArchive;

// Colour type 0 is greyscale without alpha, one byte a pixel here, so grey 0x80 decodes to
// 0xff808080.
std::vector<uint8_t> OpaquePng(int32_t width, int32_t height, uint8_t grey)
{
    ImageTool::RawPng raw;
    raw.width = width;
    raw.height = height;
    raw.colorType = 0;
    raw.rows.assign(static_cast<size_t>(width) * height, grey);
    return ImageTool::EncodePng(raw);
}

// Creates the parent folders first, as names such as "other/0.png" need them. The stream closes on
// return, so a load that follows reads the whole file.
void Write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A cache and an archive of the test's own: the archive reads the files of a scratch folder
// through its override and has no linked members.
class ImageCacheTest : public testing::Test {
protected:
    ImageCacheTest() { archive_.SetOverrideFolder(folder_.Path().string().c_str()); }

    void AddFile(const std::string& name, const std::vector<uint8_t>& bytes) { Write(folder_.File(name), bytes); }

    std::shared_ptr<DIBits> Load(const String& name, std::optional<float> brightness = std::nullopt)
    {
        return cache_.Load(archive_, name, brightness);
    }

    // Loads that many other files once each; nothing holds their bitmaps.
    void LoadOthers(int count)
    {
        const std::vector<uint8_t> png = OpaquePng(1, 1, 0x20);
        for (int i = 0; i < count; ++i) {
            // Names start at 0 on every call, so a second call meets the files of the first and
            // writes just the ones still lacking.
            const std::string name = "other/" + std::to_string(i) + ".png";
            if (!std::filesystem::exists(folder_.File(name)))
                AddFile(name, png);
            // A failed ASSERT leaves this helper alone; the calling test runs on, though it is
            // marked as failed.
            ASSERT_TRUE(Load(name.c_str()));
        }
    }

    // The folder is declared first so that it exists when the constructor body passes its path on,
    // and it is destroyed after the archive and the cache.
    TestSupport::ScratchFolder folder_;
    ResourceArchive archive_;
    ImageCache cache_;
};

TEST_F(ImageCacheTest, ANameLoadedTwiceIsDecodedOnce)
{
    AddFile("a.png", OpaquePng(3, 2, 0x80));
    const std::shared_ptr<DIBits> first = Load("a.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 3);
    EXPECT_EQ(first->pixels[0], 0xff808080u);
    // Comparing shared pointers compares addresses: equal means the same bitmap, not just equal
    // pixels.
    EXPECT_EQ(Load("a.png"), first);
    EXPECT_EQ(cache_.GetCounts().decodes, 1u);
    EXPECT_EQ(cache_.RecentCount(), 1u);
}

TEST_F(ImageCacheTest, AfterTheRecentLimitAnUnheldBitmapIsDecodedAgain)
{
    AddFile("a.png", OpaquePng(2, 2, 0x80));
    // The temporary shared pointer dies with this statement, so from here on the cache alone keeps
    // the bitmap alive.
    std::weak_ptr<DIBits> first = Load("a.png");
    ASSERT_FALSE(first.expired());
    LoadOthers(static_cast<int>(ImageCache::kRecentLimit) - 1);
    // Still among the most recent: a hit.
    EXPECT_FALSE(first.expired());
    EXPECT_EQ(Load("a.png"), first.lock());
    // All but the last of these names are already recent. Loading them again moves them ahead of
    // a.png, and the one new name then pushes it out.
    LoadOthers(static_cast<int>(ImageCache::kRecentLimit));
    EXPECT_EQ(cache_.RecentCount(), ImageCache::kRecentLimit);
    EXPECT_TRUE(first.expired());
    const uint64_t decodes = cache_.GetCounts().decodes;
    EXPECT_TRUE(Load("a.png"));
    EXPECT_EQ(cache_.GetCounts().decodes, decodes + 1);
}

TEST_F(ImageCacheTest, ABitmapHeldElsewhereIsFoundThroughItsWeakEntry)
{
    AddFile("a.png", OpaquePng(2, 2, 0x80));
    std::shared_ptr<DIBits> held = Load("a.png");
    LoadOthers(static_cast<int>(ImageCache::kRecentLimit));
    const uint64_t decodes = cache_.GetCounts().decodes;
    // The recent list has let go of this bitmap, but the test's pointer keeps it alive, so the
    // cache can return it without decoding. That puts it back on the list, in place of another
    // entry.
    EXPECT_EQ(Load("a.png"), held);
    EXPECT_EQ(cache_.GetCounts().decodes, decodes);
    EXPECT_EQ(cache_.RecentCount(), ImageCache::kRecentLimit);
    // Back among the recent ones: it outlives its holder.
    std::weak_ptr<DIBits> weak = held;
    held.reset();
    EXPECT_FALSE(weak.expired());
}

// One brightness a name: another one replaces the entry, none takes whatever is cached.
TEST_F(ImageCacheTest, ABrightnessMissesAndReplacesTheEntry)
{
    AddFile("a.png", OpaquePng(1, 1, 0x80));
    const std::shared_ptr<DIBits> plain = Load("a.png");
    ASSERT_TRUE(plain);
    // The entry loaded without a brightness counts as brightness 0, so asking for 0 is a hit.
    EXPECT_EQ(Load("a.png", 0.0f), plain);
    const std::shared_ptr<DIBits> brighter = Load("a.png", 50.0f);
    ASSERT_TRUE(brighter);
    EXPECT_NE(brighter, plain);
    EXPECT_EQ(brighter->pixels[0], 0xff939393u);
    EXPECT_EQ(cache_.GetCounts().decodes, 2u);
    EXPECT_EQ(Load("a.png"), brighter);
    EXPECT_EQ(Load("a.png", 50.0f), brighter);
    EXPECT_EQ(cache_.GetCounts().decodes, 2u);
    EXPECT_EQ(cache_.RecentCount(), 1u);
}

TEST_F(ImageCacheTest, MissingAndUndecodableFilesAreSoughtAgain)
{
    // Empty and null names are turned away before the archive is asked.
    EXPECT_FALSE(Load(""));
    EXPECT_FALSE(Load(String()));
    EXPECT_EQ(cache_.GetCounts().archiveLookups, 0u);

    EXPECT_FALSE(Load("missing.png"));
    EXPECT_FALSE(Load("missing.png"));
    // A miss is not remembered: each of the two loads asks the archive.
    EXPECT_EQ(cache_.GetCounts().archiveLookups, 2u);
    EXPECT_EQ(cache_.GetCounts().decodes, 0u);

    std::vector<uint8_t> png = OpaquePng(4, 4, 0x10);
    // The PNG signature and header chunk take 8 + 25 = 33 bytes, so the cut falls inside the chunk
    // after them.
    AddFile("cut.png", std::vector<uint8_t>(png.begin(), png.begin() + 40));
    EXPECT_FALSE(Load("cut.png"));
    EXPECT_FALSE(Load("cut.png"));
    // Failed attempts count as decodes too.
    EXPECT_EQ(cache_.GetCounts().decodes, 2u);
    // The cache goes on working, and the mended file is read.
    AddFile("ok.png", png);
    EXPECT_TRUE(Load("ok.png"));
}

// The linked archive's member of a path loses to a file of the same path in the override folder.
TEST(ImageCacheArchive, TheOverrideFolderWinsOverTheLinkedMember)
{
    const String path = "UI/StyleSheet.json";
    ResourceArchive linked;
    ASSERT_TRUE(linked.Open(Util::LibraryModule(), ResourceArchive::kEmbeddedName));
    ImageCache cache;
    // The linked member is no PNG.
    EXPECT_FALSE(cache.Load(linked, path, std::nullopt));

    TestSupport::ScratchFolder folder;
    // PNG data under a .json name: the content decides whether it decodes. The same cache failed
    // on this name above, and that failure must not block this load.
    Write(folder.File(path.CString()), OpaquePng(5, 1, 0xff));
    ResourceArchive overridden;
    ASSERT_TRUE(overridden.Open(Util::LibraryModule(), ResourceArchive::kEmbeddedName));
    overridden.SetOverrideFolder(folder.Path().string().c_str());
    const std::shared_ptr<DIBits> bits = cache.Load(overridden, path, std::nullopt);
    ASSERT_TRUE(bits);
    EXPECT_EQ(bits->width, 5);
}

}  // namespace
