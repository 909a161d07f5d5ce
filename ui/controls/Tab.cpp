#include "ui/controls/Tab.h"

#include "ui/controls/StretchableBits.h"
#include "ui/controls/Text.h"
#include "ui/core/KeyCodes.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"

namespace UI {
namespace {

constexpr uint32_t kDecorationDesignerMode = 4;

}  // namespace

Tab::Tab(Frame* frame, Window* parent, const String& name, const String& caption,
         std::optional<unsigned int> captionFont)
    : Window(frame, parent, name)
{
    const auto connect = [this](const PropertyHandle& added, void (Tab::*effect)()) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(this, effect);
    };
    connect(AddIntProperty(kCaptionXOffset, "Int", 0), &Tab::OnCaptionXOffsetChanged);
    connect(AddIntProperty(kCaptionYOffset, "Int", 0), &Tab::OnCaptionYOffsetChanged);
    connect(AddStringProperty(kCaption, "String", String()), &Tab::OnCaptionTextChanged);
    for (const char* property : {kImageActive, kImageInactive})
        connect(AddStringProperty(property, "Image", String("")), &Tab::RebuildImages);
    for (const char* property : {kImageMarginLeft, kImageMarginRight, kImageMarginTop, kImageMarginBottom})
        connect(AddUIntProperty(property, "UInt", 0), &Tab::RebuildImages);
    connect(AddUIntProperty(kCaptionFont, "UInt", 0), &Tab::OnCaptionFontChanged);
    captionX_ = GetIntProperty(kCaptionXOffset).value_or(0);
    captionY_ = GetIntProperty(kCaptionYOffset).value_or(0);

    caption_ = new Text(frame, this, "Tab Text", String(""), captionFont, kDecorationDesignerMode);
    caption_->SetPosition(captionX_, captionY_);
    SetStringProperty(kCaption, caption);
    SetDesignerMode(0);
    Tab::UpdateCaptionColor();
}

Tab::~Tab() = default;

void Tab::OnCaptionXOffsetChanged()
{
    captionX_ = GetIntProperty(kCaptionXOffset).value_or(0);
    if (caption_ != nullptr)
        caption_->SetPosition(captionX_, caption_->GetBounds().y1);
}

void Tab::OnCaptionYOffsetChanged()
{
    captionY_ = GetIntProperty(kCaptionYOffset).value_or(0);
    if (caption_ != nullptr)
        caption_->SetPosition(caption_->GetBounds().x1, captionY_);
}

void Tab::OnCaptionTextChanged()
{
    if (caption_ != nullptr)
        caption_->SetText(GetStringProperty(kCaption).value_or(String()));
    OnCaptionChanged();
}

void Tab::OnCaptionFontChanged()
{
    if (caption_ != nullptr)
        caption_->SetFont(GetUIntProperty(kCaptionFont).value_or(0));
    InvalidateWhole();
}

void Tab::RebuildImages()
{
    RebuildImage(kImageInactive, inactiveImage_);
    RebuildImage(kImageActive, activeImage_);
}

void Tab::RebuildImage(const char* property, std::shared_ptr<StretchableBits>& image)
{
    String name = GetStringProperty(property).value_or(String(""));
    if (name.IsEmpty())
        name = GetStringProperty(kImageInactive).value_or(String(""));
    if (name.IsEmpty())
        return;
    const auto margin = [this](const char* which) { return static_cast<int>(GetUIntProperty(which).value_or(0)); };
    image = std::make_shared<StretchableBits>(name, margin(kImageMarginLeft), margin(kImageMarginRight),
                                              margin(kImageMarginTop), margin(kImageMarginBottom), 1.0f);
    image->SetStretchSize(GetWidth(), GetHeight());
}

void Tab::Layout()
{
    for (const std::shared_ptr<StretchableBits>& image : {inactiveImage_, activeImage_})
        if (image)
            image->SetStretchSize(GetWidth(), GetHeight());
}

void Tab::Paint(DrawContext& dc)
{
    if (inactiveImage_) {
        const std::shared_ptr<StretchableBits>& shown = selected_ && activeImage_ ? activeImage_ : inactiveImage_;
        if (const std::shared_ptr<Image>& stretched = shown->GetStretchedImage())
            dc.DrawImage(*stretched, Point(0, 0), GetEffectiveAlpha());
    }
    Window::Paint(dc);
}

void Tab::OnEnabledChanged(bool enabled)
{
    Window::OnEnabledChanged(enabled);
    UpdateCaptionColor();
}

void Tab::OnAlphaChanged(uint8_t inheritedAlpha, int sum)
{
    Window::OnAlphaChanged(inheritedAlpha, sum);
    UpdateCaptionColor();
}

void Tab::SetSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    UpdateCaptionColor();
    InvalidateWhole();
}

void Tab::UpdateCaptionColor()
{
    if (caption_ == nullptr)
        return;
    caption_->SetColorProperty(selected_ && IsEnabled() ? kSelectedCaptionColor : kCaptionColor);
    caption_->SetAlpha(255);
}

bool Tab::OnLeftDown(const Point&, uint32_t)
{
    clicked_.Emit();
    return true;
}

bool Tab::OnKeyDown(uint32_t key, uint32_t, bool)
{
    if (key != kKeypadEnterKey)
        return false;
    clicked_.Emit();
    return true;
}

bool Tab::Click()
{
    const Point centre(GetWidth() / 2, GetHeight() / 2);
    OnLeftDown(centre, 0);
    return OnLeftUp(centre, 0);
}

}  // namespace UI
