/*
 * Checks directory listing and the subfolder test against a real scratch folder that holds
 * folders, files and symbolic links.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "QxBase/Util/DirectoryListing.h"
#include "tests/support/ScratchFolder.h"

namespace {

TEST(DirectoryListing, OnePassSortsFoldersFromFilesFollowingLinks)
{
    TestSupport::ScratchFolder scratch("qx-listing");
    const std::filesystem::path root = scratch.Path();
    std::filesystem::create_directories(root / "b folder");
    std::filesystem::create_directories(root / "A folder" / "Inner");
    std::ofstream(root / "z.txt") << "z";
    std::ofstream(root / ".hidden") << "h";
    // A link is sorted by what it points to, so this one counts as a folder and the next as a
    // file. The dangling one leads nowhere and is listed with the files.
    std::filesystem::create_directory_symlink(root / "A folder", root / "linked folder");
    std::filesystem::create_symlink(root / "z.txt", root / "linked file");
    std::filesystem::create_symlink(root / "nowhere", root / "dangling");

    std::vector<String> folders;
    std::vector<String> files;
    Util::ListDirectoryEntries(FilePath(String(root.string().c_str())), folders, files);
    EXPECT_EQ(folders, (std::vector<String>{"A folder", "b folder", "linked folder"}));
    EXPECT_EQ(files, (std::vector<String>{".hidden", "dangling", "linked file", "z.txt"}));

    // The linked folder has a subdirectory only through its target, which contains Inner. A
    // missing folder gives false.
    const struct {
        const char* folder;
        bool hasSubdirectory;
    } cases[] = {{"", true}, {"A folder", true}, {"linked folder", true}, {"b folder", false}, {"missing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(Util::HasSubdirectory(FilePath(String((root / c.folder).string().c_str()))), c.hasSubdirectory);
    }
    // Both vectors still hold the earlier results, so a missing folder has to clear them.
    Util::ListDirectoryEntries(FilePath(String((root / "missing").string().c_str())), folders, files);
    EXPECT_TRUE(folders.empty() && files.empty());
}

}  // namespace
