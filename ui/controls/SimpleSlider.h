#pragma once

#include <cstdint>
#include <memory>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/Slider.h"
#include "ui/core/WindowRef.h"

namespace UI {

class DrawContext;
class Text;
struct DIBits;

// A horizontal slider of its own value between -1 and 1, bound to no parameter: a caption to its
// left (when it has one), a one-decimal readout to its right that edits the value when clicked,
// drawn from a background and a fill that grows from the centre toward the handle. Every user
// change, dragged or typed, is announced on ValueChanged. Caption and readout are siblings in the
// slider's parent and belong to the slider.
class SimpleSlider : public Slider {
public:
    static constexpr const char* kBackgroundImage = "UI/png/Slider_Center_Background.png";
    static constexpr const char* kOverlayImage = "UI/png/Slider_Center_Overlay.png";
    static constexpr const char* kTrackLeftImage = "UI/png/ScrollBar_TrackLeft.png";
    // The centre zone of the fill image, which is never drawn: columns 46 and 47.
    static constexpr unsigned int kCentreLeft = 46;
    static constexpr unsigned int kCentreRight = 47;
    static constexpr uint8_t kDisabledAlpha = 180;
    static constexpr int32_t kGap = 5;

    // [ui-thread] An empty label text makes no caption.
    SimpleSlider(Frame* frame, Window* parent, const String& name, const String& labelText);
    ~SimpleSlider() override;

    Signal<float> ValueChanged;

    float GetValue() const { return value_; }
    float GetMinimum() const { return minimum_; }
    float GetMaximum() const { return maximum_; }
    // Null without a caption.
    Text* GetLabel() const;
    Text* GetValueReadout() const;
    const std::shared_ptr<DIBits>& GetBackgroundBits() const { return background_; }
    const std::shared_ptr<DIBits>& GetOverlayBits() const { return overlay_; }

    // [ui-thread] The user moved the handle to the position.
    void OnUserPositionChanged(unsigned int position);
    // [ui-thread] The user confirmed a typed text: a number sets the value (held in range) and is
    // announced even when equal; a text that is not a number changes nothing.
    void OnTextEntered(const String& text);

    void Paint(DrawContext& dc) override;
    void OnEnabledChanged(bool enabled) override;
    void Layout() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override { return Slider::OnLeftDown(point, modifiers); }
    // The readout lies beside the slider, outside its rectangle.
    Rect GetHorizontalReadoutRect() const override { return Rect(0, -1, 0, -1); }
    Rect GetVerticalReadoutRect() const override { return Rect(0, -1, 0, -1); }

private:
    void UpdatePositionFromValue();
    void UpdateReadout();
    void PlaceCompanions();
    // Caption and readout move with the slider into its new parent and frame.
    void AdoptCompanions();

    float minimum_ = -1.0f;
    float maximum_ = 1.0f;
    float value_ = 0.0f;
    WindowRef label_;
    WindowRef readout_;
    std::shared_ptr<DIBits> background_;
    std::shared_ptr<DIBits> overlay_;
    std::shared_ptr<DIBits> trackLeft_;
    qx_signal_detail::ScopedConnection parentConnection_;
    qx_signal_detail::ScopedConnection frameConnection_;
};

}  // namespace UI
