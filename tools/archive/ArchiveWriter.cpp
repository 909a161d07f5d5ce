/*
 * Turns files on disk into one archive image and puts it in place. The steps run in a chain:
 * CollectFolder lists sources, ReadSources loads them, PackArchive lays the members out in memory,
 * and WriteAtomically stores the result. Bad input is reported as PackError, while filesystem
 * calls made without an error code throw std::filesystem::filesystem_error.
 */
#include "tools/archive/ArchiveWriter.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

namespace ArchiveTool {

namespace {

constexpr uint64_t kAlignment = 32;

// Rounds up to a multiple of 32 and leaves exact multiples alone: 0 stays 0, 1 and 32 give 32, 33
// gives 64.
uint64_t AlignUp(uint64_t value)
{
    return (value + kAlignment - 1) / kAlignment * kAlignment;
}

// The reader looks members up by exact bytes; anything a reader on another system could spell
// differently (separators, dots, control bytes, non-ASCII) is refused here instead.
void CheckPath(const std::string& path)
{
    if (path.empty())
        throw PackError("a member path is empty");
    for (const char c : path) {
        // Where char is signed, non-ASCII bytes are negative and fail the first test; where it is
        // unsigned, they fail the second. Refusing NUL matters too, since NUL ends a path in the
        // directory.
        if (c < 0x20 || c > 0x7E || c == '\\') {
            throw PackError("member path \"" + path + "\" holds a byte that is not printable ASCII or is '\\'");
        }
    }
    size_t start = 0;
    // The loop also runs with start equal to the size, so that "a/" yields a final empty component
    // and is refused. A leading '/' gives an empty first component.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string component = path.substr(start, end - start);
        if (component.empty() || component == "." || component == "..") {
            throw PackError("member path \"" + path + "\" has an empty, \".\" or \"..\" component");
        }
        start = end + 1;
    }
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    // Shifting makes the byte order independent of the host: 0x01020304 is written as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

}  // namespace

std::vector<uint8_t> PackArchive(std::vector<Member> members)
{
    // Sorting makes the output independent of the input order and puts equal paths side by side,
    // which the neighbour comparison below relies on.
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.path < b.path; });
    // The 1 is the closing empty path; each entry adds its path, a NUL and two 4-byte numbers.
    // Members "a" of 3 bytes and "b" of 40 give 1 + 10 + 10 = 21, offsets 32 and 64, and a total
    // of 128.
    uint64_t directoryLength = 1;
    for (size_t i = 0; i < members.size(); ++i) {
        CheckPath(members[i].path);
        if (i > 0 && members[i].path == members[i - 1].path) {
            throw PackError("member path \"" + members[i].path + "\" is given twice");
        }
        directoryLength += members[i].path.size() + 9;
    }

    std::vector<uint32_t> offsets;
    uint64_t end = directoryLength;
    for (const Member& member : members) {
        const uint64_t offset = AlignUp(end);
        end = offset + member.bytes.size();
        // Checking the end covers both offset and size, so neither 32-bit cast loses anything.
        if (end > std::numeric_limits<uint32_t>::max()) {
            throw PackError("the archive does not fit 32-bit offsets at member \"" + member.path + "\"");
        }
        offsets.push_back(static_cast<uint32_t>(offset));
    }

    std::vector<uint8_t> out;
    out.reserve(AlignUp(end));
    for (size_t i = 0; i < members.size(); ++i) {
        out.insert(out.end(), members[i].path.begin(), members[i].path.end());
        out.push_back(0);
        PutU32(out, offsets[i]);
        PutU32(out, static_cast<uint32_t>(members[i].bytes.size()));
    }
    out.push_back(0);
    for (size_t i = 0; i < members.size(); ++i) {
        // Offsets were computed from the same sizes in the same order, so this only ever pads and
        // never cuts.
        out.resize(offsets[i], 0);
        out.insert(out.end(), members[i].bytes.begin(), members[i].bytes.end());
    }
    out.resize(AlignUp(out.size()), 0);
    return out;
}

std::vector<Source> CollectFolder(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        throw PackError("\"" + folder.string() + "\" is not a folder");
    }
    std::vector<Source> sources;
    fs::recursive_directory_iterator it(folder, fs::directory_options::follow_directory_symlink, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file()) {
            sources.push_back({fs::relative(it->path(), folder).generic_string(), it->path()});
        }
    }
    // A failed increment also ends the iteration, so without this check a partial listing would
    // pass for a complete one.
    if (error) {
        throw PackError("cannot list \"" + folder.string() + "\": " + error.message());
    }
    return sources;
}

std::vector<Member> ReadSources(const std::vector<Source>& sources)
{
    std::vector<Member> members;
    members.reserve(sources.size());
    for (const Source& source : sources) {
        std::ifstream in(source.file, std::ios::binary);
        if (!in)
            throw PackError("cannot open \"" + source.file.string() + "\"");
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad())
            throw PackError("cannot read \"" + source.file.string() + "\"");
        members.push_back({source.path, std::move(bytes)});
    }
    return members;
}

void WriteAtomically(const std::filesystem::path& output, const std::vector<uint8_t>& bytes)
{
    if (output.has_parent_path())
        std::filesystem::create_directories(output.parent_path());
    // Staying in the output's folder lets the rename work without crossing file systems.
    const std::filesystem::path temporary = output.string() + ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so the test below sees late write errors as well as a failed
        // open.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary);
            throw PackError("cannot write \"" + temporary.string() + "\"");
        }
    }
    std::filesystem::rename(temporary, output);
}

}  // namespace ArchiveTool
