#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "flex/Color.h"
#include "flex/DrawContext.h"
#include "flex/FontFace.h"
#include "flex/Paint.h"
#include "flex/SkiaSurface.h"

namespace UI {
class DrawContext;
}

namespace Quendle {

// The surface of one paint over the classic draw context's memory bitmap: the display scale, the
// clip and the window's origin applied, so a view draws in logical units of its own window.
class SkiaDrawTarget {
public:
    // [ui-thread] A context without a memory bitmap gives a target without a canvas; drawing on
    // it does nothing.
    explicit SkiaDrawTarget(UI::DrawContext& classic);

    UI::DrawContext& Classic() const { return classic_; }
    cairo_t* Canvas() const { return surface_.Canvas(); }
    float Scale() const { return scale_; }

private:
    UI::DrawContext& classic_;
    float scale_ = 1.0f;
    SkiaSurface surface_;
};

}  // namespace Quendle

namespace Brisvel {

// The part of every cairo-drawing class that may need the CJK fallback: the fallback face wants the
// text in composed form, held here while it is drawn.
class DrawsWithSkia {
public:
    // [ui-thread] The text to draw with `face`: the text itself when `face` covers it; otherwise
    // the composed form in the scratch buffer, and `face` becomes "Microsoft JhengHei" at the
    // typeface's slant and normal weight when that resolves.
    std::string_view ApplyCJKFallback(std::string_view text, std::shared_ptr<const FontFace>& face,
                                      const Typeface& typeface);

protected:
    std::string scratchText_;
};

}  // namespace Brisvel

namespace Quendle {

// The flex views' draw context over a classic paint: plain drawing state a view may change between
// calls, and the target it draws into.
class DrawContext : public Brisvel::DrawContext, public Brisvel::DrawsWithSkia {
public:
    // [ui-thread]
    explicit DrawContext(UI::DrawContext& classic);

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

    void Clear() override;
    void FillRect(const Rect& rect) override;
    void FillRoundedRect(const Rect& rect, const Brisvel::CornerRadii& radii) override;
    void FillLinearGradient(const Rect& rect, Brisvel::Point start, Brisvel::Point end,
                            const std::vector<Brisvel::Color>& colors) override;
    void FillOval(const Rect& rect) override;
    void StrokeRect(const Rect& rect) override;
    void StrokeRoundedRect(const Rect& rect, const Brisvel::CornerRadii& radii) override;
    void StrokeOval(const Rect& rect) override;
    void DrawPoint(Brisvel::Point point) override;
    void DrawLine(Brisvel::Point start, Brisvel::Point end) override;
    void DrawLines(const std::vector<Brisvel::LineSegment>& lines) override;
    void DrawImage(const Brisvel::Image& image, const Rect& source, const Rect& destination) override;
    void DrawImage(const Brisvel::Image& image, const Rect& source, Brisvel::Point destination) override;
    void DrawImage(const Brisvel::Image& image, Brisvel::Point at) override;
    void DrawText(const Brisvel::FontSpec& font, const std::string& text, Brisvel::Point at, int alignment) override;
    void DrawText(const Brisvel::Typeface& typeface, const std::string& text, Brisvel::Point at,
                  int alignment) override;
    Brisvel::TextSize MeasureText(const Brisvel::Typeface& typeface, const std::string& text) override;
    cairo_t* GetCanvas() override;

private:
    // The canvas set up for the paint; null when the paint has no bitmap.
    cairo_t* Apply(const Paint& paint);
    // Keeps a resolved face open for the rest of the paint: the face caches hold faces weakly, and
    // a view that draws many labels would otherwise reopen the font for each.
    void Hold(const std::shared_ptr<const Brisvel::FontFace>& face);
    void DrawTextWith(const Brisvel::FontFace* face, float size, std::string_view text, Brisvel::Point at,
                      int alignment);

    SkiaDrawTarget target_;
    std::array<std::shared_ptr<const Brisvel::FontFace>, 4> recentFaces_;
    size_t nextRecent_ = 0;
};

}  // namespace Quendle
