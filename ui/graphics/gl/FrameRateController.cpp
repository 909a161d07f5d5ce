/*
 * Steers a production rate by a smoothed queue fill and turns elapsed time into due frames. The
 * controller needs Init first, then one Update per displayed frame, which feeds the smoother and
 * maps its value through two ramps to a rate. The clock takes a rate as an argument and shares no
 * state with the controller.
 */
#include "ui/graphics/gl/FrameRateController.h"

#include <cmath>

namespace Lumavane {

template <typename T>
void RunningExp<T>::Init(T timeConstant, T factor, T value)
{
    timeConstant_ = timeConstant;
    initial_ = value;
    current_ = value;
    coefficient_ =
        timeConstant > 0 ? static_cast<T>(1.0 - std::exp(-1.0 / (double{timeConstant} * double{factor}))) : T{1};
}

template class RunningExp<float>;

namespace {

// 0 at or below start, 1 at or above end, linear between.
float Ramp(float value, float start, float end)
{
    if (value <= start)
        return 0.0f;
    if (value >= end)
        return 1.0f;
    // Reached only with start < value < end, so the divisor is positive even when a zero target
    // makes both bounds 0.
    return (value - start) / (end - start);
}

}  // namespace

void FrameRateController::Init(float baseRate, float depthFraction)
{
    baseRate_ = baseRate;
    depthFraction_ = depthFraction;
    smoother_.Init(240.0f, 1.0f, depthFraction * baseRate);
    output_ = baseRate;
    samples_ = 0;
}

float FrameRateController::Update(uint32_t queuedFrames)
{
    if (samples_ <= 60) {
        ++samples_;
        return output_;
    }
    const float fill = smoother_.Update(static_cast<float>(queuedFrames));
    const float target = baseRate_ * depthFraction_;
    const float lower = Ramp(fill, parameters_.lowerStart * target, parameters_.lowerEnd * target);
    const float upper = Ramp(fill, parameters_.upperStart * target, parameters_.upperEnd * target);
    const float gain = parameters_.positive ? parameters_.gain : -parameters_.gain;
    // With base rate 60, target 3 and positive gain 0.2, a fill of 0 gives 72, 1.5 to 3.6 gives
    // 60, and 4.5 or more gives 48.
    output_ = baseRate_ * ((1.0f - gain * upper) + (1.0f - lower) * gain);
    ++samples_;
    return output_;
}

void FrameRateController::Reset()
{
    smoother_.Reset();
    output_ = baseRate_;
    samples_ = 0;
}

uint32_t FrameClock::Advance(double now, float rate, uint32_t maxFrames)
{
    uint32_t frames = 0;
    if (started_ && rate > 0.0f) {
        const double period = 1.0 / double{rate};
        carry_ += now - last_;
        while (carry_ >= period && frames < maxFrames) {
            carry_ -= period;
            ++frames;
        }
        // What is still due after the most a tick may make is dropped: less than one period stays.
        if (carry_ >= period)
            carry_ = std::fmod(carry_, period);
    }
    // Taken over without a positive rate too, so that time is not counted later.
    last_ = now;
    started_ = true;
    return frames;
}

}  // namespace Lumavane
