#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

// One one-pole exponential average. Its user updates it per sample, in its own precision, as
// current += coefficient x (x - current); nothing here runs per sample.
template <typename T>
class RunningExp {
public:
    virtual ~RunningExp() = default;

    T initial = 0;
    T coefficient = 1;
    T current = 0;
    // Seconds.
    T timeConstant = 0;

    void Update(T x) { current += coefficient * (x - current); }
};

// A bank of averages of one time constant, one per band. Used only on the processing thread (and
// in its owner's constructor); Configure is the only call that allocates.
template <typename T>
class RunningExps {
public:
    virtual ~RunningExps() = default;

    // [ui-thread] count averages at `initial`. The coefficient is 1 - exp(-1 / (tau x fs)) with
    // tau x fs formed in single precision and the result kept to single precision, so that banks
    // configured alike agree bit for bit; a tau of 0 or less gives 1 (the average follows its
    // input).
    void Configure(std::size_t count, float timeConstant, float sampleRate, T initialValue)
    {
        const float samples = timeConstant * sampleRate;
        const T coefficient =
            timeConstant <= 0.0f ? T(1) : T(static_cast<float>(1.0 - std::exp(-1.0 / static_cast<double>(samples))));
        averages_.assign(count, RunningExp<T>{});
        for (RunningExp<T>& average : averages_) {
            average.initial = initialValue;
            average.coefficient = coefficient;
            average.timeConstant = timeConstant;
        }
        Reset();
    }
    // [processing-thread] Every average back to its initial value.
    void Reset()
    {
        for (RunningExp<T>& average : averages_)
            average.current = average.initial;
    }

    std::size_t Size() const { return averages_.size(); }
    RunningExp<T>& operator[](std::size_t index) { return averages_[index]; }
    const RunningExp<T>& operator[](std::size_t index) const { return averages_[index]; }

private:
    std::vector<RunningExp<T>> averages_;
};
