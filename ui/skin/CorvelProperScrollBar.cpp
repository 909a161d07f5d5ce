/*
 * Lays out and paints a scroll bar with two arrow buttons, a track and a handle. The constructor
 * reads the palette, then registers two colour properties whose changes are remembered as given
 * colours and so outlive later palette changes. Paint asks the getters for its colours, where an
 * override wins over a given colour and that over the palette. Rectangles are inclusive on both
 * ends, so lengths need a plus one.
 */
#include "ui/skin/CorvelProperScrollBar.h"

#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/ImageCache.h"
#include "ui/graphics/ShapeAlpha.h"

namespace UI {

namespace {

// The decoded arrow, copied: recolouring the cache's own bitmap would recolour every user of the
// file in the process.
std::shared_ptr<DIBits> PrivateCopy(const String& path)
{
    const std::shared_ptr<DIBits> cached = LoadImageBits(path);
    // An image that cannot be loaded gives null here, and Paint then leaves that arrow out.
    return cached ? cached->Clone() : nullptr;
}

}  // namespace

CorvelProperScrollBar::CorvelProperScrollBar(Frame* frame, Window* parent, const String& name, Orientation orientation)
    : ScrollBar(frame, parent, name, orientation), firstArrow_(PrivateCopy(ArrowImagePath(orientation, false))),
      secondArrow_(PrivateCopy(ArrowImagePath(orientation, true)))
{
    // Only the size across the scrolling direction is fixed; the length stays with the owner.
    if (IsVertical())
        SetWidth(kThickness);
    else
        SetHeight(kThickness);
    OnPaletteChanged();
    // Registered after the palette was read: the palette's colours are the defaults.
    const auto colorProperty = [this](const char* property, uint32_t& member, std::optional<uint32_t>& given) {
        // Without a signal the member keeps its palette value and nothing is connected.
        if (Signal<>* signal = GetAddedPropertySignal(AddUIntProperty(property, "Color", member))) {
            // A style sheet's value has taken the default's place without a signal.
            const uint32_t registered = GetUIntProperty(property).value_or(member);
            // Only a value that differs from the palette default counts as given. With a default
            // of 0xFF202020, a registered 0xFF800000 is kept from then on, while an equal value
            // goes on following the palette.
            if (registered != member)
                given = registered;
            member = registered;
            // member and given refer to fields of this bar, so the references stay valid after the
            // constructor returns; a local variable passed here would not.
            signal->Connect(*this, [this, property, &member, &given] {
                given = GetUIntProperty(property).value_or(member);
                member = *given;
                InvalidateWhole();
            });
        }
    };
    colorProperty(kHandleColor, fill_, givenFill_);
    colorProperty(kTrackColor, track_, givenTrack_);
    AddStyleClass("CorvelProperScrollBar");
}

CorvelProperScrollBar::~CorvelProperScrollBar() = default;

String CorvelProperScrollBar::ArrowImagePath(Orientation orientation, bool second)
{
    if (orientation == kVertical)
        return second ? "UI/png/CorvelProperScrollBar_Arrow_Down.png" : "UI/png/CorvelProperScrollBar_Arrow_Up.png";
    return second ? "UI/png/CorvelProperScrollBar_Arrow_Right.png" : "UI/png/CorvelProperScrollBar_Arrow_Left.png";
}

Rect CorvelProperScrollBar::GetDecreaseButtonRect() const
{
    return Rect(0, kThickness - 1, 0, kThickness - 1);
}

Rect CorvelProperScrollBar::GetIncreaseButtonRect() const
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    // A vertical bar 100 pixels high has this button on rows 84 to 99.
    if (IsVertical())
        return Rect(0, kThickness - 1, h - kThickness, h - 1);
    return Rect(w - kThickness, w - 1, 0, kThickness - 1);
}

Rect CorvelProperScrollBar::GetTrackRect() const
{
    // Two pixels of gap beside each button.
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    // At a height of 100 the track is rows 18 to 81: rows 16 and 17 part it from the first button,
    // 82 and 83 from the second.
    if (IsVertical())
        return Rect(0, kThickness - 1, kThickness + 2, h - kThickness - 3);
    return Rect(kThickness + 2, w - kThickness - 3, 0, kThickness - 1);
}

uint8_t CorvelProperScrollBar::AlphaOf(uint32_t color) const
{
    // The top byte of a colour is its alpha, so a colour of 0, used for a missing palette entry,
    // paints fully transparent.
    return ScaleAlpha(color >> 24, GetEffectiveAlpha());
}

void CorvelProperScrollBar::OnPaletteChanged()
{
    // A colour that a style class, a layout or code gave the bar stays: the main window's palette
    // pass would otherwise turn every styled bar back to the palette's look.
    fill_ = givenFill_.value_or(GetPaletteColor("ScrollBarFillColor").value_or(0u));
    arrow_ = GetPaletteColor("ScrollBarArrowColor").value_or(0u);
    outline_ = GetPaletteColor("ScrollBarOutlineColor").value_or(0u);
    track_ = givenTrack_.value_or(GetPaletteColor("ScrollBarTrackColor").value_or(0u));
    // Colorize keeps each pixel's alpha, so the copies can be recoloured again and again.
    DIBits::Colorize(firstArrow_, GetArrowColor(), false);
    // GetArrowColor prefers the override, so a palette change does not undo an arrow colour set by
    // a subclass.
    DIBits::Colorize(secondArrow_, GetArrowColor(), false);
    InvalidateWhole();
}

void CorvelProperScrollBar::SetFillColorOverride(std::optional<uint32_t> color)
{
    // An empty optional removes the override and brings the plain colour back.
    fillOverride = color;
    InvalidateWhole();
}

void CorvelProperScrollBar::SetArrowColorOverride(std::optional<uint32_t> color)
{
    arrowOverride = color;
    // The arrow colour is baked into the bitmaps' pixels, so they must be recoloured here; the
    // other colours are simply read at the next paint.
    DIBits::Colorize(firstArrow_, GetArrowColor(), false);
    DIBits::Colorize(secondArrow_, GetArrowColor(), false);
    InvalidateWhole();
}

void CorvelProperScrollBar::SetOutlineColorOverride(std::optional<uint32_t> color)
{
    outlineOverride = color;
    InvalidateWhole();
}

void CorvelProperScrollBar::SetTrackColorOverride(std::optional<uint32_t> color)
{
    trackOverride = color;
    InvalidateWhole();
}

void CorvelProperScrollBar::Paint(DrawContext& dc)
{
    const uint32_t fill = GetFillColor();
    const uint32_t outline = GetOutlineColor();
    const uint32_t track = GetTrackColor();
    const uint32_t arrow = GetArrowColor();
    // The fill is inset by one pixel so that it never lies under the outline, which would show
    // where the outline is translucent. A box from 0 to 15 is filled from 1 to 14.
    const auto box = [&](const Rect& rect) {
        dc.DrawRect(rect, DrawContext::kFrame, outline, AlphaOf(outline));
        dc.DrawRect(Rect(rect.x1 + 1, rect.x2 - 1, rect.y1 + 1, rect.y2 - 1), DrawContext::kFill, fill, AlphaOf(fill));
    };
    box(GetDecreaseButtonRect());
    box(GetIncreaseButtonRect());

    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    // Copes with an arrow that failed to load or has no pixels by drawing nothing.
    const auto image = [&](const std::shared_ptr<DIBits>& bits, const Point& at) {
        if (bits && bits->width > 0 && bits->height > 0)
            dc.DrawBits(*bits, Rect(0, bits->width - 1, 0, bits->height - 1), at, AlphaOf(arrow));
    };
    const bool vertical = IsVertical();
    image(firstArrow_, vertical ? Point(2, 0) : Point(0, 2));
    image(secondArrow_, vertical ? Point(2, h - kThickness) : Point(w - kThickness, 2));

    const Rect trackRect = GetTrackRect();
    const int32_t length = GetThumbLength();
    // With nothing to scroll or no room for a handle, the whole track is filled and no handle or
    // grip is drawn.
    if (IsRangeEmpty() || length <= 0) {
        dc.DrawRect(trackRect, DrawContext::kFill, track, AlphaOf(track));
        return;
    }
    // The thumb offset counts from the track's start. On a track of 18 to 81, offset 10 and length
    // 20 give a handle from 28 to 47.
    const int32_t start = trackRect.GetStart(vertical) + GetThumbOffset();
    const int32_t end = start + length - 1;
    const auto across = [&](int32_t from, int32_t to) {
        return vertical ? Rect(0, kThickness - 1, from, to) : Rect(from, to, 0, kThickness - 1);
    };
    const Rect handle = across(start, end);
    box(handle);
    // The track is filled only beside the handle, here 18 to 27 and below 48 to 81, so that a
    // translucent handle does not mix with it. A side the handle touches has no piece to fill.
    if (start > trackRect.GetStart(vertical))
        dc.DrawRect(across(trackRect.GetStart(vertical), start - 1), DrawContext::kFill, track, AlphaOf(track));
    if (end < trackRect.GetEnd(vertical))
        dc.DrawRect(across(end + 1, trackRect.GetEnd(vertical)), DrawContext::kFill, track, AlphaOf(track));
    // The handle from 28 to 47 has its grips at 36, 38 and 40.
    const int32_t centre = start + length / 2;
    for (const int32_t at : {centre - 2, centre, centre + 2}) {
        // A grip on or beyond the handle's outline is left out: a handle from 18 to 21 keeps only
        // the one at 20.
        if (at <= start || at >= end)
            continue;
        if (vertical)
            dc.DrawLine(handle.x1 + 3, at, handle.x2 - 3, at, arrow, false, AlphaOf(arrow));
        else
            dc.DrawLine(at, handle.y1 + 3, at, handle.y2 - 3, arrow, false, AlphaOf(arrow));
    }
}

}  // namespace UI
