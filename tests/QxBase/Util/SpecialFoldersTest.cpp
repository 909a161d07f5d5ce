#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/SpecialFolders.h"
#include "platform/system/Shell.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedMachineStore.h"
#include "tests/support/ScratchFolder.h"

namespace Util {
namespace {

using TestSupport::ScopedEnvironment;

// A home folder of the test's own, with no user-folder settings unless a case writes them.
class SpecialFoldersTest : public ::testing::Test {
protected:
    void WriteUserDirs(const std::string& documents)
    {
        std::filesystem::create_directories(scratch_.File(".config"));
        std::ofstream(scratch_.File(".config") / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << documents << "\"\n";
    }
    FilePath Folder(const std::string& name) const
    {
        return FilePath::FromDirectoryText(scratch_.File(name).string().c_str());
    }

    TestSupport::ScratchFolder scratch_;
    ScopedEnvironment home_{"HOME", scratch_.Path().string()};
    ScopedEnvironment configHome_{"XDG_CONFIG_HOME", std::nullopt};
    ScopedEnvironment dataHome_{"XDG_DATA_HOME", std::nullopt};
    ScopedEnvironment dataDirs_{"XDG_DATA_DIRS", std::nullopt};
    // No installed-fonts list unless a case plants one.
    TestSupport::ScopedMachineStore machine_;
};

TEST_F(SpecialFoldersTest, DocumentsWithoutAnyFolderIsNull)
{
    EXPECT_TRUE(DocumentsDirectory().IsEmpty());
}

TEST_F(SpecialFoldersTest, DocumentsIsTheHomesDocumentsFolder)
{
    std::filesystem::create_directories(scratch_.File("Documents"));
    const FilePath documents = DocumentsDirectory();
    EXPECT_EQ(documents, Folder("Documents"));
    EXPECT_TRUE(documents.Text().EndsWith("/"));

    // A setting that names a folder which does not exist changes nothing.
    WriteUserDirs("$HOME/Gone");
    EXPECT_EQ(DocumentsDirectory(), Folder("Documents"));
}

TEST_F(SpecialFoldersTest, DocumentsFollowsTheUsersSetting)
{
    if (Win::FindProgram("xdg-user-dir").empty())
        GTEST_SKIP() << "xdg-user-dir is not installed";
    std::filesystem::create_directories(scratch_.File("Documents"));
    std::filesystem::create_directories(scratch_.File("Papiere"));
    WriteUserDirs("$HOME/Papiere");
    EXPECT_EQ(DocumentsDirectory(), Folder("Papiere"));

    // The home folder itself is what the setting means by "none".
    WriteUserDirs("$HOME/");
    EXPECT_EQ(DocumentsDirectory(), Folder("Documents"));
}

TEST_F(SpecialFoldersTest, FontsAreSearchedWhereTheConventionsSay)
{
    for (const char* folder : {"data/fonts", ".fonts", "shared/fonts", "local/fonts"})
        std::filesystem::create_directories(scratch_.File(folder));
    const std::string root = scratch_.Path().string();
    const ScopedEnvironment dataHome("XDG_DATA_HOME", root + "/data");
    const ScopedEnvironment dataDirs(
        "XDG_DATA_DIRS", root + "/shared:relative:" + root + "/missing:" + root + "/shared/:" + root + "/local");

    const std::vector<FilePath> expected = {Folder("data/fonts"), Folder(".fonts"), Folder("shared/fonts"),
                                            Folder("local/fonts")};
    EXPECT_EQ(FontsDirectory(), expected);
}

TEST_F(SpecialFoldersTest, FontsOfTheInstalledListComeFirst)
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

TEST_F(SpecialFoldersTest, FontsFallBackToTheSystemFolder)
{
    const std::string root = scratch_.Path().string();
    const ScopedEnvironment dataDirs("XDG_DATA_DIRS", root + "/nothing");
    std::filesystem::create_directories(scratch_.File(".local/share/fonts"));
    EXPECT_EQ(FontsDirectory(), std::vector<FilePath>{Folder(".local/share/fonts")});

    std::filesystem::remove_all(scratch_.File(".local"));
    EXPECT_EQ(FontsDirectory(), std::vector<FilePath>{FilePath::FromDirectoryText("/usr/share/fonts/")});
}

}  // namespace
}  // namespace Util
