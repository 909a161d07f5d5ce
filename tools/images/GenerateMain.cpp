// qx_image_generate LIST OUTPUT-FOLDER
// Draws every image of the list (ImageList.h) into the folder under its member path, with its
// "@2x" variant where listed. Each file is written beside itself and renamed into place, so a
// failed run leaves no half-written image.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/images/Figures.h"
#include "tools/images/ImageList.h"
#include "tools/images/PngWriter.h"

namespace {

void WriteAtomically(const std::filesystem::path& output, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(output.parent_path());
    const std::filesystem::path temporary = output.string() + ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temporary);
            throw std::runtime_error("cannot write \"" + temporary.string() + "\"");
        }
    }
    std::filesystem::rename(temporary, output);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qx_image_generate LIST OUTPUT-FOLDER\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in)
            throw std::runtime_error(std::string("cannot read \"") + argv[1] + "\"");
        std::ostringstream text;
        text << in.rdbuf();
        const std::filesystem::path folder = argv[2];
        for (const ImageTool::ImageEntry& entry : ImageTool::ParseImageList(text.str())) {
            WriteAtomically(folder / entry.path,
                            ImageTool::EncodePng(ImageTool::ToRaw(ImageTool::DrawFigure(entry, 1), entry.kind)));
            if (entry.withVariant) {
                WriteAtomically(folder / ImageTool::VariantPath(entry.path),
                                ImageTool::EncodePng(ImageTool::ToRaw(ImageTool::DrawFigure(entry, 2), entry.kind)));
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qx_image_generate: %s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
