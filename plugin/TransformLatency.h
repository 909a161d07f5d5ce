#pragma once

#include <cstdint>
#include <optional>

#include "plugin/LatencyReporter.h"

class Plugin;

namespace Util {
class ConfigFile;
}

// How the instance works out the latency it reports: per thread index the sum over the
// transform's counted elements, stored and told to the host through the reporter (which keeps the
// numbers and the pending marks), the user's compensation switch and frozen delay kept in the
// settings, and the element's notice of a changed latency. It reaches the instance through the
// instance's public operations.
class TransformLatency {
public:
    TransformLatency(Plugin& plugin, LatencyReporter& latency);
    TransformLatency(const TransformLatency&) = delete;
    TransformLatency& operator=(const TransformLatency&) = delete;

    static constexpr const char* kDelayCompensationSetting = "DelayCompensationEnable";
    static constexpr const char* kFrozenDelaySetting = "FrozenSystemDelay";

    // [ui-thread] The user's choices as the settings keep them.
    void ReadSettings(const Util::ConfigFile& settings);

    // [any-thread, the index's] See Plugin::UpdateLatency.
    void Update(uint32_t threadIndex, bool report);
    // [any-thread, the index's] See Plugin::FlushPendingLatency.
    void FlushPending(uint32_t threadIndex);
    // [any-thread, the index's] Selector 19: the longest tail over the index's counted elements.
    uint32_t TailLength(uint32_t threadIndex);
    // [any-thread] Selector 20's work: applies what is pending, then stores both indices'
    // latencies without telling the host.
    void Recalculate();
    // [any-thread] An element's latency of thread index `kind` changed (with a transform that is
    // not being prepared or replaced): see Plugin::NotifyLatencyChanged.
    void OnLatencyChanged(int kind);

    // [ui-thread] Freeze or release the reported delay, or switch compensation; the choice is kept
    // in the settings.
    void SetFrozenDelay(LatencyReporter::FrozenDelay delay, Util::ConfigFile& settings);
    void SetCompensationEnabled(bool enabled, Util::ConfigFile& settings);

private:
    // None when the processing view could not be had at once on the processing thread.
    std::optional<uint32_t> Sum(uint32_t threadIndex);

    Plugin& plugin_;
    LatencyReporter& latency_;
};
