#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/core/Geometry.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"

namespace TestSupport {

// A draw context that draws nothing and writes one line per shape instead, in call order, with
// the coordinates as given (before the origin), the colour in hex and the alpha in decimal:
// "line 0,0 99,0 #ff102030 a200", "rect frame 0,99 0,99 ...", "round fill r2 ...",
// "roundframe r2 t1 ...", "pixel 5,6 ...".
class RecordingDrawContext : public UI::DrawContext {
public:
    using UI::DrawContext::DrawLine;

    void DrawRect(const UI::Rect& rect, int mode, uint32_t colour, uint8_t alpha) override
    {
        shapes.push_back("rect " + Mode(mode) + " " + Corners(rect) + Paint(colour, alpha));
    }
    void DrawRoundRect(const UI::Rect& rect, int radius, int mode, uint32_t colour, uint8_t alpha) override
    {
        shapes.push_back("round " + Mode(mode) + " r" + std::to_string(radius) + " " + Corners(rect) +
                         Paint(colour, alpha));
    }
    void DrawRoundRectFrame(const UI::Rect& rect, int radius, int thickness, uint32_t colour, uint8_t alpha) override
    {
        shapes.push_back("roundframe r" + std::to_string(radius) + " t" + std::to_string(thickness) + " " +
                         Corners(rect) + Paint(colour, alpha));
    }
    void DrawLine(const UI::Point& from, const UI::Point& to, uint32_t colour, bool antiAlias, uint8_t alpha,
                  float width) override
    {
        shapes.push_back(std::string(antiAlias ? "aaline " : "line ") + At(from) + " " + At(to) + Paint(colour, alpha) +
                         (width != 1.0f ? " w" + std::to_string(width) : std::string()));
    }
    void DrawPixel(const UI::Point& point, uint32_t colour, uint8_t alpha) override
    {
        shapes.push_back("pixel " + At(point) + Paint(colour, alpha));
    }

    std::vector<std::string> shapes;

private:
    static std::string Mode(int mode) { return mode == kFill ? "fill" : mode == kFrame ? "frame" : "mode?"; }
    static std::string At(const UI::Point& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    // Left,right top,bottom: the order of the rectangle's constructor.
    static std::string Corners(const UI::Rect& r)
    {
        return std::to_string(r.x1) + "," + std::to_string(r.x2) + " " + std::to_string(r.y1) + "," +
               std::to_string(r.y2);
    }
    static std::string Paint(uint32_t colour, uint8_t alpha)
    {
        char text[32];
        std::snprintf(text, sizeof text, " #%08x a%u", static_cast<unsigned>(colour), static_cast<unsigned>(alpha));
        return text;
    }
};

// The shapes of RecordingDrawContext, and also every text in a rectangle and every image:
// "text \"Bypass\" (0,61 0,15) align 11 #ff102030 a255", "image UI/png/x.png 0,0 a255", and the
// bitmaps drawn, "bits 7x1 53,14 a255".
class ContentRecordingDrawContext : public RecordingDrawContext {
public:
    void DrawTextInRect(UI::StringDrawer&, const UI::Rect& rect, const UI::Point&, const String& text, uint32_t colour,
                        uint8_t alpha, int alignX, int alignY) override
    {
        shapes.push_back("text \"" + std::string(text.CString()) + "\" " + rect.ToString().CString() + " align " +
                         std::to_string(alignX) + std::to_string(alignY) + Hex(colour, alpha));
    }
    void DrawImage(UI::Image& image, const UI::Point& at, uint8_t alpha) override
    {
        shapes.push_back("image " + std::string(image.GetName().CString()) + " " + std::to_string(at.x) + "," +
                         std::to_string(at.y) + " a" + std::to_string(alpha));
    }

    // "drawtext \"Mono\" 8,3 #ff102030 a255": a text at a point.
    void DrawText(UI::StringDrawer&, const UI::Point& at, const String& text, uint32_t colour, uint8_t alpha) override
    {
        shapes.push_back("drawtext \"" + std::string(text.CString()) + "\" " + std::to_string(at.x) + "," +
                         std::to_string(at.y) + Hex(colour, alpha));
    }
    // "image UI/png/x.png 0,0 a255" too: a part that is the whole picture is the picture.
    void DrawImagePart(UI::Image& image, const UI::Rect& source, const UI::Point& at, uint8_t alpha) override
    {
        const UI::Size size = image.GetSize1x();
        const bool whole = source == UI::Rect(0, size.width - 1, 0, size.height - 1);
        shapes.push_back("image " + std::string(image.GetName().CString()) +
                         (whole ? std::string() : " part " + std::string(source.ToString().CString())) + " " +
                         std::to_string(at.x) + "," + std::to_string(at.y) + " a" + std::to_string(alpha));
    }
    // "bits 7x1 53,14 a255": a decoded bitmap by its size.
    void DrawBits(const UI::DIBits& bits, const UI::Rect&, const UI::Point& at, uint8_t alpha) override
    {
        shapes.push_back("bits " + std::to_string(bits.width) + "x" + std::to_string(bits.height) + " " +
                         std::to_string(at.x) + "," + std::to_string(at.y) + " a" + std::to_string(alpha));
    }

private:
    static std::string Hex(uint32_t colour, uint8_t alpha)
    {
        char text[32];
        std::snprintf(text, sizeof text, " #%08x a%u", static_cast<unsigned>(colour), static_cast<unsigned>(alpha));
        return text;
    }
};

}  // namespace TestSupport
