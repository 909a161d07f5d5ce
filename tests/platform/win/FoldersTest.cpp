/*
 * Checks how folder numbers become paths, both through the byte-string function and through the
 * platform call that fills a UTF-16 buffer. The application data folder is steered by two
 * environment variables that each case sets for itself, while the program folder is compared with
 * the running executable's own location. The platform call adds ways to fail that the byte form
 * does not have: text that is no UTF-8, and a path too long for the fixed buffer.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <optional>
#include <string>

#include "platform/win/Folders.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

using TestSupport::ScopedEnvironment;

// Puts a letter into the buffer first, so that a failing call passes only if it really writes an
// empty string over it.
std::optional<std::u16string> Wide(int csidl, int32_t& result)
{
    char16_t path[Win::kMaxPath];
    path[0] = u'x';
    result = Win::SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
    if (result != Win::kFolderFound) {
        EXPECT_EQ(path[0], u'\0');
        return std::nullopt;
    }
    return std::u16string(path);
}

TEST(FoldersTest, ApplicationDataIsTheXdgDataFolder)
{
    struct Case {
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
        std::optional<std::string> expected;
    };
    // An empty or relative data folder counts as unset and the home folder is used instead; a
    // relative home folder is no use either, so nothing is left. A slash at the end is dropped
    // from both.
    const Case cases[] = {
        {"/srv/data", "/home/ann", "/srv/data"},
        {"/srv/data/", "/home/ann", "/srv/data"},
        {std::nullopt, "/home/ann", "/home/ann/.local/share"},
        {"", "/home/ann/", "/home/ann/.local/share"},
        // The XDG rules ignore a relative folder.
        {"data", "/home/ann", "/home/ann/.local/share"},
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, "relative", std::nullopt},
        {"/srv/d\xC3\xA4ta", std::nullopt, "/srv/d\xC3\xA4ta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataHome.value_or("(unset)") + " " + c.home.value_or("(unset)"));
        // Named objects and not temporaries, so both settings last until the end of this pass.
        const ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome);
        const ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(Win::FolderPath(Win::kCsidlAppData), c.expected);
        int32_t result = 0;
        const std::optional<std::u16string> wide = Wide(Win::kCsidlAppData, result);
        EXPECT_EQ(result, c.expected ? Win::kFolderFound : Win::kFolderFailed);
        EXPECT_EQ(wide.has_value(), c.expected.has_value());
    }
}

TEST(FoldersTest, ThePlatformCallGivesUtf16OrFails)
{
    struct Case {
        std::string dataHome;
        std::optional<std::u16string> expected;
    };
    // The limit includes the terminator. A slash and limit - 2 letters make limit - 1 units, which
    // just fits; one letter more leaves no place for the terminator.
    const Case cases[] = {
        {"/srv/d\xC3\xA4ta/\xF0\x9F\x8E\xB5", u"/srv/d\u00E4ta/\U0001F3B5"},
        // Bytes that are no UTF-8 have no UTF-16 form.
        {"/srv/\xFF", std::nullopt},
        {"/srv/\xC3", std::nullopt},
        {"/" + std::string(Win::kMaxPath - 2, 'd'), u"/" + std::u16string(Win::kMaxPath - 2, u'd')},
        // No room for the NUL.
        {"/" + std::string(Win::kMaxPath - 1, 'd'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataHome.substr(0, 20));
        const ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome);
        int32_t result = 0;
        EXPECT_EQ(Wide(Win::kCsidlAppData, result), c.expected);
        EXPECT_EQ(result, c.expected ? Win::kFolderFound : Win::kFolderFailed);
    }
    // A missing buffer has a result of its own, apart from a folder that could not be found.
    EXPECT_EQ(Win::SHGetFolderPathW(nullptr, Win::kCsidlAppData, nullptr, 0, nullptr), Win::kFolderInvalidArgument);
    int32_t result = 0;
    EXPECT_FALSE(Wide(0x0005, result).has_value());
    EXPECT_EQ(result, Win::kFolderFailed);
}

TEST(FoldersTest, ProgramFilesIsTheFolderOfTheModule)
{
    // This code is linked into the test program.
    char program[PATH_MAX];
    // readlink writes no terminator, so the string below is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    ASSERT_GT(length, 0);
    std::string folder(program, static_cast<size_t>(length));
    // Cuts from the last slash on, so /a/b/test becomes /a/b.
    folder.erase(folder.rfind('/'));
    EXPECT_EQ(Win::FolderPath(Win::kCsidlProgramFiles), folder);
    int32_t result = 0;
    // Widening byte by byte matches the UTF-16 form as long as the folder's path is plain ASCII.
    EXPECT_EQ(Wide(Win::kCsidlProgramFiles, result), std::u16string(folder.begin(), folder.end()));
}

}  // namespace
