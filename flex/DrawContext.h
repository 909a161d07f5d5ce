#pragma once

#include <string>
#include <variant>
#include <vector>

#include "flex/Color.h"
#include "flex/Geometry.h"
#include "flex/Image.h"
#include "flex/Typeface.h"

typedef struct _cairo cairo_t;

namespace Brisvel {

struct LineSegment {
    Point start;
    Point end;
};

// One radius for all four corners, or four in the order upper-left, upper-right, lower-right,
// lower-left; every corner is circular.
struct CornerRadii {
    struct Four {
        float upperLeft = 0.0f;
        float upperRight = 0.0f;
        float lowerRight = 0.0f;
        float lowerLeft = 0.0f;
    };
    std::variant<float, Four> radii = 0.0f;
};

// A font by family and style alone, for text that needs no fallback.
struct FontSpec {
    float size = Typeface::kDefaultSize;
    int slant = Typeface::kUpright;
    int weight = Typeface::kNormalWeight;
    std::variant<GenericFontFamily, FontFamilyName> family = GenericFontFamily::SansSerif;
};

struct TextSize {
    float width = 0.0f;
    float height = 0.0f;
};

// What a flex view draws with, in its own logical units: shapes in the fill or stroke colour, images
// and text. Text is UTF-8; alignment 0 starts the baseline at the point, 1 centres it there, 2 ends
// it there.
class DrawContext {
public:
    using Rect = Geometry::RectType<float>;

    virtual ~DrawContext() = default;
    // [ui-thread] for every operation: a draw context lives for one paint.
    virtual void Clear() = 0;
    virtual void FillRect(const Rect& rect) = 0;
    virtual void FillRoundedRect(const Rect& rect, const CornerRadii& radii) = 0;
    virtual void FillLinearGradient(const Rect& rect, Point start, Point end, const std::vector<Color>& colors) = 0;
    virtual void FillOval(const Rect& rect) = 0;
    virtual void StrokeRect(const Rect& rect) = 0;
    virtual void StrokeRoundedRect(const Rect& rect, const CornerRadii& radii) = 0;
    virtual void StrokeOval(const Rect& rect) = 0;
    virtual void DrawPoint(Point point) = 0;
    virtual void DrawLine(Point start, Point end) = 0;
    virtual void DrawLines(const std::vector<LineSegment>& lines) = 0;
    virtual void DrawImage(const Image& image, const Rect& source, const Rect& destination) = 0;
    // At nominal size.
    virtual void DrawImage(const Image& image, const Rect& source, Point destination) = 0;
    // The whole image at nominal size.
    virtual void DrawImage(const Image& image, Point at) = 0;
    virtual void DrawText(const FontSpec& font, const std::string& text, Point at, int alignment) = 0;
    virtual void DrawText(const Typeface& typeface, const std::string& text, Point at, int alignment) = 0;
    // The text's bounding box.
    virtual TextSize MeasureText(const Typeface& typeface, const std::string& text) = 0;
    // The cairo context with the display scale, the clip and the origin applied, for views that
    // draw with it directly; null when the paint has no bitmap.
    virtual cairo_t* GetCanvas() = 0;
};

}  // namespace Brisvel
