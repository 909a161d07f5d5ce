#pragma once

#include <functional>
#include <map>
#include <string>

typedef struct _cairo cairo_t;

// The imager page's figures: the vectorscope mode icons and the slider handle.
namespace ImageTool {

// Draws in the entry's own units, (0, 0) to (width, height), in the colour's components (0..1).
using ComponentFigure = std::function<void(cairo_t*, double width, double height, double r, double g, double b)>;

const std::map<std::string, ComponentFigure>& ScopeFigures();

}  // namespace ImageTool
