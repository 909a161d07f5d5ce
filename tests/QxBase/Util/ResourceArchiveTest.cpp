#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "platform/system/Resource.h"
#include "tests/support/SpecialFiles.h"

namespace {

namespace fs = std::filesystem;
using Util::ResourceArchive;

struct Entry {
    std::string path;
    std::string bytes;
};

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// The directory in the order given (duplicates kept), the members packed right behind it: the
// reader must rely on the offsets, not on alignment or order.
std::vector<uint8_t> MakeArchive(const std::vector<Entry>& entries)
{
    size_t directoryLength = 1;
    for (const Entry& e : entries)
        directoryLength += e.path.size() + 9;
    std::vector<uint8_t> out;
    uint32_t offset = static_cast<uint32_t>(directoryLength);
    for (const Entry& e : entries) {
        out.insert(out.end(), e.path.begin(), e.path.end());
        out.push_back(0);
        PutU32(out, offset);
        PutU32(out, static_cast<uint32_t>(e.bytes.size()));
        offset += static_cast<uint32_t>(e.bytes.size());
    }
    out.push_back(0);
    for (const Entry& e : entries)
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    return out;
}

// A module of its own whose archive resource is exactly the given bytes (an allocation of exactly
// that size, so that the sanitizer sees any read past the end).
class FakeModule {
public:
    explicit FakeModule(const std::vector<uint8_t>& bytes, const char16_t* name = u"QxResEmbed")
        : size_(bytes.size()), bytes_(new uint8_t[bytes.size()])
    {
        if (size_ > 0)
            std::memcpy(bytes_.get(), bytes.data(), size_);
        Win::RegisterResource(this, u"QXRESEMBED", name, bytes_.get(), static_cast<uint32_t>(size_));
    }
    FakeModule(const FakeModule&) = delete;
    FakeModule& operator=(const FakeModule&) = delete;

    Win::ModuleHandle Handle() const { return this; }
    const uint8_t* Begin() const { return bytes_.get(); }
    const uint8_t* End() const { return bytes_.get() + size_; }

private:
    size_t size_;
    std::unique_ptr<uint8_t[]> bytes_;
};

std::optional<std::string> Bytes(const ResourceArchive::Member& member)
{
    if (!member.data)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(member.data), member.size);
}

TEST(ResourceArchive, LooksUpMembersByExactPath)
{
    const FakeModule module(MakeArchive({
        {"DSP/List.txt", "abc"},
        {"dup", "first"},
        {"Case/File", "upper"},
        {"dup", "second"},
        {"case/file", "lower"},
        {"with blank.png", "b"},
        {"empty", ""},
    }));
    ResourceArchive archive;
    ASSERT_TRUE(archive.Open(module.Handle(), "QxResEmbed"));

    struct Case {
        const char* path;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"DSP/List.txt", "abc"},
        {"dup", "second"},  // the later entry wins
        {"Case/File", "upper"},
        {"case/file", "lower"},
        {"CASE/FILE", std::nullopt},
        {"DSP\\List.txt", std::nullopt},
        {"with blank.png", "b"},
        {"empty", ""},
        {"", std::nullopt},
        {"DSP", std::nullopt},
        {"DSP/List.txt ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Bytes(archive.Find(c.path)), c.expected);
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        EXPECT_EQ(archive.FindEmbedded(c.path, data, size), c.expected.has_value() && *c.path != '\0');
    }

    // A member of size 0 still points somewhere, so callers can tell it from a missing one.
    EXPECT_NE(archive.Find("empty").data, nullptr);
    EXPECT_EQ(archive.Find("empty").size, 0u);

    const std::vector<String> expectedPaths = {"Case/File", "DSP/List.txt", "case/file",
                                               "dup",       "empty",        "with blank.png"};
    EXPECT_EQ(archive.AllPaths(), expectedPaths);
}

TEST(ResourceArchive, EmptyDirectoryHoldsNoMember)
{
    const FakeModule module(MakeArchive({}));
    ResourceArchive archive;
    ASSERT_TRUE(archive.Open(module.Handle(), "QxResEmbed"));
    EXPECT_TRUE(archive.AllPaths().empty());
    EXPECT_EQ(archive.Find("anything").data, nullptr);
}

TEST(ResourceArchive, OpenFailsWithoutTheResourceAndMayBeRetried)
{
    const FakeModule module(MakeArchive({{"a", "1"}}), u"Other");
    ResourceArchive archive;
    EXPECT_FALSE(archive.Open(module.Handle(), "QxResEmbed"));
    EXPECT_FALSE(archive.Open(nullptr, "QxResEmbed"));
    EXPECT_EQ(archive.Find("a").data, nullptr);
    EXPECT_TRUE(archive.AllPaths().empty());

    // Resource names match regardless of case.
    EXPECT_TRUE(archive.Open(module.Handle(), "OTHER"));
    EXPECT_EQ(Bytes(archive.Find("a")), "1");
}

TEST(ResourceArchive, OpensOnce)
{
    const FakeModule first(MakeArchive({{"a", "first"}}));
    const FakeModule second(MakeArchive({{"a", "second"}}));
    ResourceArchive archive;
    ASSERT_TRUE(archive.Open(first.Handle(), "QxResEmbed"));
    EXPECT_TRUE(archive.Open(second.Handle(), "QxResEmbed"));
    EXPECT_TRUE(archive.Open(nullptr, "missing"));
    EXPECT_EQ(Bytes(archive.Find("a")), "first");
}

// Directories that run past the end of the resource, or point members outside it, are refused;
// the sanitizer build catches any read beyond the resource's bytes.
TEST(ResourceArchive, DamagedDirectoriesAreRefusedSafely)
{
    const std::vector<uint8_t> valid = MakeArchive({
        {"DSP/AutomatableParamList_Global.txt", "Global Bypass\tGlobal\tGlobal Bypass"},
        {"UI/StyleSheet.json", "{}"},
        {"UI/png/knob@2x.png", std::string(40, 'k')},
    });
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = valid;
        if (round % 3 == 0) {
            bytes.resize(random() % bytes.size());
        } else {
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i) {
                // Mostly in the directory, where the damage matters.
                const size_t at = random() % (round % 3 == 1 ? 96 : bytes.size());
                bytes[at] = static_cast<uint8_t>(random());
            }
            if (random() % 4 == 0)
                bytes.resize(random() % bytes.size());
        }
        SCOPED_TRACE(round);
        const FakeModule module(bytes);
        ResourceArchive archive;
        const bool opened = archive.Open(module.Handle(), "QxResEmbed");
        const std::vector<String> paths = archive.AllPaths();
        if (!opened) {
            EXPECT_TRUE(paths.empty());
            EXPECT_EQ(archive.Find("UI/StyleSheet.json").data, nullptr);
            continue;
        }
        for (const String& path : paths) {
            const ResourceArchive::Member member = archive.Find(path);
            ASSERT_NE(member.data, nullptr);
            EXPECT_GE(member.data, module.Begin());
            EXPECT_LE(member.data + member.size, module.End());
        }
    }
}

// A folder of its own below the system's temporary folder, removed afterwards.
class OverrideFolder : public ::testing::Test {
protected:
    OverrideFolder()
    {
        static std::atomic<int> serial{0};
        folder_ =
            fs::temp_directory_path() / ("qx_override_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        fs::create_directories(folder_ / "UI");
    }
    ~OverrideFolder() override
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Written beside the target and renamed into place, with a modification time of its own (whole
    // seconds apart), so that a reader never sees a half-written file.
    void Write(const fs::path& relative, const std::string& bytes, int stamp)
    {
        const fs::path target = folder_ / relative;
        const fs::path temporary = target.string() + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        fs::last_write_time(temporary, base_ + std::chrono::seconds(stamp));
        fs::rename(temporary, target);
    }

    String Text() const { return String(folder_.string().c_str()); }

    fs::path folder_;
    const fs::file_time_type base_ = fs::file_time_type::clock::now() - std::chrono::hours(2);
};

const std::vector<Entry> kEmbedded = {
    {"UI/StyleSheet.json", "embedded sheet"},
    {"UI/Main.layout", "embedded layout"},
    {"UI/Empty.layout", "embedded empty"},
};

TEST_F(OverrideFolder, FilesReplaceMembersAndFallBackWhenUnusable)
{
    const FakeModule module(MakeArchive(kEmbedded));
    ResourceArchive archive;
    ASSERT_TRUE(archive.Open(module.Handle(), "QxResEmbed"));
    Write("UI/StyleSheet.json", "override sheet", 1);
    Write("UI/Empty.layout", "", 1);
    Write("UI/OnlyOnDisk.layout", "disk only", 1);

    EXPECT_FALSE(archive.OverrideEnabled());
    EXPECT_EQ(Bytes(archive.Find("UI/StyleSheet.json")), "embedded sheet");

    archive.SetOverrideFolder(Text());
    EXPECT_TRUE(archive.OverrideEnabled());
    struct Case {
        const char* path;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"UI/StyleSheet.json", "override sheet"}, {"UI/Main.layout", "embedded layout"},  // no file: the member
        {"UI/Empty.layout", "embedded empty"},  // an empty file does not hide the member
        {"UI/OnlyOnDisk.layout", "disk only"},    {"UI/Missing.layout", std::nullopt},   {"", std::nullopt},
    };
    for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from the cache
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.path) + " pass " + std::to_string(pass));
            EXPECT_EQ(Bytes(archive.Find(c.path)), c.expected);
        }
    }

    // A file removed after it was cached leaves the member in use.
    fs::remove(folder_ / "UI/StyleSheet.json");
    EXPECT_EQ(Bytes(archive.Find("UI/StyleSheet.json")), "embedded sheet");
}

TEST_F(OverrideFolder, MissingOrBlankFolderUsesTheMembers)
{
    const FakeModule module(MakeArchive(kEmbedded));
    ResourceArchive archive;
    ASSERT_TRUE(archive.Open(module.Handle(), "QxResEmbed"));
    Write("UI/StyleSheet.json", "override sheet", 1);

    archive.SetOverrideFolder(Text() + "/not-there");
    EXPECT_EQ(Bytes(archive.Find("UI/StyleSheet.json")), "embedded sheet");

    // A blank text still switches the override on, with no folder.
    archive.SetOverrideFolder("  ");
    EXPECT_TRUE(archive.OverrideEnabled());
    EXPECT_TRUE(archive.OverrideFolder().IsEmpty());
    EXPECT_EQ(Bytes(archive.Find("UI/StyleSheet.json")), "embedded sheet");

    archive.SetOverrideFolder(Text());
    EXPECT_EQ(Bytes(archive.Find("UI/StyleSheet.json")), "override sheet");
}

TEST_F(OverrideFolder, ChangedFileGivesNewBytesAndKeepsOldOnes)
{
    const FakeModule module(MakeArchive(kEmbedded));
    ResourceArchive archive;
    ASSERT_TRUE(archive.Open(module.Handle(), "QxResEmbed"));
    archive.SetOverrideFolder(Text());

    Write("UI/Main.layout", "version one", 1);
    const ResourceArchive::Member one = archive.Find("UI/Main.layout");
    ASSERT_EQ(Bytes(one), "version one");
    EXPECT_EQ(archive.Find("UI/Main.layout").data, one.data);  // unchanged: the same bytes

    Write("UI/Main.layout", "version two, longer", 2);
    const ResourceArchive::Member two = archive.Find("UI/Main.layout");
    EXPECT_EQ(Bytes(two), "version two, longer");
    EXPECT_EQ(Bytes(one), "version one");

    // Going back to an earlier time answers the version read for it.
    Write("UI/Main.layout", "version one again", 1);
    EXPECT_EQ(archive.Find("UI/Main.layout").data, one.data);
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The override folder is a machine-wide setting: something under a member's name that is no
// regular file must neither hold up the look-up (a FIFO's open waits for a writer) nor hide the
// linked member, and it is reported once, not at every look-up, also when it takes the place of
// a file that was read before.
TEST_F(OverrideFolder, WhatIsNoRegularFileIsReportedOnceAndTheMemberUsed)
{
    const FakeModule module(MakeArchive(kEmbedded));
    for (const bool replacesReadFile : {false, true}) {
        for (const TestSupport::SpecialFile kind : TestSupport::AllSpecialFiles()) {
            SCOPED_TRACE(std::string(TestSupport::NameOf(kind)) + (replacesReadFile ? " after a file" : ""));
            ResourceArchive archive;
            ASSERT_TRUE(archive.Open(module.Handle(), "QxResEmbed"));
            archive.SetOverrideFolder(Text());
            const fs::path target = folder_ / "UI/Main.layout";
            if (replacesReadFile) {
                Write("UI/Main.layout", "override layout", 1);
                ASSERT_EQ(Bytes(archive.Find("UI/Main.layout")), "override layout");
                fs::remove(target);
            }
            ASSERT_TRUE(TestSupport::MakeSpecialFile(kind, target));

            std::vector<std::optional<std::string>> found;
            ::testing::internal::CaptureStderr();
            const bool returned =
                TestSupport::ReturnsWithin(std::chrono::seconds(10),
                                           [&] {
                                               for (int lookUp = 0; lookUp < 3; ++lookUp)
                                                   found.push_back(Bytes(archive.Find("UI/Main.layout")));
                                           },
                                           {target});
            const std::string report = ::testing::internal::GetCapturedStderr();
            ASSERT_TRUE(returned);
            EXPECT_EQ(found, std::vector<std::optional<std::string>>(3, std::string("embedded layout")));
            EXPECT_EQ(CountOf(report, "\n"), 1u) << report;
            EXPECT_EQ(CountOf(report, target.string()), 1u) << report;

            // Readable again: used, and a later refusal is told again.
            fs::remove(target);
            Write("UI/Main.layout", "override again", 5);
            EXPECT_EQ(Bytes(archive.Find("UI/Main.layout")), "override again");
            fs::remove(target);
            ASSERT_TRUE(TestSupport::MakeSpecialFile(kind, target));
            ::testing::internal::CaptureStderr();
            ASSERT_TRUE(TestSupport::ReturnsWithin(
                std::chrono::seconds(10), [&] { found.push_back(Bytes(archive.Find("UI/Main.layout"))); }, {target}));
            EXPECT_EQ(CountOf(::testing::internal::GetCapturedStderr(), target.string()), 1u);
            EXPECT_EQ(found.back(), "embedded layout");
            fs::remove(target);
        }
    }
}

// Two folders may hold the same member with the same modification time (a copied tree); after a
// switch the new folder's file must be read, not the cached one of the old folder.
TEST_F(OverrideFolder, SwitchingFoldersReadsTheNewFolder)
{
    const FakeModule module(MakeArchive(kEmbedded));
    ResourceArchive archive;
    ASSERT_TRUE(archive.Open(module.Handle(), "QxResEmbed"));
    Write("UI/Main.layout", "first folder", 1);
    fs::create_directories(folder_ / "copy/UI");
    Write("copy/UI/Main.layout", "second folder", 1);

    archive.SetOverrideFolder(Text());
    EXPECT_EQ(Bytes(archive.Find("UI/Main.layout")), "first folder");
    archive.SetOverrideFolder(Text() + "/copy");
    EXPECT_EQ(Bytes(archive.Find("UI/Main.layout")), "second folder");
}

// Look-ups through the override change the cache; two threads looking up while the files change
// must each get a complete version, and every pointer handed out must keep its bytes. Many
// members, so that both threads also add cache entries at the same moments.
TEST_F(OverrideFolder, LookUpsFromTwoThreadsWhileTheFileChanges)
{
    const FakeModule module(MakeArchive(kEmbedded));
    ResourceArchive archive;
    ASSERT_TRUE(archive.Open(module.Handle(), "QxResEmbed"));
    constexpr int kFiles = 200;
    constexpr int kVersions = 12;
    auto name = [](int file) { return "UI/File" + std::to_string(file) + ".layout"; };
    auto content = [](int file, int version) { return std::to_string(file) + ": version " + std::to_string(version); };
    for (int file = 0; file < kFiles; ++file)
        Write(name(file), content(file, 0), 0);
    archive.SetOverrideFolder(Text());

    std::atomic<bool> writing{true};
    std::atomic<int> started{0};
    struct Seen {
        const uint8_t* data;
        std::string bytes;
    };
    struct Reader {
        std::vector<Seen> seen;
        std::vector<std::string> bad;
    };
    auto read = [&](Reader& reader) {
        ++started;
        while (started.load() < 2) {
        }
        for (int pass = 0; writing.load() || pass < 5; ++pass) {
            for (int file = 0; file < kFiles; ++file) {
                const ResourceArchive::Member member = archive.Find(name(file).c_str());
                const std::optional<std::string> bytes = Bytes(member);
                const std::string prefix = std::to_string(file) + ": version ";
                if (bytes && bytes->size() > prefix.size() && bytes->rfind(prefix, 0) == 0) {
                    reader.seen.push_back({member.data, *bytes});
                } else {
                    reader.bad.push_back(name(file) + ": " + bytes.value_or("(nothing)"));
                }
            }
        }
    };
    Reader readers[2];
    std::thread a(read, std::ref(readers[0]));
    std::thread b(read, std::ref(readers[1]));
    for (int version = 1; version < kVersions; ++version) {
        for (int file = 0; file < kFiles; ++file)
            Write(name(file), content(file, version), version);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    writing = false;
    a.join();
    b.join();

    for (const Reader& reader : readers) {
        EXPECT_EQ(reader.bad, std::vector<std::string>());
        for (const Seen& s : reader.seen) {
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(s.data), s.bytes.size()), s.bytes);
        }
    }
    EXPECT_EQ(Bytes(archive.Find(name(0).c_str())), content(0, kVersions - 1));
}

// The archive that the build packs from resources/ and links into the library.
TEST(LinkedResourceArchive, HoldsTheResourcesFolder)
{
    ResourceArchive& archive = ResourceArchive::Instance();
    ASSERT_TRUE(archive.Open(Util::LibraryModule(), ResourceArchive::kEmbeddedName));
    EXPECT_EQ(&archive, &ResourceArchive::Instance());

    std::vector<String> expected = {"UI/fonts/Roboto-Regular.ttf"};
    for (const auto& item : fs::recursive_directory_iterator(QX_RESOURCES_DIR)) {
        if (!item.is_regular_file())
            continue;
        const std::string path = fs::relative(item.path(), QX_RESOURCES_DIR).generic_string();
        // The list that the images are drawn from.
        if (path == "ImageList.txt")
            continue;
        expected.push_back(String(path.c_str()));
        SCOPED_TRACE(path);
        std::ifstream in(item.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(Bytes(archive.Find(path.c_str())), bytes);
    }
    const std::vector<String> images = SplitString('|', QX_IMAGE_PATHS);
    for (const char* named :
         {"UI/png/Assistant/Assistant.png", "UI/png/Assistant/Assistant@2x.png", "UI/png/Alert.png"})
        EXPECT_NE(std::find(images.begin(), images.end(), String(named)), images.end()) << named;
    for (const String& image : images) {
        SCOPED_TRACE(image.CString());
        const std::optional<std::string> bytes = Bytes(archive.Find(image));
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(bytes->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    }
    expected.insert(expected.end(), images.begin(), images.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(archive.AllPaths(), expected);

    EXPECT_EQ(Bytes(archive.Find("DSP/AutomatableParamList_Global.txt")), "Global Bypass\tGlobal\tGlobal Bypass");
    EXPECT_EQ(Bytes(archive.Find("DSP/AutomatableParamList_Imager_Free.txt")),
              "Enable Stereoize\tStereo Imager\tEnable Stereoizer\r\n"
              "Stereoize Amt\tStereo Imager\tStereoizer Delay\r\n"
              "Width\tStereo Imager\tBand 1 Width Percent");
    const std::optional<std::string> font = Bytes(archive.Find("UI/fonts/Roboto-Regular.ttf"));
    ASSERT_TRUE(font.has_value());
    ASSERT_GT(font->size(), 4u);
    EXPECT_EQ(font->substr(0, 4), std::string("\0\1\0\0", 4));  // a TrueType font
    // The linker keeps the members where the packer put them.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(archive.Find("UI/fonts/Roboto-Regular.ttf").data) % 32, 0u);
}

}  // namespace
