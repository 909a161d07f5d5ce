#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// Writes the resource archive that the library links in: a directory of {path, NUL, u32 offset,
// u32 size} entries (little-endian) ended by an empty path, then the members in the directory's
// order, each starting at a multiple of 32, gaps and tail zero-filled to a multiple of 32.
namespace ArchiveTool {

// A bad member path, a path given twice, unreadable input or an archive beyond 32-bit offsets.
class PackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Member {
    std::string path;
    std::vector<uint8_t> bytes;
};

// A member to be read from disk.
struct Source {
    std::string path;
    std::filesystem::path file;
};

// The archive of the members, ordered by path bytes whatever the order given. Paths must be
// relative, printable ASCII, '/'-separated, without empty, "." or ".." components.
std::vector<uint8_t> PackArchive(std::vector<Member> members);

// Every regular file below the folder (symbolic links followed), named by its path relative to
// the folder with '/' separators.
std::vector<Source> CollectFolder(const std::filesystem::path& folder);

// Reads every source whole.
std::vector<Member> ReadSources(const std::vector<Source>& sources);

// Writes the bytes beside the output and renames them into place (making its folder), so that a
// failed run leaves the old file or none; throws PackError when they cannot be written.
void WriteAtomically(const std::filesystem::path& output, const std::vector<uint8_t>& bytes);

}  // namespace ArchiveTool
