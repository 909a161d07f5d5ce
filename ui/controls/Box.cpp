/*
 * Draws two decoration windows, a rectangle that can swallow mouse input and a line, both coloured
 * from a property or a palette entry. The box's constructor registers named properties and
 * connects their change signals to handlers that copy each value into a member, and painting and
 * mouse handling then read those members. Painting either draws the rectangle directly or passes
 * custom colours to a drawing function, and ends in Window::Paint both ways. A palette change
 * looks the stored entry name up again and overwrites colour and alpha.
 */
#include "ui/controls/Box.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/graphics/DrawContext.h"

namespace UI {

namespace {

constexpr const char* kCornerRadius = "Rounded Corner Radius";
constexpr const char* kBlockMouseClicks = "Block Mouse Clicks";
constexpr const char* kBlockMouseWheel = "Block Mouse Wheel";
// What the design tools keep for decorations; every other window keeps the core's default.
constexpr uint32_t kDecorationDesignerMode = 4;
constexpr int32_t kDefaultExtent = 100;

// Colours are laid out with alpha on top, so 0x80FF0000 gives 0x80, or 128.
uint8_t TopByte(uint32_t color)
{
    return static_cast<uint8_t>(color >> 24);
}

}  // namespace

Box::Box(Frame* frame, Window* parent, const String& name, int outlineOnly, checked_value<unsigned int> color,
         checked_value<Rect> bounds, std::optional<String> paletteName)
    : Window(frame, parent, name), filled_(outlineOnly == 0), paletteName_(std::move(paletteName))
{
    SetDesignerMode(kDecorationDesignerMode);
    if (const std::optional<uint32_t> entry = ResolvePaletteColor(paletteName_)) {
        SetColorProperty(*entry);
        // Painting passes colour and alpha to the draw context separately, so the top byte has to
        // be stored as the window's alpha too.
        SetAlpha(TopByte(*entry));
    } else if (color.IsValid()) {
        SetColorProperty(color.Get());
        SetAlpha(TopByte(color.Get()));
    }
    SetEnabled(true);
    if (bounds.IsValid())
        SetBounds(bounds.Get());
    else
        SetBounds(GetBounds().x1, GetBounds().y1, kDefaultExtent, kDefaultExtent);

    const auto connect = [this](const PropertyHandle& added, void (Box::*effect)()) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(this, effect);
    };
    connect(AddTypedProperty(kCornerRadius, "Checked UInt", checked_value<unsigned int>()),
            &Box::OnCornerRadiusChanged);
    connect(AddBoolProperty(kBlockMouseClicks, "Bool", false), &Box::OnBlockMouseClicksChanged);
    connect(AddBoolProperty(kBlockMouseWheel, "Bool", false), &Box::OnBlockMouseWheelChanged);
    // A style sheet may have given other values than the defaults.
    cornerRadius_ = GetCheckedUIntProperty(kCornerRadius).value_or(checked_value<unsigned int>());
    blockWheel_ = GetBoolProperty(kBlockMouseWheel).value_or(false);
    // Goes through the handler, not a plain assignment, because the base window must also be told
    // through SetBlocksMouseClicks.
    OnBlockMouseClicksChanged();
}

// A missing or unset value leaves cornerRadius_ unset, which Paint takes as square corners.
void Box::OnCornerRadiusChanged()
{
    cornerRadius_ = GetCheckedUIntProperty(kCornerRadius).value_or(checked_value<unsigned int>());
    InvalidateWhole();
}

void Box::OnBlockMouseClicksChanged()
{
    blockClicks_ = GetBoolProperty(kBlockMouseClicks).value_or(false);
    SetBlocksMouseClicks(blockClicks_);
}

void Box::OnBlockMouseWheelChanged()
{
    blockWheel_ = GetBoolProperty(kBlockMouseWheel).value_or(false);
}

void Box::SetPlainDrawing(bool plain)
{
    plainDrawing_ = plain;
    InvalidateWhole();
}

Rect Box::GetPaintRect() const
{
    // Rect takes x1, x2, y1, y2 with inclusive ends, so a 100 x 20 box gives 0..99 and 0..19.
    Rect rect(0, GetWidth() - 1, 0, GetHeight() - 1);
    if (!drawingArea_.IsValid())
        return rect;
    const Point by = GetParent() != nullptr ? GetParent()->GetFramePosition() : Point();
    const Rect area = drawingArea_.Get().Translated(by);
    rect.x1 = std::max(area.x1, 0);
    rect.y1 = std::max(area.y1, 0);
    // The lower bound x1 - 1 makes an area outside the box empty instead of negative: x1 = 120 in
    // a 100-wide box gives x2 = 119, a width of 0.
    rect.x2 = std::max(std::min(area.x2, GetWidth() - 1), rect.x1 - 1);
    rect.y2 = std::max(std::min(area.y2, GetHeight() - 1), rect.y1 - 1);
    return rect;
}

void Box::Paint(DrawContext& dc)
{
    const Rect rect = GetPaintRect();
    if (plainDrawing_) {
        const int mode = filled_ ? DrawContext::kFill : DrawContext::kFrame;
        if (cornerRadius_.IsValid())
            dc.DrawRoundRect(rect, static_cast<int>(cornerRadius_.Get()), mode, GetCachedColor(), GetEffectiveAlpha());
        else
            dc.DrawRect(rect, mode, GetCachedColor(), GetEffectiveAlpha());
    } else if (customDrawing_) {
        // Brightness is applied at each paint and the stored colours stay as set. An unset colour
        // comes back unset, so its layer is skipped.
        const auto adjusted = [this](checked_value<unsigned int> color) {
            return brightness_ ? AdjustBrightness(color, *brightness_) : color;
        };
        if (const checked_value<unsigned int> fill = adjusted(customFillColor_); fill.IsValid())
            customDrawing_(dc, rect, fill.Get(), true);
        if (const checked_value<unsigned int> border = adjusted(customBorderColor_); border.IsValid()) {
            // Each pass moves in by one pixel: thickness 2 on 0..99 frames 0..99, then 1..98. The
            // default thickness of 0 draws no border even when a colour is set.
            for (int i = 0; i < customBorderThickness_; ++i)
                customDrawing_(dc, Rect(rect.x1 + i, rect.x2 - i, rect.y1 + i, rect.y2 - i), border.Get(), false);
        }
    }
    Window::Paint(dc);
}

void Box::OnColorChanged()
{
    // A box that draws itself shows its colour through its own background property.
    if (plainDrawing_)
        return;
    const uint32_t color = GetCachedColor();
    // The property may be held as a checked or a plain unsigned int. The second form is tried when
    // the first call reports false.
    if (!ReplaceTypedProperty("Background Color", checked_value<unsigned int>(color)))
        ReplaceTypedProperty("Background Color", static_cast<unsigned int>(color));
}

// Without a matching entry the present colour and alpha stay, so switching to a palette that lacks
// the name does not reset the box.
void Box::ApplyPaletteColor()
{
    if (const std::optional<uint32_t> entry = ResolvePaletteColor(paletteName_)) {
        SetColorProperty(*entry);
        SetAlpha(TopByte(*entry));
    }
}

void Box::OnPaletteChanged()
{
    ApplyPaletteColor();
}

// The button and move handlers all answer with blockClicks_, whatever the position or modifiers;
// the wheel has its own flag.
bool Box::OnLeftDown(const Point&, uint32_t)
{
    return blockClicks_;
}

bool Box::OnLeftUp(const Point&, uint32_t)
{
    return blockClicks_;
}

bool Box::OnRightDown(const Point&, uint32_t)
{
    return blockClicks_;
}

bool Box::OnRightUp(const Point&, uint32_t)
{
    return blockClicks_;
}

bool Box::OnMouseMove(const Point&, uint32_t)
{
    return blockClicks_;
}

bool Box::OnMouseWheel(const Point&, float, float, uint32_t)
{
    return blockWheel_;
}

checked_value<unsigned int> Box::AdjustBrightness(checked_value<unsigned int> color, float brightness)
{
    if (!color.IsValid())
        return color;
    // Brightness 0 gives exponent 1 and changes nothing. A channel of 128 becomes 169 at 100
    // (exponent 0.6) and 97 at -100 (exponent 1.4), while 0 and 255 stay put.
    const double gamma = 1.4 - 0.8 * (static_cast<double>(brightness) + 100.0) / 200.0;
    const uint32_t value = color.Get();
    uint32_t result = value & 0xFF000000u;
    for (const int shift : {16, 8, 0}) {
        const double channel = static_cast<double>((value >> shift) & 0xFFu) / 255.0;
        const auto adjusted = static_cast<uint32_t>(std::round(255.0 * std::pow(channel, gamma)));
        // The cap keeps a channel within its eight bits, so that it cannot spill into its
        // neighbour.
        result |= std::min(adjusted, 255u) << shift;
    }
    return checked_value<unsigned int>(result);
}

Line::Line(Frame* frame, Window* parent, const String& name, checked_value<Rect> bounds,
           checked_value<unsigned int> color, std::optional<String> paletteName)
    : Window(frame, parent, name), paletteName_(std::move(paletteName))
{
    SetDesignerMode(kDecorationDesignerMode);
    SetEnabled(false);
    if (color.IsValid())
        SetColorProperty(color.Get());
    // Runs after the colour argument has been applied, so that an existing palette entry overrides
    // it.
    ApplyPaletteColor();
    if (bounds.IsValid())
        SetBounds(bounds.Get());
    else
        SetBounds(0, 0, kDefaultExtent, kDefaultExtent);
}

void Line::ApplyPaletteColor()
{
    if (const std::optional<uint32_t> entry = ResolvePaletteColor(paletteName_)) {
        SetColorProperty(*entry);
        SetAlpha(TopByte(*entry));
    }
}

void Line::OnPaletteChanged()
{
    ApplyPaletteColor();
}

void Line::Paint(DrawContext& dc)
{
    // An empty window would otherwise give an end point of -1.
    if (GetWidth() > 0 && GetHeight() > 0)
        dc.DrawLine(0, 0, GetWidth() - 1, GetHeight() - 1, GetCachedColor(), false, GetEffectiveAlpha());
    Window::Paint(dc);
}

}  // namespace UI
