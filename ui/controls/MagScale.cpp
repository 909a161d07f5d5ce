/*
 * Converts between pixel rows, decibels and linear amplitudes for a vertical axis. The amplitude
 * conversions go through decibels, and both directions read pixelCount and the two level
 * parameters on each call, so nothing is cached. A level change or an accepted SetRange ends in
 * Changed.
 */
#include "ui/controls/MagScale.h"

#include <cmath>

#include "ui/controls/AxisRange.h"

namespace UI {
namespace {

// The ends of the range lie just under half a pixel beyond the outer rows, so rounding still gives
// rows 0 and last. With 101 rows and -120 to 0 dB, -120 maps to 100.4999, -60 to 50 and 0 to
// -0.4999.
constexpr double kPositionInset = 0.4999;
constexpr double kPositionSpan = 0.9998;

}  // namespace

double AmplitudeToDecibels(double amplitude)
{
    // The factor is 20 / ln 10. The floor keeps zero and negative amplitudes away from the
    // logarithm and meets the curve at 1e-20.
    return amplitude < 1e-20 ? -400.0 : 8.685889638065037 * std::log(amplitude);
}

double DecibelsToAmplitude(double decibels)
{
    return decibels < -400.0 ? 0.0 : std::exp(decibels * 0.11512925464970228);
}

MagScale::MagScale(const String& name)
    : Object(name), upper_(std::make_shared<Controller::FloatParamMemory>(0.0f, value_range<float>(-400.0f, 100.0f))),
      lower_(std::make_shared<Controller::FloatParamMemory>(-120.0f, value_range<float>(-400.0f, 100.0f)))
{
    upperChanged_ = upper_->GetSignal().Connect(*this, [this] { OnLevelChanged(); });
    lowerChanged_ = lower_->GetSignal().Connect(*this, [this] { OnLevelChanged(); });
    UpdateRange();
}

void MagScale::OnLevelChanged()
{
    UpdateRange();
    Changed.Emit();
}

void MagScale::UpdateRange()
{
}

double MagScale::PixelToValue(double pixel, bool clamp) const
{
    return PixelToDecibels(pixel, clamp);
}

double MagScale::ValueToPixel(double decibels, bool clamp) const
{
    return DecibelsToPixel(decibels, clamp);
}

double MagScale::PixelToDecibels(double pixel, bool clamp) const
{
    const auto [lo, hi] = GetRange();
    const int last = pixelCount - 1;
    // Needs a pixelCount of at least 1; with 1, last is 0 and the divisor is still 0.9998.
    const double v = lo - (pixel - (last + kPositionInset)) / (last + kPositionSpan) * (hi - lo);
    if (clamp) {
        if (v < lo)
            return lo;
        if (v > hi)
            return hi;
    }
    return v;
}

double MagScale::DecibelsToPixel(double decibels, bool clamp) const
{
    const auto [lo, hi] = GetRange();
    const int last = pixelCount - 1;
    // A range of zero width would divide by zero; every level then gets the bottom end.
    if (hi == lo)
        return last + kPositionInset;
    const double y = (last + kPositionInset) - (decibels - lo) / (hi - lo) * (last + kPositionSpan);
    if (clamp) {
        if (y < 0.0)
            return 0.0;
        if (y > last)
            return last;
    }
    return y;
}

double MagScale::PixelToAmplitude(double pixel, bool clamp) const
{
    return DecibelsToAmplitude(PixelToDecibels(pixel, clamp));
}

double MagScale::AmplitudeToPixel(double amplitude, bool clamp) const
{
    return DecibelsToPixel(AmplitudeToDecibels(amplitude), clamp);
}

void MagScale::SetRange(float lower, float upper)
{
    if (!StoreAxisRange(*lower_, lowerChanged_, *upper_, upperChanged_, lower, upper))
        return;
    UpdateRange();
    Changed.Emit();
}

std::pair<float, float> MagScale::GetRange() const
{
    return {lower_->GetValue(), upper_->GetValue()};
}

}  // namespace UI
