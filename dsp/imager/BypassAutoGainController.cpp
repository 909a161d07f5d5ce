#include "dsp/imager/BypassAutoGainController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <boost/any.hpp>

#include "QxBase/Util/ScopedFlag.h"
#include "controller/KeyValueCoding.h"
#include "dsp/chain/ElementChainManager.h"
#include "dsp/framework/Element.h"
#include "dsp/imager/AutoGain.h"
#include "dsp/imager/PelluxDSPSet.h"
#include "dsp/imager/PelluxElement.h"
#include "dsp/imager/PelluxGain.h"

namespace Controller {

namespace {

const char* const kGlobal = "Global";
const char* const kGainInput = "Gain Input";
const char* const kGainOutput = "Gain Output";
const char* const kGainOutputTrim = "Gain Output Trim";
const char* const kAutoGainEnable = "Auto Gain Enable";
const char* const kTrimEnable = "Gain Output Trim Enable";

BoolParam* FindBool(DSP::PelluxDSPSet& set, const String& element, const char* param)
{
    return KeyValueCoding::FindByKeyPath<BoolParam>(set, String(fmt::format("{}.{}", element.CString(), param)));
}

// The element's own controller of the parameter that a linked switch stands for. Its signal fires
// for the element parameter's changes alone, whichever path made them; a key path's holder fires
// also when it is bound to a re-created element, which is no change of a switch.
BoolParam* ElementSwitch(const BoolParam& linked)
{
    const boost::any binding = linked.GetElementBinding();
    const auto* bound = boost::any_cast<std::pair<DSP::Element*, String>>(&binding);
    return bound != nullptr && bound->first != nullptr ? bound->first->GetBoolController(bound->second) : nullptr;
}

// The ratio of a module element's own auto-gain stage; 1 for an element without one.
float AutoGainRatio(DSP::ElementDispatcher& element)
{
    auto* module = dynamic_cast<DSP::PelluxElement*>(&element);
    const DSP::AutoGain* stage = module != nullptr ? module->GetAutoGain() : nullptr;
    return stage != nullptr ? stage->GetRatio() : 1.0f;
}

}  // namespace

BypassAutoGainController::BypassAutoGainController(DSP::PelluxDSPSet& set, RatioReader ratioReader)
    : set_(set), ratioReader_(ratioReader ? std::move(ratioReader) : RatioReader(&AutoGainRatio)),
      linkValue_(std::make_unique<BoolParamMemory>(true)), autoGainFlag_(std::make_unique<PersistentBoolParam>(false))
{
    set_.ElementsChangedSignal.Connect(*this, [this] { Relink(); });
    // The updater reads the flag's value as an atomic; the flag itself lives on the UI thread.
    autoGainFlag_->GetSignal().Connect(*this, [this](bool& value) {
        if (trimState_)
            trimState_->enabled.store(value, std::memory_order_relaxed);
    });
    Relink();
}

void BypassAutoGainController::FollowLegacySwitch()
{
    const std::shared_ptr<DSP::ElementDispatcher> global = set_.GetElement(kGlobal);
    if (global.get() == legacyElement_.lock().get())
        return;
    // A new "Global" element (or the first): its switch is the one to follow from now on.
    legacyElement_ = global;
    legacyTracker_ = std::make_shared<Trackable>();
    BoolParam* legacy =
        global ? global->GetControllerSet().GetBoolController("Global AutoGain Legacy Behavior") : nullptr;
    if (legacy == nullptr)
        return;
    legacy_ = legacy->GetValue();
    legacy->GetSignal().Connect(*legacyTracker_, [this](bool& value) {
        legacy_ = value;
        Relink();
    });
}

BypassAutoGainController::~BypassAutoGainController()
{
    if (trimState_)
        trimState_->detached.store(true, std::memory_order_release);
    legacyTracker_.reset();
    switchTracker_.reset();
    link_.reset();
    autoGainFlag_.reset();
    linkValue_.reset();
}

void BypassAutoGainController::RemoveUpdater()
{
    // The flag silences the updater from the next block on; the stage drops the hook itself
    // between two blocks, without this thread waiting for one.
    if (trimState_)
        trimState_->detached.store(true, std::memory_order_release);
    if (const std::shared_ptr<DSP::ElementDispatcher> stage = trimStage_.lock()) {
        if (auto* gain = dynamic_cast<DSP::PelluxGain*>(stage.get()))
            gain->SetPreProcessHook(std::nullopt);
    }
    trimStage_.reset();
    trimState_.reset();
}

std::shared_ptr<BypassAutoGainController::TrimState> BypassAutoGainController::MakeTrimState(unsigned trimIndex) const
{
    auto state = std::make_shared<TrimState>();
    state->trimIndex = trimIndex;
    state->ratio = ratioReader_;
    state->enabled.store(autoGainFlag_->GetValue(), std::memory_order_relaxed);
    // Only module elements keep levels: "Global" and the chain manager count as 1.
    auto add = [&](const String& name) {
        std::shared_ptr<DSP::ElementDispatcher> element = set_.GetElement(name);
        if (auto* module = dynamic_cast<DSP::PelluxElement*>(element.get()))
            state->elements.push_back({std::move(element), module});
    };
    if (auto* chain = dynamic_cast<DSP::ElementChainManager*>(set_.GetChainManager())) {
        for (const String& name : chain->GetElementNamesInOrder()) {
            if (name != kGlobal && name != kGainInput && name != kGainOutput && name != kGainOutputTrim)
                add(name);
        }
    }
    for (const char* name : {kGlobal, kGainInput, kGainOutput})
        add(name);
    return state;
}

float BypassAutoGainController::Correction(const TrimState& state)
{
    double g = 1.0;
    for (const TrimState::Entry& entry : state.elements) {
        // Its output is already at its input's level: what is left to correct is 1.
        if (entry.module->GetAutoGain() != nullptr && entry.module->IsAutoGainEnabled())
            continue;
        g *= state.ratio(*entry.element);
    }
    g = std::clamp(g, static_cast<double>(kMinRatio), static_cast<double>(kMaxRatio));
    return static_cast<float>(-20.0 * std::log10(g));
}

float BypassAutoGainController::ComputeTrimCorrection() const
{
    return Correction(trimState_ ? *trimState_ : *MakeTrimState(0));
}

void BypassAutoGainController::FollowLinkedSwitch(std::size_t index, bool value)
{
    if (following_ || !link_)
        return;
    bool unequal = false;
    for (std::size_t i = 0; i < link_->GetCount(); ++i)
        unequal = unequal || link_->GetLinkedParam(i)->GetValue() != value;
    if (!unequal)
        return;
    const Util::ScopedFlag following(following_, true, false);
    link_->SetLinkedValue(index, value);
}

void BypassAutoGainController::Relink()
{
    // The switches are set to the flag's value below; the link being replaced follows none of it.
    switchTracker_.reset();
    FollowLegacySwitch();
    const bool v = autoGainFlag_->GetValue();
    std::vector<BoolParam*> linked;
    if (const std::shared_ptr<DSP::ElementDispatcher> global = set_.GetElement(kGlobal)) {
        if (BoolParam* enable = global->GetControllerSet().GetBoolController("Global AutoGain Enable"))
            linked.push_back(enable);
    }
    for (const auto& [name, element] : set_.GetElements()) {
        if (BoolParam* enable = FindBool(set_, name, kAutoGainEnable)) {
            enable->SetValue(v);
            linked.push_back(enable);
        }
    }
    for (const char* name : {kGainInput, kGainOutput}) {
        if (BoolParam* enable = FindBool(set_, name, kAutoGainEnable)) {
            enable->SetValue(v);
            linked.push_back(enable);
        }
    }

    RemoveUpdater();
    const std::shared_ptr<DSP::ElementDispatcher> trim = set_.GetElement(kGainOutputTrim);
    auto* gain = dynamic_cast<DSP::PelluxGain*>(trim.get());
    if (BoolParam* trimEnable = gain != nullptr ? FindBool(set_, kGainOutputTrim, kTrimEnable) : nullptr) {
        if (legacy_) {
            trimEnable->SetValue(false);
        } else {
            trimState_ = MakeTrimState(gain->GetParamIndex(kGainOutputTrim));
            trimStage_ = trim;
            gain->SetPreProcessHook(DSP::PelluxGain::PreProcessHook([state = trimState_](DSP::PelluxGain& stage) {
                if (state->detached.load(std::memory_order_acquire))
                    return;
                const float x = state->enabled.load(std::memory_order_relaxed) ? Correction(*state) : 0.0f;
                stage.SetFloatParamValue(DSP::kDSPSide, state->trimIndex, x);
                stage.GetHost()->RequestDeferredRefresh();
            }));
            trimEnable->SetValue(v);
            linked.push_back(trimEnable);
        }
    }

    autoGainFlag_->SetBackingParam(nullptr);
    link_ = std::make_unique<AbsoluteLinkController<BoolParam>>(std::move(linked), linkValue_.get());
    if (link_->GetCount() > 0)
        autoGainFlag_->SetBackingParam(link_->GetLinkedParam(0).get());
    switchTracker_ = std::make_shared<Trackable>();
    for (std::size_t i = 0; i < link_->GetCount(); ++i) {
        if (BoolParam* followed = ElementSwitch(*link_->GetLinkedParam(i)->GetTarget()))
            followed->GetSignal().Connect(*switchTracker_, [this, i](bool& value) { FollowLinkedSwitch(i, value); });
    }
    if (trimState_)
        trimState_->enabled.store(autoGainFlag_->GetValue(), std::memory_order_relaxed);

    // A change of the running chain changes the elements whose ratios count.
    chainTracker_ = std::make_shared<Trackable>();
    if (auto* chain = dynamic_cast<DSP::ElementChainManager*>(set_.GetChainManager()))
        chain->GetUIChainChangedSignal().Connect(*chainTracker_, [this] { Relink(); });
}

}  // namespace Controller
