/*
 * Gives the drawing operations bodies that do nothing, so that painting code can run against a
 * context without pixels and a derived context overrides what it supports. DrawDottedLine is the
 * exception: it is built on the virtual DrawPixel, so overriding DrawPixel is enough to get dotted
 * lines.
 */
#include "ui/graphics/DrawContext.h"

#include <utility>

namespace UI {

DrawContext::DrawContext(String contextName) : name_(std::move(contextName))
{
}

// Destroying the members releases life_, after which DrawContextRef::Get answers null. That comes
// after the body of a derived destructor has run, so a reference still resolves during that body.
DrawContext::~DrawContext() = default;

void DrawContext::Resize(Size, float)
{
}

void DrawContext::Present(const std::vector<Rect>&, Win::WindowHandle, Win::DeviceContextHandle)
{
}

void DrawContext::PresentRect(const Rect&, Win::WindowHandle, Win::DeviceContextHandle)
{
}

void DrawContext::Clear()
{
}

void DrawContext::DrawRect(const Rect&, int, uint32_t, uint8_t)
{
}

void DrawContext::DrawRoundRect(const Rect&, int, int, uint32_t, uint8_t)
{
}

void DrawContext::DrawRoundRectFrame(const Rect&, int, int, uint32_t, uint8_t)
{
}

void DrawContext::DrawLine(const Point&, const Point&, uint32_t, bool, uint8_t, float)
{
}

void DrawContext::DrawDottedLine(bool vertical, int position, int from, int to, uint32_t colour, uint8_t alpha)
{
    // Steps in logical units from the start: 3 to 8 draws 3, 5 and 7, so the end is drawn when its
    // distance from the start is even. Nothing is drawn when from is greater than to.
    for (int c = from; c <= to; c += 2)
        DrawPixel(vertical ? Point(position, c) : Point(c, position), colour, alpha);
}

void DrawContext::DrawPixel(const Point&, uint32_t, uint8_t)
{
}

void DrawContext::DrawTextInRect(StringDrawer&, const Rect&, const Point&, const String&, uint32_t, uint8_t, int, int)
{
}

void DrawContext::DrawText(StringDrawer&, const Point&, const String&, uint32_t, uint8_t)
{
}

void DrawContext::DrawImagePart(Image&, const Rect&, const Point&, uint8_t)
{
}

void DrawContext::DrawImage(Image&, const Point&, uint8_t)
{
}

void DrawContext::DrawContextContents(DrawContext&, const Rect&, const Point&, bool, uint8_t)
{
}

void DrawContext::DrawDIBSection(const std::shared_ptr<Native::DIBSection>&, const Rect&, const Point&, bool, uint8_t)
{
}

void DrawContext::DrawBits(const DIBits&, const Rect&, const Point&, uint8_t)
{
}

void DrawContext::DrawContextPixels(BaseMemoryDrawContext&, const Rect&, const Point&, bool, uint8_t)
{
}

void DrawContext::DrawBitsPixels(const DIBits&, const Rect&, const Point&, uint8_t)
{
}

void DrawContext::StretchBitsWithMode(const DIBits&, const Rect&, const Rect&, uint8_t, int)
{
}

}  // namespace UI
