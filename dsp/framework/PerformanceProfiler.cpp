#include "dsp/framework/PerformanceProfiler.h"

#include <algorithm>
#include <cstring>

namespace DSP {

PerformanceProfiler::PerformanceProfiler(const String& name, std::optional<int> group,
                                         std::optional<float> samplingRate, const String& parentName, int parentValue,
                                         PerformanceMonitor& monitor, const PerformanceClock& clock)
    : monitor_(monitor), clock_(clock), name_(name), group_(group), parentName_(parentName), parentValue_(parentValue),
      samplingRate_(samplingRate), timer_(std::make_unique<Timer>())
{
    // Reserved here, once: the processing thread never grows the log.
    if (monitor_.IsLoggingEnabled() && logRoom_ < kLogCapacity) {
        log_ = std::make_unique<std::atomic<uint64_t>[]>(kLogCapacity);
        logRoom_ = kLogCapacity;
    }
    if (samplingRate_)
        SetSamplingRate(*samplingRate_);
    monitor_.Register(*this);
}

void PerformanceProfiler::SetSamplingRate(float samplingRate)
{
    // Under the monitor's list, where another instance's console reads the rate; the processing
    // thread reads it only in blocks, and none runs now.
    monitor_.WithProfilers([&](const std::vector<PerformanceProfiler*>&) {
        samplingRate_ = samplingRate;
        secondsPerFrame_ = 1.0 / static_cast<double>(samplingRate);
    });
}

uint64_t PerformanceProfiler::Pack(const PerformanceMeasurement& measurement)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &measurement.seconds, sizeof bits);
    return static_cast<uint64_t>(bits) | (static_cast<uint64_t>(measurement.frames) << 32);
}

PerformanceMeasurement PerformanceProfiler::Unpack(uint64_t word)
{
    PerformanceMeasurement measurement;
    const auto bits = static_cast<uint32_t>(word);
    std::memcpy(&measurement.seconds, &bits, sizeof bits);
    measurement.frames = static_cast<uint32_t>(word >> 32);
    return measurement;
}

PerformanceProfiler::~PerformanceProfiler()
{
    monitor_.Unregister(*this);
}

void PerformanceProfiler::BeginBlock(uint32_t frames)
{
    if (!active_.load(std::memory_order_relaxed) || inBlock_)
        return;
    elapsed_ = 0.0f;
    lastBlockFrames_ = 0;
    frames_ = frames;
    inBlock_ = true;
    if (!timer_->running) {
        timer_->running = true;
        int64_t now = 0;
        timer_->started = clock_.ReadCounter(now);
        timer_->start = timer_->started ? now : 0;
    }
}

void PerformanceProfiler::EndBlock()
{
    if (!inBlock_)
        return;

    if (timer_->running) {
        timer_->running = false;
        int64_t now = 0;
        double frequency = 0.0;
        if (timer_->started && clock_.ReadCounter(now) && clock_.ReadFrequency(frequency) && frequency > 0.0) {
            if (frequency != counterFrequency_) {
                counterFrequency_ = frequency;
                counterPeriod_ = 1.0 / frequency;
            }
            elapsed_ += static_cast<float>(static_cast<double>(now - timer_->start) * counterPeriod_);
        }
    }

    lastBlockFrames_ = frames_;

    if (clearLogRequested_.exchange(false, std::memory_order_relaxed)) {
        const uint64_t generation = GenerationOf(logState_.load(std::memory_order_relaxed)) + 1u;
        logState_.store(generation << 32, std::memory_order_relaxed);
        // A copy that reads an entry written from here on sees the new generation after it.
        std::atomic_thread_fence(std::memory_order_release);
    }

    if (samplingRate_ && frames_ > 0) {
        const double limit = static_cast<double>(frames_) * secondsPerFrame_ *
                             static_cast<double>(dropoutThreshold_.load(std::memory_order_relaxed)) * 0.01;
        if (static_cast<double>(elapsed_) >= limit && !dropoutLatched_.load(std::memory_order_relaxed)) {
            lastDropout_ = {static_cast<double>(elapsed_), true, frames_, inBlock_};
            dropoutLatched_.store(true, std::memory_order_relaxed);
        }
    }

    const uint64_t state = logState_.load(std::memory_order_relaxed);
    if (CountOf(state) < logRoom_) {
        log_[CountOf(state)].store(Pack({elapsed_, frames_}), std::memory_order_relaxed);
        logState_.store(state + 1, std::memory_order_release);
    }

    frames_ = 0;
    inBlock_ = false;
}

bool PerformanceProfiler::Collect(std::vector<PerformanceMeasurement>& out) const
{
    // Only the UI thread asks for clears, so a copy is disturbed at most by the one clear it asked
    // for before; the bound is a guard, not a wait.
    uint32_t count = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const uint64_t state = logState_.load(std::memory_order_acquire);
        count = CountOf(state);
        if (count > kLogCapacity || count > logRoom_)
            return false;
        out.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            out[i] = Unpack(log_[i].load(std::memory_order_relaxed));
        // An entry written after a clear makes the clear's generation visible below.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (GenerationOf(logState_.load(std::memory_order_relaxed)) == GenerationOf(state))
            break;
    }
    return count != kLogCapacity;
}

}  // namespace DSP
