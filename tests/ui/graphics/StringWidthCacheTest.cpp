#include <gtest/gtest.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/ScratchFolder.h"
#include "ui/canvas/Canvas.h"
#include "ui/graphics/StringWidthCache.h"

namespace UI {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes Word(uint32_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

Bytes Text(const std::string& text)
{
    Bytes bytes = Word(static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void SetTime(const fs::path& path, time_t seconds)
{
    const utimbuf times{seconds, seconds};
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

class StringWidthCacheTest : public ::testing::Test {
protected:
    StringWidthCacheTest()
    {
        fs::create_directories(scratch_.Path() / "fonts");
        std::ofstream(fontFile_) << "face";
        SetTime(fontFile_, 0x12345678);
    }

    FontDescription Arial() const
    {
        FontDescription description("Arial", 12);
        description.fontFile = String(fontFile_.c_str());
        return description;
    }
    std::unique_ptr<StringWidthCache> Cache() const
    {
        auto cache = std::make_unique<StringWidthCache>(nullptr, FilePath(folder_.c_str()), true);
        cache->Load();
        return cache;
    }
    fs::path File() const { return folder_ / "stringCache.dat"; }

    TestSupport::ScratchFolder scratch_;
    const fs::path fontFile_ = scratch_.Path() / "fonts" / "Sans.ttf";
    const fs::path folder_ = scratch_.Path() / "cache" / "nested";
};

TEST_F(StringWidthCacheTest, SavesTwoEntriesAsTheFileFormatSays)
{
    {
        auto cache = Cache();
        cache->Insert("OK", Arial(), 1, 17);
        FontDescription styled = Arial();
        styled.faceIndex = 2;
        styled.fallbackFamily = "Arial Unicode MS";
        styled.size = 11.5f;
        styled.antialias = 1;
        styled.renderMode = 3;
        styled.reservedFlag = true;
        styled.bold = true;
        styled.underline = true;
        cache->Insert("Cancel", styled, 2, 300);
    }  // saved here, into folders made for it

    const std::string font = fontFile_.string();
    const Bytes expected = Join({
        {0x32, 0x41, 0x13, 0x34, 0x04, 0x00, 0x00, 0x00},  // magic, version 4
        {0x01, 0x00, 0x00, 0x00},
        Text(font),
        {0x78, 0x56, 0x34, 0x12},  // one font file and its stamp
        {0x02, 0x00, 0x00, 0x00},  // two entries, the greater text first
        Text("OK"),
        {0x00, 0x00, 0x80, 0x3f},  // scale 1.0
        {0x00},                    // no face index
        Text("Arial"),
        {0x00, 0x00, 0x00, 0x00},              // null fallback family
        {0x00, 0x00, 0x40, 0x41},              // size 12.0
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // renderer, antialias, renderMode
        {0, 0, 0, 0, 0},                       // the five flags
        {0x11, 0x00, 0x00, 0x00},              // width 17
        Text("Cancel"),
        {0x00, 0x00, 0x00, 0x40},        // scale 2.0
        {0x01, 0x02, 0x00, 0x00, 0x00},  // face index 2
        Text("Arial"),
        Text("Arial Unicode MS"),
        {0x00, 0x00, 0x38, 0x41},  // size 11.5
        {0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0},
        {0, 1, 1, 0, 1},           // reserved, bold, underline
        {0x2c, 0x01, 0x00, 0x00},  // width 300
    });
    EXPECT_EQ(ReadFile(File()), expected);

    // Read back with the description defaults for what the file does not keep, and no hits.
    auto cache = Cache();
    ASSERT_EQ(cache->GetEntries().size(), 2u);
    const auto& [key, value] = *cache->GetEntries().rbegin();
    EXPECT_EQ(key.text, String("Cancel"));
    EXPECT_TRUE(key.description.fontFile.IsNull());
    EXPECT_TRUE(key.description.kerning);
    EXPECT_EQ(key.description.fallbackFamily, String("Arial Unicode MS"));
    EXPECT_EQ(key.description.faceIndex, 2);
    EXPECT_TRUE(key.description.reservedFlag && key.description.bold && key.description.underline);
    EXPECT_FALSE(key.description.italic || key.description.autoHint);
    EXPECT_EQ(value.width, 300);
    EXPECT_EQ(value.hits, 0u);
    EXPECT_EQ(cache->GetFontFiles().at(String(font.c_str())), 0x12345678u);
}

TEST_F(StringWidthCacheTest, ForeignHeadersLoadNothing)
{
    {
        auto cache = Cache();
        cache->Insert("OK", Arial(), 1, 17);
    }
    const Bytes good = ReadFile(File());
    struct Case {
        const char* what;
        std::size_t at;
        uint8_t byte;
    };
    const Case cases[] = {{"magic", 0, 0x33}, {"version 3", 4, 3}, {"version 5", 4, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        bad[c.at] = c.byte;
        WriteFile(File(), bad);
        auto cache = Cache();
        EXPECT_TRUE(cache->GetEntries().empty());
        EXPECT_TRUE(cache->GetFontFiles().empty());
        cache.reset();
        // The next save replaces the foreign file with an empty table.
        EXPECT_EQ(ReadFile(File()), Join({Word(0x34134132), Word(4), Word(0), Word(0)}));
    }
}

TEST_F(StringWidthCacheTest, ATouchedFontFileDropsEverySavedWidth)
{
    {
        auto cache = Cache();
        cache->Insert("OK", Arial(), 1, 17);
        cache->Insert("Cancel", Arial(), 1, 40);
    }
    SetTime(fontFile_, 0x12345679);
    auto cache = Cache();
    EXPECT_TRUE(cache->GetEntries().empty());
    EXPECT_TRUE(cache->GetFontFiles().empty());
    cache->Insert("Apply", Arial(), 1, 30);
    cache.reset();

    cache = Cache();
    ASSERT_EQ(cache->GetEntries().size(), 1u);
    EXPECT_EQ(cache->GetEntries().begin()->first.text, String("Apply"));
    EXPECT_EQ(cache->GetFontFiles().begin()->second, 0x12345679u);
    cache.reset();

    // A font file that has gone counts as changed too.
    fs::remove(fontFile_);
    EXPECT_TRUE(Cache()->GetEntries().empty());
}

TEST_F(StringWidthCacheTest, RecordsOnlyMeasurableTextsAndSharesLookAlikeFonts)
{
    StringWidthCache cache(nullptr, FilePath(), false);
    FontDescription noFile("Arial", 12);
    FontDescription system = noFile;
    system.renderer = 1;
    cache.Insert("", Arial(), 1, 5);
    cache.Insert("OK", noFile, 1, 5);
    // A width that no file may hold is not kept to be saved.
    cache.Insert("OK", Arial(), 1, -1);
    cache.Insert("OK", Arial(), 1, 65536);
    EXPECT_TRUE(cache.GetEntries().empty());
    cache.Insert("OK", system, 1, 16);
    cache.Insert("OK", Arial(), 1, 17);
    EXPECT_EQ(cache.GetEntries().size(), 2u);
    EXPECT_EQ(cache.GetFontFiles().size(), 1u);

    // Kerning, the fallback family and the AGG values are not part of the key.
    FontDescription lookAlike = Arial();
    lookAlike.kerning = false;
    lookAlike.fallbackFamily = "Arial Unicode MS";
    lookAlike.emboldening = -0.5f;
    lookAlike.skew = 0.2f;
    EXPECT_EQ(cache.Lookup("OK", lookAlike, 1), 17);
    // Scale, size and style are.
    FontDescription bold = Arial();
    bold.bold = true;
    EXPECT_EQ(cache.Lookup("OK", Arial(), 2), std::nullopt);
    EXPECT_EQ(cache.Lookup("OK", bold, 1), std::nullopt);
    EXPECT_EQ(cache.Lookup("OKAY", Arial(), 1), std::nullopt);
    // A repeated insert counts as a use and keeps the first width.
    cache.Insert("OK", lookAlike, 1, 99);
    const auto found = cache.GetEntries().find({"OK", Arial(), 1});
    ASSERT_NE(found, cache.GetEntries().end());
    EXPECT_EQ(found->second.width, 17);
    EXPECT_EQ(found->second.hits, 2u);
}

TEST_F(StringWidthCacheTest, KeysOrderFieldAfterField)
{
    const StringWidthCache::KeyLess less;
    auto key = [&](const char* text) { return StringWidthCache::Key{text, Arial(), 1}; };
    struct Case {
        const char* what;
        StringWidthCache::Key first;
        StringWidthCache::Key second;
    };
    std::vector<Case> cases;
    cases.push_back({"greater text first", key("b"), key("ab")});
    cases.push_back({"bytes unsigned", key("\xc3\xa9"), key("z")});
    auto indexed = key("a");
    indexed.description.faceIndex = 0;
    cases.push_back({"set index first", indexed, key("a")});
    auto larger = indexed;
    larger.description.faceIndex = -1;  // unsigned: the largest
    cases.push_back({"larger index first", larger, indexed});
    auto scaled = key("a");
    scaled.scale = 2;
    cases.push_back({"larger scale first", scaled, key("a")});
    auto family = key("a");
    family.description.family = "Aria";
    cases.push_back({"shorter family first", family, key("a")});
    auto small = key("a");
    small.description.size = 11;
    cases.push_back({"smaller size first", small, key("a")});
    auto negative = key("a");
    negative.description.renderMode = -1;
    cases.push_back({"signed render mode", negative, key("a")});
    auto underline = key("a");
    underline.description.underline = true;
    cases.push_back({"false before true", key("a"), underline});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(less(c.first, c.second));
        EXPECT_FALSE(less(c.second, c.first));
    }
    auto other = key("a");
    other.description.fontFile = "/elsewhere.ttf";
    EXPECT_FALSE(less(key("a"), other) || less(other, key("a")));
}

TEST_F(StringWidthCacheTest, TrimsHalfOfTheLeastUsefulEntriesPastTheLimit)
{
    StringWidthCache cache(nullptr, FilePath(), false);
    for (int i = 0; i < 4681; ++i) {
        const String text(("t" + std::to_string(i)).c_str());
        cache.Insert(text, Arial(), 1, i);
        cache.Lookup(text, Arial(), 1);  // priority (width + 1) × 1
    }
    EXPECT_EQ(cache.GetEntries().size(), 4681u);

    cache.Insert("new", Arial(), 1, 1000);  // no hits yet: the lowest priority of all
    EXPECT_EQ(cache.GetEntries().size(), 4682u - 2340u);
    EXPECT_FALSE(cache.Lookup("new", Arial(), 1).has_value());
    EXPECT_FALSE(cache.Lookup("t2338", Arial(), 1).has_value());
    EXPECT_EQ(cache.Lookup("t2339", Arial(), 1), 2339);
    EXPECT_EQ(cache.Lookup("t4680", Arial(), 1), 4680);

    // Ties go in key order: of equal priority, the greater texts go first.
    StringWidthCache ties(nullptr, FilePath(), false);
    for (int i = 0; i < 4682; ++i)
        ties.Insert(String(("t" + std::to_string(10000 + i)).c_str()), Arial(), 1, 5);
    EXPECT_EQ(ties.GetEntries().size(), 2342u);
    EXPECT_EQ(ties.GetEntries().begin()->first.text, String("t12341"));
}

TEST_F(StringWidthCacheTest, SavingTrimsToHalfTheLimit)
{
    {
        StringWidthCache cache(nullptr, FilePath(folder_.c_str()), true);
        for (int i = 0; i < 2341; ++i)
            cache.Insert(String(("t" + std::to_string(i)).c_str()), Arial(), 1, i);
    }
    EXPECT_EQ(Cache()->GetEntries().size(), 1u);
    {
        StringWidthCache cache(nullptr, FilePath(folder_.c_str()), true);
        for (int i = 0; i < 2340; ++i)
            cache.Insert(String(("t" + std::to_string(i)).c_str()), Arial(), 1, i);
    }
    EXPECT_EQ(Cache()->GetEntries().size(), 2340u);
}

// Read as Load reads the file, without a file for each case.
std::size_t LoadedEntries(std::span<const uint8_t> bytes)
{
    StringWidthCache cache(nullptr, FilePath(), false);
    cache.LoadBytes(bytes);
    for (const auto& [key, value] : cache.GetEntries()) {
        EXPECT_GE(value.width, 0);
        EXPECT_LE(value.width, 65535);
    }
    return cache.GetEntries().size();
}

// A file cut anywhere, or damaged anywhere, is no table: nothing of it is taken, as for a
// missing file.
TEST_F(StringWidthCacheTest, DamagedFilesLoadNothing)
{
    {
        auto cache = Cache();
        for (int i = 0; i < 20; ++i)
            cache->Insert(String(("label " + std::to_string(i)).c_str()), Arial(), 1, i);
    }
    const Bytes good = ReadFile(File());
    for (std::size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(LoadedEntries(std::span(good).first(length)), 0u);
    }
    EXPECT_EQ(LoadedEntries(good), 20u);

    std::mt19937 random(48);
    for (int round = 0; round < 3000; ++round) {
        Bytes bad = good;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int flip = flips; flip > 0; --flip)
            bad[random() % bad.size()] = static_cast<uint8_t>(random());
        if (random() % 4 == 0)
            bad.resize(random() % bad.size());
        // Either nothing, or every entry, of which a changed text may have made a twin.
        const std::size_t count = LoadedEntries(bad);
        EXPECT_TRUE(count == 0 || count >= 20u - static_cast<unsigned>(flips)) << count;
    }
}

Bytes Entry(const Bytes& text, uint32_t scale, uint32_t width)
{
    return Join({text,
                 Word(scale),
                 {0},
                 Text("Arial"),
                 Word(0),
                 Word(0x41400000),
                 Word(0),
                 Word(0),
                 Word(0),
                 {0, 0, 0, 0, 0},
                 Word(width)});
}

TEST_F(StringWidthCacheTest, OneBadEntryDropsTheWholeFile)
{
    const Bytes header = Join({Word(0x34134132), Word(4), Word(0)});
    const Bytes first = Entry(Text("first"), 0x3f800000, 7);
    const std::string longest(200000, 'x');
    Bytes overlong = Word(200001);
    overlong.resize(overlong.size() + 200001, 'y');
    const Bytes cut = Entry(Text("cut"), 0x3f800000, 9);
    struct Case {
        const char* name;
        Bytes entries;
        std::size_t loaded;
    };
    const Case cases[] = {
        {"widths 0 and 65535",
         Join({Word(3), first, Entry(Text("a"), 0x3f800000, 0), Entry(Text("b"), 0x3f800000, 65535)}), 3},
        {"the longest text", Join({Word(2), first, Entry(Text(longest), 0x3f800000, 7)}), 2},
        {"a negative width", Join({Word(2), first, Entry(Text("a"), 0x3f800000, 0xffffffffu)}), 0},
        {"a width of 65536", Join({Word(2), first, Entry(Text("a"), 0x3f800000, 65536)}), 0},
        {"a scale that is no number", Join({Word(2), first, Entry(Text("a"), 0x7fc00000, 5)}), 0},
        {"an overlong text",
         Join({Word(3), first, Entry(Text(longest), 0x3f800000, 7), Entry(overlong, 0x3f800000, 7)}), 0},
        {"cut in an entry", Join({Word(2), first, Bytes(cut.begin(), cut.end() - 3)}), 0},
        {"more than the count", Join({Word(1), first, cut}), 0},
    };
    fs::create_directories(folder_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(File(), Join({header, c.entries}));
        auto cache = std::make_unique<StringWidthCache>(nullptr, FilePath(folder_.c_str()), true);
        cache->Load();
        EXPECT_EQ(cache->GetEntries().size(), c.loaded);
        EXPECT_EQ(cache->Lookup("first", FontDescription("Arial", 12), 1),
                  c.loaded != 0 ? std::optional<int32_t>(7) : std::nullopt);
        if (c.loaded == 0) {
            // Rebuilt as for a missing file: what is measured now is saved, and read back.
            cache->Insert("again", Arial(), 1, 11);
            cache.reset();
            EXPECT_EQ(Cache()->Lookup("again", Arial(), 1), 11);
        }
    }
}

TEST_F(StringWidthCacheTest, AFolderThatCannotBeMadeSavesNothing)
{
    std::ofstream(scratch_.Path() / "cache") << "a file in the way";
    {
        auto cache = Cache();
        cache->Insert("OK", Arial(), 1, 17);
    }
    EXPECT_FALSE(fs::exists(File()));
}

class CanvasWidthCacheTest : public StringWidthCacheTest {
protected:
    CanvasWidthCacheTest() { Registry::SetCurrentUser(registry_); }
    ~CanvasWidthCacheTest() override { Registry::SetCurrentUser(nullptr); }

    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
};

TEST_F(CanvasWidthCacheTest, CanvasKeepsWidthsByItsCacheSettings)
{
    {
        Canvas canvas("PXI", 1, "UI/Layout", {true, String(folder_.c_str())});
        ASSERT_NE(canvas.GetStringWidthCache(), nullptr);
        EXPECT_EQ(canvas.GetStringWidthCache()->GetCanvas(), &canvas);
        canvas.GetStringWidthCache()->Insert("OK", Arial(), 1, 17);
    }
    {
        Canvas canvas("PXI", 1, "UI/Layout", {true, String(folder_.c_str())});
        EXPECT_EQ(canvas.GetStringWidthCache()->Lookup("OK", Arial(), 1), 17);  // loaded at once
    }
    fs::remove_all(folder_);
    {
        Canvas memoryOnly("PXI", 1, "UI/Layout", {true, std::nullopt});
        ASSERT_NE(memoryOnly.GetStringWidthCache(), nullptr);
        memoryOnly.GetStringWidthCache()->Insert("OK", Arial(), 1, 17);
    }
    EXPECT_FALSE(fs::exists(folder_));
    EXPECT_EQ(Canvas("PXI", 1, "UI/Layout", {}).GetStringWidthCache(), nullptr);
    EXPECT_EQ(Canvas("UI/Layout").GetStringWidthCache(), nullptr);

    Util::ConfigFile("SOFTWARE/Tavrion").SetBool("ForceSystemFontRenderer", true);
    EXPECT_EQ(Canvas("PXI", 1, "UI/Layout", {true, String(folder_.c_str())}).GetStringWidthCache(), nullptr);
}

TEST_F(CanvasWidthCacheTest, CanvasSharesFacesBetweenItsFonts)
{
    Canvas canvas("UI/Layout");
    EXPECT_EQ(&canvas.GetFontFaceCache(), &canvas.GetFontFaceCache());
}

}  // namespace
}  // namespace UI
