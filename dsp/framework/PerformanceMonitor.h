#pragma once

#include <boost/noncopyable.hpp>

#include <vector>

#include "QxBase/Util/String.h"

namespace DSP {

class PerformanceProfiler;

// The registry of every block profiler in the process and the machine-wide profiling switches.
// Nothing here locks: the list changes only while owners create or replace their profilers (during
// construction and preparation, when no block runs), and the switches are single words that the
// profilers pick up at their next block.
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
    bool IsLoggingEnabled() const { return loggingEnabled_; }
    bool IsPaused() const { return paused_; }
    float GetDropoutThreshold() const { return dropoutThreshold_; }
    bool GetDropoutAlerts() const { return dropoutAlerts_; }

    // [ui-thread] Pausing stops the timing of every profiler that does not watch for dropouts.
    void SetPaused(bool paused);
    // [ui-thread] An unchanged value changes and writes nothing; a new one reaches every profiler
    // without a group and is saved as "DropoutThreshold".
    void SetDropoutThreshold(float percent);
    // [ui-thread] An unchanged value changes and writes nothing; a new one re-arms the dropout
    // latch of every profiler without a group and is saved as "DropoutAlerts".
    void SetDropoutAlerts(bool on);

    // [ui-thread] The first registered profiler whose name matches, ignoring surrounding blanks and
    // ASCII case; null when there is none.
    PerformanceProfiler* FindProfiler(const String& name) const;
    // [ui-thread] In registration order; not owned.
    const std::vector<PerformanceProfiler*>& GetProfilers() const { return profilers_; }

    // [ui-thread] Adds the profiler when it is not listed yet and hands it the current switches.
    void Register(PerformanceProfiler& profiler);
    // [ui-thread] Removes the first entry of the profiler; nothing when it is not listed.
    void Unregister(const PerformanceProfiler& profiler);

private:
    void UpdateActive(PerformanceProfiler& profiler) const;

    bool loggingEnabled_ = false;
    bool paused_ = false;
    std::vector<PerformanceProfiler*> profilers_;
    float dropoutThreshold_ = kDefaultDropoutThreshold;
    bool dropoutAlerts_ = false;
};

}  // namespace DSP
