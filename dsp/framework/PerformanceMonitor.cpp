#include "dsp/framework/PerformanceMonitor.h"

#include <algorithm>
#include <cstring>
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

void PerformanceMonitor::Initialize()
{
    Util::ConfigFile settings(kSettingsKey);
    loggingEnabled_ = settings.GetBool("EnablePerfLogging", false);
    // The threshold is stored as the four bytes of a float; a shorter value is unusable rather than
    // a float padded with zero bytes.
    std::vector<uint8_t> bytes;
    settings.GetBinary("DropoutThreshold", bytes);
    if (bytes.size() >= sizeof(float)) {
        float threshold = kDefaultDropoutThreshold;
        std::memcpy(&threshold, bytes.data(), sizeof threshold);
        dropoutThreshold_ = threshold;
    }
    dropoutAlerts_ = settings.GetBool("DropoutAlerts", false);
}

void PerformanceMonitor::SetPaused(bool paused)
{
    paused_ = paused;
    for (PerformanceProfiler* profiler : profilers_)
        UpdateActive(*profiler);
}

void PerformanceMonitor::SetDropoutThreshold(float percent)
{
    // A NaN never equals anything, so it is always taken as a change.
    if (percent == dropoutThreshold_)
        return;
    dropoutThreshold_ = percent;
    for (PerformanceProfiler* profiler : profilers_) {
        if (!profiler->group_)
            profiler->dropoutThreshold_.store(percent, std::memory_order_relaxed);
    }
    Util::ConfigFile(kSettingsKey).SetFloat("DropoutThreshold", percent);
}

void PerformanceMonitor::SetDropoutAlerts(bool on)
{
    if (on == dropoutAlerts_)
        return;
    dropoutAlerts_ = on;
    for (PerformanceProfiler* profiler : profilers_) {
        if (profiler->group_)
            continue;
        profiler->dropoutLatched_.store(false, std::memory_order_relaxed);
        profiler->alerts_.store(on, std::memory_order_relaxed);
        UpdateActive(*profiler);
    }
    Util::ConfigFile(kSettingsKey).SetBool("DropoutAlerts", on);
}

PerformanceProfiler* PerformanceMonitor::FindProfiler(const String& name) const
{
    const std::string wanted = NormalizedName(name);
    for (PerformanceProfiler* profiler : profilers_) {
        if (NormalizedName(profiler->GetName()) == wanted)
            return profiler;
    }
    return nullptr;
}

void PerformanceMonitor::Register(PerformanceProfiler& profiler)
{
    if (std::find(profilers_.begin(), profilers_.end(), &profiler) == profilers_.end()) {
        profilers_.push_back(&profiler);
    }
    if (!profiler.group_) {
        profiler.dropoutThreshold_.store(dropoutThreshold_, std::memory_order_relaxed);
        profiler.dropoutLatched_.store(false, std::memory_order_relaxed);
        profiler.alerts_.store(dropoutAlerts_, std::memory_order_relaxed);
    }
    UpdateActive(profiler);
}

void PerformanceMonitor::Unregister(const PerformanceProfiler& profiler)
{
    const auto found = std::find(profilers_.begin(), profilers_.end(), &profiler);
    if (found != profilers_.end())
        profilers_.erase(found);
}

void PerformanceMonitor::UpdateActive(PerformanceProfiler& profiler) const
{
    const bool active = (loggingEnabled_ && !paused_) || profiler.alerts_.load(std::memory_order_relaxed);
    profiler.active_.store(active, std::memory_order_relaxed);
}

}  // namespace DSP
