/*
 * Registers the plug-in-wide settings as parameters and binds each to a member that holds its
 * processing-side value. Except for the dirty flag and the bypass, every parameter is marked to
 * live in the settings store. Only the bypass has a change hook, which notifies the host and then
 * passes the new value on through a signal.
 */
#include "dsp/imager/GlobalBase.h"

namespace DSP {
namespace GlobalBase {

namespace {

// Machine-wide settings: kept in the settings store, not in the element's state record.
constexpr int kSetting = 1;

// The position in this table is the parameter's value, so the order is fixed and the declared
// range must end at the last entry: 0 to 3 here, with default 1 meaning "100".
const char* const kHistoryDepthNames[] = {"50", "100", "500", "Unlimited"};
const char* const kKeyboardSupportNames[] = {"None", "Minimal", "Full"};
const char* const kSoloBypassIndicatorNames[] = {"Solid", "Blinking"};

}  // namespace

GlobalBase::GlobalBase(ElementHost* host, float sampleRate, ChannelConfig config, bool finishRegistration)
    : ElementDispatcher(host, "GlobalBase", sampleRate, config)
{
    AddFloatParam(0, "Global Opacity", {20.0f, 100.0f}, 100.0f, &opacity_).SetAttribute(kSetting);
    AddFloatParam(1, "Global FPS", {5.0f, 60.0f}, 30.0f, &fps_).SetAttribute(kSetting);
    // Without the setting attribute this value and the bypass below stay in the element's state
    // record.
    AddFloatParam(2, "Global Dirty Flag", {0.0f, 1.0f}, 0.0f, &dirtyFlag_);
    AddBoolParam(3, "Global Bypass", false, &bypass_, &GlobalBase::OnBypassChanged);
    AddBoolParam(4, "Global Enable Meters", true, &enableMeters_).SetAttribute(kSetting);
    AddBoolParam(5, "Global Enable Tooltips", true, &enableTooltips_).SetAttribute(kSetting);
    AddBoolParam(6, "Global Enable Low Latency Buffers", false, &lowLatencyBuffers_).SetAttribute(kSetting);
    AddBoolParam(7, "Global Show Panel Inactive Overlay", true, &panelInactiveOverlay_).SetAttribute(kSetting);
    AddEnumParam(8, "Global History Depth", {0u, 3u}, 1u, kHistoryDepthNames, &historyDepth_).SetAttribute(kSetting);
    AddEnumParam(9, "Global Keyboard Support", {0u, 2u}, 1u, kKeyboardSupportNames, &keyboardSupport_)
        .SetAttribute(kSetting);
    AddEnumParam(10, "Global Solo Bypass Indicator Mode", {0u, 1u}, 1u, kSoloBypassIndicatorNames,
                 &soloBypassIndicatorMode_)
        .SetAttribute(kSetting);
    AddBoolParam(11, "Global AutoGain Legacy Behavior", false, &autoGainLegacyBehavior_).SetAttribute(kSetting);
    if (finishRegistration)
        FinishParamRegistration();
}

GlobalBase::~GlobalBase() = default;

void GlobalBase::OnBypassChanged(bool bypass)
{
    // Bypassed elements may report another latency; the host re-evaluates it.
    GetHost()->NotifyLatencyChanged(0);
    // Emitted after the host was notified, so listeners run second.
    bypassChanged_.Emit(bypass);
}

}  // namespace GlobalBase
}  // namespace DSP
