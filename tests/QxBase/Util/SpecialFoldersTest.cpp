#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/SpecialFolders.h"
#include "platform/system/Shell.h"
#include "tests/support/ScopedEnvironment.h"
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

}  // namespace
}  // namespace Util
