#include "ui/graphics/DrawContext.h"

namespace UI {

DrawContext::~DrawContext() = default;

void DrawContext::Resize(Size, float)
{
}

void DrawContext::Present(const std::vector<Rect>&, Win::WindowHandle)
{
}

void DrawContext::FillRect(const Rect&, int, uint32_t, uint8_t)
{
}

void DrawContext::DrawDIBits(const DIBits&, const Rect&, const Point&, uint8_t)
{
}

void DrawContext::DrawLine(const Point&, const Point&, uint32_t, bool, uint8_t, float)
{
}

}  // namespace UI
