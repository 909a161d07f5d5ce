/*
 * Adds up the latencies of the transform's elements for each thread index, stores the results in
 * the shared LatencyReporter and tells the host when a stored value changes. Sum does the
 * counting, and Update stores and reports. A sum that cannot be taken, or a side whose turn comes
 * later, is left as a pending mark that FlushPending or OnLatencyChanged picks up. Recalculate
 * refreshes the stored values without reporting, while the two setters push a changed setting
 * through the same path and then write it to the settings.
 */
#include "plugin/TransformLatency.h"

#include <algorithm>

#include "QxBase/Util/CriticalSection.h"
#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/GlobalSelection.h"
#include "QxBase/Util/ThreadRoles.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "plugin/ElementsOfIndex.h"
#include "plugin/Plugin.h"

TransformLatency::TransformLatency(Plugin& plugin, LatencyReporter& latency) : plugin_(plugin), latency_(latency)
{
}

void TransformLatency::ReadSettings(const Util::ConfigFile& settings)
{
    latency_.SetCompensationEnabled(settings.GetBool(kDelayCompensationSetting, true));
    latency_.LoadFrozenSetting(settings.GetInt(kFrozenDelaySetting, -1));
}

std::optional<uint32_t> TransformLatency::Sum(uint32_t threadIndex)
{
    DSP::TransformBase* transform = plugin_.GetTransform();
    if (transform == nullptr)
        return 0;
    const int side = static_cast<int>(Util::SideOfThread(threadIndex));
    uint32_t sum = 0;
    const bool walked = ForEachElementOfIndex(transform->GetDSPSet(), threadIndex,
                                              [&](const String& name, DSP::ElementDispatcher& element) {
                                                  if (transform->CountsLatencyOf(side, name))
                                                      sum += element.GetLatency(side);
                                              });
    // No value differs from 0 here: 0 is a real result, also given without a transform, while no
    // value keeps an unfinished count from being stored as a latency.
    if (!walked)
        return std::nullopt;
    return sum;
}

void TransformLatency::Update(uint32_t threadIndex, bool report)
{
    if (threadIndex >= LatencyReporter::kIndexCount)
        return;
    const std::optional<uint32_t> sum = Sum(threadIndex);
    if (!sum) {
        // Counted again at the end of the next block.
        latency_.MarkPending(threadIndex);
        return;
    }
    latency_.StoreElementSum(threadIndex, *sum);
    // The plain element sum is stored above, apart from the value for the host, which first goes
    // through Reportable. The host is called only if Store hands back a value and the caller wants
    // a report.
    const std::optional<uint32_t> changed = latency_.Store(threadIndex, latency_.Reportable(*sum));
    if (changed && report)
        plugin_.HostSetLatency(static_cast<int32_t>(threadIndex), *changed);
}

uint32_t TransformLatency::TailLength(uint32_t threadIndex)
{
    DSP::TransformBase* transform = plugin_.GetTransform();
    if (transform == nullptr)
        return 0;
    // Every index but the processing one is counted as the UI side.
    const uint32_t index = threadIndex == HostProtocol::kProcessingThread ? threadIndex : HostProtocol::kUIThread;
    const int side = static_cast<int>(index);
    uint32_t longest = 0;
    ForEachElementOfIndex(transform->GetDSPSet(), index, [&](const String& name, DSP::ElementDispatcher& element) {
        // Tails are not added up as latencies are: elements with 100 and 300 give a tail of 300,
        // where their latencies would sum to 400.
        if (transform->CountsLatencyOf(side, name))
            longest = std::max<uint32_t>(longest, element.GetTailLength(side));
    });
    return longest;
}

void TransformLatency::Recalculate()
{
    if (DSP::TransformBase* transform = plugin_.GetTransform()) {
        // A zero-frame call applies what is pending, latency changes included. Off the processing
        // thread it waits for the block in progress to end: the processing lock is entered before
        // the walk takes the set's lock, the order a re-preparation keeps too.
        const Atomic::CriticalSection::ScopedLock processing(*plugin_.GetThreadController().GetProcessingLock());
        transform->GetDSPSet().ForEachProcessingElement(
            [](const String&, DSP::ElementDispatcher& element) { element.Process(0, nullptr); });
    }
    // Runs after the zero-frame pass so that the sums include the changes it applied. Store's
    // result is dropped, so the host is not notified from here.
    for (uint32_t index = 0; index < LatencyReporter::kIndexCount; ++index) {
        if (const std::optional<uint32_t> sum = Sum(index)) {
            latency_.StoreElementSum(index, *sum);
            latency_.Store(index, latency_.Reportable(*sum));
        } else
            latency_.MarkPending(index);
    }
}

void TransformLatency::FlushPending(uint32_t threadIndex)
{
    // The range test comes first, so a bad index never reaches TakePending. Taking the mark before
    // Update matters, because Update sets it again if the sum still cannot be taken.
    if (threadIndex >= LatencyReporter::kIndexCount || !latency_.TakePending(threadIndex))
        return;
    if (threadIndex == HostProtocol::kUIThread && plugin_.GetTransform() != nullptr)
        plugin_.GetTransform()->GetDSPSet().Refresh();
    Update(threadIndex, true);
}

void TransformLatency::OnLatencyChanged(int kind)
{
    const bool idle = plugin_.IsConstructing() || plugin_.IsInitializing() || !plugin_.IsBusy();
    if (kind == 1) {
        latency_.MarkPending(HostProtocol::kProcessingThread);
        Update(HostProtocol::kUIThread, true);
        // When not idle, the short circuit leaves the mark in place, so the processing side stays
        // pending for FlushPending.
        if (idle && latency_.TakePending(HostProtocol::kProcessingThread))
            Update(HostProtocol::kProcessingThread, true);
        return;
    }
    // Reported at once: nothing is selected while the host hears of it, and what was selected
    // before is back afterwards, also when the report unwinds.
    std::optional<Util::GlobalSelection::Scope> selectNone;
    if (idle)
        selectNone.emplace(Util::GlobalSelection::None{});
    latency_.MarkPending(HostProtocol::kUIThread);
    Update(HostProtocol::kProcessingThread, true);
    if (!idle) {
        // The idle tick finishes the UI side once processing has settled.
        plugin_.RequestDeferredRefresh();
        return;
    }
    // If the mark has already been taken, for instance by a FlushPending during the report above,
    // the UI side is not counted a second time.
    if (latency_.TakePending(HostProtocol::kUIThread)) {
        plugin_.GetTransform()->GetDSPSet().Refresh();
        Update(HostProtocol::kUIThread, true);
    }
}

void TransformLatency::SetFrozenDelay(LatencyReporter::FrozenDelay delay, Util::ConfigFile& settings)
{
    // A refused value ends here, with no recount and nothing written to the settings.
    if (!latency_.SetFrozenDelay(delay))
        return;
    latency_.MarkPending(HostProtocol::kProcessingThread);
    Update(HostProtocol::kUIThread, true);
    settings.SetInt(kFrozenDelaySetting, latency_.FrozenSetting());
}

void TransformLatency::SetCompensationEnabled(bool enabled, Util::ConfigFile& settings)
{
    latency_.SetCompensationEnabled(enabled);
    latency_.MarkPending(HostProtocol::kProcessingThread);
    Update(HostProtocol::kUIThread, true);
    settings.SetBool(kDelayCompensationSetting, enabled);
}
