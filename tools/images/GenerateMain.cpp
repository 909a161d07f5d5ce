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

#include "tools/archive/ArchiveWriter.h"
#include "tools/images/Figures.h"
#include "tools/images/ImageList.h"
#include "tools/images/PngWriter.h"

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
            ArchiveTool::WriteAtomically(folder / entry.path, ImageTool::EncodePng(ImageTool::ToRaw(
                                                                  ImageTool::DrawFigure(entry, 1), entry.kind)));
            if (entry.withVariant) {
                ArchiveTool::WriteAtomically(
                    folder / ImageTool::VariantPath(entry.path),
                    ImageTool::EncodePng(ImageTool::ToRaw(ImageTool::DrawFigure(entry, 2), entry.kind)));
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qx_image_generate: %s: %s\n", argv[1], error.what());
        ImageTool::ReleaseFigureFonts();
        return 1;
    }
    ImageTool::ReleaseFigureFonts();
    return 0;
}
