#pragma once

#include <boost/noncopyable.hpp>

#include <atomic>
#include <mutex>
#include <vector>

#include "QxBase/Util/String.h"

namespace DSP {

class PerformanceProfiler;

// The registry of every block profiler in the process and the machine-wide profiling switches.
// A host may create and destroy instances on any of its threads at the same time, and the console
// reads the list on the UI thread meanwhile: the list and the switch changes that walk it are
// under one lock, which nothing holds for longer than a walk (no box, no dialog, no file). The
// processing thread never takes it: the switches are single words that the profilers pick up at
// their next block.
class PerformanceMonitor : private boost::noncopyable {
public:
    static constexpr const char* kSettingsKey = "SOFTWARE/Tavrion";
    static constexpr float kDefaultDropoutThreshold = 85.0f;

    // A monitor of one's own starts with logging off, nothing paused, the default threshold and
    // alerts off until Initialize reads the settings; the process-wide one is Instance().
    PerformanceMonitor() = default;
    ~PerformanceMonitor() = default;

    // [any-thread] Created and initialised on the first call; lives until the process ends.
    static PerformanceMonitor& Instance();

    // [ui-thread] Reads "EnablePerfLogging", "DropoutThreshold" and "DropoutAlerts" from the
    // current user's settings; a missing or unusable value leaves its default.
    void Initialize();

    // [any-thread]
    bool IsLoggingEnabled() const { return loggingEnabled_.load(std::memory_order_relaxed); }
    bool IsPaused() const { return paused_.load(std::memory_order_relaxed); }
    float GetDropoutThreshold() const { return dropoutThreshold_.load(std::memory_order_relaxed); }
    bool GetDropoutAlerts() const { return dropoutAlerts_.load(std::memory_order_relaxed); }

    // A threshold is a share of a block's real-time length: 0 % or more, and finite.
    static bool IsUsableThreshold(float percent);

    // [ui-thread] Pausing stops the timing of every profiler that does not watch for dropouts.
    void SetPaused(bool paused);
    // [ui-thread] An unchanged value changes and writes nothing; a new one reaches every profiler
    // without a group and is saved as "DropoutThreshold". False, changing nothing, for a value
    // that is not a usable threshold.
    bool SetDropoutThreshold(float percent);
    // [ui-thread] An unchanged value changes and writes nothing; a new one re-arms the dropout
    // latch of every profiler without a group and is saved as "DropoutAlerts".
    void SetDropoutAlerts(bool on);

    // [any-thread] Calls visit with the registered profilers, in registration order, while none
    // can register or leave, and returns what it returns: what visit reads of them stays alive
    // until it returns, whichever thread destroys their owners. Visit must not wait for anything
    // (a box, a dialog, another thread); the monitor's own calls may be made from inside it.
    template <typename Visit>
    decltype(auto) WithProfilers(Visit&& visit) const
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return visit(static_cast<const std::vector<PerformanceProfiler*>&>(profilers_));
    }
    // [any-thread] The first registered profiler whose name matches, ignoring surrounding blanks and
    // ASCII case; null when there is none. Alive only as long as its owner is: read it inside
    // WithProfilers unless the caller owns it.
    PerformanceProfiler* FindProfiler(const String& name) const;
    // [any-thread] A copy of the list, in registration order; not owned, and alive only as long as
    // their owners are (see FindProfiler).
    std::vector<PerformanceProfiler*> GetProfilers() const;
    // [any-thread]
    bool HasProfilers() const;

    // [any-thread] Adds the profiler when it is not listed yet and hands it the current switches.
    void Register(PerformanceProfiler& profiler);
    // [any-thread] Removes the first entry of the profiler; nothing when it is not listed.
    void Unregister(const PerformanceProfiler& profiler);

private:
    void UpdateActive(PerformanceProfiler& profiler) const;

    // Recursive, so that a visit may ask the monitor again.
    mutable std::recursive_mutex mutex_;
    std::vector<PerformanceProfiler*> profilers_;
    // Written under the lock (or by Initialize before the monitor is shared), read anywhere.
    std::atomic<bool> loggingEnabled_{false};
    std::atomic<bool> paused_{false};
    std::atomic<float> dropoutThreshold_{kDefaultDropoutThreshold};
    std::atomic<bool> dropoutAlerts_{false};
};

}  // namespace DSP
