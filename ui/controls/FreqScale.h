#pragma once

#include <memory>
#include <utility>

#include "controller/Object.h"
#include "controller/ParamTypes.h"
#include "controller/Signal.h"
#include "controller/ValueRange.h"

namespace UI {

// Maps frequencies in hertz to the pixel columns of a horizontal axis and back, under one of six
// warps (0 linear, 1 mel, 2 Bark, 3 ln(f + 100), 4 ln(f + 20), 5 ln f). The visible range lives in
// two float parameters that controls may bind to. Draws nothing; the owner sets step and extent.
// [ui-thread]
class FreqScale : public Object {
public:
    FreqScale(const String& name, bool reversed);

    // Emitted after a range or scale-type change and whenever either range parameter changes.
    Signal<> Changed;
    // Re-emits every emission of Changed.
    Signal<> ChangedForwarded;
    Signal<> ScaleTypeChanged;

    // A type above 5, or the current one, changes nothing.
    void SetScaleType(int type);
    int GetScaleType() const { return scaleType_; }
    // The value range of both parameters (lower first); emits nothing itself.
    void SetFrequencyLimits(value_range<float> limits);
    // An upper below the lower stores the empty range (1, 0); a range narrower than 1 Hz is refused.
    void SetRange(float lower, float upper);
    std::pair<float, float> GetRange() const;

    double PositionToFrequency(double position) const;
    // Fractional pixel, unclamped.
    double FrequencyToPosition(double frequency) const;
    // (pixel, inside); with clamp the pixel is kept on the axis and inside is true.
    std::pair<int, bool> FrequencyToPixel(double frequency, bool clamp) const;

    const std::shared_ptr<Controller::FloatParamMemory>& GetLowerParam() const { return lower_; }
    const std::shared_ptr<Controller::FloatParamMemory>& GetUpperParam() const { return upper_; }
    bool IsReversed() const { return reversed_; }

    // The owner's: step between pixels (0 at construction) and the axis length in pixels (1).
    int step = 0;
    int extent = 1;

private:
    int LastPixel() const;
    double Warp(double frequency) const;
    // Re-reads the range and its warped ends after every change of range or type.
    void UpdateWarpedRange();
    void OnParamChanged();

    bool reversed_;
    int scaleType_ = 1;
    std::shared_ptr<Controller::FloatParamMemory> upper_;
    std::shared_ptr<Controller::FloatParamMemory> lower_;
    Connection upperChanged_;
    Connection lowerChanged_;
    double lowerValue_ = 1.0;
    double upperValue_ = 0.0;
    double warpedLower_ = 0.0;
    double warpedUpper_ = 0.0;
    // The last pixel index for the step and extent it was computed from.
    mutable int lastForStep_ = 0;
    mutable int lastForExtent_ = 1;
    mutable int last_ = -1;
};

}  // namespace UI
