#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/MeterKeyValueSource.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"
#include "dsp/chain/ModuleDSPSetBase.h"
#include "dsp/framework/ElementParam.h"
#include "product/DSPEnums.h"

namespace DSP {

class SerialChainController;

// The set's slot of a fixed element entry.
constexpr uint32_t Slot(SharedElementQuickAccessIndex index)
{
    return static_cast<uint32_t>(index);
}

// The family's DSP set: creates, owns and names every element of one instance, tells the
// transform what runs before and after the element chain, and wires the elements together: the
// global bypass reaches every element, the preset-changing bypass every module, a soloed module
// mutes the others, the processing flag reaches every module, the input meter is delayed by the
// chain's latency and the phase meter runs only while the chain holds the imager.
//
// The fixed elements are published in the slots of SharedElementQuickAccessIndex (slot 12, the
// snapshot, stays empty); the product's modules bring their own.
class PelluxDSPSet : public ModuleDSPSetBase, public Trackable, public Controller::MeterKeyValueSource {
public:
    // [ui-thread] The deep map: "<element>.<stream>" finds an element's result stream.
    Controller::KeyValueCoding* GetMeterKeyValueCoding() override { return &GetDeepMap(); }

    using Index = SharedElementQuickAccessIndex;

    struct Config {
        // Kept for the products that read them.
        bool flagA = true;
        bool flagB = true;
        bool flagC = true;
        // Adds "ChannelOps" after the output gain stages.
        bool channelOps = true;
        // Spectrum snapshots; no product of this system carries them.
        bool snapshot = false;
        // The product's modules, created after the family's own elements.
        std::vector<ElementEntry> moduleEntries;
        std::vector<ElementEntry> extraEntries;
        // The modules of the chain at the first preparation, in order.
        std::vector<String> moduleOrder;
        // [processing-thread] After the lists were refreshed for a swapped element.
        std::function<void(const String&)> elementsReplacedCallback;
        // Further text fields of the preset state.
        uint32_t presetStateSize = 0;
        std::function<std::unique_ptr<PresetScope>(LazyLoadingDSPSet&)> presetInterfaceFactory;
        // Given to the audio streamer.
        bool streamerFlag = true;
    };

    static constexpr uint32_t kPreChainSlots[] = {Slot(Index::InputGain), Slot(Index::InputLevelMeter)};
    static constexpr uint32_t kPostChainSlots[] = {Slot(Index::OutputGain),          Slot(Index::OutputTrim),
                                                   Slot(Index::ChannelOps),          Slot(Index::AudioStreamer),
                                                   Slot(Index::SmoothAudioStreamer), Slot(Index::Spectrum),
                                                   Slot(Index::OutputLevelMeter)};
    static constexpr uint32_t kChainManagerSlot = Slot(Index::ElementChain);

    // [ui-thread] Creates no element.
    PelluxDSPSet(ElementHost* host, Config config);
    ~PelluxDSPSet() override;

    // [ui-thread, while no block runs] Prepares the elements, then rebuilds the lists and the
    // wiring, since preparing may have re-created elements.
    void Prepare(float sampleRate, ChannelConfig config) override;
    // [ui-thread] The base's idle work, then the input meter's delay compensation.
    void ServiceMainContext() override;

    // ---- ModuleDSPSetBase ----
    const ProcessingList& GetPreChainList() const override { return preChain_; }
    const ProcessingList& GetPostChainList() const override { return postChain_; }
    ElementDispatcher* GetChainManager() const override { return GetPublishedElement(kChainManagerSlot); }
    const std::vector<String>& GetModuleNames() const override { return moduleNames_; }
    // [ui-thread] "Preset Changing Bypass" on every element but the gain stages and the chain.
    void SetParamOnModuleElements(bool value) override;
    // [ui-thread] Nothing before the chain manager exists.
    void SetElementsProcessingFlag(bool value) override;

    // [ui-thread] "Global Bypass" on every element that has it but the chain manager.
    void ApplyGlobalBypass(bool value);
    // [processing-thread, under the processing lock] The same on the elements' processing side, as
    // the global element's processing side changes: a host that automates the bypass on its audio
    // thread is heard at the next block, whether or not an idle pass ever brings the change to the
    // UI side. Allocates nothing.
    void SpreadGlobalBypass(bool value);
    // [ui-thread] The first soloed module in name order plays; the other modules are muted.
    void UpdateSoloMutes();
    // [ui-thread] The phase meter's three displays follow whether the chain holds the imager.
    void UpdateStreamerMeters();

    // [ui-thread] A new element of the named module entry, made by the entry's factory for the
    // given format; none for a name that no module entry carries. The serial chain controller
    // makes a module through it when a restored chain order names one that the set lacks.
    std::shared_ptr<ElementDispatcher> CreateModuleElement(const String& name, float rate, ChannelConfig channels);

    const Config& GetConfig() const { return config_; }
    SerialChainController* GetSerialChainController() const { return serialController_.get(); }
    bool GetProcessingFlag() const { return processingFlag_; }
    std::optional<float> GetPreparedSampleRate() const { return sampleRate_; }

    Signal<> PrepareStartedSignal;
    Signal<> ElementsChangedSignal;

private:
    static Setup MakeSetup(ElementHost* host, Config& config, PelluxDSPSet* self);
    static std::vector<ElementEntry> MakeElementEntries(ElementHost* host, const Config& config);
    // [ui-thread] The "ElementChain" entry's element; also makes the serial chain controller.
    std::shared_ptr<ElementDispatcher> MakeChainManager(ElementHost* host, float rate, ChannelConfig channels,
                                                        const std::vector<String>& order);

    void BuildProcessingLists();
    void BuildList(ProcessingList& list, const uint32_t* slots, size_t count);
    // [processing-thread, or the UI thread while no block runs]
    void OnElementsReplaced(const std::string& name);
    void OnElementCreated(const std::string& name);
    void PassProcessingFlag(Element& element) const;
    void ConnectGlobalBypass();
    void ConnectSoloParams();
    void UpdateInputMeterLatency();
    void SetOnElements(const String& paramName, bool value, std::initializer_list<const char*> skipped);

    // An element's own "Global Bypass", with the element held so that the handle never outlives
    // the dispatch table it writes to.
    struct BypassTarget {
        std::shared_ptr<ElementDispatcher> element;
        ElementParam<bool> param;
    };

    Config config_;
    ProcessingList preChain_;
    ProcessingList postChain_;
    std::vector<String> moduleNames_;
    std::shared_ptr<Trackable> soloTracker_;
    std::shared_ptr<Trackable> wiringTracker_;
    // Made with the wiring at every Prepare; the processing thread only walks it.
    std::vector<BypassTarget> bypassTargets_;
    std::shared_ptr<Trackable> bypassTracker_;
    std::shared_ptr<SerialChainController> serialController_;
    bool processingFlag_ = false;
    bool preparedOnce_ = false;
    std::optional<float> sampleRate_;
    // The input meter a compensation was last posted to, and that compensation, so that a
    // command still in flight is not posted again.
    const Element* postedMeter_ = nullptr;
    unsigned postedLatency_ = 0;
};

}  // namespace DSP
