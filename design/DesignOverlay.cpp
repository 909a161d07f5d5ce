// Design mode's overlay over the finished frame picture, and the areas it repaints.

#include <algorithm>
#include <cmath>

#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/PixelZoom.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"

namespace UI {

namespace {

// Colours are packed as alpha, red, green and blue from the top byte down. The drawing calls take
// the opacity as a separate argument.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kCyan = 0xFF00FFFFu;
constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kBandColor = 0xFFC8C8C8u;
// For the dotted lines around a selected window; the developer's own guides are drawn at full
// opacity.
constexpr uint8_t kGuideLineAlpha = 136;
constexpr uint8_t kMarkLabelAlpha = 187;
constexpr uint8_t kBandLabelAlpha = 136;
// How far the alignment marks' labels reach beside the windows.
constexpr int32_t kMarkMargin = 30;
// The text width the rubber band's repaint allows for its label.
constexpr int32_t kBandLabelRepaintWidth = 100;

// Grows the rectangle by one pixel on each side, so that a frame drawn on it surrounds the window
// instead of covering its edge. Rect takes both x values first, then both y values.
Rect Outline(const Rect& r)
{
    return Rect(r.x1 - 1, r.x2 + 1, r.y1 - 1, r.y2 + 1);
}

int32_t Near(const Rect& r, int axis)
{
    return axis == 0 ? r.x1 : r.y1;
}

int32_t Far(const Rect& r, int axis)
{
    return axis == 0 ? r.x2 : r.y2;
}

bool Overlap(const Rect& a, const Rect& b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// Equal rectangles count as inside each other.
bool Inside(const Rect& inner, const Rect& outer)
{
    return inner.x1 >= outer.x1 && inner.x2 <= outer.x2 && inner.y1 >= outer.y1 && inner.y2 <= outer.y2;
}

// The smallest rectangle around both. An empty argument would still stretch the result, so callers
// pass only areas that exist.
Rect Union(const Rect& a, const Rect& b)
{
    return Rect(std::min(a.x1, b.x1), std::max(a.x2, b.x2), std::min(a.y1, b.y1), std::max(a.y2, b.y2));
}

}  // namespace

// --- Painting ------------------------------------------------------------------------------------------

void Design::PaintOverlay(DrawContext& dc)
{
    // With design mode off, or without a frame, nothing is drawn.
    if (!designOn_ || frame_ == nullptr)
        return;
    // Later calls draw over earlier ones: the guide image lies at the bottom and the rubber band
    // on top.
    if (guideImage_ != nullptr)
        dc.DrawImage(*guideImage_, Point(0, 0), guideImageAlpha_);
    if (showCursorGuides_) {
        for (const Rect& rect : cursorGuideRects_)
            dc.DrawRect(rect, DrawContext::kFill, kWhite, 255);
    }
    PaintGuides(dc);
    PaintDesignGrids(dc);
    PaintSelection(dc);
    // The hover frame is left out during a drag, where the selection frames already show what
    // moves.
    if (hoverWindow_ != nullptr && !dragging_)
        dc.DrawRect(Outline(FrameRect(*hoverWindow_)), DrawContext::kFrame, kWhite, 255);
    PaintAlignmentMarks(dc);
    PaintRubberBand(dc);
}

void Design::PaintGuides(DrawContext& dc) const
{
    const int32_t w = surface_->GetWidth() - 1;
    const int32_t h = surface_->GetHeight() - 1;
    // The loop counts by index because selectedGuides_ holds indices into the list, not positions.
    for (size_t i = 0; i < guides_[0].size(); ++i) {
        const int32_t x = guides_[0][i];
        const bool selected = selectedGuides_[0].count(i) != 0;
        dc.DrawLine(Point(x, 0), Point(x, surface_->GetHeight()), selected ? kCyan : kWhite, false, 255, 1.0f);
        if (selected) {
            // A selected guide gets a block five pixels square at each end, centred on the line.
            // InvalidateGuides repaints strips of the same width, so a larger block needs a change
            // there too.
            dc.DrawRect(Rect(x - 2, x + 2, 0, 4), DrawContext::kFill, kCyan, 255);
            dc.DrawRect(Rect(x - 2, x + 2, h - 4, h), DrawContext::kFill, kCyan, 255);
        }
    }
    for (size_t i = 0; i < guides_[1].size(); ++i) {
        const int32_t y = guides_[1][i];
        const bool selected = selectedGuides_[1].count(i) != 0;
        dc.DrawLine(Point(0, y), Point(surface_->GetWidth(), y), selected ? kCyan : kWhite, false, 255, 1.0f);
        if (selected) {
            dc.DrawRect(Rect(0, 4, y - 2, y + 2), DrawContext::kFill, kCyan, 255);
            dc.DrawRect(Rect(w - 4, w, y - 2, y + 2), DrawContext::kFill, kCyan, 255);
        }
    }
}

void Design::PaintDesignGrids(DrawContext& dc) const
{
    // The grids are set up in the loupe; without one, or with its switch for grids on windows off,
    // none are drawn here.
    PixelZoom* const zoom = designAid_ != nullptr ? designAid_->GetPixelZoom() : nullptr;
    if (zoom == nullptr || !zoom->GetGridsOnWindow().GetValue())
        return;
    const int32_t width = surface_->GetWidth();
    const int32_t height = surface_->GetHeight();
    // The loupe keeps the grids' opacity as an alpha.
    const auto alpha = static_cast<uint8_t>(std::lround(std::clamp(zoom->GetGridOpacity().GetValue(), 0.0f, 255.0f)));
    for (size_t grid = 0; grid < PixelZoom::kGridCount; ++grid) {
        if (!zoom->GetShowDesignGrid(grid).GetValue())
            continue;
        const long sx = std::lround(zoom->GetGridSize(grid, 0).GetValue());
        const long sy = std::lround(zoom->GetGridSize(grid, 1).GetValue());
        // The step is rounded to whole pixels, and a size below one half becomes 0. The loop would
        // never end with a step of 0, so that direction is skipped. The counter has 64 bits so
        // that a huge step cannot overflow it.
        if (sx > 0) {
            for (int64_t x = 0; x < width; x += sx)
                dc.DrawLine(Point(static_cast<int32_t>(x), 0), Point(static_cast<int32_t>(x), height),
                            PixelZoom::kGridColors[grid], true, alpha, 1.0f);
        }
        if (sy > 0) {
            for (int64_t y = 0; y < height; y += sy)
                dc.DrawLine(Point(0, static_cast<int32_t>(y)), Point(width, static_cast<int32_t>(y)),
                            PixelZoom::kGridColors[grid], true, alpha, 1.0f);
        }
    }
}

void Design::PaintSelection(DrawContext& dc) const
{
    const int32_t width = surface_->GetWidth();
    const int32_t height = surface_->GetHeight();
    for (const Element* element : selection_) {
        const Rect r = FrameRect(*element);
        const Rect o = Outline(r);
        // Half the inclusive extent is added to the near edge: a window at 10..29 has the outline
        // 9..30, and its centre is 9 + 22 / 2 = 20.
        const int32_t cx = o.x1 + (o.x2 - o.x1 + 1) / 2;
        const int32_t cy = o.y1 + (o.y2 - o.y1 + 1) / 2;
        if (showCenterGuides_) {
            // Each guide is drawn in two pieces, from the frame's border to the outline and from
            // there to the opposite border, which leaves the window itself uncovered.
            dc.DrawDottedLine(false, cy, 0, o.x1, kWhite, kGuideLineAlpha);
            dc.DrawDottedLine(false, cy, o.x2, width, kWhite, kGuideLineAlpha);
            dc.DrawDottedLine(true, cx, 0, o.y1, kWhite, kGuideLineAlpha);
            dc.DrawDottedLine(true, cx, o.y2, height, kWhite, kGuideLineAlpha);
        }
        if (showEdgeGuides_) {
            for (const int32_t y : {r.y1, r.y2}) {
                dc.DrawDottedLine(false, y, 0, o.x1, kWhite, kGuideLineAlpha);
                dc.DrawDottedLine(false, y, o.x2, width, kWhite, kGuideLineAlpha);
            }
            for (const int32_t x : {r.x1, r.x2}) {
                dc.DrawDottedLine(true, x, 0, o.y1, kWhite, kGuideLineAlpha);
                dc.DrawDottedLine(true, x, o.y2, height, kWhite, kGuideLineAlpha);
            }
        }
        // The frames can be switched off on their own, so this check comes after the guide lines.
        if (!showSelectionFrames_)
            continue;
        // Red marks an element that is not saved, and this wins over the other two; cyan marks one
        // that its layout created, yellow the rest.
        const uint32_t colour = element->GetDesignerMode() == Design::kNoSaveMode ? kRed
                                : element->IsCreatedByLayout()                    ? kCyan
                                                                                  : kYellow;
        dc.DrawRect(o, DrawContext::kFrame, colour, 255);
        for (const Rect& handle : {Rect(o.x1, o.x1 + 4, o.y1, o.y1 + 4), Rect(o.x1, o.x1 + 4, o.y2 - 4, o.y2),
                                   Rect(o.x2 - 4, o.x2, o.y2 - 4, o.y2), Rect(o.x2 - 4, o.x2, o.y1, o.y1 + 4)})
            dc.DrawRect(handle, DrawContext::kFill, colour, 255);
        // The blocks halfway along a side appear only where that dimension can change. The corner
        // blocks are drawn in either case.
        if (!element->IsFixedWidth()) {
            dc.DrawRect(Rect(o.x1, o.x1 + 4, cy - 2, cy + 2), DrawContext::kFill, colour, 255);
            dc.DrawRect(Rect(o.x2 - 4, o.x2, cy - 2, cy + 2), DrawContext::kFill, colour, 255);
        }
        if (!element->IsFixedHeight()) {
            dc.DrawRect(Rect(cx - 2, cx + 2, o.y1, o.y1 + 4), DrawContext::kFill, colour, 255);
            dc.DrawRect(Rect(cx - 2, cx + 2, o.y2 - 4, o.y2), DrawContext::kFill, colour, 255);
        }
    }
}

// Compares each selected window with a reference, which is the window dragged alone or else the
// hovered one. Along each axis, equal edges or centres get solid green lines; without a match, a
// dotted white line measures the gap.
void Design::PaintAlignmentMarks(DrawContext& dc) const
{
    const Element* const reference = soloWindow_ != nullptr ? soloWindow_ : hoverWindow_;
    if (reference == nullptr)
        return;
    Canvas* const canvas = surface_->GetCanvas();
    Font* const font = canvas != nullptr && canvas->HasFonts() ? canvas->GetFont(1) : nullptr;
    const float scale = dc.GetScale();
    const Rect ref = FrameRect(*reference);
    for (int axis = 0; axis < 2; ++axis) {
        const int across = 1 - axis;
        for (const Element* other : selection_) {
            if (other == reference)
                continue;
            const Rect w = FrameRect(*other);
            // The lines run across the gap: s1 is the first pixel after the window that ends
            // first, s2 the last pixel before the one that starts later. Windows at 10..29 and
            // 50..69 give 30 and 49. If the two overlap in this direction, s2 comes out below s1.
            const int32_t s1 = std::min(Far(w, across), Far(ref, across)) + 1;
            const int32_t s2 = std::max(Near(w, across), Near(ref, across)) - 1;
            const auto centre = [axis](const Rect& r) {
                return Near(r, axis) + (Far(r, axis) - Near(r, axis) + 1) / 2;
            };
            std::vector<int32_t> positions;
            if (Near(w, axis) == Near(ref, axis))
                positions.push_back(Near(w, axis));
            if (centre(w) == centre(ref))
                positions.push_back(centre(w));
            if (Far(w, axis) == Far(ref, axis))
                positions.push_back(Far(w, axis));
            // A distance is measured only when nothing lines up, the windows share some stretch
            // along this axis, and they do not overlap.
            const bool measure = positions.empty();
            if (measure) {
                const bool alongOverlap = Near(w, axis) <= Far(ref, axis) && Near(ref, axis) <= Far(w, axis);
                if (!alongOverlap || Overlap(w, ref))
                    continue;
                // The line goes through the reference's centre, pulled back to the other window's
                // edge if it would miss it: a centre of 120 against 10..80 gives 80.
                positions.push_back(std::clamp(centre(ref), Near(w, axis), Far(w, axis)));
            }
            const uint32_t colour = measure ? kWhite : kGreen;
            for (const int32_t p : positions) {
                if (measure) {
                    // Windows that touch give an s1 one larger than s2, so the ends are put in
                    // order first.
                    dc.DrawDottedLine(axis == 0, p, std::min(s1, s2), std::max(s1, s2), kWhite, 255);
                } else if (axis == 0) {
                    dc.DrawLine(Point(p, s2), Point(p, s1), kGreen, false, 255, 1.0f);
                } else {
                    dc.DrawLine(Point(s2, p), Point(s1, p), kGreen, false, 255, 1.0f);
                }
            }
            // When one window lies within the other there is no gap to name, and without a font
            // the lines stand alone.
            if (font == nullptr || Inside(w, ref) || Inside(ref, w))
                continue;
            // The gap in pixels, 49 - 30 + 1 = 20 for the windows at 10..29 and 50..69. Where the
            // windows overlap in this direction it is negative: 10..49 and 30..69 give -20.
            const String text = String("%1").Arg(s2 - s1 + 1);
            const int32_t textWidth = font->GetStringWidth(text, scale);
            const int32_t textHeight = font->GetHeight();
            // One label per pair and axis, at the first matching position: left of a vertical
            // line, above a horizontal one.
            const int32_t p = positions.front();
            const Point at = axis == 0 ? Point(p - textWidth - 5, (s1 + s2) / 2 - textHeight / 2)
                                       : Point((s1 + s2) / 2 - textWidth / 2, p - textHeight - 2);
            dc.DrawRect(Rect(at.x - 2, at.x + textWidth + 1, at.y, at.y + textHeight - 1), DrawContext::kFill, kBlack,
                        kMarkLabelAlpha);
            dc.DrawText(*font, at, text, colour, 255);
        }
    }
}

void Design::PaintRubberBand(DrawContext& dc) const
{
    if (!rubberBandActive_)
        return;
    const Rect band = RubberBandRect();
    dc.DrawRect(band, DrawContext::kFrame, kBandColor, 255);
    const int32_t dx = band.x2 - band.x1;
    // Here dy already counts both edge rows while dx does not, so a band one pixel in size has dx
    // 0 and dy 1 and gets no label.
    const int32_t dy = band.y2 - band.y1 + 1;
    Canvas* const canvas = surface_->GetCanvas();
    Font* const font = canvas != nullptr && canvas->HasFonts() ? canvas->GetFont(0) : nullptr;
    if ((dx <= 0 && dy <= 1) || font == nullptr)
        return;
    const String text = String("%1 x %1").Arg(dx + 1).Arg(dy);
    const Rect label = RubberBandLabelRect(font->GetStringWidth(text, dc.GetScale()));
    dc.DrawRect(label, DrawContext::kFill, kBlack, kBandLabelAlpha);
    dc.DrawText(*font, Point(label.x1 + 2, label.y1), text, kWhite, 255);
}

// --- Repaint areas ---------------------------------------------------------------------------------------

Rect Design::RubberBandRect() const
{
    // The corners are sorted, so the band may be pulled in any direction from where it started.
    return Rect(std::min(rubberBandStart_.x, rubberBandEnd_.x), std::max(rubberBandStart_.x, rubberBandEnd_.x),
                std::min(rubberBandStart_.y, rubberBandEnd_.y), std::max(rubberBandStart_.y, rubberBandEnd_.y));
}

// Centred below the band, two pixels wider than the text on each side. A band at 10..59 with a
// text width of 30 gives a label 34 wide around 35, from 18 to 51.
Rect Design::RubberBandLabelRect(int32_t textWidth) const
{
    const Rect band = RubberBandRect();
    const int32_t width = textWidth + 4;
    const int32_t centre = band.x1 + (band.x2 - band.x1 + 1) / 2;
    const int32_t left = centre - width / 2;
    return Rect(left, left + width - 1, band.y2 + 2, band.y2 + 14);
}

// Has to be called both before and after the band changes, because it covers only the current
// rectangle. The label's area uses a fixed width, since the drawing scale that its text depends on
// is known only while painting.
void Design::InvalidateRubberBand()
{
    if (!rubberBandActive_ || !rubberBandEndSet_)
        return;
    RepaintFrameRect(RubberBandRect());
    RepaintFrameRect(RubberBandLabelRect(kBandLabelRepaintWidth));
}

// Covers the strips at the present positions of all guides, so moving one needs a call before the
// change and one after it.
void Design::InvalidateGuides()
{
    if (frame_ == nullptr)
        return;
    for (const int32_t x : guides_[0])
        RepaintFrameRect(Rect(x - 2, x + 2, 0, surface_->GetHeight() - 1));
    for (const int32_t y : guides_[1])
        RepaintFrameRect(Rect(0, surface_->GetWidth() - 1, y - 2, y + 2));
}

// Only stores the new one-pixel lines. Repainting is left to the caller, which has to invalidate
// the old ones first.
void Design::UpdateCursorGuides()
{
    if (frame_ == nullptr)
        return;
    const Point cursor = Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(frame_);
    cursorGuideRects_[0] = Rect(cursor.x, cursor.x, 0, surface_->GetHeight() - 1);
    cursorGuideRects_[1] = Rect(0, surface_->GetWidth() - 1, cursor.y, cursor.y);
}

void Design::InvalidateCursorGuides()
{
    for (const Rect& rect : cursorGuideRects_)
        RepaintFrameRect(rect);
}

// Repaints one box around the selection and the hovered window instead of each mark. Without a
// reference window there are no marks, so the call does nothing unless forced; OnLeftUp forces it
// as the lone drag ends.
void Design::InvalidateAlignmentMarks(bool force)
{
    if (frame_ == nullptr || (soloWindow_ == nullptr && hoverWindow_ == nullptr && !force))
        return;
    std::optional<Rect> area;
    const auto add = [&area](const Rect& rect) { area = area ? Union(*area, rect) : rect; };
    for (const Element* element : selection_)
        add(FrameRect(*element));
    if (hoverWindow_ != nullptr)
        add(FrameRect(*hoverWindow_));
    if (!area)
        return;
    Canvas* const canvas = surface_->GetCanvas();
    const Font* const font = canvas != nullptr && canvas->HasFonts() ? canvas->GetFont(1) : nullptr;
    // Labels of horizontal lines sit above them by the font's height and two pixels, so the box
    // grows vertically by slightly more than that.
    const int32_t grow = (font != nullptr ? font->GetHeight() : 0) + 5;
    RepaintFrameRect(Rect(area->x1 - kMarkMargin, area->x2 + kMarkMargin, area->y1 - grow, area->y2 + grow));
}

void Design::SetGuideImage(std::shared_ptr<Image> image)
{
    const auto areaOf = [](const std::shared_ptr<Image>& held) {
        return held != nullptr ? Rect(0, held->GetSize1x().width - 1, 0, held->GetSize1x().height - 1) : Rect();
    };
    // Measured before the new image replaces the old one, whose size would otherwise be lost.
    // PaintOverlay draws the image at the frame's origin, so its size alone gives the area.
    const Rect old = areaOf(guideImage_);
    guideImage_ = std::move(image);
    const Rect now = areaOf(guideImage_);
    // A smaller image or none must still clear what the old one covered, so both areas are
    // repainted together when both exist.
    if (old.x2 >= old.x1 && old.y2 >= old.y1)
        RepaintFrameRect(now.x2 >= now.x1 && now.y2 >= now.y1 ? Union(old, now) : old);
    else
        RepaintFrameRect(now);
}

}  // namespace UI
