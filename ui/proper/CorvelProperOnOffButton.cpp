/*
 * Paints a two-state button from its images or, failing those, from two cached sets of palette
 * colours, one for on and one for off. Both constructors go through AddProperties, which sets the
 * flags and size, adds the properties with their change handlers and ends by loading the colours.
 * Paint takes its colours from that cache and not from the palette, so a palette change shows once
 * OnPaletteChanged has run and the window is painted again. Caption colours set by code are kept
 * from the palette by a flag that SetCaptionColors sets and OnPaletteChanged tests.
 */
#include "ui/proper/CorvelProperOnOffButton.h"

#include <vector>

#include "ui/canvas/Canvas.h"
#include "ui/controls/MouseOverPixmapButton.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/PixelOps.h"
#include "ui/graphics/ShapeAlpha.h"

namespace UI {

CorvelProperOnOffButton::CorvelProperOnOffButton(Frame* frame, Window* parent, const String& name)
    : OnOffButton(frame, parent, name)
{
    AddProperties(String(""));
}

CorvelProperOnOffButton::CorvelProperOnOffButton(Frame* frame, Window* parent, const String& name,
                                                 const String& caption, Controller::BoolParam* param)
    : OnOffButton(frame, parent, name, param)
{
    AddProperties(caption);
}

CorvelProperOnOffButton::~CorvelProperOnOffButton() = default;

// Shared tail of both constructors. The flags are set before OnPaletteChanged at the end, which
// reads captionColorsSetByCode_ to decide whether the caption colours may be loaded.
void CorvelProperOnOffButton::AddProperties(const String& caption)
{
    drawOutline_ = true;
    drawFill_ = true;
    captionColorsSetByCode_ = false;
    drawCircle_ = false;
    showOffBitsWhenDisabled_ = false;
    if (!caption.IsEmpty())
        OnOffButton::SetCaption(caption);
    SetBounds(GetBounds().x1, GetBounds().y1, kWidth, kHeight);

    // Both are read while painting.
    AddUIntProperty(kDrawCircleRadius, "UInt", 5u);
    GetPropertyChangedSignal(kDrawCircleRadius).Connect(*this, [this] { InvalidateWhole(); });
    AddUIntProperty(kDrawCircleWidth, "UInt", 10u);
    GetPropertyChangedSignal(kDrawCircleWidth).Connect(*this, [this] { InvalidateWhole(); });
    AddBoolProperty(kShowOffBitsWhenDisabled, "Bool", false);
    GetPropertyChangedSignal(kShowOffBitsWhenDisabled).Connect(*this, [this] {
        showOffBitsWhenDisabled_ = GetBoolProperty(kShowOffBitsWhenDisabled).value_or(false);
        InvalidateWhole();
    });
    // The property below is of the type registered here, so registration comes first; without a
    // canvas there is no registry and this step is skipped.
    if (Canvas* const canvas = GetCanvas())
        RegisterButtonModeType(canvas->GetPropertyTypeRegistry());
    AddButtonModeProperty(*this, kButtonMode);
    GetPropertyChangedSignal(kButtonMode).Connect(*this, [this] {
        SetMode(GetButtonModeProperty(*this, kButtonMode).value_or(MODE_DEFAULT));
    });
    // The base's Alt-click reset of the parameter stays connected as it is.
    OnPaletteChanged();
}

void CorvelProperOnOffButton::SetCaptionColors(uint32_t onColor, uint32_t offColor)
{
    on_.caption = onColor;
    off_.caption = offColor;
    captionColorsSetByCode_ = true;
    InvalidateWhole();
}

void CorvelProperOnOffButton::OnPaletteChanged()
{
    Canvas* const canvas = GetCanvas();
    disabledAlpha_ = canvas != nullptr ? canvas->GetPaletteAlpha(kDisabledAlphaEntry).value_or(kDefaultDisabledAlpha)
                                       : kDefaultDisabledAlpha;
    // An entry the palette lacks becomes 0, whose alpha byte is 0 too, so that part is painted
    // fully transparent.
    const auto color = [this](const char* entry) { return GetPaletteColor(entry).value_or(0u); };
    if (!captionColorsSetByCode_) {
        on_.caption = color(kCaptionOnEntry);
        off_.caption = color(kCaptionOffEntry);
    }
    on_.outline = color(kOutlineOnEntry);
    off_.outline = color(kOutlineOffEntry);
    on_.fill = color(kFillOnEntry);
    off_.fill = color(kFillOffEntry);
}

void CorvelProperOnOffButton::OnEnabledChanged(bool enabled)
{
    InvalidateWhole();
    OnOffButton::OnEnabledChanged(enabled);
}

void CorvelProperOnOffButton::Paint(DrawContext& dc)
{
    const bool value = IsOn();
    const uint8_t windowAlpha = GetEffectiveAlpha();

    // Only the image follows the disabled rule; the colours below follow the value.
    const bool imageOn = value && (IsEnabled() || !showOffBitsWhenDisabled_);
    const std::shared_ptr<Image>& offImage = GetNormalImage();
    const std::shared_ptr<Image>& onImage = GetPressedImage();
    // One loaded image is enough to try the image path, but the image for the current state must
    // itself be loaded. With just an on image, an on button shows it and an off button drops to
    // the colours below.
    if (LoadedSize1x(offImage) || LoadedSize1x(onImage)) {
        const std::shared_ptr<Image>& image = imageOn ? onImage : offImage;
        if (LoadedSize1x(image)) {
            dc.DrawImage(*image, Point(0, 0), windowAlpha);
            Window::Paint(dc);
            return;
        }
    }

    const StateColors& state = value ? on_ : off_;
    uint32_t outline = state.outline;
    uint32_t fill = state.fill;
    uint32_t caption = state.caption;
    if (value && GetPulseState() != 0) {
        // Blinks between the on look and one with fill and caption traded.
        const uint32_t w = GetPulseAlpha() >= 128 ? 255u : 0u;
        outline = BlendPixelWeighted(fill, on_.outline, w, 255 - w);
        caption = BlendPixelWeighted(fill, on_.caption, w, 255 - w);
        // Must come last of the three: the outline and caption lines above still need the on fill
        // held in this variable. The weights are 255 and 0 or the reverse, so the result is one
        // look or the other and no mix.
        fill = BlendPixelWeighted(on_.caption, on_.fill, w, 255 - w);
    }

    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    // Rect edges are inclusive: at 62 x 16 the fill covers columns 1 to 60 and rows 1 to 14,
    // leaving the outer pixel to the outline at 0 to 61 and 0 to 15.
    if (drawFill_)
        dc.DrawRect(Rect(1, width - 2, 1, height - 2), DrawContext::kFill, fill, ScaleAlpha(fill >> 24, windowAlpha));
    if (drawOutline_)
        dc.DrawRect(Rect(0, width - 1, 0, height - 1), DrawContext::kFrame, outline,
                    ScaleAlpha(outline >> 24, windowAlpha));
    const uint8_t captionAlpha = ScaleAlpha(caption >> 24, windowAlpha);
    PaintCaption(dc, caption, captionAlpha);
    if (drawCircle_) {
        const auto circleWidth = static_cast<int32_t>(GetUIntProperty(kDrawCircleWidth).value_or(10u));
        const auto radius = static_cast<int>(GetUIntProperty(kDrawCircleRadius).value_or(5u));
        dc.DrawRoundRect(Rect(0, circleWidth - 1, 1, height - 2), radius, DrawContext::kFill, caption, captionAlpha);
    }
    Window::Paint(dc);
}

void CorvelProperOnOffButton::PaintCaption(DrawContext& dc, uint32_t color, uint8_t alpha)
{
    const String text = GetCaption();
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont(0) : nullptr;
    if (text.IsEmpty() || font == nullptr)
        return;
    std::vector<String> lines;
    text.Split('\n', lines);
    // With a font height of 12 the step is 14: two lines get offsets -7 and 7, three get -14, 0
    // and 14.
    const int32_t step = font->GetHeight() + 2;
    // The block of lines centred as a whole: the middle of an odd count sits at the centre.
    int32_t offset = -(static_cast<int32_t>(lines.size()) - 1) * step / 2;
    const Rect whole = GetClientRect();
    for (const String& line : lines) {
        dc.DrawTextInRect(*font, whole.Translated(Point(0, offset)), Point(0, 0), line, color, alpha, 1, 1);
        offset += step;
    }
}

}  // namespace UI
