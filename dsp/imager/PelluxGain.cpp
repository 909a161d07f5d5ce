/*
 * Runs a gain stage of the module around an inner gain element that does the actual level work.
 * The constructor builds the inner element, links the mirrored parameters to it by name and then
 * closes the registration. From then on each block passes first through the optional hook and then
 * through the inner gain. Hook and gain share one record, and a new hook reaches it by a posted
 * command instead of a direct write.
 */
#include "dsp/imager/PelluxGain.h"

#include <utility>

#include "dsp/framework/DSPCommand.h"

namespace DSP {

namespace {

PelluxElement::Settings GainSettings(bool trim)
{
    PelluxElement::Settings settings;
    settings.bypassDefault = false;
    settings.createAutoGain = !trim;
    // The common switches start right behind the mirrored parameters, so a name added to
    // kMirroredNames has to move this constant too.
    settings.firstParamIndex = PelluxGain::kFirstCommonParam;
    settings.bandCount = 1;
    settings.registerParams = true;
    return settings;
}

ElementImpl::Settings InnerGainSettings()
{
    ElementImpl::Settings settings;
    settings.crossfadeSeconds = 0.01f;
    settings.extraInputBuses = 0;
    settings.extraOutputBuses = 0;
    settings.numInputs = 1;
    settings.reportsLatency = true;
    return settings;
}

// Mirrored in this order at indices 0 to 11.
const char* const kMirroredNames[] = {
    "Gain Input Locked",  "Gain Input Locked Offset",  "Gain Input Left",  "Gain Input Right",  "Input Lock",
    "Gain Output Locked", "Gain Output Locked Offset", "Gain Output Left", "Gain Output Right", "Output Lock",
    "Gain Output Trim",   "Gain Output Trim Enable",
};

}  // namespace

// Carries a hook in and the one it replaces out: the old hook (and what it captured) is released
// with the command, on the thread that deletes commands, never on the processing thread.
class PelluxGain::SwapHookCommand : public DSPCommand {
public:
    SwapHookCommand(Record& record, std::optional<PreProcessHook> hook) : record_(record), hook_(std::move(hook)) {}

    bool ExecuteLocked() override
    {
        // Swapping leaves the old hook alive inside the command; assigning would destroy it right
        // here.
        record_.preProcessHook.swap(hook_);
        return false;
    }

private:
    Record& record_;
    std::optional<PreProcessHook> hook_;
};

PelluxGain::PelluxGain(ElementHost* host, String name, float sampleRate, ChannelConfig config, int gainKind, bool trim)
    : PelluxElement(host, std::move(name), sampleRate, config, GainSettings(trim)), record_(std::make_unique<Record>())
{
    record_->gain =
        std::make_unique<Gain::Gain>(host, sampleRate, config, String(""), std::nullopt, gainKind, InnerGainSettings());
    AddChild(record_->gain.get());
    for (unsigned i = 0; i < std::size(kMirroredNames); ++i)
        AddForwardedParam(i, kMirroredNames[i], record_->gain.get(), kMirroredNames[i]);
    // Closes the registration, so every forwarded parameter has to be added above it.
    FinishParamRegistration();
    EnableBypassCrossfade();
}

PelluxGain::~PelluxGain() = default;

void PelluxGain::SetPreProcessHook(std::optional<PreProcessHook> hook)
{
    PostCommand(new SwapHookCommand(*record_, std::move(hook)));
}

void PelluxGain::ResetModule()
{
    record_->gain->Reset();
}

void PelluxGain::ProcessModule(unsigned frames, float* const* channels)
{
    // Two tests: the optional may be empty, or it may hold an empty std::function, and calling
    // that would throw std::bad_function_call.
    if (record_->preProcessHook && *record_->preProcessHook)
        (*record_->preProcessHook)(*this);
    ProcessChild(*record_->gain, frames, channels);
}

}  // namespace DSP
