#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "dsp/imager/Gain.h"
#include "dsp/imager/PelluxElement.h"

namespace DSP {

// A gain stage of the module DSP set ("Gain Input", "Gain Output", "Gain Output Trim"): a
// module element around an inner gain element, whose twelve level and lock parameters it
// mirrors at indices 0 to 11; the common switches follow from 12. "Auto Gain Enable" exists on
// every stage but the trim.
class PelluxGain : public PelluxElement {
public:
    using PreProcessHook = std::function<void(PelluxGain&)>;

    static constexpr unsigned kFirstCommonParam = 12;

    // [ui-thread] gainKind is the inner element's stage (0 input, 1 output, 3 trim).
    PelluxGain(ElementHost* host, String name, float sampleRate, ChannelConfig config, int gainKind, bool trim);
    ~PelluxGain() override;

    // [ui-thread] Replaces the hook run before every block; an empty optional removes it. Never
    // waits for a block: the hook changes between two blocks, at once when no block is running,
    // else before the next one.
    void SetPreProcessHook(std::optional<PreProcessHook> hook);

    Gain::Gain& GetInnerGain() { return *record_->gain; }

protected:
    void ResetModule() override;
    // [processing-thread]
    void ProcessModule(unsigned frames, float* const* channels) override;

private:
    class SwapHookCommand;

    struct Record {
        std::optional<PreProcessHook> preProcessHook;
        std::unique_ptr<Gain::Gain> gain;
    };

    std::unique_ptr<Record> record_;
};

}  // namespace DSP
