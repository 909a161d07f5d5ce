#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "QxBase/Util/String.h"
#include "controller/Trackable.h"
#include "dsp/imager/PelluxElement.h"
#include "dsp/meter/SimpleLevelMeter.h"

namespace DSP {

// The base of the modules that sit in the element chain: "Solo" and "Solo Mute" (driven by the
// DSP set when some module is soloed), a level meter before and one after the module's own
// processing, and the children's extra state bytes gathered into the element's own.
class PelluxChainElement : public PelluxElement, public Trackable {
public:
    struct ChainSettings {
        unsigned unused = 0;
        unsigned extraInputBuses = 0;
        unsigned extraOutputBuses = 0;
        // S: index of "Solo"; the common parameters follow at S + 2.
        unsigned firstParamIndex = 0;
        unsigned bandCount = 1;
        bool registerParams = true;
    };

    // [ui-thread]
    PelluxChainElement(ElementHost* host, String name, float sampleRate, ChannelConfig config,
                       const ChainSettings& settings);
    ~PelluxChainElement() override;

    const ChainSettings& GetChainSettings() const { return chainSettings_; }
    // [ui-thread] The user's name for this module in the chain; absent unless set. The chain
    // manager saves it beside the module's name.
    const std::optional<String>& GetLabel() const { return label_; }
    void SetLabel(std::optional<String> label) { label_ = std::move(label); }
    SimpleLevelMeter& GetPreElementMeter() { return *preMeter_; }
    SimpleLevelMeter& GetPostElementMeter() { return *postMeter_; }

    // [processing-thread] The common rule, and muted while another module is soloed.
    bool IsActive(int side) override;

    // Extra bytes: the children's, one after the other in child order.
    bool HasExtraBytes() override;
    unsigned GetExtraBytesSize() override;
    unsigned GetDefaultExtraBytesSize() override;
    void WriteExtraBytes(std::span<uint8_t> buffer) override;
    void WriteDefaultExtraBytes(std::span<uint8_t> buffer) override;
    // Each child reads its slice where WriteExtraBytes put it; a child of variable size gets the
    // rest of the buffer. When such a child is followed by another child with bytes, the slices
    // after it cannot be found: then only the first child with bytes reads, from the start.
    void ReadExtraBytes(std::span<const uint8_t> buffer) override;

    // [ui-thread, while not processed] Runs the module child (when one is set) as the module's
    // processing.
    void SetModuleChild(std::shared_ptr<ElementImpl> child);

protected:
    void OnReset() override;
    // [processing-thread]
    void ProcessInPlace(unsigned frames, float* const* channels) override;
    void OnSetup() override;
    void OnBypassChanged(bool value) override;
    void OnAutoGainEnableChanged(bool value) override;
    // [processing-thread]
    void ProcessModule(unsigned frames, float* const* channels) override;

    // [ui-thread, the constructor's] The derived constructor calls this once its registration has
    // finished: gives the pre-element meter's delays, and the dry copy of the bypass crossfade,
    // room for the module's largest latency.
    void SizePreMeterDelays();

private:
    std::optional<String> label_;

    static PelluxElement::Settings BaseSettings(const ChainSettings& settings);
    // [processing-thread] Lines the pre-element meter up with the module's current latency.
    void FollowLatency();
    void SetMeterBypass(bool bypass);

    ChainSettings chainSettings_;
    std::unique_ptr<SimpleLevelMeter> preMeter_;
    std::unique_ptr<SimpleLevelMeter> postMeter_;
    std::optional<String> text_;
    std::shared_ptr<ElementImpl> moduleChild_;
    bool solo_ = false;
    bool soloMute_ = false;
};

}  // namespace DSP
