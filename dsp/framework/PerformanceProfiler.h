#pragma once

#include <boost/noncopyable.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "dsp/framework/PerformanceClock.h"
#include "dsp/framework/PerformanceMonitor.h"

namespace DSP {

// One timed block. An entry that was never measured reads {-1 s, 0 frames}.
struct PerformanceMeasurement {
    float seconds = -1.0f;
    uint32_t frames = 0;

    bool operator==(const PerformanceMeasurement&) const = default;
};

// The first block that reached the dropout threshold since the latch was last cleared.
struct PerformanceDropout {
    double seconds = 0.0;
    bool recorded = false;
    uint32_t frames = 0;
    bool inBlock = false;
};

// Times processed blocks with the high-resolution counter, logs them for developers and notices a
// dropout: a block whose processing took at least the threshold percentage of its real-time length.
// Registered with its monitor from construction until destruction.
class PerformanceProfiler : private boost::noncopyable {
public:
    // The log holds the first this many measurements; later ones are dropped, never grown into.
    static constexpr uint32_t kLogCapacity = 10000;

    // [ui-thread] A profiler with a group keeps its own threshold and alert switch instead of the
    // monitor's. parentValue is kept for the profiler's owner and has no meaning here.
    PerformanceProfiler(const String& name, std::optional<int> group, std::optional<float> samplingRate,
                        const String& parentName, int parentValue = 0,
                        PerformanceMonitor& monitor = PerformanceMonitor::Instance(),
                        const PerformanceClock& clock = PerformanceClock::HighResolution());
    // [ui-thread] Leaves the monitor's list, so that the monitor never holds a dead profiler.
    ~PerformanceProfiler();

    // [processing-thread] Opens a block of that many frames; nothing while inactive or while a
    // block is open. Never blocks, never allocates.
    void BeginBlock(uint32_t frames);
    // [processing-thread] Closes the open block: measures, tests for a dropout, logs. Never blocks,
    // never allocates.
    void EndBlock();

    // [ui-thread] Copies the log into out; false when the log is full, so that later measurements
    // were lost. Safe while the processing thread times blocks: the copy never mixes records from
    // before and after a clear of the log.
    bool Collect(std::vector<PerformanceMeasurement>& out) const;
    // [ui-thread, while no block runs] The rate of the frames that blocks are counted in, and so
    // the real-time length that dropouts and the console's CPU figures measure against. Set while
    // the monitor holds its list, so that a console that reads the list meanwhile reads it whole.
    void SetSamplingRate(float samplingRate);
    // [ui-thread] The processing thread empties the log at the end of its next block.
    void RequestClearLog() { clearLogRequested_.store(true, std::memory_order_relaxed); }

    // [any-thread]
    const String& GetName() const { return name_; }
    std::optional<int> GetGroup() const { return group_; }
    const String& GetParentName() const { return parentName_; }
    int GetParentValue() const { return parentValue_; }
    std::optional<float> GetSamplingRate() const { return samplingRate_; }
    // 1 / the sampling rate; none without a rate.
    std::optional<double> GetSecondsPerFrame() const
    {
        return samplingRate_ ? std::optional<double>(secondsPerFrame_) : std::nullopt;
    }
    bool IsActive() const { return active_.load(std::memory_order_relaxed); }
    float GetDropoutThreshold() const { return dropoutThreshold_.load(std::memory_order_relaxed); }
    bool GetAlerts() const { return alerts_.load(std::memory_order_relaxed); }
    bool IsDropoutLatched() const { return dropoutLatched_.load(std::memory_order_relaxed); }

    // [processing-thread] Or on any thread while no block runs.
    bool IsInBlock() const { return inBlock_; }
    // Seconds of the last finished block; -1 before the first.
    float GetElapsedSeconds() const { return elapsed_; }
    uint32_t GetLastBlockFrames() const { return lastBlockFrames_; }
    PerformanceDropout GetLastDropout() const { return lastDropout_; }

private:
    friend class PerformanceMonitor;

    struct Timer {
        bool running = false;
        // False when the counter could not be read at the start: such a block measures 0 s rather
        // than the distance from counter value 0.
        bool started = false;
        int64_t start = 0;
    };

    PerformanceMonitor& monitor_;
    const PerformanceClock& clock_;

    String name_;
    std::optional<int> group_;
    String parentName_;
    int parentValue_;
    std::atomic<bool> active_{false};
    std::optional<float> samplingRate_;
    double secondsPerFrame_ = 0.0;

    // A measurement in one word (the seconds' bits low, the frames high), so that the UI thread's
    // copy never reads half of a record the processing thread is writing.
    static uint64_t Pack(const PerformanceMeasurement& measurement);
    static PerformanceMeasurement Unpack(uint64_t word);

    // The count of logged entries (low half) and the number of clears so far (high half), in one
    // word: a copy reads both at once, so that it can tell a clear that overwrote entries under it.
    static uint32_t CountOf(uint64_t state) { return static_cast<uint32_t>(state); }
    static uint32_t GenerationOf(uint64_t state) { return static_cast<uint32_t>(state >> 32); }

    // Sized once on the UI thread; the processing thread only writes entries below logRoom_ and
    // then publishes the count.
    std::unique_ptr<std::atomic<uint64_t>[]> log_;
    uint32_t logRoom_ = 0;
    std::atomic<uint64_t> logState_{0};
    std::atomic<bool> clearLogRequested_{false};

    double counterFrequency_ = 0.0;
    double counterPeriod_ = 0.0;
    std::unique_ptr<Timer> timer_;

    uint32_t frames_ = 0;
    bool inBlock_ = false;
    float elapsed_ = -1.0f;
    uint32_t lastBlockFrames_ = 0;

    std::atomic<float> dropoutThreshold_{PerformanceMonitor::kDefaultDropoutThreshold};
    std::atomic<bool> alerts_{false};
    std::atomic<bool> dropoutLatched_{false};
    PerformanceDropout lastDropout_;
};

// Brackets one block, so that it also ends when processing throws.
class ScopedProfilerBlock : private boost::noncopyable {
public:
    // [processing-thread]
    ScopedProfilerBlock(PerformanceProfiler& profiler, uint32_t frames) : ScopedProfilerBlock(&profiler, frames) {}
    // [processing-thread] Without a profiler nothing is timed.
    ScopedProfilerBlock(PerformanceProfiler* profiler, uint32_t frames) : profiler_(profiler)
    {
        if (profiler_ != nullptr)
            profiler_->BeginBlock(frames);
    }
    ~ScopedProfilerBlock()
    {
        if (profiler_ != nullptr)
            profiler_->EndBlock();
    }

private:
    PerformanceProfiler* profiler_;
};

}  // namespace DSP
