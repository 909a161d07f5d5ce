#pragma once

#include <string>
#include <vector>

#include "tools/images/ImageList.h"
#include "tools/images/PngWriter.h"

// The figures that the image list names, drawn with cairo.
namespace ImageTool {

// The names the list may use.
std::vector<std::string> FigureNames();

// The entry's figure at a scale (1 for the plain file, 2 for its variant): width x scale by
// height x scale pixels, straight alpha. Palette images are drawn without anti-aliasing, so that
// their colours stay few. Throws ListError for an unknown figure.
RgbaImage DrawFigure(const ImageEntry& entry, int scale);

// Lets go of the fonts the worded figures loaded (cairo's and the font configuration's caches),
// so that a program ends without them; a later figure loads them again.
void ReleaseFigureFonts();

}  // namespace ImageTool
