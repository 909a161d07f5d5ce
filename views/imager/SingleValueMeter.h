#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/ValueScale.h"
#include "dsp/meter/PhaseMeterResults.h"
#include "ui/core/Window.h"
#include "views/meters/MeterUI.h"

namespace UI {

class Box;
class Text;

// One number of a meter element shown as a bar from a start value, or as a tick, along a track,
// with an optional readout under it. It draws nothing itself: it places and colours a track, a
// value fill and a centre line (its children, bottom to top) and a readout text, which sits in the
// meter's parent when there is one so that it can lie outside the meter. Bound by the key path of
// its "Single Value Result Delegate" property or by the provider given at construction.
// [ui-thread] throughout.
class SingleValueMeter : public Window, public MeterUI<DSP::Meter::SingleValueResult> {
public:
    using Formatter = std::function<String(float)>;
    static constexpr const char* kResultName = "Single Value";
    static constexpr const char* kMeterScaleTypeName = "Meter Scale";

    SingleValueMeter(Frame* frame, Window* parent, const String& name,
                     DSP::Meter::MeterResultProvider<DSP::Meter::SingleValueResult>* provider = nullptr,
                     Formatter formatter = Formatter());
    ~SingleValueMeter() override;

    String GetTypeName() const override { return "Single Value Meter"; }
    void Layout() override;
    void OnNewResults(Batch& batch, MeterResultTag tag) override;

    // Inactive, results are ignored (the value freezes) and the value fill is hidden.
    void SetActiveLook(bool active);
    void SetVerticalOrientation(bool vertical);

    float GetValue() const { return value_; }
    bool IsActive() const { return active_; }
    // Null once a parent that holds the readout has destroyed it.
    Text* GetReadout() const;
    Box* GetTrack() const { return track_; }
    Box* GetValueFill() const { return valueFill_; }
    Box* GetCenterLine() const { return centerLine_; }

private:
    void RegisterProperties();
    void UpdateReadoutText();
    void PlaceValueFill();
    void PlaceCenterLine();
    void PlaceReadout();
    // Position of v along [lo, hi] of the axis on the meter's scale.
    int32_t ScalePosition(float v, int32_t lo, int32_t hi, int32_t length) const;
    int32_t AxisLength() const { return vertical_ ? GetHeight() : GetWidth(); }
    int32_t CrossLength() const { return vertical_ ? GetWidth() : GetHeight(); }
    void ShowTrack();

    float value_ = 0.0f;
    float startValue_ = 0.0f;
    Text* readout_ = nullptr;
    int32_t readoutXOffset_ = 0;
    int32_t readoutYOffset_ = 0;
    bool vertical_ = true;
    bool barMode_ = true;
    value_range<float> range_{0.0f, 1.0f};
    uint32_t trackColor_ = 0xFFFFAA00u;
    uint32_t tickColor_ = 0xFFFFAA00u;
    uint32_t centerLineColor_ = 0xFFFFFFFFu;
    uint32_t trackAlpha_ = 255;
    uint32_t trackAlphaInactive_ = 255;
    uint32_t centerLineAlpha_ = 255;
    uint32_t borderThickness_ = 1;
    std::optional<uint32_t> tickAlphaInactive_;
    bool drawTrack_ = true;
    bool active_ = true;
    Formatter formatter_;
    SliderScaleType scale_ = SliderScaleType::Linear;
    Box* track_ = nullptr;
    Box* valueFill_ = nullptr;
    Box* centerLine_ = nullptr;
    // A readout moved to the parent belongs to the parent; this tells whether it is still there.
    WindowRef readoutRef_;
};

}  // namespace UI
