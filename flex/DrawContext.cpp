#include "flex/DrawContext.h"

namespace Quendle {

Paint DrawContext::MakeFillPaint() const
{
    return Paint{fillColor.ToARGB(globalAlpha), antiAlias, Paint::Style::Fill, -1.0f};
}

Paint DrawContext::MakeStrokePaint() const
{
    return Paint{strokeColor.ToARGB(globalAlpha), antiAlias, Paint::Style::Stroke, strokeWidth};
}

}  // namespace Quendle
