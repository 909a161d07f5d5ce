/*
 * Turns facts about the machine, the session and the frequency of use into events and hands them
 * to a dispatcher, at once or through a queue. CreateAnalyticsManager ties this together: it makes
 * sure a client id is stored, configures the dispatcher, then enables the manager and reports the
 * system only if analytics is on. PostEvent and Flush both deliver through Send. What was last
 * reported lives in the ConfigFile, so a later run sends only the facts that differ.
 */
#include "analytics/AnalyticsManager.h"

#include <chrono>
#include <mutex>
#include <random>
#include <utility>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/SystemInfo.h"
#include "QxBase/Util/SystemName.h"
#include "analytics/GoogleAnalyticsDispatcher.h"

namespace Analytics {

namespace {

constexpr uint32_t kSecondsPerDay = 86400;
constexpr uint32_t kLargestClientId = 2147483647;

}  // namespace

int64_t SystemSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

SystemFacts SystemFacts::Current()
{
    SystemFacts facts;
    facts.operatingSystem = Util::WindowsVersionName(true);
    facts.processorCount = Util::ProcessorCount();
    facts.physicalMemoryMB = static_cast<uint32_t>(Util::PhysicalMemoryMB());
    facts.desktopSize = Util::DesktopSize();
    return facts;
}

AnalyticsManager::AnalyticsManager(std::shared_ptr<AnalyticsDispatcher> dispatcher)
    : clock(&SystemSeconds), dispatcher_(std::move(dispatcher))
{
}

void AnalyticsManager::Send(const Event& event)
{
    if (dispatcher_)
        dispatcher_->Send(event);
}

void AnalyticsManager::PostEvent(const Event& event, bool immediate)
{
    // Events posted while disabled are dropped, not kept for a later SetEnabled(true).
    if (!enabled_)
        return;
    if (immediate)
        Send(event);
    else
        queue_.push_back(event);
}

void AnalyticsManager::Flush()
{
    if (!enabled_)
        return;
    for (const Event& event : queue_)
        Send(event);
    // Hits that failed go too: Send passes no result back, so none is kept for another flush.
    queue_.clear();
}

void AnalyticsManager::ReportSystem(Util::ConfigFile& store, const SystemFacts& facts)
{
    // Leaves before the store is touched, so facts not yet reported still count as changed once
    // analytics is on.
    if (!enabled_)
        return;
    // Each event's value is its action, so that the text also reaches the label.
    const auto report = [this](const char* category, const String& text) {
        return Event(String(category), text, text);
    };

    const String os = facts.operatingSystem;
    if (!(os == store.GetString(String(kOperatingSystemValue), String("")))) {
        store.SetString(String(kOperatingSystemValue), os);
        Event event = report("OS", os);
        event.SetCustomDimension(kOperatingSystemDimension, os);
        PostEvent(event, true);
    }
    // A missing value reads as 0, so a first run reports any count but 0.
    if (facts.processorCount != store.GetUInt(String(kProcessorCountValue), 0)) {
        store.SetUInt(String(kProcessorCountValue), facts.processorCount);
        PostEvent(report("LogicalCores", String::Number(facts.processorCount)), true);
    }
    if (facts.physicalMemoryMB != store.GetUInt(String(kPhysicalMemoryValue), 0)) {
        store.SetUInt(String(kPhysicalMemoryValue), facts.physicalMemoryMB);
        PostEvent(report("PhysicalMemoryMB", String::Number(facts.physicalMemoryMB)), true);
    }
    // A desktop that could not be read (0 wide or high) is no new screen.
    const auto changed = [&store](int32_t size, const char* name) {
        if (size < 1 || static_cast<uint32_t>(size) == store.GetUInt(String(name), 0))
            return false;
        store.SetUInt(String(name), static_cast<uint32_t>(size));
        return true;
    };
    const auto [width, height] = facts.desktopSize;
    // Both calls run before the || below, which would skip the second one: going from 1920 x 1080
    // to 2560 x 1440, the height would stay stored as 1080 and bring the same event again next
    // time.
    const bool widthChanged = changed(width, kScreenWidthValue);
    const bool heightChanged = changed(height, kScreenHeightValue);
    if (widthChanged || heightChanged)
        PostEvent(report("ScreenResolution", String("%1 x %2").Arg(width).Arg(height)), true);
}

bool AnalyticsManager::PostUseFrequencyEvent(Util::ConfigFile& settings, const String& action)
{
    // Days change at UTC midnight, not after 24 hours: 172799 s is day 1 and 172800 s is day 2, so
    // openings one second apart can count as a day apart.
    const uint32_t day = static_cast<uint32_t>(clock()) / kSecondsPerDay;
    // A first opening counts as one day since the last.
    const uint32_t last = settings.GetUInt(String(kDayLastOpenedValue), day - 1);
    // Reading the unsigned difference as signed copes with a clock set back: day 10 after day 12
    // wraps to 4294967294, which becomes -2 and is not due. On day 0 with nothing stored, last
    // wraps as well and the difference is still 1.
    const auto days = static_cast<int32_t>(day - last);
    const bool due = days >= 1;
    if (due)
        PostEvent(Event(String("Use Frequency"), action, days), true);
    // Stored even when nothing is due or analytics is off, so the next count starts from this
    // call.
    settings.SetUInt(String(kDayLastOpenedValue), day);
    return due;
}

void AnalyticsManager::PostSessionEvents(float sampleRate, std::optional<float> tempo, const String& formatName)
{
    // The reading travels as text in the action; the value true beside it carries no reading.
    PostEvent(Event(String("Sampling Rate"), String::Number(static_cast<double>(sampleRate)), true), true);
    if (tempo)
        PostEvent(Event(String("Tempo"), String::Number(static_cast<double>(*tempo)), true), true);
    PostEvent(Event(String("Plugin Format"), formatName, true), true);
    PostEvent(Event(String("Plugin Bitness"), String("64"), true), true);
}

String GetClientId(Util::ConfigFile& store, const std::function<int64_t()>& clock)
{
    // Instances made on several host threads at once ask together: the first to find none makes
    // and stores the one id that every later reader finds.
    static std::mutex making;
    const std::lock_guard<std::mutex> lock(making);
    String id = store.GetString(String(AnalyticsManager::kClientIdValue), String(""));
    if (!id.IsEmpty())
        return id;
    std::mt19937 engine(static_cast<uint32_t>(clock()));
    // Uniform in 1..2147483647: half an engine output, drawn again for the one value too large.
    uint32_t drawn = 0;
    do {
        drawn = engine() / 2;
    } while (drawn > kLargestClientId - 1);
    // Adding 1 moves 0..2147483646 to 1..2147483647, so 0 is never an id.
    id = String::Number(drawn + 1);
    store.SetString(String(AnalyticsManager::kClientIdValue), id);
    return id;
}

std::shared_ptr<AnalyticsManager> CreateAnalyticsManager(const String& applicationName,
                                                         const String& applicationVersion, const String& trackingId,
                                                         Util::ConfigFile& store, bool analyticsAllowed,
                                                         const std::function<int64_t()>& clock)
{
    const bool on = store.GetBool(String(AnalyticsManager::kEnableValue), false) && analyticsAllowed;
    GoogleAnalyticsSettings settings;
    settings.trackingId = trackingId;
    settings.clientId = GetClientId(store, clock);
    // The first call stored the id: both carry the same text.
    settings.userId = GetClientId(store, clock);
    settings.applicationName = applicationName;
    settings.applicationVersion = applicationVersion;
    auto dispatcher = std::make_shared<GoogleAnalyticsDispatcher>(
        store.GetString(String(AnalyticsManager::kServiceAddressValue), String("")));
    // Has to come before ReportSystem, which may send at once: with the settings still empty,
    // BuildBody would refuse each hit.
    dispatcher->Configure(settings);
    auto manager = std::make_shared<AnalyticsManager>(dispatcher);
    manager->clock = clock;
    if (on) {
        // Enabled first, since ReportSystem returns at once while disabled.
        manager->SetEnabled(true);
        manager->ReportSystem(store, SystemFacts::Current());
    }
    return manager;
}

}  // namespace Analytics
