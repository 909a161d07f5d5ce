#include "ui/controls/SimpleSlider.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "ui/controls/Text.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/ImageCache.h"

namespace UI {

namespace {

// The width the slider takes when only the track end image gives it a height.
constexpr int32_t kTrackOnlyWidth = 100;

}  // namespace

SimpleSlider::SimpleSlider(Frame* frame, Window* parent, const String& name, const String& labelText)
    : Slider(frame, parent, name, 0)
{
    background_ = LoadImageBits(kBackgroundImage);
    overlay_ = LoadImageBits(kOverlayImage);
    trackLeft_ = LoadImageBits(kTrackLeftImage);
    // The base's readout would lie inside the parent's parent; this slider shows its own beside it.
    SetBoolProperty(kReadoutVisible, false);
    if (!labelText.IsEmpty()) {
        auto* label = new Text(frame, parent, String("%1 Label").Arg(name), labelText, std::nullopt, 4);
        label->SetOwnedByParent(false);
        label_ = WindowRef(label);
    }
    auto* readout = new Text(frame, parent, String("%1 Readout").Arg(name), String(""), std::nullopt, 4);
    readout->SetOwnedByParent(false);
    readout->SetEnabled(true);
    readout->GetMouseDownSignal().Connect(*this, [this] { EditReadoutInline(); });
    readout_ = WindowRef(readout);

    if (background_ && background_->width > 0 && background_->height > 0)
        SetSize(background_->width, background_->height);
    else if (trackLeft_ && trackLeft_->height > 0)
        Resize(kTrackOnlyWidth, trackLeft_->height);

    parentConnection_ = GetParentChangedSignal().Connect(*this, [this] { AdoptCompanions(); });
    frameConnection_ = GetFrameChangedSignal().Connect(*this, [this] { AdoptCompanions(); });
    UserPositionChanged.Connect(*this, [this](unsigned int position) { OnUserPositionChanged(position); });
    TextEntered.Connect(*this, [this](const String& text) { OnTextEntered(text); });

    UpdateReadout();
    PlaceCompanions();
    Slider::Layout();
}

SimpleSlider::~SimpleSlider()
{
    // The window's own teardown reports parent changes; the companions must not follow them.
    parentConnection_.Disconnect();
    frameConnection_.Disconnect();
    delete readout_.Get();
    delete label_.Get();
}

Text* SimpleSlider::GetLabel() const
{
    return static_cast<Text*>(label_.Get());
}

Text* SimpleSlider::GetValueReadout() const
{
    return static_cast<Text*>(readout_.Get());
}

void SimpleSlider::OnUserPositionChanged(unsigned int position)
{
    const unsigned int range = GetRange();
    value_ = range != 0 ? minimum_ + static_cast<float>(position) / static_cast<float>(range) * (maximum_ - minimum_)
                        : minimum_;
    ValueChanged.Emit(value_);
    UpdateReadout();
}

void SimpleSlider::OnTextEntered(const String& text)
{
    // Only the parse's failure counts: a typed "0" is the middle of the range.
    const std::optional<float> parsed = text.ToFloat();
    if (!parsed)
        return;
    const float value = std::clamp(*parsed, minimum_, maximum_);
    if (value != value_) {
        value_ = value;
        UpdatePositionFromValue();
        UpdateReadout();
    }
    ValueChanged.Emit(value);
}

void SimpleSlider::UpdatePositionFromValue()
{
    const unsigned int range = GetRange();
    long position = 0;
    if (maximum_ != minimum_)
        position = std::lround((value_ - minimum_) / (maximum_ - minimum_) * static_cast<float>(range));
    SetPosition(static_cast<unsigned int>(std::clamp<long>(position, 0, range)));
}

void SimpleSlider::UpdateReadout()
{
    String text = String::Number(static_cast<double>(value_), 1u, 'f');
    if (text == String("-0.0"))
        text = String("0.0");
    else if (text == String("-0"))
        text = String("0");
    if (Text* readout = GetValueReadout())
        readout->SetText(text);
    // The inline entry starts from the base's readout text.
    SetReadoutText(text);
    PlaceCompanions();
}

void SimpleSlider::PlaceCompanions()
{
    const Rect bounds = GetBounds();
    const int32_t height = bounds.y2 - bounds.y1 + 1;
    if (Text* label = GetLabel())
        label->SetPosition(bounds.x1 - label->GetWidth() - (kGap - 1), bounds.y1 + (height - label->GetHeight()) / 2);
    if (Text* readout = GetValueReadout())
        readout->SetPosition(bounds.x2 + kGap, bounds.y1 + (height - readout->GetHeight()) / 2);
}

void SimpleSlider::AdoptCompanions()
{
    if (IsDestroying())
        return;
    for (Window* companion : {static_cast<Window*>(GetLabel()), static_cast<Window*>(GetValueReadout())}) {
        if (companion != nullptr)
            Window::SetParent(companion, GetParent(), GetFrame());
    }
    PlaceCompanions();
}

void SimpleSlider::Layout()
{
    PlaceCompanions();
    Slider::Layout();
}

void SimpleSlider::OnEnabledChanged(bool enabled)
{
    const uint8_t alpha = enabled ? 255 : kDisabledAlpha;
    // Caption and readout are not children: they dim with the slider by hand.
    for (Window* window :
         {static_cast<Window*>(this), static_cast<Window*>(GetLabel()), static_cast<Window*>(GetValueReadout())}) {
        if (window != nullptr && window->GetSubtreeAlpha() != alpha) {
            window->SetSubtreeAlpha(alpha);
            window->InvalidateWhole();
        }
    }
}

void SimpleSlider::Paint(DrawContext& dc)
{
    const uint8_t alpha = GetEffectiveAlpha();
    if (background_ && background_->width > 0)
        dc.DrawBits(*background_, Rect(0, GetWidth() - 1, 0, GetHeight() - 1), Point(0, 0), alpha);
    if (!overlay_ || overlay_->width <= 0)
        return;
    const auto p = static_cast<int32_t>(GetPosition());
    const int32_t bottom = overlay_->height - 1;
    // The fill runs from the centre zone to the handle, on whichever side it is.
    if (p < static_cast<int32_t>(kCentreLeft))
        dc.DrawBits(*overlay_, Rect(p, kCentreLeft - 1, 0, bottom), Point(p, 0), alpha);
    else if (p > static_cast<int32_t>(kCentreRight))
        dc.DrawBits(*overlay_, Rect(kCentreRight + 1, p, 0, bottom), Point(kCentreRight + 1, 0), alpha);
}

}  // namespace UI
