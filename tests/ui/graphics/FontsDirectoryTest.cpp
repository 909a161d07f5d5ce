/*
 * Checks which font folders FontsDirectory returns and in which order, as the installed list, the
 * XDG variables and the home folder change. Each test creates real folders in a scratch home and
 * compares the whole vector, so a wrong order or a repeat fails as surely as a missing folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedMachineStore.h"
#include "tests/support/ScratchHomeTest.h"
#include "ui/graphics/FontsDirectory.h"

namespace Util {
namespace {

using TestSupport::ScopedEnvironment;

class FontsDirectoryTest : public TestSupport::ScratchHomeTest {
protected:
    // No installed-fonts list unless a case plants one.
    TestSupport::ScopedMachineStore machine_;
};

TEST_F(FontsDirectoryTest, FontsAreSearchedWhereTheConventionsSay)
{
    for (const char* folder : {"data/fonts", ".fonts", "shared/fonts", "local/fonts"})
        std::filesystem::create_directories(scratch_.File(folder));
    const std::string root = scratch_.Path().string();
    const ScopedEnvironment dataHome("XDG_DATA_HOME", root + "/data");
    // Of the five entries two count: "relative" is not absolute, "missing" does not exist, and
    // "shared/" repeats "shared" with a slash.
    const ScopedEnvironment dataDirs(
        "XDG_DATA_DIRS", root + "/shared:relative:" + root + "/missing:" + root + "/shared/:" + root + "/local");

    const std::vector<FilePath> expected = {Folder("data/fonts"), Folder(".fonts"), Folder("shared/fonts"),
                                            Folder("local/fonts")};
    EXPECT_EQ(FontsDirectory(), expected);
}

TEST_F(FontsDirectoryTest, FontsOfTheInstalledListComeFirst)
{
    for (const char* folder : {"list/a", "list/b", "data/fonts"})
        std::filesystem::create_directories(scratch_.File(folder));
    const std::string root = scratch_.Path().string();
    const ScopedEnvironment dataHome("XDG_DATA_HOME", root + "/data");
    const ScopedEnvironment dataDirs("XDG_DATA_DIRS", root + "/nothing");
    // A folder that has gone and one the conventions name too are listed once, where they exist.
    const TestSupport::ScopedMachineStore machine(
        nullptr, {root + "/list/b/", root + "/gone/", root + "/list/a/", root + "/data/fonts/"});
    EXPECT_EQ(FontsDirectory(), (std::vector<FilePath>{Folder("list/b"), Folder("list/a"), Folder("data/fonts")}));
}

TEST_F(FontsDirectoryTest, FontsFallBackToTheSystemFolder)
{
    const std::string root = scratch_.Path().string();
    const ScopedEnvironment dataDirs("XDG_DATA_DIRS", root + "/nothing");
    std::filesystem::create_directories(scratch_.File(".local/share/fonts"));
    EXPECT_EQ(FontsDirectory(), std::vector<FilePath>{Folder(".local/share/fonts")});

    // With the last existing candidate removed, the result is the system folder and not an empty
    // list.
    std::filesystem::remove_all(scratch_.File(".local"));
    EXPECT_EQ(FontsDirectory(), std::vector<FilePath>{FilePath::FromDirectoryText("/usr/share/fonts/")});
}

}  // namespace
}  // namespace Util
