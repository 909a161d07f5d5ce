#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QxBase/Util/ResourceArchive.h"
#include "tests/support/ScratchFolder.h"
#include "tools/images/PngWriter.h"

namespace TestSupport {

// The opaque colour of a test strip's frame: red counts the frame, so that one pixel tells which
// frame was drawn.
constexpr uint32_t FilmStripFrameColor(int frame)
{
    return 0xFF000000u | (static_cast<uint32_t>(16 + 8 * frame) << 16) | 0x4080u;
}

// PNG bytes of a strip of `frames` frames of width x frameHeight, each one solid colour.
inline std::vector<uint8_t> FilmStripPng(int32_t width, int32_t frameHeight, int frames)
{
    ImageTool::RgbaImage image;
    image.width = width;
    image.height = frameHeight * frames;
    for (int32_t y = 0; y < image.height; ++y) {
        const uint32_t color = FilmStripFrameColor(y / frameHeight);
        for (int32_t x = 0; x < width; ++x)
            for (const int shift : {16, 8, 0, 24})
                image.rgba.push_back(static_cast<uint8_t>(color >> shift));
    }
    return ImageTool::EncodePng(ImageTool::ToRaw(image, ImageTool::PngKind::Rgba));
}

// Strips that the process's archive finds by name: files of a scratch folder that the archive's
// override reads before its linked members (which it still answers for every other name). Names
// must be new to the process, since decoded images are cached by name.
class FilmStripFolder {
public:
    FilmStripFolder() { Util::ResourceArchive::Instance().SetOverrideFolder(folder_.Path().string().c_str()); }

    // The strip's archive name.
    std::string Add(const std::string& name, int32_t width, int32_t frameHeight, int frames)
    {
        const std::filesystem::path file = folder_.File(name);
        std::filesystem::create_directories(file.parent_path());
        const std::vector<uint8_t> bytes = FilmStripPng(width, frameHeight, frames);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return name;
    }

private:
    ScratchFolder folder_;
};

}  // namespace TestSupport
