/*
 * Builds a small tree with folders, files, a symlink and a hard link, then checks that two
 * spellings match exactly when they lead to one existing object.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "QxBase/Util/FileIdentity.h"
#include "tests/support/ScratchFolder.h"

namespace {

TEST(FileIdentity, NamesOfOneObjectMatchAndOthersDoNot)
{
    TestSupport::ScratchFolder scratch("qx-identity");
    const std::filesystem::path root = scratch.Path();
    std::filesystem::create_directories(root / "Presets" / "Inner");
    std::ofstream(root / "Presets" / "a.xyz") << "a";
    std::ofstream(root / "Presets" / "b.xyz") << "b";
    std::filesystem::create_directory_symlink(root / "Presets", root / "Linked");
    std::filesystem::create_hard_link(root / "Presets" / "a.xyz", root / "hard.xyz");

    // Joining keeps the trailing slash and the ".." of a table entry as written, so FilePath
    // receives them unresolved.
    const auto at = [&root](const char* name) { return FilePath(String((root / name).string().c_str())); };
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Presets", "Presets", true},
        {"Presets", "Presets/", true},
        {"Presets", "Presets/Inner/..", true},
        {"Presets", "Linked", true},
        {"Presets/a.xyz", "Linked/a.xyz", true},
        {"Presets/a.xyz", "hard.xyz", true},
        {"Presets/a.xyz", "Presets/b.xyz", false},
        {"Presets", "Presets/Inner", false},
        {"Presets", "Missing", false},
        {"Missing", "Missing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(Util::IsSameFileSystemObject(at(c.a), at(c.b)), c.same);
    }
    // A null path names no object, so two of them do not match, just as "Missing" does not match
    // itself in the table.
    EXPECT_FALSE(Util::IsSameFileSystemObject(FilePath(), FilePath()));
}

}  // namespace
