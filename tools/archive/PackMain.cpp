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
        ArchiveTool::WriteAtomically(output, ArchiveTool::PackArchive(ArchiveTool::ReadSources(sources)));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qx_archive_pack: %s\n", error.what());
        return 1;
    }
    return 0;
}
