/*
 * Paints a border from frames, single lines and pixels into the owner window's draw context. The
 * constructor settles style and colour, where a palette entry of the owner wins over the colour
 * passed in. Draw reads rectangle, colour and style anew on each call, so changes between draws
 * need no further step. Opacity combines the alpha in the colour's top byte with the owner's
 * effective alpha, and the styles that shade from the top add a weight for each line.
 */
#include "ui/controls/Borders.h"

#include <cmath>
#include <utility>

#include "ui/canvas/Canvas.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/core/Window.h"
#include "ui/graphics/DrawContext.h"

namespace UI {

namespace {

// Rect takes both x values before both y values, and its ends are inclusive: this is 100 pixels
// each way.
constexpr Rect kDefaultRect(0, 99, 0, 99);
// The drop shadow of the rounded style is black at two fixed strengths, whatever the colour.
constexpr uint8_t kOuterShadowAlpha = 12;
constexpr uint8_t kInnerShadowAlpha = 39;

// Checked before the cast, so that -1 or 6 becomes kNone. The test names the first and last
// enumerators; a style added after the last one needs the upper bound moved.
Borders::BorderStyle StyleOf(int style)
{
    return style >= Borders::kNone && style <= Borders::kRoundedRectShadowBottomRight
               ? static_cast<Borders::BorderStyle>(style)
               : Borders::kNone;
}

// rint(o / 255 x a): the owner's alpha scaled by a fixed colour alpha.
uint8_t Scaled(uint8_t ownerAlpha, uint8_t alpha)
{
    // For example, an owner alpha of 128 turns 39 into 19.58, stored as 20, and 12 into 6.02,
    // stored as 6.
    return static_cast<uint8_t>(std::nearbyint(ownerAlpha / 255.0 * alpha));
}

}  // namespace

Borders::Borders(Window* owner, int style, checked_value<unsigned int> color, checked_value<Rect> rect,
                 std::optional<String> paletteName)
    : owner_(owner), rect_(rect.ValueOr(kDefaultRect)), color_(color), style_(StyleOf(style)),
      paletteName_(std::move(paletteName))
{
    // Runs after the initialisers have stored the given colour, which therefore remains the
    // fallback when the palette has no such entry.
    ReadPaletteColor();
    if (owner_ != nullptr) {
        if (Canvas* canvas = owner_->GetCanvas())
            RegisterBorderStyleType(canvas->GetPropertyTypeRegistry());
    }
}

Borders::~Borders() = default;

void Borders::ReadPaletteColor()
{
    if (owner_ == nullptr)
        return;
    if (const std::optional<uint32_t> entry = owner_->ResolvePaletteColor(paletteName_))
        color_ = checked_value<unsigned int>(*entry);
}

// Only the stored colour changes here; it shows at the owner's next draw.
void Borders::OnPaletteChanged()
{
    ReadPaletteColor();
}

uint8_t Borders::LineAlpha(uint8_t colorAlpha, uint8_t ownerAlpha, int weight)
{
    // Two roundings on purpose: the weight is applied half away from zero, the owner's alpha half
    // to even, and the shadows' bytes depend on both.
    const double weighted = std::round(colorAlpha * static_cast<double>(weight) / 255.0);
    // Colour alpha 128, weight 29 and owner alpha 128 give 14.56, rounded to 15, then 7.53,
    // rounded to 8. A single rounding at the end would give 7.
    return static_cast<uint8_t>(std::nearbyint(weighted * ownerAlpha / 255.0));
}

void Borders::Draw(DrawContext& dc)
{
    // The colour may only be read once it is known to be set, and the owner is needed for its
    // alpha.
    if (!color_.IsValid() || style_ == kNone || owner_ == nullptr)
        return;
    const uint32_t color = color_.Get();
    const auto colorAlpha = static_cast<uint8_t>(color >> 24);
    const uint8_t ownerAlpha = owner_->GetEffectiveAlpha();
    const int32_t l = rect_.x1;
    const int32_t r = rect_.x2;
    const int32_t t = rect_.y1;
    const int32_t b = rect_.y2;
    const auto line = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, int weight) {
        dc.DrawLine(x0, y0, x1, y1, color, false, LineAlpha(colorAlpha, ownerAlpha, weight));
    };
    switch (style_) {
    case kOutline:
        dc.DrawRect(rect_, DrawContext::kFrame, color, Scaled(ownerAlpha, colorAlpha));
        break;
    // With an opaque colour and owner the line alphas equal the weights, so the top edge is
    // strongest on its second row and fades over the next two.
    case kShadowFromTop:
        line(l, t, r, t, 220);
        line(l, t + 1, r, t + 1, 255);
        line(l, t + 2, r, t + 2, 117);
        line(l, t + 3, r, t + 3, 29);
        line(l, b, r, b, 91);
        line(l, b - 1, r, b - 1, 26);
        line(l, t, l, b, 170);
        line(l + 1, t, l + 1, b, 56);
        line(r, t, r, b, 170);
        line(r - 1, t, r - 1, b, 56);
        break;
    // Each row starts one pixel further right and each column one pixel lower than the last, so
    // rows and columns meet along a diagonal and no pixel at the top left corner is painted twice.
    case kShadowFromTopLeft:
        line(l + 1, t, r, t, 128);
        line(l + 2, t + 1, r, t + 1, 64);
        line(l + 3, t + 2, r, t + 2, 21);
        line(l, b, r - 1, b, 21);
        line(l, t, l, b, 128);
        line(l + 1, t + 1, l + 1, b, 64);
        line(l + 2, t + 2, l + 2, b, 21);
        line(r, t, r, b, 21);
        break;
    case kRoundedRect:
        dc.DrawRoundRectFrame(rect_, 2, 1, color, Scaled(ownerAlpha, colorAlpha));
        break;
    case kRoundedRectShadowBottomRight: {
        // The frame leaves two pixels on the right and at the bottom for the shadow.
        dc.DrawRoundRectFrame(Rect(l, l + r - 2, t, t + b - 2), 2, 1, color, Scaled(ownerAlpha, colorAlpha));
        const uint32_t outer = uint32_t{kOuterShadowAlpha} << 24;
        const uint32_t inner = uint32_t{kInnerShadowAlpha} << 24;
        const uint8_t outerAlpha = Scaled(ownerAlpha, kOuterShadowAlpha);
        const uint8_t innerAlpha = Scaled(ownerAlpha, kInnerShadowAlpha);
        // The shadow lines start and stop short of the corners to follow the rounding, with the
        // stronger inner line next to the frame.
        dc.DrawLine(l + 4, b, r - 4, b, outer, false, outerAlpha);
        dc.DrawLine(l + 3, b - 1, r - 3, b - 1, inner, false, innerAlpha);
        dc.DrawLine(r, t + 4, r, b - 3, outer, false, outerAlpha);
        dc.DrawLine(r - 1, t + 3, r - 1, b - 3, inner, false, innerAlpha);
        // Closes the gap at the corner: in the default rectangle the inner lines end at (96, 98)
        // and (98, 96), and this pixel at (97, 97) joins them.
        dc.DrawPixel(Point(r - 2, b - 2), inner, innerAlpha);
        break;
    }
    // Already returned on above; listed so that the switch names every style.
    case kNone:
        break;
    }
}

const std::vector<String>& Borders::StyleNames()
{
    // The position in this list stands for the enum value, so a new style's name belongs at the
    // index of its value.
    static const std::vector<String> names{"None",
                                           "Outline",
                                           "Shadow From Top",
                                           "Shadow From Top Left",
                                           "Rounded Rect",
                                           "Rounded Rect Shadow Bottom Right"};
    return names;
}

void Borders::RegisterBorderStyleType(Util::PropertySerializer& registry)
{
    RegisterCaselessEnumType<BorderStyle>(registry, kBorderStyleTypeName, StyleNames());
}

}  // namespace UI
