// qx_archive_pack OUTPUT [--folder DIR]... [--member PATH=FILE]...
// Packs every file below each folder (named relative to it) and each named file into OUTPUT. The
// output is written beside itself and renamed into place, so a failed run leaves the old archive.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: qx_archive_pack OUTPUT [--folder DIR]... [--member PATH=FILE]...\n");
    return 2;
}

void WriteAtomically(const std::filesystem::path& output, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path temporary = output.string() + ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temporary);
            throw ArchiveTool::PackError("cannot write \"" + temporary.string() + "\"");
        }
    }
    std::filesystem::rename(temporary, output);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::filesystem::path output = argv[1];
    std::vector<ArchiveTool::Source> sources;
    try {
        for (int i = 2; i < argc; ++i) {
            const std::string option = argv[i];
            if (i + 1 >= argc)
                return Usage();
            const std::string value = argv[++i];
            if (option == "--folder") {
                const auto found = ArchiveTool::CollectFolder(value);
                sources.insert(sources.end(), found.begin(), found.end());
            } else if (option == "--member") {
                const size_t equals = value.find('=');
                if (equals == std::string::npos)
                    return Usage();
                sources.push_back({value.substr(0, equals), value.substr(equals + 1)});
            } else {
                return Usage();
            }
        }
        WriteAtomically(output, ArchiveTool::PackArchive(ArchiveTool::ReadSources(sources)));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qx_archive_pack: %s\n", error.what());
        return 1;
    }
    return 0;
}
