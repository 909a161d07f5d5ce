/*
 * Draws a tab button from two stretched pictures, choosing one by the selection state at each
 * paint, with the caption on top. The constructor sizes the pictures from the measured caption and
 * then the window from the picture; afterwards Layout makes the pictures follow the window. The
 * caption's colour is looked up once, at construction.
 */
#include "views/options/PelluxOptionsTab.h"

#include "ui/controls/StretchableBits.h"
#include "ui/controls/Text.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"

namespace UI {

PelluxOptionsTab::PelluxOptionsTab(Frame* frame, Window* parent, const String& name, const String& caption)
    : Tab(frame, parent, name, caption)
{
    selectedImage_ =
        std::make_shared<StretchableBits>(String(kSelectedImage), kEdgeLeft, kEdgeRight, kEdgeTop, kEdgeBottom, 1.0f);
    unselectedImage_ =
        std::make_shared<StretchableBits>(String(kUnselectedImage), kEdgeLeft, kEdgeRight, kEdgeTop, kEdgeBottom, 1.0f);
    Text* text = GetCaption();
    text->SetPosition(kCaptionOrigin.x, kCaptionOrigin.y);
    // The left margin counts twice to leave the same on the right: a 60 wide text starting at 10
    // gives 80.
    const int32_t width = text->MeasureText(text->GetText()) + 2 * text->GetBounds().x1;
    selectedImage_->SetStretchWidth(width);
    unselectedImage_->SetStretchWidth(width);
    if (selectedImage_->GetStretchedImage())
        Resize(selectedImage_->GetStretchedSize1x().width, GetHeight());
    captionColor_ = GetPaletteColor(String(kCaptionColorEntry)).value_or(0u);
    UpdateCaptionColor();
}

PelluxOptionsTab::~PelluxOptionsTab() = default;

void PelluxOptionsTab::Paint(DrawContext& dc)
{
    const std::shared_ptr<StretchableBits>& shown = IsSelected() ? selectedImage_ : unselectedImage_;
    if (shown)
        if (const std::shared_ptr<Image>& stretched = shown->GetStretchedImage())
            dc.DrawImage(*stretched, Point(0, 0), GetEffectiveAlpha());
    // Comes after the picture, which would otherwise cover what the base class paints.
    Window::Paint(dc);
}

void PelluxOptionsTab::Layout()
{
    for (const std::shared_ptr<StretchableBits>& image : {selectedImage_, unselectedImage_})
        if (image)
            image->SetStretchSize(GetWidth(), GetHeight());
}

void PelluxOptionsTab::UpdateCaptionColor()
{
    Text* text = GetCaption();
    if (text == nullptr)
        return;
    text->SetColorProperty(captionColor_);
    // The colour's top byte is its alpha: 0x80FFFFFF gives 128.
    text->SetAlpha(static_cast<uint8_t>(captionColor_ >> 24));
    InvalidateWhole();
}

}  // namespace UI
