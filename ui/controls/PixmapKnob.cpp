#include "ui/controls/PixmapKnob.h"

#include <algorithm>

#include "ui/core/WindowAnimator.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"

namespace UI {

PixmapKnob::PixmapKnob(Frame* frame, Window* parent, const String& name) : Knob(frame, parent, name, String(""))
{
    AddStyleClass("PixmapKnob");
    if (Signal<>* signal = GetAddedPropertySignal(AddStringProperty(kFilmstripImage, "Image", String()))) {
        signal->Connect(*this, [this] {
            const String image = GetStringProperty(kFilmstripImage).value_or(String());
            filmstrip_ = Image::Create(image);
            UpdateFrameCount();
            InvalidateWhole();
        });
    }
    if (Signal<>* signal = GetAddedPropertySignal(AddTypedProperty(kFilmstripFrameSize, "Size", Size(0, 0)))) {
        signal->Connect(*this, [this] {
            frameSize_ = GetTypedProperty<Size>(kFilmstripFrameSize).value_or(Size(-1, -1));
            UpdateFrameCount();
            InvalidateWhole();
        });
    }
}

PixmapKnob::~PixmapKnob() = default;

void PixmapKnob::UpdateFrameCount()
{
    frameCount_ = 0;
    if (!filmstrip_ || frameSize_.height <= 0)
        return;
    // A missing strip reports a height of -1: no frames.
    frameCount_ = std::max(0, filmstrip_->GetSize1x().height / frameSize_.height);
}

std::optional<int> PixmapKnob::GetFrameIndex() const
{
    if (!filmstrip_ || frameCount_ <= 0 || frameSize_.width <= 0)
        return std::nullopt;
    const int index = LinearMap<int>(position_, minimumPosition_, maximumPosition_, 0, frameCount_ - 1);
    return std::clamp(index, 0, frameCount_ - 1);
}

void PixmapKnob::Paint(DrawContext& dc)
{
    if (const std::optional<int> index = GetFrameIndex()) {
        const int32_t top = frameSize_.height * *index;
        dc.DrawImagePart(*filmstrip_, Rect(0, frameSize_.width - 1, top, top + frameSize_.height - 1), Point(0, 0),
                         GetEffectiveAlpha());
    }
    // The knob's own drawing is replaced; its texts stay.
    Window::Paint(dc);
}

}  // namespace UI
