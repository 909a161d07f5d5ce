#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "QxBase/Util/SpecialFolders.h"
#include "platform/system/Shell.h"
#include "tests/support/ScratchHomeTest.h"

namespace Util {
namespace {

// No user-folder settings unless a case writes them.
class SpecialFoldersTest : public TestSupport::ScratchHomeTest {
protected:
    void WriteUserDirs(const std::string& documents)
    {
        std::filesystem::create_directories(scratch_.File(".config"));
        std::ofstream(scratch_.File(".config") / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << documents << "\"\n";
    }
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
