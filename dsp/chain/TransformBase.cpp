/*
 * Holds the parts transforms share: preparation, host automation and element resets. Prepare
 * builds a table of automatable parameters and a list of handles with the same indices, which the
 * getter and setter reach through HandleFor. The processing side uses the bound handles, while the
 * UI side looks its element up on each call. Until Prepare has filled the table, every index
 * counts as past its end.
 */
#include "dsp/chain/TransformBase.h"

#include <utility>

#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformHost.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/framework/PerformanceProfiler.h"

namespace DSP {

TransformBase::TransformBase(TransformHost& host, std::vector<String> automatableListNames)
    : host_(host), automatableListNames_(std::move(automatableListNames))
{
}

TransformBase::~TransformBase() = default;

const String& TransformBase::TextHook()
{
    static const String empty("");
    return empty;
}

void TransformBase::OnAutomatableParamSkipped(const String&)
{
}

void TransformBase::Prepare(float sampleRate, ChannelConfig config)
{
    SetProfiler(std::make_unique<PerformanceProfiler>("Plugin", 0, sampleRate, String()));
    PrepareBeginSignal.Emit();
    SetupBuffers(sampleRate, config);

    DSPSetBase& set = GetDSPSet();
    // Built once and then kept, so an index means the same parameter across preparations; a table
    // that came out empty is built again next time.
    if (automatableParams_.empty()) {
        automatableParams_ = BuildAutomatableParams(
            set, automatableListNames_, [this](const String& message) { OnAutomatableParamSkipped(message); });
    }
    // The set re-creates its elements on every preparation, so handles bound before are stale.
    std::vector<ElementParamVariant> handles;
    handles.reserve(automatableParams_.size());
    for (const AutomatableParam& record : automatableParams_) {
        ElementDispatcher* element = set.FindElement(record.elementName);
        // A missing element still takes an empty handle, which keeps handle i with record i: if
        // record 1 of 3 has no element, record 2 is still found at index 2.
        handles.push_back(element != nullptr ? element->FindParam(record.paramName) : ElementParamVariant());
    }
    cachedHandles_ = std::move(handles);

    PrepareEndSignal.Emit();
}

// The result may refer to lookedUp, so the caller's variant must outlive its use. Callers check
// index against the table first, because the UI path does not.
const ElementParamVariant& TransformBase::HandleFor(unsigned int side, size_t index, ElementParamVariant& lookedUp)
{
    if (side != kUISide)
        return index < cachedHandles_.size() ? cachedHandles_[index] : lookedUp;
    const AutomatableParam& record = automatableParams_[index];
    if (const std::shared_ptr<ElementDispatcher> element = GetDSPSet().GetElement(record.elementName))
        lookedUp = element->FindParam(record.paramName);
    return lookedUp;
}

ElementParamValue TransformBase::GetAutomatableParam(unsigned int side, size_t index)
{
    if (index >= automatableParams_.size())
        return ElementParamValue();
    ElementParamVariant lookedUp;
    return GetAutomatableValue(HandleFor(side, index, lookedUp), side);
}

bool TransformBase::SetAutomatableParam(unsigned int side, size_t index, const ElementParamValue& value)
{
    if (index >= automatableParams_.size())
        return false;
    ElementParamVariant lookedUp;
    return SetAutomatableValue(HandleFor(side, index, lookedUp), side, value);
}

void TransformBase::SetProfiler(std::unique_ptr<PerformanceProfiler> profiler)
{
    // The old profiler's destructor takes it off the monitor's list before it goes.
    profiler_.reset();
    profiler_ = std::move(profiler);
}

void TransformBase::ClearProfiler()
{
    profiler_.reset();
}

void TransformBase::SetResetCallback(ResetCallback callback, void* userData, bool forceReset)
{
    resetCallback_ = callback;
    resetUserData_ = userData;
    forceReset_ = forceReset;
}

void TransformBase::ResetElements()
{
    for (const auto& [name, element] : GetDSPSet().GetProcessingElements()) {
        // Without a callback, forceReset_ has no effect and elements get the plain reset.
        if (resetCallback_ == nullptr) {
            element->Reset();
            continue;
        }
        resetCallback_(resetUserData_, element.get(), true);
        if (forceReset_)
            element->ForceReset();
        else
            element->Reset();
        resetCallback_(resetUserData_, element.get(), false);
    }
    OnElementsReset();
    // Cleared after the hook, so OnElementsReset can still read the old frame count.
    framesProcessed_ = 0;
}

}  // namespace DSP
