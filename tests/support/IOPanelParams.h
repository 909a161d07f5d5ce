/*
 * Builds a small tree of parameters in memory and points an I/O panel and its meter at it by key
 * path. LevelParams owns the root map and fills the level meter's branch, and GainParams then adds
 * the gain, trim and bypass branches to a root map handed to it. The two bind functions pass only
 * strings, so tree and views meet solely through the spelling of the keys. The maps hold plain
 * pointers into the two structs, which therefore have to stay in place and alive while paths are
 * looked up.
 */
#pragma once

#include <boost/any.hpp>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "views/meters/IOLevelMeter.h"
#include "views/meters/IOPanel.h"

// The parameters the I/O panel and its level meters read, published under "dsp" as the product's
// DSP set publishes them, and the key paths the middle I/O window's layout binds to them: for the
// panel's tests and its bench.
namespace TestSupport {

// The level meter element's settings as the meter reads them, under the element's parameter
// names and with its enumerations, published at "dsp.Level Meter Input.<name>".
struct LevelParams {
    Controller::BoolParamMemory enable{true};
    Controller::BoolParamMemory showPeakHold{true};
    Controller::BoolParamMemory enableLUFS{false};
    // An enumeration takes its starting index, then its labels. Counted from 0, the 1 here lands
    // on "Current".
    Controller::EnumParamMemory readoutType{1u, {"Max Peak", "Current"}};
    Controller::EnumParamMemory peakRMSScale{0u, {"dB (linear)", "dB (non-linear)", "BS.1771", "EBU +9", "EBU +18"}};
    Controller::EnumParamMemory kSystemScale{0u, {"K-20", "K-14", "K-12"}};
    // Same labels as peakRMSScale but a different start, 3 against 0, so a view bound to the wrong
    // one of the two reads a different scale.
    Controller::EnumParamMemory lufsScale{3u, {"dB (linear)", "dB (non-linear)", "BS.1771", "EBU +9", "EBU +18"}};
    Controller::EnumParamMemory meterSource{0u, {"Stereo", "Mid/Side"}};
    Controller::EnumParamMemory targetType{0u, {"Absolute", "Relative"}};
    Controller::EnumParamMemory displayType{1u,
                                            {"RMS", "Peak", "RMS + Peak", "K-System", "Single Peak", "Momentary",
                                             "Short Term", "Integrated", "Integrated (Dia)", "Short Term + Max Peak"}};
    // The starting value comes first, then the pair of limits it lies within; this one starts at
    // its upper limit.
    Controller::FloatParamMemory peakTarget{0.0f, {-60.0f, 0.0f}};
    Controller::FloatParamMemory loudnessTarget{-23.0f, {-60.0f, 0.0f}};
    Controller::FloatParamMemory tolerance{1.0f, {0.0f, 10.0f}};
    Controller::FloatParamMemory lraLow{4.0f, {0.0f, 40.0f}};
    Controller::FloatParamMemory lraHigh{8.0f, {0.0f, 40.0f}};

    // Both maps are declared after the parameters, so they are destroyed before the objects they
    // point to.
    Controller::KeyValueCodingMap input;
    // The root of the key paths. Whoever uses it has to publish it under the key "dsp", since the
    // constructor only fills it.
    Controller::KeyValueCodingMap dsp;

    LevelParams()
    {
        // Taking the base pointer makes each boost::any hold a KVCObject*, whatever the
        // parameter's own class. An any_cast matches the stored type exactly, so storing a
        // BoolParamMemory* would hide the entry from code that asks for the base.
        const auto publish = [this](const char* name, Controller::KVCObject* param) {
            input.SetValueForKey(name, boost::any(param));
        };
        publish("Enable", &enable);
        publish("Show Peak Hold", &showPeakHold);
        publish("Enable LUFS", &enableLUFS);
        publish("Readout Type", &readoutType);
        publish("Peak/RMS Scale Type", &peakRMSScale);
        publish("K-System Scale Type", &kSystemScale);
        publish("LUFS Scale Type", &lufsScale);
        publish("Meter Source", &meterSource);
        publish("LUFS Target Type", &targetType);
        publish("Display Type", &displayType);
        publish("Peak Target", &peakTarget);
        publish("Loudness Target", &loudnessTarget);
        publish("Loudness Tolerance", &tolerance);
        publish("LRA Target Low", &lraLow);
        publish("LRA Target High", &lraHigh);
        // The cast is needed for the same exact match: without it the any would hold a
        // KeyValueCodingMap*. Only the address is stored, so later changes to input show through
        // dsp.
        dsp.SetValueForKey("Level Meter Input", boost::any(static_cast<Controller::KeyValueCoding*>(&input)));
    }
};

// The gain elements' parameters under their element names, beside the level meter's, published
// at "dsp.<element>.<name>" as the product's DSP set publishes them.
struct GainParams {
    Controller::FloatParamMemory inLocked{0.0f, {-144.0f, 10.0f}};
    Controller::FloatParamMemory inOffset{0.0f, {-30.0f, 30.0f}};
    Controller::FloatParamMemory inLeft{0.0f, {-144.0f, 10.0f}};
    Controller::FloatParamMemory inRight{0.0f, {-144.0f, 10.0f}};
    Controller::FloatParamMemory outLocked{0.0f, {-144.0f, 10.0f}};
    Controller::FloatParamMemory outOffset{0.0f, {-30.0f, 30.0f}};
    Controller::FloatParamMemory outLeft{0.0f, {-144.0f, 10.0f}};
    Controller::FloatParamMemory outRight{0.0f, {-144.0f, 10.0f}};
    Controller::FloatParamMemory trim{0.0f, {-144.0f, 10.0f}};
    Controller::BoolParamMemory inLock{false};
    Controller::BoolParamMemory outLock{false};
    Controller::BoolParamMemory trimEnable{false};
    Controller::BoolParamMemory bypass{false};
    // One map for each element, and the first key after "dsp" selects among them.
    Controller::KeyValueCodingMap gainIn;
    Controller::KeyValueCodingMap gainOut;
    Controller::KeyValueCodingMap gainTrim;
    Controller::KeyValueCodingMap global;

    // The reference is used only during construction, but the entries left in dsp point into this
    // object. Passing LevelParams::dsp puts the gain elements beside "Level Meter Input" under one
    // root.
    explicit GainParams(Controller::KeyValueCodingMap& dsp)
    {
        const auto publish = [](Controller::KeyValueCodingMap& map, const char* name, Controller::KVCObject* param) {
            map.SetValueForKey(name, boost::any(param));
        };
        publish(gainIn, "Gain Input Locked", &inLocked);
        publish(gainIn, "Gain Input Locked Offset", &inOffset);
        publish(gainIn, "Gain Input Left", &inLeft);
        publish(gainIn, "Gain Input Right", &inRight);
        publish(gainIn, "Input Lock", &inLock);
        publish(gainOut, "Gain Output Locked", &outLocked);
        publish(gainOut, "Gain Output Locked Offset", &outOffset);
        publish(gainOut, "Gain Output Left", &outLeft);
        publish(gainOut, "Gain Output Right", &outRight);
        publish(gainOut, "Output Lock", &outLock);
        // The element and its parameter share a name here, which is why the path repeats it:
        // "dsp.Gain Output Trim.Gain Output Trim".
        publish(gainTrim, "Gain Output Trim", &trim);
        publish(gainTrim, "Gain Output Trim Enable", &trimEnable);
        publish(global, "Global Bypass", &bypass);
        const auto element = [&dsp](const char* name, Controller::KeyValueCodingMap& map) {
            dsp.SetValueForKey(name, boost::any(static_cast<Controller::KeyValueCoding*>(&map)));
        };
        element("Gain Input", gainIn);
        element("Gain Output", gainOut);
        element("Gain Output Trim", gainTrim);
        element("Global", global);
    }
};

// Every key path of the panel, as the middle I/O window's layout writes them.
inline void BindPanel(UI::IOPanel& panel, bool scaleTypes = true)
{
    // Property on the left, path on the right. For example, "dsp.Gain Input.Input Lock" goes
    // through the "Gain Input" entry to gainIn, and there "Input Lock" yields inLock. A key
    // renamed in GainParams has to be renamed here too, as the compiler can't check the match.
    const char* const paths[][2] = {
        {"Gain Input Locked Controller", "dsp.Gain Input.Gain Input Locked"},
        {"Gain Input Locked Offset Controller", "dsp.Gain Input.Gain Input Locked Offset"},
        {"Gain Input Left Controller", "dsp.Gain Input.Gain Input Left"},
        {"Gain Input Right Controller", "dsp.Gain Input.Gain Input Right"},
        {"Gain Output Locked Controller", "dsp.Gain Output.Gain Output Locked"},
        {"Gain Output Locked Offset Controller", "dsp.Gain Output.Gain Output Locked Offset"},
        {"Gain Output Left Controller", "dsp.Gain Output.Gain Output Left"},
        {"Gain Output Right Controller", "dsp.Gain Output.Gain Output Right"},
        {"Gain Output Trim Controller", "dsp.Gain Output Trim.Gain Output Trim"},
        {"Input Lock Controller", "dsp.Gain Input.Input Lock"},
        {"Output Lock Controller", "dsp.Gain Output.Output Lock"},
        {"Gain Output Trim Enable Controller", "dsp.Gain Output Trim.Gain Output Trim Enable"},
        {"Global Bypass Controller", "dsp.Global.Global Bypass"},
    };
    for (const auto& [property, path] : paths)
        panel.SetStringProperty(property, String(path));
    // With scaleTypes false the gain, lock, trim and bypass paths are still bound, and just the
    // three scale properties are left untouched.
    if (!scaleTypes)
        return;
    panel.SetStringProperty("LUFS Scale Type Controller", String("dsp.Level Meter Input.LUFS Scale Type"));
    panel.SetStringProperty("Peak/RMS Scale Type Controller", String("dsp.Level Meter Input.Peak/RMS Scale Type"));
    panel.SetStringProperty("K-System Scale Type Controller", String("dsp.Level Meter Input.K-System Scale Type"));
}

// The panel's input meter takes its scale from the level meter parameters.
inline void BindMeter(UI::IOLevelMeter& meter)
{
    // The same parameter that BindPanel names, so panel and meter follow one value.
    meter.SetStringProperty("Peak/RMS Scale Type Controller", String("dsp.Level Meter Input.Peak/RMS Scale Type"));
    meter.SetStringProperty("LUFS Scale Type Controller", String("dsp.Level Meter Input.LUFS Scale Type"));
    // This property has no "Controller" suffix, yet it too is given a key path and not a display
    // type's label.
    meter.SetStringProperty("Display Type", String("dsp.Level Meter Input.Display Type"));
}

}  // namespace TestSupport
