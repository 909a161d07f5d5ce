/*
 * Pins down the packed archive format byte by byte, then the rules for member paths, then the way
 * a folder on disk becomes members. PackArchive is fed from memory, so layouts are compared
 * exactly. The folder test runs CollectFolder, which yields sources with relative paths, and then
 * ReadSources, which turns them into members holding bytes. Bad paths, duplicates and missing
 * files or folders are expected to throw PackError.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"

namespace {

namespace fs = std::filesystem;
using ArchiveTool::Member;

std::vector<uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Given out of order, packed in path order: directory, NUL, each member at a multiple of 32 with
// zero gaps, the whole padded to a multiple of 32.
TEST(ArchiveWriter, PacksTwoMembersByteForByte)
{
    const std::vector<uint8_t> packed = ArchiveTool::PackArchive({
        {"b/c.txt", Bytes("xyz")},
        {"a", Bytes("hello")},
    });
    // Offset and size take four bytes each, lowest byte first. The entries are 1 + 1 + 8 = 10 and
    // 7 + 1 + 8 = 16 bytes long, which puts the end mark at 26.
    const std::vector<uint8_t> expected = {
        // "a", NUL, offset 32, size 5
        'a',
        0,
        32,
        0,
        0,
        0,
        5,
        0,
        0,
        0,
        // "b/c.txt", NUL, offset 64, size 3
        'b',
        '/',
        'c',
        '.',
        't',
        'x',
        't',
        0,
        64,
        0,
        0,
        0,
        3,
        0,
        0,
        0,
        // the end mark at 26, then zeros up to 32
        0,
        0,
        0,
        0,
        0,
        0,
        // 32: "hello", zeros up to 64
        'h',
        'e',
        'l',
        'l',
        'o',
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        // 64: "xyz", zeros up to 96
        'x',
        'y',
        'z',
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
    };
    EXPECT_EQ(packed, expected);
}

TEST(ArchiveWriter, EdgeLayouts)
{
    struct Case {
        const char* label;
        std::vector<Member> members;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"no member: the end mark alone, padded", {}, std::vector<uint8_t>(32, 0)},
        // An empty member sits at the aligned end of the directory and adds nothing.
        {"empty member",
         {{"e", {}}},
         [] {
             // The entry takes 10 bytes and the end mark one, so the directory is padded from 11
             // to 32. The offset is 32 and the size 0, and the archive ends right there.
             std::vector<uint8_t> v = {'e', 0, 32, 0, 0, 0, 0, 0, 0, 0, 0};
             v.resize(32, 0);
             return v;
         }()},
        // A directory of exactly 32 bytes needs no gap.
        {"directory filling 32 bytes",
         {{"0123456789abcdefghijkl", {7}}},
         [] {
             const std::string path = "0123456789abcdefghijkl";
             std::vector<uint8_t> v(path.begin(), path.end());
             // 22 path bytes, the NUL, 8 bytes of offset and size and the end mark make exactly
             // 32, so the byte 7 follows at once at offset 32. One more path character would move
             // the data to 64.
             v.insert(v.end(), {0, 32, 0, 0, 0, 1, 0, 0, 0, 0, 7});
             v.resize(64, 0);
             return v;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ArchiveTool::PackArchive(c.members), c.expected);
    }
}

TEST(ArchiveWriter, RefusesPathsTheReaderCouldNotMatch)
{
    // In order: an empty path, a leading, a trailing and a doubled slash, a backslash, "." and
    // ".." as whole components, a control character and bytes outside ASCII.
    const char* const bad[] = {
        "", "/UI/a.png", "UI/", "UI//a.png", "UI\\a.png", "./a", "UI/../a", "UI/.", "tab\there", "caf\xC3\xA9",
    };
    for (const char* path : bad) {
        SCOPED_TRACE(path);
        EXPECT_THROW(ArchiveTool::PackArchive({{path, Bytes("x")}}), ArchiveTool::PackError);
    }
    // Spaces, "@" and a name that merely starts with a dot are accepted, as is a member without
    // bytes.
    EXPECT_NO_THROW(ArchiveTool::PackArchive({{"UI/png/a b@2x.png", Bytes("x")}, {"UI/.hidden", {}}}));
    // The same path twice is refused even though the contents differ.
    EXPECT_THROW(ArchiveTool::PackArchive({{"a", Bytes("1")}, {"a", Bytes("2")}}), ArchiveTool::PackError);
}

TEST(ArchiveWriter, CollectsAFolderWithSlashSeparatedRelativePaths)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("qx_pack_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "DSP");
    fs::create_directories(root / "UI/fonts");
    // Holds no file, so it must not appear among the collected paths.
    fs::create_directories(root / "UI/empty");
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // folder is collected.
    std::ofstream(root / "DSP/List.txt", std::ios::binary) << "a\tb\tc";
    // The explicit length is needed: built from the bare literal, the string would stop at the
    // leading NUL and be empty.
    std::ofstream(root / "UI/fonts/F.ttf", std::ios::binary) << std::string("\0\1\0\0", 4);

    std::vector<ArchiveTool::Source> sources = ArchiveTool::CollectFolder(root);
    std::vector<std::string> paths;
    for (const auto& s : sources)
        paths.push_back(s.path);
    // Directory iteration has no fixed order, so the paths are sorted before they are compared.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"DSP/List.txt", "UI/fonts/F.ttf"}));

    const std::vector<Member> members = ArchiveTool::ReadSources(sources);
    for (const Member& m : members) {
        if (m.path == "UI/fonts/F.ttf") {
            EXPECT_EQ(m.bytes, (std::vector<uint8_t>{0, 1, 0, 0}));
        }
    }

    // A source is only a path paired with a file name, so a missing file shows up when it is read.
    EXPECT_THROW(ArchiveTool::ReadSources({{"x", root / "missing"}}), ArchiveTool::PackError);
    EXPECT_THROW(ArchiveTool::CollectFolder(root / "missing"), ArchiveTool::PackError);
    fs::remove_all(root);
}

}  // namespace
