#include "ui/controls/SimpleBannerBG.h"

#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/ImageCache.h"

namespace UI {

SimpleBannerBG::SimpleBannerBG(Frame* frame, Window* parent, const String& name, std::optional<uint32_t> color,
                               std::optional<String> imageName)
    : Window(frame, parent, name)
{
    SetDesignerMode(3);
    if (color)
        SetColorProperty(*color);
    if (Signal<>* signal = GetAddedPropertySignal(AddStringProperty(kImage, "Image", String(""))))
        signal->Connect(*this, [this] { OnImageChanged(); });
    if (imageName)
        SetStringProperty(kImage, *imageName);
}

SimpleBannerBG::~SimpleBannerBG() = default;

void SimpleBannerBG::OnImageChanged()
{
    // Always the plain file: the banner draws its 1x pixels at every display scale.
    bits_ = LoadImageBits(GetStringProperty(kImage).value_or(String("")));
    InvalidateWhole();
}

void SimpleBannerBG::Paint(DrawContext& dc)
{
    const uint8_t alpha = GetEffectiveAlpha();
    // The fill is opaque whatever the colour's own alpha: "000000.00" paints black.
    dc.FillRect(Rect(0, GetWidth() - 1, 0, GetHeight() - 1), DrawContext::kFill, GetColor() | 0xFF000000u, alpha);
    if (bits_ && bits_->width > 0 && bits_->height > 0)
        dc.DrawBits(*bits_, Rect(0, bits_->width - 1, 0, bits_->height - 1), Point(0, 0), alpha);
    Window::Paint(dc);
}

}  // namespace UI
