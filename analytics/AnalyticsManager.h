#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "QxBase/Util/String.h"
#include "analytics/Event.h"

namespace Util {
class ConfigFile;
}

namespace Analytics {

// Delivers one hit.
class AnalyticsDispatcher {
public:
    // True when the hit was handed to the network.
    virtual bool Send(const Event& event) = 0;
    virtual ~AnalyticsDispatcher() = default;
};

// [any-thread] Seconds since 1 January 1970 UTC on the system clock.
int64_t SystemSeconds();

// The machine as the system report tells it.
struct SystemFacts {
    String operatingSystem;
    uint32_t processorCount = 0;
    uint32_t physicalMemoryMB = 0;
    // Width and height in pixels; (0, 0) when the desktop cannot be read.
    std::pair<int32_t, int32_t> desktopSize;

    // [any-thread] This machine's, asked afresh.
    static SystemFacts Current();
};

// One instance's analytics: the user's opt-in decides whether anything is sent or queued; a post
// goes out at once or waits for the next flush. No lock: the instance calls it from its
// serialised host calls only.
class AnalyticsManager {
public:
    // Values of the analytics store.
    static constexpr const char* kEnableValue = "EnableAnalytics";
    // Spelt as stored settings and the other editions spell it.
    static constexpr const char* kClientIdValue = "GenteratedRandomID";
    static constexpr const char* kOperatingSystemValue = "Usage/OS";
    static constexpr const char* kProcessorCountValue = "Usage/NumCpuCores";
    static constexpr const char* kPhysicalMemoryValue = "Usage/TotalPhysicalMemoryMB";
    static constexpr const char* kScreenWidthValue = "Usage/ScreenWidth";
    static constexpr const char* kScreenHeightValue = "Usage/ScreenHeight";
    // Scheme and host of the collection service; without it no hit leaves the machine.
    static constexpr const char* kServiceAddressValue = "Analytics Service Address";
    // In the settings store the instance passes to PostUseFrequencyEvent.
    static constexpr const char* kDayLastOpenedValue = "AnalyticsDayLastOpened";
    // The custom dimension of the operating system's event.
    static constexpr uint32_t kOperatingSystemDimension = 3;

    // Built disabled. A null dispatcher sends nothing.
    explicit AnalyticsManager(std::shared_ptr<AnalyticsDispatcher> dispatcher);

    // Nothing while disabled; immediate: sent now (the result is not looked at); else queued.
    void PostEvent(const Event& event, bool immediate);
    // While enabled: sends the queue in posting order and empties it; disabled: the queue stays.
    void Flush();
    // Switching on does not repeat the system report.
    void SetEnabled(bool on) { enabled_ = on; }
    bool IsEnabled() const { return enabled_; }
    const std::vector<Event>& Queue() const { return queue_; }
    const std::shared_ptr<AnalyticsDispatcher>& GetDispatcher() const { return dispatcher_; }

    // While enabled: one event for each fact that differs from what the store keeps of the last
    // report, each stored before it is sent. A desktop width or height below 1 is no change.
    void ReportSystem(Util::ConfigFile& store, const SystemFacts& facts);
    // Counts the whole days since the last call (a store without one counts as a day ago) and
    // stores today. True when at least one day passed: a "Use Frequency" event was made, and
    // sent while enabled. A clock set back makes no event.
    bool PostUseFrequencyEvent(Util::ConfigFile& settings, const String& action);
    // The host set-up, each sent at once while enabled: the sample rate, the tempo when given,
    // the format's display name and the bitness.
    void PostSessionEvents(float sampleRate, std::optional<float> tempo, const String& formatName);

    // Seconds since 1970 for the day count; the system clock unless replaced.
    std::function<int64_t()> clock;

private:
    void Send(const Event& event);

    std::shared_ptr<AnalyticsDispatcher> dispatcher_;
    std::vector<Event> queue_;
    bool enabled_ = false;
};

// The client id kept in the store: the stored one, else a new random one in 1..2147483647 drawn
// with the clock's seconds as the seed and stored as decimal text.
String GetClientId(Util::ConfigFile& store, const std::function<int64_t()>& clock = &SystemSeconds);

// An instance's manager over the measurement-protocol dispatcher. The client id is made and
// stored even when analytics is off; the manager is on only when the store's opt-in and the
// product's permission both say so, and then reports the system at once.
std::shared_ptr<AnalyticsManager> CreateAnalyticsManager(const String& applicationName,
                                                         const String& applicationVersion, const String& trackingId,
                                                         Util::ConfigFile& store, bool analyticsAllowed,
                                                         const std::function<int64_t()>& clock = &SystemSeconds);

}  // namespace Analytics
