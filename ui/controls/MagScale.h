#pragma once

#include <memory>
#include <utility>

#include "controller/Object.h"
#include "controller/ParamTypes.h"
#include "controller/Signal.h"

namespace UI {

// 20 x log10 of an amplitude; -400 below 1e-20.
double AmplitudeToDecibels(double amplitude);
// 10 ^ (dB / 20); 0 below -400 dB.
double DecibelsToAmplitude(double decibels);

// Maps decibel levels to the pixel rows of a vertical axis (row 0 at the top, the upper level) and
// back, linearly in decibels. The displayed range lives in two float parameters that controls may
// bind to. Draws nothing; the owner sets the pixel count. [ui-thread]
class MagScale : public Object {
public:
    explicit MagScale(const String& name);

    // Emitted after SetRange and whenever either level parameter changes.
    Signal<> Changed;

    virtual double PixelToValue(double pixel, bool clamp) const;
    virtual double ValueToPixel(double decibels, bool clamp) const;
    virtual double PixelToDecibels(double pixel, bool clamp) const;
    virtual double DecibelsToPixel(double decibels, bool clamp) const;
    virtual double PixelToAmplitude(double pixel, bool clamp) const;
    virtual double AmplitudeToPixel(double amplitude, bool clamp) const;

    // An upper below the lower stores the empty range (1, 0); a range narrower than 1 dB is refused.
    void SetRange(float lower, float upper);
    std::pair<float, float> GetRange() const;
    // Run by the owner after it changed the pixel count, and after every level change. The
    // conversions read the pixel count and the levels themselves.
    void UpdateRange();

    const std::shared_ptr<Controller::FloatParamMemory>& GetLowerParam() const { return lower_; }
    const std::shared_ptr<Controller::FloatParamMemory>& GetUpperParam() const { return upper_; }

    // The owner's: the axis length in pixels.
    int pixelCount = 1;

private:
    void OnLevelChanged();

    std::shared_ptr<Controller::FloatParamMemory> upper_;
    std::shared_ptr<Controller::FloatParamMemory> lower_;
    Connection upperChanged_;
    Connection lowerChanged_;
};

}  // namespace UI
