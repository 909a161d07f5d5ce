#include "ui/controls/FreqScale.h"

#include <cmath>

#include "ui/controls/AxisRange.h"

namespace UI {
namespace {

constexpr double kPositionInset = 0.4999;
constexpr double kPositionSpan = 0.9998;

// Natural logarithm that answers -1e35 next to zero instead of -inf.
double GuardedLog(double x)
{
    return (x > -1e-36 && x < 1e-36) ? -1e35 : std::log(x);
}

double Unwarp(int type, double s)
{
    switch (type) {
    case 0:
        return s;
    case 1:
        return 700.0 * (std::exp(s / 1127.01048) - 1.0);
    case 2:
        return 300.0 * (std::exp(s / 6.0) - std::exp(-s / 6.0));
    case 3:
        return std::exp(s) - 100.0;
    case 4:
        return std::exp(s) - 20.0;
    case 5:
        return std::exp(s);
    default:
        return 0.0;
    }
}

}  // namespace

FreqScale::FreqScale(const String& name, bool reversed)
    : Object(name), reversed_(reversed),
      upper_(std::make_shared<Controller::FloatParamMemory>(0.0f, value_range<float>(0.0f, 20000.0f))),
      lower_(std::make_shared<Controller::FloatParamMemory>(1.0f, value_range<float>(0.0f, 20000.0f)))
{
    upper_->SetDefault(20000.0f);
    lower_->SetDefault(20.0f);
    upperChanged_ = upper_->GetSignal().Connect(*this, [this] { OnParamChanged(); });
    lowerChanged_ = lower_->GetSignal().Connect(*this, [this] { OnParamChanged(); });
    Changed.ConnectToSignal(ChangedForwarded);
    UpdateWarpedRange();
}

void FreqScale::OnParamChanged()
{
    UpdateWarpedRange();
    Changed.Emit();
}

void FreqScale::UpdateWarpedRange()
{
    lowerValue_ = lower_->GetValue();
    upperValue_ = upper_->GetValue();
    warpedLower_ = Warp(lowerValue_);
    warpedUpper_ = Warp(upperValue_);
}

void FreqScale::SetScaleType(int type)
{
    if (type > 5 || type == scaleType_)
        return;
    scaleType_ = type;
    UpdateWarpedRange();
    Changed.Emit();
    ScaleTypeChanged.Emit();
}

void FreqScale::SetFrequencyLimits(value_range<float> limits)
{
    lower_->SetRange(limits);
    upper_->SetRange(limits);
}

void FreqScale::SetRange(float lower, float upper)
{
    if (!StoreAxisRange(*lower_, lowerChanged_, *upper_, upperChanged_, lower, upper))
        return;
    UpdateWarpedRange();
    Changed.Emit();
}

std::pair<float, float> FreqScale::GetRange() const
{
    return {lower_->GetValue(), upper_->GetValue()};
}

int FreqScale::LastPixel() const
{
    // The owner writes step and extent directly; the division runs only when either changed.
    if (step != lastForStep_ || extent != lastForExtent_) {
        lastForStep_ = step;
        lastForExtent_ = extent;
        last_ = step != 0 ? (extent - step + 1) / step - 1 : -1;
    }
    return last_;
}

double FreqScale::Warp(double f) const
{
    switch (scaleType_) {
    case 0:
        return f;
    case 1:
        return 1127.01048 * GuardedLog(1.0 + f / 700.0);
    case 2: {
        const double r = f / 600.0;
        return 6.0 * GuardedLog(r + std::sqrt(r * r + 1.0));
    }
    case 3:
        return GuardedLog(f + 100.0);
    case 4:
        return GuardedLog(f + 20.0);
    case 5:
        return GuardedLog(f);
    default:
        return 0.0;
    }
}

double FreqScale::PositionToFrequency(double position) const
{
    const double lo = lowerValue_;
    const double hi = upperValue_;
    double f = 0.0;
    if (scaleType_ >= 0 && scaleType_ <= 5) {
        const double t = (position + kPositionInset) / (LastPixel() + kPositionSpan);
        f = Unwarp(scaleType_, warpedLower_ + t * (warpedUpper_ - warpedLower_));
    }
    if (f < lo)
        return lo;
    if (f > hi)
        return hi;
    return f;
}

double FreqScale::FrequencyToPosition(double frequency) const
{
    if (scaleType_ < 0 || scaleType_ > 5)
        return 0.0;
    const double sLo = warpedLower_;
    const double sHi = warpedUpper_;
    if (sLo == sHi)
        return -kPositionInset;
    return (Warp(frequency) - sLo) / (sHi - sLo) * (LastPixel() + kPositionSpan) - kPositionInset;
}

std::pair<int, bool> FreqScale::FrequencyToPixel(double frequency, bool clamp) const
{
    const int last = LastPixel();
    double x = FrequencyToPosition(frequency);
    const int first = step != 0 ? 0 : 1;
    const int lastShown = step != 0 ? last : 0;
    bool inside = false;
    if (clamp) {
        // A frequency that maps to no position (below zero on a logarithmic warp) sits at the start.
        if (std::isnan(x) || x < first)
            x = first;
        else if (x > lastShown)
            x = lastShown;
        inside = true;
    } else if (x >= static_cast<float>(first - 0.5f) && x <= static_cast<float>(lastShown + 0.5f)) {
        inside = true;
    } else {
        // Outside, and not a number: far before the start, so that nothing is drawn for it.
        if (std::isnan(x) || x < -1e9)
            x = -1e9;
        else if (x > 1e9)
            x = 1e9;
    }
    const int r = static_cast<int>(x >= 0.0 ? x + 0.5 : x - 0.5);
    if (reversed_)
        return {(step != 0 ? last : 0) - r, inside};
    return {step == 0 ? r + 1 : r, inside};
}

}  // namespace UI
