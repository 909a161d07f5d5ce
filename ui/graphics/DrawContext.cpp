#include "ui/graphics/DrawContext.h"

namespace UI {

DrawContext::~DrawContext() = default;

void DrawContext::DrawLine(const Point&, const Point&, uint32_t, bool, uint8_t, float)
{
}

}  // namespace UI
