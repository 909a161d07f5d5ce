/*
 * Exercises FilePath's folder operations (probing, creating, listing) against a real temporary
 * folder. The tests lay out the disk with std::filesystem or WriteBytes, call FilePath, and
 * compare its answer with the expected one, in places looking at the disk again. Create returns a
 * Result whose bool separates a new folder from one already present, while the listing functions
 * fill a vector owned by the caller and return no error to check. The Listing fixture prepares the
 * same set of files, folders and links before each of its tests, and its helpers turn names into
 * std::string so that whole lists can be compared.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "QxBase/Util/File.h"
#include "QxBase/Util/FilePath.h"
#include "platform/system/LastError.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class Directory : public TempFolder {};

std::vector<std::string> Texts(const std::vector<String>& names)
{
    std::vector<std::string> texts;
    for (const String& name : names)
        texts.push_back(name.Bytes());
    return texts;
}

TEST_F(Directory, DirectoryExists)
{
    WriteBytes("file.txt", "x");
    fs::create_directory(At("sub"));
    struct Case {
        std::string text;
        bool exists;
    };
    const Case cases[] = {
        {Root(), true},
        {At("sub"), true},
        {At("sub///"), true},
        // Either slash separates.
        {At("sub\\"), true},
        {At("sub/../sub/."), true},
        {"/", true},
        {At("file.txt"), false},
        {At("missing"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FilePath(String(c.text.c_str())).DirectoryExists(), c.exists);
    }
    // A default-constructed path counts as no folder; it does not fall back to the current one.
    EXPECT_FALSE(FilePath().DirectoryExists());
}

TEST_F(Directory, CreateOneLevel)
{
    const FilePath path(At("new").c_str());
    Util::Result<bool, Util::File::Error> created = path.Create(false);
    ASSERT_TRUE(created.IsOk()) << created.Error().Description().Bytes();
    EXPECT_TRUE(created.Value());
    EXPECT_TRUE(path.DirectoryExists());

    // Finding the folder already there is a success, not an error; only the value turns false.
    Util::Result<bool, Util::File::Error> again = path.Create(false);
    ASSERT_TRUE(again.IsOk());
    EXPECT_FALSE(again.Value());
}

TEST_F(Directory, CreateOneLevelUnderAMissingFolderFails)
{
    // Clearing the value first proves that the ENOENT read below was set by this Create and not
    // left over from earlier code.
    Win::SetLastError(0);
    // Without recursion only the last level is attempted, so the absent parent makes the call fail
    // instead of being filled in.
    const Util::Result<bool, Util::File::Error> created = FilePath(At("missing\\new").c_str()).Create(false);
    ASSERT_FALSE(created.IsOk());
    const Util::File::Error& error = created.Error();
    EXPECT_EQ(error.Code(), 4);
    EXPECT_EQ(error.Description(), "_wmkdir() failed");
    EXPECT_EQ(error.Errno(), ENOENT);
    // The thread's last error holds the same number as Errno(), so callers may read either.
    EXPECT_EQ(Win::GetLastError(), static_cast<uint32_t>(ENOENT));
    // The error names the form that was handed to the system: normal, '/' separators, trailing '/'.
    EXPECT_EQ(error.Path().Text().Bytes(), At("missing/new/"));
}

TEST_F(Directory, CreateRecursiveMakesEveryLevelThatEndsAtASeparator)
{
    struct Case {
        std::string text;
        std::vector<std::string> made;
        std::vector<std::string> notMade;
    };
    // A level is made once a separator closes it: "c/d" makes c but leaves d alone, while "a/b/"
    // makes both. The doubled slash in "g//h/" adds no level of its own. Each case starts with its
    // own letter, so no earlier case can have made its folders.
    const Case cases[] = {
        {At("a/b/"), {"a", "a/b"}, {}},
        {At("c/d"), {"c"}, {"c/d"}},
        {At("e\\f\\"), {"e", "e/f"}, {}},
        {At("g//h/"), {"g", "g/h"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Util::Result<bool, Util::File::Error> created = FilePath(String(c.text.c_str())).Create(true);
        ASSERT_TRUE(created.IsOk()) << created.Error().Description().Bytes();
        // This holds for "c/d" too: the last level that is made there is c, and c is new.
        EXPECT_TRUE(created.Value());
        for (const std::string& name : c.made)
            EXPECT_TRUE(fs::is_directory(At(name))) << name;
        for (const std::string& name : c.notMade)
            EXPECT_FALSE(fs::exists(At(name))) << name;
    }

    // The outcome is that of the last level: it existed already.
    const Util::Result<bool, Util::File::Error> again = FilePath(At("a/b/").c_str()).Create(true);
    // Relies on the loop above having made a/b in its first case.
    ASSERT_TRUE(again.IsOk());
    EXPECT_FALSE(again.Value());

    // The last of several levels is new.
    const Util::Result<bool, Util::File::Error> deeper = FilePath(At("a/b/c/").c_str()).Create(true);
    ASSERT_TRUE(deeper.IsOk());
    EXPECT_TRUE(deeper.Value());
}

TEST_F(Directory, CreateRecursiveFailures)
{
    WriteBytes("file.txt", "x");
    struct Case {
        std::string text;
        const char* description;
        std::optional<int32_t> errnoValue;
    };
    // Errno is present only where making a folder failed in the system; the inputs refused for
    // their form carry none. "//srv/share" is refused here, yet the same text with a closing slash
    // succeeds below.
    const Case cases[] = {
        {"\\\\srv", "Create(true) failed.  Input looks like a malformed UNC path", std::nullopt},
        {"//srv/share", "Create(true) failed.  Input looks like a malformed UNC path", std::nullopt},
        {"C:", "path parsing failed", std::nullopt},
        // A level below a file: the file counts as existing, the level under it cannot be made.
        {At("file.txt/x/"), "_wmkdir() failed", ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Util::Result<bool, Util::File::Error> created = FilePath(String(c.text.c_str())).Create(true);
        ASSERT_FALSE(created.IsOk());
        // All these failures share one code, so the description and errno are what tell them
        // apart.
        EXPECT_EQ(created.Error().Code(), 4);
        EXPECT_EQ(created.Error().Description().Bytes(), c.description);
        EXPECT_EQ(created.Error().Errno(), c.errnoValue);
    }
    // Server and share are never made; with both present there is nothing left to create.
    const Util::Result<bool, Util::File::Error> share = FilePath("//srv/share/").Create(true);
    ASSERT_TRUE(share.IsOk());
    // True here although no folder was made, so the value alone does not prove that something new
    // is on disk.
    EXPECT_TRUE(share.Value());
}

class Listing : public TempFolder {
protected:
    void SetUp() override
    {
        // This override replaces the base version, so it has to call it, and does so before
        // anything is written.
        TempFolder::SetUp();
        // The names probe the pattern's edges: b.png and B.png differ only in case and need a
        // case-sensitive file system to coexist, a.png.bak has the extension in the middle, and
        // apng has no dot. The last two must stay out of "*.png".
        for (const char* name : {"b.png", "B.png", "a.PNG", "a.png.bak", "c.txt", "apng"}) {
            WriteBytes(name, "x");
        }
        // A folder named sub.png would show up among the files if a listing went by the name
        // instead of the kind.
        for (const char* name : {"sub.png", "Zdir", "adir"})
            fs::create_directory(At(name));
        // A link to a folder lists as a folder, one to a file as a file.
        fs::create_directory_symlink(At("adir"), At("link.dir"));
        fs::create_symlink(At("c.txt"), At("link.txt"));
    }

    std::vector<std::string> Files(const String& pattern) const
    {
        // The leftover entry shows that the listing replaces the vector's contents and does not
        // append to them.
        std::vector<String> names{"stale"};
        FilePath::ListFiles(FilePath(Root().c_str()), names, pattern);
        return Texts(names);
    }
    std::vector<std::string> Directories(const String& pattern) const
    {
        std::vector<String> names{"stale"};
        FilePath::ListDirectories(FilePath(Root().c_str()), names, pattern);
        return Texts(names);
    }
};

TEST_F(Listing, FilesMatchThePatternAndSortByteWise)
{
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // Matching ignores case but sorting does not: 'B' (0x42) comes before 'a' (0x61), 'P' before
    // 'p', and '.' before 'p', which gives B.png, a.PNG, a.png.bak, apng. "c.t" finds nothing
    // because a pattern must cover the whole name, not just its start.
    const Case cases[] = {
        {"*", {"B.png", "a.PNG", "a.png.bak", "apng", "b.png", "c.txt", "link.txt"}},
        {"", {"B.png", "a.PNG", "a.png.bak", "apng", "b.png", "c.txt", "link.txt"}},
        {"*.png", {"B.png", "a.PNG", "b.png"}},
        {"*.PNG", {"B.png", "a.PNG", "b.png"}},
        {"a*", {"a.PNG", "a.png.bak", "apng"}},
        {"c.txt", {"c.txt"}},
        {"C.TXT", {"c.txt"}},
        {"c.t", {}},
        {"*.none", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Files(c.pattern), c.names);
    }
}

TEST_F(Listing, DirectoriesMatchThePatternAndSortByteWise)
{
    EXPECT_EQ(Directories("*"), (std::vector<std::string>{"Zdir", "adir", "link.dir", "sub.png"}));
    EXPECT_EQ(Directories("*.png"), (std::vector<std::string>{"sub.png"}));
    // The lower-case pattern finds Zdir, so folders are matched without regard to case as files
    // are.
    EXPECT_EQ(Directories("z*"), (std::vector<std::string>{"Zdir"}));
}

TEST_F(Listing, AnUnreadableFolderGivesNoNames)
{
    std::vector<String> names{"stale"};
    FilePath::ListFiles(FilePath(At("missing/").c_str()), names, "*");
    EXPECT_TRUE(names.empty());
    // The first call emptied the vector, so it needs a leftover again for the second check to mean
    // anything.
    names = {"stale"};
    // This path exists but is a file, which gives an empty list just as a missing folder does.
    FilePath::ListDirectories(FilePath(At("c.txt").c_str()), names, "*");
    EXPECT_TRUE(names.empty());
}

}  // namespace
