#pragma once

#include <memory>

#include "QxBase/Util/String.h"
#include "dsp/chain/ModuleDSPSetBase.h"
#include "dsp/chain/PelluxTransformConfig.h"
#include "dsp/chain/StudioTransformBase.h"

namespace Tasks {
class TaskMaster;
}

namespace DSP {

// The name of the element that applies its pending changes before every block.
extern const String kGlobalElementName;

// The family's transform layer: runs one block through the family's DSP set in its fixed order
// ("Global" with no frames, the pre-chain list, the chain, the preset state, the post-chain list),
// decides which elements count towards the latency and owns the set and a task master.
class IdrelTransform : public StudioTransformBase {
public:
    // [ui-thread] Uses only the delay window and the list names of the record. No set exists
    // until the concrete transform stores the one it creates.
    IdrelTransform(TransformHost& host, PelluxTransformConfig config);
    // Stops every task, then deletes the task master and then the set with all its elements.
    ~IdrelTransform() override;

    // ---- TransformBase ----
    // Throws std::logic_error while no set is stored.
    DSPSetBase& GetDSPSet() override;
    // [ui-thread] Side 0 asks of the running chain, any other side of the edited one. A node of the
    // chain counts; a module out of the chain does not; every other element does.
    bool CountsLatencyOf(int side, const String& elementName) override;
    // [ui-thread] Tells the host whether "Global" asks for low-latency buffers, then emits the
    // studio base's signal.
    void OnHostSelector5(int32_t a, int32_t b, void* data) override;
    // [ui-thread] Also sets "Preset Changing Bypass" on the module elements.
    void SetPresetChangingBypass(bool bypass) override;

    // ---- StudioTransformBase ----
    bool StudioQueryA() override { return false; }
    bool StudioQueryB() override { return false; }
    // [processing-thread] "Global" takes the processing lock and applies its pending commands.
    void PreProcess(unsigned frames, float* const* channels) override;
    // [processing-thread]
    void PostProcess(unsigned, float* const*) override {}
    void StudioHook() override {}
    // [processing-thread]
    void Process(unsigned frames, float* const* channels) override;

    // [ui-thread] A new set for this transform's element host.
    virtual std::unique_ptr<ModuleDSPSetBase> CreateDSPSet() = 0;

    // [ui-thread] Takes ownership; a set stored before is deleted.
    void SetDSPSet(std::unique_ptr<ModuleDSPSetBase> set);
    ModuleDSPSetBase* GetModuleDSPSet() const { return set_.get(); }
    Tasks::TaskMaster& GetTaskMaster() const { return *taskMaster_; }

protected:
    // [processing-thread] The block order with the named preset-state element after the chain.
    void RunBlock(unsigned frames, float* const* channels, const String& presetStateName);

private:
    // [processing-thread] The elements that a block names, looked up again only when the set's
    // processing view has changed since (a preparation, an element loaded or replaced) or another
    // name is asked for, so that a block costs no look-up by name.
    struct NamedElements {
        const ModuleDSPSetBase* set = nullptr;
        uint64_t version = 0;
        Element* global = nullptr;
        const String* presetStateName = nullptr;
        Element* presetState = nullptr;
    };
    void RefreshNamedElementsIfStale();
    Element* GlobalElement();
    Element* PresetStateElement(const String& name);

    // First member, destroyed last: the task master goes before the elements.
    std::unique_ptr<ModuleDSPSetBase> set_;
    std::unique_ptr<Tasks::TaskMaster> taskMaster_;
    NamedElements named_;
};

}  // namespace DSP
