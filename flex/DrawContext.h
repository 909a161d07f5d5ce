#pragma once

#include "flex/Color.h"
#include "flex/Paint.h"

namespace Quendle {

// A flex view's drawing state for one paint: the colours, the global alpha multiplied into every
// colour and image, the stroke width and whether shapes are anti-aliased. A view may change any of
// them between calls.
class DrawContext {
public:
    Brisvel::Color fillColor;
    // Also the colour of text.
    Brisvel::Color strokeColor;
    float globalAlpha = 1.0f;
    float strokeWidth = 1.0f;
    bool antiAlias = true;

    // [ui-thread]
    Paint MakeFillPaint() const;
    // [ui-thread]
    Paint MakeStrokePaint() const;
};

}  // namespace Quendle
