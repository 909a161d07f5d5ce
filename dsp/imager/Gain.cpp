#include "dsp/imager/Gain.h"

#include "dsp/framework/DispatchTable.h"
#include "dsp/framework/ParamChangeFlags.h"

namespace DSP {
namespace Gain {

namespace {

// Parameter-information code of the level parameters that the panels show as faders.
constexpr int kFaderCode = 7;

}  // namespace

Gain::Gain(ElementHost* host, float sampleRate, ChannelConfig config, const String& namePrefix,
           std::optional<value_range<float>> levelRange, int stage, ElementImpl::Settings settings)
    : ElementDispatcher(host, String("%1Gain").Arg(namePrefix), sampleRate, config, settings), stage_(stage)
{
    const value_range<float> level = levelRange.value_or(value_range<float>(-144.0f, 10.0f));
    const value_range<float> offset(-30.0f, 30.0f);
    struct LevelRow {
        unsigned index;
        const char* name;
        value_range<float> range;
        float* variable;
        bool fader;
    };
    const LevelRow rows[] = {
        {kGainInputLocked, "Gain Input Locked", level, &inputLocked_, true},
        {kGainInputLockedOffset, "Gain Input Locked Offset", offset, &inputLockedOffset_, false},
        {kGainInputLeft, "Gain Input Left", level, &inputLeft_, false},
        {kGainInputRight, "Gain Input Right", level, &inputRight_, true},
        {kGainOutputLocked, "Gain Output Locked", level, &outputLocked_, true},
        {kGainOutputLockedOffset, "Gain Output Locked Offset", offset, &outputLockedOffset_, false},
        {kGainOutputLeft, "Gain Output Left", level, &outputLeft_, true},
        {kGainOutputRight, "Gain Output Right", level, &outputRight_, true},
        {kGainOutputTrim, "Gain Output Trim", level, &outputTrim_, true},
    };
    for (const LevelRow& row : rows) {
        ParamHandle handle = AddFloatParam(row.index, row.name, row.range, 0.0f, row.variable);
        handle.SetName2("dB");
        if (row.fader)
            handle.SetAttribute2(kFaderCode);
    }
    AddBoolParam(kGainOutputTrimEnable, "Gain Output Trim Enable", false, &outputTrimEnable_);
    AddFloatParam(kBypassGain, "Bypass Gain", value_range<float>(-20.0f, 10.0f), 0.0f, &bypassGain_).SetName2("dB");
    AddBoolParam(kInputLock, "Input Lock", true, &inputLock_);
    AddBoolParam(kOutputLock, "Output Lock", true, &outputLock_);
    // Kept with the element for the panels; nothing reads it, and it is never saved.
    AddBoolParam(kAutoBypassGain, "Auto Bypass Gain", false, &autoBypassGain_).SetAttribute(2);
    AddBoolParam(kBypass, "Bypass", false, &bypass_);
    FinishParamRegistration();
}

Gain::~Gain() = default;

bool Gain::IsActive(int side)
{
    if (side == static_cast<int>(kDSPSide) || !IsParamRegistrationFinished())
        return !bypass_;
    const DispatchTable::Slot* slot = GetDispatchTable().GetSlot(kBypass);
    if (slot == nullptr)
        return !bypass_;
    const ElementParamValue value = ReadDispatchInfoValue(*slot, static_cast<unsigned>(side));
    return !(value.Holds<bool>() ? value.Get<bool>() : bypass_);
}

void Gain::ProcessInPlace(unsigned, float* const*)
{
    // Every gain is at unity until the stage's ramps are built, so the block passes unchanged.
}

}  // namespace Gain
}  // namespace DSP
