/*
 * Block processing and the queries work on one stored DSP set but treat its absence differently:
 * the queries test for it, while the block path dereferences it and so needs SetDSPSet to have
 * run. The block path reaches its named elements through a small cache, checked against the set's
 * address and view version before each use. Overrides that extend a base version do their own work
 * first and then call it.
 */
#include "dsp/chain/IdrelTransform.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "tasks/TaskMaster.h"
#include "dsp/chain/PelluxElementChainManager.h"
#include "dsp/chain/TransformHost.h"
#include "dsp/framework/ElementDispatcher.h"

namespace DSP {

// The header's extern declaration gives this constant external linkage; a namespace-scope const
// would otherwise be local to this file.
const String kGlobalElementName = "Global";

namespace {
const String kPresetStateElementName = "Preset State";
const String kLowLatencyBuffersParam = "Global Enable Low Latency Buffers";
}  // namespace

IdrelTransform::IdrelTransform(TransformHost& host, PelluxTransformConfig config)
    : StudioTransformBase(host, static_cast<int>(config.delayWindowMs), std::move(config.automatableParamLists)),
      taskMaster_(std::make_unique<Tasks::TaskMaster>())
{
}

IdrelTransform::~IdrelTransform()
{
    taskMaster_->StopAll();
    taskMaster_.reset();
    set_.reset();
}

DSPSetBase& IdrelTransform::GetDSPSet()
{
    if (!set_)
        throw std::logic_error("The transform has no DSP set");
    return *set_;
}

void IdrelTransform::SetDSPSet(std::unique_ptr<ModuleDSPSetBase> set)
{
    set_ = std::move(set);
}

bool IdrelTransform::CountsLatencyOf(int side, const String& elementName)
{
    if (!set_)
        return false;
    // The cast also yields null when the set has no chain manager, so that case counts no latency
    // either.
    const auto* manager = dynamic_cast<const PelluxElementChainManager*>(set_->GetChainManager());
    if (manager == nullptr)
        return false;
    // The processing thread swaps the running chain: every other thread reads it through the
    // manager's atomic view.
    const bool onProcessingThread = !GetHost().GetElementHost().IsOffProcessingThread();
    const ElementChain& chain = side != static_cast<int>(kDSPSide) ? manager->GetUIChain()
                                : onProcessingThread               ? manager->GetAudioChain()
                                                                   : manager->AudioChainForUI();
    if (chain.HasNode(elementName))
        return true;
    const std::vector<String>& modules = set_->GetModuleNames();
    // Reached only for names outside the chain: a listed module is found before end() and gives
    // false, while an unlisted name reaches end() and gives true.
    return std::find(modules.begin(), modules.end(), elementName) == modules.end();
}

void IdrelTransform::OnHostSelector5(int32_t a, int32_t b, void* data)
{
    // Stays false without a set, without the element, or when the value holds something other than
    // a bool; the host is told in every case.
    bool lowLatency = false;
    if (set_) {
        if (const std::shared_ptr<ElementDispatcher> global = set_->GetElement(kGlobalElementName)) {
            const ElementParamValue value = global->GetParamValue(kUISide, kLowLatencyBuffersParam);
            lowLatency = value.Holds<bool>() && value.Get<bool>();
        }
    }
    GetHost().SendHostFlag(lowLatency);
    StudioTransformBase::OnHostSelector5(a, b, data);
}

void IdrelTransform::SetPresetChangingBypass(bool bypass)
{
    if (set_)
        set_->SetParamOnModuleElements(bypass);
    StudioTransformBase::SetPresetChangingBypass(bypass);
}

void IdrelTransform::RefreshNamedElementsIfStale()
{
    const uint64_t version = set_->GetProcessingViewVersion();
    if (named_.set == set_.get() && named_.version == version)
        return;
    // Clearing presetStateName along with the pointers forces the next PresetStateElement call to
    // look up again, since null never equals the address of a name.
    named_ = {set_.get(), version, set_->FindElement(kGlobalElementName), nullptr, nullptr};
}

Element* IdrelTransform::GlobalElement()
{
    RefreshNamedElementsIfStale();
    return named_.global;
}

Element* IdrelTransform::PresetStateElement(const String& name)
{
    RefreshNamedElementsIfStale();
    // Compares addresses, not text, so callers should pass a long-lived String whose content stays
    // the same. A failed look-up is cached too: the null stays until the view version or the
    // name's address changes.
    if (named_.presetStateName != &name) {
        named_.presetStateName = &name;
        named_.presetState = set_->FindElement(name);
    }
    return named_.presetState;
}

void IdrelTransform::PreProcess(unsigned, float* const*)
{
    if (Element* global = GlobalElement())
        global->Process(0, nullptr);
}

void IdrelTransform::Process(unsigned frames, float* const* channels)
{
    RunBlock(frames, channels, kPresetStateElementName);
}

// Every stage gets the same channel pointers, so each one works on what the stage before left
// there. Null list entries and a missing manager or preset state are skipped.
void IdrelTransform::RunBlock(unsigned frames, float* const* channels, const String& presetStateName)
{
    for (const ModuleDSPSetBase::ListEntry& entry : set_->GetPreChainList())
        if (entry.element)
            entry.element->Process(frames, channels);
    if (ElementDispatcher* manager = set_->GetChainManager())
        manager->Process(frames, channels);
    if (Element* presetState = PresetStateElement(presetStateName))
        presetState->Process(frames, channels);
    for (const ModuleDSPSetBase::ListEntry& entry : set_->GetPostChainList())
        if (entry.element)
            entry.element->Process(frames, channels);
}

}  // namespace DSP
