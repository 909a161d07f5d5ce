#include "flex/PrimitiveImageView.h"

#include "flex/SkiaDrawContext.h"

namespace Brisvel::Primitive {

std::shared_ptr<ImageView> ImageView::Create(const Rect& frame)
{
    return std::make_shared<ImageView>(frame);
}

std::shared_ptr<ImageView> ImageView::CreateAndSetup(const Rect& frame)
{
    auto view = Create(frame);
    view->Setup();
    return view;
}

ImageView::ImageView(const Rect& frame) : View(frame), record_(std::make_unique<Record>())
{
    record_->owner = this;
}

ImageView::~ImageView() = default;

const std::optional<Image>& ImageView::GetImage() const
{
    return record_->image;
}

void ImageView::SetImage(const std::optional<Image>& image)
{
    record_->image = image;
    intrinsicSize_ = image ? Size{image->nominalWidth, image->nominalHeight} : Size{};
    MarkMeasuredNodeDirty(*this);
    if (const std::shared_ptr<View> parent = GetParent().lock())
        parent->SetNeedsLayout();
    // An image of the same size changes no frame, so no layout would repaint it.
    Invalidate();
}

void ImageView::Draw(const Rect& bounds, DrawContext& context)
{
    if (auto* const state = dynamic_cast<Quendle::DrawContext*>(&context))
        state->antiAlias = true;
    const std::optional<Image>& image = record_->image;
    if (!image)
        return;
    if (image->centerInsets) {
        context.DrawImage(*image, Rect{0.0f, 0.0f, image->nominalWidth, image->nominalHeight}, bounds);
        return;
    }
    // Centred at its natural size; a larger image overhangs both sides alike.
    context.DrawImage(
        *image, Point{(bounds.width - image->nominalWidth) * 0.5f, (bounds.height - image->nominalHeight) * 0.5f});
}

}  // namespace Brisvel::Primitive
