#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "controller/LinkedParam.h"
#include "controller/ParamTypes.h"
#include "controller/PersistentParam.h"
#include "controller/Trackable.h"
#include "dsp/framework/ElementDispatcher.h"

namespace DSP {
class PelluxDSPSet;
class PelluxElement;
}  // namespace DSP

namespace Controller {

// Ties the auto-gain switches of one instance together and keeps the output trim matched to the
// level change of the whole signal path: "Global AutoGain Enable", every element's "Auto Gain
// Enable" and the trim's enable switch share one value, offered to the editor as one flag; unless
// the legacy behaviour is selected, the "Gain Output Trim" stage runs, before each of its blocks,
// an updater that sets "Gain Output Trim" to the correction of the path's auto-gain ratios.
//
// The link itself carries only writes through its proxies, and the switches change by other
// paths too: the host sets an element parameter directly, a state chunk or the machine-wide
// settings write the element's UI copy, the processing side's values are pulled into it. Every
// one of them ends in the switch's value signal on the UI thread, so the controller follows the
// linked switches' signals and hands a change that leaves them unequal to the link, as a write
// through that switch's proxy would. The processing thread takes no part in it.
//
// The updater runs on the processing thread and never reaches back into this controller: it owns
// a share of everything it reads (the element list, the flag's value as an atomic), so a block
// may still be inside it while the controller goes, and a replacement reaches the trim stage
// under the processing lock, so it is never swapped while a block runs inside it. The destructor
// takes no lock (destroying an instance never waits for a block): it detaches the updater, which
// from then on leaves the trim alone.
class BypassAutoGainController : public Trackable {
public:
    // [processing-thread] An element's ratio of input to output level, 1 for one that keeps no
    // levels.
    using RatioReader = std::function<float(DSP::ElementDispatcher&)>;

    // [ui-thread] The set must outlive the controller. Without a reader the ratios are those of
    // the module elements' own auto-gain stages.
    explicit BypassAutoGainController(DSP::PelluxDSPSet& set, RatioReader ratioReader = {});
    virtual ~BypassAutoGainController();

    // [ui-thread] Rebuilds the link and the updater from the set's current elements; the switches
    // first take the flag's value.
    void Relink();

    // [any-thread] The output-trim value in dB for the current levels of the path: −20·log10 of
    // the product of the ratios of the elements that have not corrected their own level. An
    // element whose "Auto Gain Enable" is on (processing side) has already scaled its output by
    // its ratio and counts as 1; counting it again would undo its correction at the trim.
    float ComputeTrimCorrection() const;

    // [ui-thread] The switch the editor's "AutoGain Button" binds to.
    BoolParam& GetAutoGainFlag() { return *autoGainFlag_; }
    bool IsLegacy() const { return legacy_; }
    // [ui-thread] How many switches the current link keeps equal (entries counted as linked).
    std::size_t GetLinkedCount() const { return link_ ? link_->GetCount() : 0; }

    // The trim's limits as a factor: −20 dB to about +30.5 dB of correction.
    static constexpr float kMinRatio = 0.03f;
    static constexpr float kMaxRatio = 10.0f;

private:
    // What the updater reads; shared with it, so that it stays valid for as long as the trim
    // stage keeps the updater.
    struct TrimState {
        std::atomic<bool> enabled{false};
        // Set when the controller is gone.
        std::atomic<bool> detached{false};
        unsigned trimIndex = 0;
        struct Entry {
            std::shared_ptr<DSP::ElementDispatcher> element;
            // The same element as a module element, which keeps the switch of its own correction.
            DSP::PelluxElement* module = nullptr;
        };
        // The elements whose ratios multiply: the running chain's modules, "Global", "Gain Input"
        // and "Gain Output".
        std::vector<Entry> elements;
        RatioReader ratio;
    };

    static float Correction(const TrimState& state);
    // [ui-thread] A linked switch took `value` by whatever path: every other one follows.
    void FollowLinkedSwitch(std::size_t index, bool value);
    std::shared_ptr<TrimState> MakeTrimState(unsigned trimIndex) const;
    void RemoveUpdater();
    // Connects to the legacy switch of the set's "Global" element unless already connected to it.
    void FollowLegacySwitch();

    DSP::PelluxDSPSet& set_;
    RatioReader ratioReader_;
    std::unique_ptr<BoolParamMemory> linkValue_;
    std::unique_ptr<PersistentBoolParam> autoGainFlag_;
    std::unique_ptr<AbsoluteLinkController<BoolParam>> link_;
    // Owns the connections to the linked switches' signals, renewed by every relink.
    std::shared_ptr<Trackable> switchTracker_;
    // Set while a followed change is handed on, so that the switches it sets are not followed.
    bool following_ = false;
    bool legacy_ = false;
    // The updater's state while one is installed, and the stage it is installed in.
    std::shared_ptr<TrimState> trimState_;
    std::weak_ptr<DSP::ElementDispatcher> trimStage_;
    std::weak_ptr<DSP::ElementDispatcher> legacyElement_;
    std::shared_ptr<Trackable> legacyTracker_;
    // Owns the connection to the chain manager's changes, renewed by every relink.
    std::shared_ptr<Trackable> chainTracker_;
};

}  // namespace Controller
