#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/images/PngWriter.h"

// The list of the archive's images that the generator draws. One image a line:
//
//   "UI/png/Assistant/Assistant.png" 20x20 rgba @2x assistant #DA7452
//
// the member path in double quotes (paths may hold spaces), the size at scale 1, the kind (rgba,
// palette or rgb), "@2x" when the archive also holds the variant at twice the size, the figure
// and its colour. Blank lines and lines starting with '#' are skipped.
namespace ImageTool {

class ListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ImageEntry {
    std::string path;
    int32_t width = 0;
    int32_t height = 0;
    PngKind kind = PngKind::Rgba;
    bool withVariant = false;
    std::string figure;
    // 0xRRGGBB.
    uint32_t color = 0;
};

// The entries of the list's text; throws ListError naming the line of the first bad one.
std::vector<ImageEntry> ParseImageList(const std::string& text);

// The member path of the variant at twice the size: "@2x" before the last '.'.
std::string VariantPath(const std::string& path);

}  // namespace ImageTool
