#include "dsp/framework/PerformanceMonitor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "QxBase/Util/ConfigFile.h"
#include "dsp/framework/PerformanceProfiler.h"

namespace DSP {

namespace {

// Profiler names are typed by developers at the console, so stray blanks and case do not count.
std::string NormalizedName(const String& name)
{
    const std::string& bytes = name.Bytes();
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t begin = 0;
    size_t end = bytes.size();
    while (begin < end && blank(bytes[begin]))
        ++begin;
    while (end > begin && blank(bytes[end - 1]))
        --end;
    std::string result = bytes.substr(begin, end - begin);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

}  // namespace

PerformanceMonitor& PerformanceMonitor::Instance()
{
    struct Initialised : PerformanceMonitor {
        Initialised() { Initialize(); }
    };
    static Initialised instance;
    return instance;
}

bool PerformanceMonitor::IsUsableThreshold(float percent)
{
    return std::isfinite(percent) && percent >= 0.0f;
}

void PerformanceMonitor::Initialize()
{
    Util::ConfigFile settings(kSettingsKey);
    const bool logging = settings.GetBool("EnablePerfLogging", false);
    // The threshold is stored as the four bytes of a float; a shorter value is unusable rather than
    // a float padded with zero bytes, and so is one that no command would have stored.
    std::vector<uint8_t> bytes;
    settings.GetBinary("DropoutThreshold", bytes);
    std::optional<float> threshold;
    if (bytes.size() >= sizeof(float)) {
        float stored = kDefaultDropoutThreshold;
        std::memcpy(&stored, bytes.data(), sizeof stored);
        if (IsUsableThreshold(stored))
            threshold = stored;
    }
    const bool alerts = settings.GetBool("DropoutAlerts", false);

    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    loggingEnabled_.store(logging, std::memory_order_relaxed);
    if (threshold)
        dropoutThreshold_.store(*threshold, std::memory_order_relaxed);
    dropoutAlerts_.store(alerts, std::memory_order_relaxed);
}

void PerformanceMonitor::SetPaused(bool paused)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    paused_.store(paused, std::memory_order_relaxed);
    for (PerformanceProfiler* profiler : profilers_)
        UpdateActive(*profiler);
}

bool PerformanceMonitor::SetDropoutThreshold(float percent)
{
    if (!IsUsableThreshold(percent))
        return false;
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (percent == dropoutThreshold_.load(std::memory_order_relaxed))
            return true;
        dropoutThreshold_.store(percent, std::memory_order_relaxed);
        for (PerformanceProfiler* profiler : profilers_) {
            if (!profiler->group_)
                profiler->dropoutThreshold_.store(percent, std::memory_order_relaxed);
        }
    }
    // Outside the lock: the store may wait for the disk.
    Util::ConfigFile(kSettingsKey).SetFloat("DropoutThreshold", percent);
    return true;
}

void PerformanceMonitor::SetDropoutAlerts(bool on)
{
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (on == dropoutAlerts_.load(std::memory_order_relaxed))
            return;
        dropoutAlerts_.store(on, std::memory_order_relaxed);
        for (PerformanceProfiler* profiler : profilers_) {
            if (profiler->group_)
                continue;
            profiler->dropoutLatched_.store(false, std::memory_order_relaxed);
            profiler->alerts_.store(on, std::memory_order_relaxed);
            UpdateActive(*profiler);
        }
    }
    Util::ConfigFile(kSettingsKey).SetBool("DropoutAlerts", on);
}

PerformanceProfiler* PerformanceMonitor::FindProfiler(const String& name) const
{
    const std::string wanted = NormalizedName(name);
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (PerformanceProfiler* profiler : profilers_) {
        if (NormalizedName(profiler->GetName()) == wanted)
            return profiler;
    }
    return nullptr;
}

std::vector<PerformanceProfiler*> PerformanceMonitor::GetProfilers() const
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    return profilers_;
}

bool PerformanceMonitor::HasProfilers() const
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    return !profilers_.empty();
}

void PerformanceMonitor::Register(PerformanceProfiler& profiler)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (std::find(profilers_.begin(), profilers_.end(), &profiler) == profilers_.end()) {
        profilers_.push_back(&profiler);
    }
    if (!profiler.group_) {
        profiler.dropoutThreshold_.store(dropoutThreshold_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        profiler.dropoutLatched_.store(false, std::memory_order_relaxed);
        profiler.alerts_.store(dropoutAlerts_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    UpdateActive(profiler);
}

void PerformanceMonitor::Unregister(const PerformanceProfiler& profiler)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto found = std::find(profilers_.begin(), profilers_.end(), &profiler);
    if (found != profilers_.end())
        profilers_.erase(found);
}

void PerformanceMonitor::UpdateActive(PerformanceProfiler& profiler) const
{
    const bool active = (loggingEnabled_.load(std::memory_order_relaxed) && !paused_.load(std::memory_order_relaxed)) ||
                        profiler.alerts_.load(std::memory_order_relaxed);
    profiler.active_.store(active, std::memory_order_relaxed);
}

}  // namespace DSP
