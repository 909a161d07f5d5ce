#pragma once

#include <cstdint>

// How fast the OpenGL service asks the window core for animation frames. The render thread shows
// one queued frame per display refresh and steers the rate at which the UI thread produces them by
// how full the queue is; the UI thread's clock turns elapsed time into that many frames.
namespace Lumavane {

// An exponential smoother: each step moves the value by a fixed fraction of the distance to the
// input.
template <typename T>
class RunningExp {
public:
    virtual ~RunningExp() = default;

    // The fraction is 1 - exp(-1 / (timeConstant * factor)), or 1 without a positive time constant.
    void Init(T timeConstant, T factor, T value);
    // One step towards the input; the new value.
    T Update(T input)
    {
        current_ = current_ + coefficient_ * (input - current_);
        return current_;
    }
    void Reset() { current_ = initial_; }

    T GetValue() const { return current_; }
    T GetCoefficient() const { return coefficient_; }

private:
    T initial_ = 0;
    T coefficient_ = 1;
    T current_ = 0;
    T timeConstant_ = 0;
};

// [render-thread] The rate that keeps the queue of animation frames near its target fill
// (5 % of the base rate in frames): up to 20 % faster when it runs dry, up to 20 % slower when it
// runs over. The first 61 samples only count, so that the queue can fill first.
//
// A consumer steers the other way round: the more is queued, the faster it has to take it out.
// Made with `positive` false, the rate is up to 20 % faster when the queue runs over and up to
// 20 % slower when it runs dry ([ui-thread] for the data-stream meters' sample queues).
class FrameRateController {
public:
    static constexpr float kDepthFraction = 0.05f;

    explicit FrameRateController(bool positive = true) { parameters_.positive = positive; }

    void Init(float baseRate, float depthFraction = kDepthFraction);
    // One displayed frame with this many frames queued; the rate to produce at.
    float Update(uint32_t queuedFrames);
    void Reset();

    float GetOutputRate() const { return output_; }
    float GetSmoothedFill() const { return smoother_.GetValue(); }

private:
    struct Parameters {
        float gain = 0.2f;
        float upperStart = 1.2f;
        float upperEnd = 1.5f;
        float lowerStart = 0.25f;
        float lowerEnd = 0.5f;
        bool positive = true;
    };
    Parameters parameters_;
    float baseRate_ = 60.0f;
    float depthFraction_ = kDepthFraction;
    RunningExp<float> smoother_;
    float output_ = 60.0f;
    uint32_t samples_ = 0;
};

// [ui-thread] Turns the time between ticks into whole frame periods. A tick that comes late makes
// at most maxFrames frames; the periods beyond them are dropped, not made up later, so that a
// stall (a modal loop, a debugger) never ends in a burst of stale frames.
class FrameClock {
public:
    // Forgets the last time: the next Advance only starts the clock.
    void Clear()
    {
        started_ = false;
        carry_ = 0.0;
    }
    // The number of frames due at time `now` (seconds) at `rate` frames per second.
    uint32_t Advance(double now, float rate, uint32_t maxFrames);

    double GetCarry() const { return carry_; }
    bool IsStarted() const { return started_; }

private:
    double last_ = 0.0;
    bool started_ = false;
    double carry_ = 0.0;
};

}  // namespace Lumavane
