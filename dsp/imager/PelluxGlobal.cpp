#include "dsp/imager/PelluxGlobal.h"

namespace DSP {

namespace {

// By index; indices 8 and 9 are the element's own auto-gain settings.
struct MirroredParam {
    unsigned index;
    const char* name;
};
const MirroredParam kMirroredParams[] = {
    {0, "Global Bypass"},
    {1, "Global Enable Low Latency Buffers"},
    {2, "Global Enable Tooltips"},
    {3, "Global Enable Meters"},
    {4, "Global Show Panel Inactive Overlay"},
    {5, "Global FPS"},
    {6, "Global Opacity"},
    {7, "Global Dirty Flag"},
    {10, "Global History Depth"},
    {11, "Global Keyboard Support"},
};

}  // namespace

PelluxGlobal::PelluxGlobal(ElementHost* host, float sampleRate, ChannelConfig config)
    : ElementDispatcher(host, "Pellux Global Element", sampleRate, config, 0, 0, 1), record_(std::make_unique<Record>())
{
    record_->globalBase = std::make_unique<GlobalBase::GlobalBase>(host, sampleRate, config, true);
    AddChild(record_->globalBase.get());
    for (const MirroredParam& param : kMirroredParams)
        AddForwardedParam(param.index, param.name, record_->globalBase.get(), param.name);
    AddBoolParam(8, "Global AutoGain Enable", false, &record_->autoGainEnable);
    // Machine-wide: a new instance starts from the value last chosen on this machine.
    AddBoolParam(9, "Global AutoGain Legacy Behavior", true, &record_->autoGainLegacyBehavior).SetAttribute(1);
    FinishParamRegistration();
}

// The child goes before the record and the dispatcher base.
PelluxGlobal::~PelluxGlobal()
{
    record_->globalBase.reset();
}

// The child takes set-ups too; the framework does not pass them on to children by itself.
void PelluxGlobal::OnSetup()
{
    record_->globalBase->Setup(GetSampleRate(), GetChannelConfig());
}

}  // namespace DSP
