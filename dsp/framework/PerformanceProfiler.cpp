#include "dsp/framework/PerformanceProfiler.h"

#include <algorithm>

namespace DSP {

PerformanceProfiler::PerformanceProfiler(const String& name, std::optional<int> group,
                                         std::optional<float> samplingRate, const String& parentName, int parentValue,
                                         PerformanceMonitor& monitor, const PerformanceClock& clock)
    : monitor_(monitor), clock_(clock), name_(name), group_(group), parentName_(parentName), parentValue_(parentValue),
      samplingRate_(samplingRate), timer_(std::make_unique<Timer>())
{
    // Reserved here, once: the processing thread never grows the log.
    if (monitor_.IsLoggingEnabled() && logRoom_ < kLogCapacity) {
        log_ = std::make_unique<PerformanceMeasurement[]>(kLogCapacity);
        logRoom_ = kLogCapacity;
    }
    if (samplingRate_)
        secondsPerFrame_ = 1.0 / static_cast<double>(*samplingRate_);
    monitor_.Register(*this);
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

    if (clearLogRequested_.exchange(false, std::memory_order_relaxed))
        logCount_.store(0, std::memory_order_release);

    if (samplingRate_ && frames_ > 0) {
        const double limit = static_cast<double>(frames_) * secondsPerFrame_ *
                             static_cast<double>(dropoutThreshold_.load(std::memory_order_relaxed)) * 0.01;
        if (static_cast<double>(elapsed_) >= limit && !dropoutLatched_.load(std::memory_order_relaxed)) {
            lastDropout_ = {static_cast<double>(elapsed_), true, frames_, inBlock_};
            dropoutLatched_.store(true, std::memory_order_relaxed);
        }
    }

    const uint32_t count = logCount_.load(std::memory_order_relaxed);
    if (count < logRoom_) {
        log_[count] = {elapsed_, frames_};
        logCount_.store(count + 1, std::memory_order_release);
    }

    frames_ = 0;
    inBlock_ = false;
}

bool PerformanceProfiler::Collect(std::vector<PerformanceMeasurement>& out) const
{
    const uint32_t count = logCount_.load(std::memory_order_acquire);
    if (count > kLogCapacity)
        return false;
    out.assign(log_.get(), log_.get() + count);
    return count != kLogCapacity;
}

}  // namespace DSP
