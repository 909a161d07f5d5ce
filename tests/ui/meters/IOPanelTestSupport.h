/*
 * Gives the I/O panel's tests real parameters to read and write through key paths. GainParams owns
 * the gain parameters and publishes them in maps under the level meters' dsp map; the canvas
 * offers that map as "dsp"; BindPanel and BindMeter then give the panel paths into it. PanelRig
 * puts these together in its constructor, and Build must follow before a test uses root or panel,
 * which are null until then.
 */
#pragma once

#include <memory>
#include <string>

#include <boost/any.hpp>

#include "QxBase/Util/ConfigFile.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "tests/ui/meters/IOMeterTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/meters/IOPanel.h"

namespace IOPanelTest {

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
    // The maps hold plain pointers to the parameters above and dsp holds pointers to these maps,
    // so a GainParams must stay where it was built; a copy would still refer to the first object's
    // members.
    Controller::KeyValueCodingMap gainIn;
    Controller::KeyValueCodingMap gainOut;
    Controller::KeyValueCodingMap gainTrim;
    Controller::KeyValueCodingMap global;

    explicit GainParams(Controller::KeyValueCodingMap& dsp)
    {
        // Taking the parameter as KVCObject* fixes the type stored in the any. boost::any_cast
        // matches the exact type, so float and bool parameters have to go in under one common
        // pointer type for a single lookup to find both.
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
        publish(gainTrim, "Gain Output Trim", &trim);
        publish(gainTrim, "Gain Output Trim Enable", &trimEnable);
        publish(global, "Global Bypass", &bypass);
        // The cast serves the same end: a bare &map would be stored as KeyValueCodingMap*, which
        // an any_cast to KeyValueCoding* doesn't match.
        const auto element = [&dsp](const char* name, Controller::KeyValueCodingMap& map) {
            dsp.SetValueForKey(name, boost::any(static_cast<Controller::KeyValueCoding*>(&map)));
        };
        element("Gain Input", gainIn);
        element("Gain Output", gainOut);
        // This name stands for the element and for a parameter inside it, so the path repeats it:
        // dsp, then Gain Output Trim, then Gain Output Trim.
        element("Gain Output Trim", gainTrim);
        element("Global", global);
    }
};

// Every key path of the panel, as the middle I/O window's layout writes them.
inline void BindPanel(UI::IOPanel& panel, bool scaleTypes = true)
{
    // A path is walked from left to right: "dsp.Gain Input.Input Lock" leads from the canvas's
    // child dsp to the gainIn map and there to inLock. Each spelling has to match the published
    // names, spaces included.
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
    // Without the scale types the three scale keys stay unset and only the gain, lock, trim and
    // bypass keys are bound.
    if (!scaleTypes)
        return;
    panel.SetStringProperty("LUFS Scale Type Controller", String("dsp.Level Meter Input.LUFS Scale Type"));
    panel.SetStringProperty("Peak/RMS Scale Type Controller", String("dsp.Level Meter Input.Peak/RMS Scale Type"));
    panel.SetStringProperty("K-System Scale Type Controller", String("dsp.Level Meter Input.K-System Scale Type"));
}

// The panel's input meter takes its scale from the level meter parameters.
inline void BindMeter(UI::IOLevelMeter& meter)
{
    meter.SetStringProperty("Peak/RMS Scale Type Controller", String("dsp.Level Meter Input.Peak/RMS Scale Type"));
    meter.SetStringProperty("LUFS Scale Type Controller", String("dsp.Level Meter Input.LUFS Scale Type"));
    meter.SetStringProperty("Display Type", String("dsp.Level Meter Input.Display Type"));
}

// A canvas with the archive's fonts and glyph strips, the parameters under "dsp", a frame and a
// root (without a host); Build makes the panel in the root with a settings store of its own.
struct PanelRig {
    PanelRig()
    {
        IOMeterTest::OpenProcessArchive();
        canvas.CreateFont(0, UI::FontDescription("Arial", 11.0f));
        canvas.CreateFont(1, UI::FontDescription("Arial", 9.0f));
        canvas.CreateFont(2, UI::FontDescription("Arial", 8.0f));
        canvas.CreateFont(10, UI::FontDescription("Arial", 10.0f));
        canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&levels.dsp)));
        canvas.SetFocusIndicatorFactory(nullptr);
        // No host: the platform's inline entry then opens without an owner.
        settings.SetUInt(String(UI::IOPanel::kZoomSetting), 1u);
    }

    UI::IOPanel* Build(DSP::ChannelConfig config = 1, bool bind = true)
    {
        root = new UI::Window(&frame, nullptr, "Middle");
        root->SetBounds(0, 0, 400, 500);
        frame.SetRootWindow(root);
        // The callback captures the rig and the panel receives the address of its settings, so the
        // rig must neither move nor go away while the panel can still use them.
        panel = new UI::IOPanel(&frame, root, String(""), [this] { ++optionsCalls; }, &settings, config, nullptr,
                                nullptr);
        panel->SetBounds(100, 0, 211, 461);
        if (bind) {
            BindMeter(*panel->GetInputMeter());
            BindPanel(*panel);
        }
        // Comes last, so that the panel has its key paths when it is told that the layout is
        // loaded; with bind false it is told so with none set here.
        panel->OnLayoutLoaded();
        return panel;
    }

    IOMeterTest::LevelParams levels;
    // Needs levels declared above it: members are built in declaration order, and this constructor
    // writes into levels.dsp.
    GainParams gains{levels.dsp};
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 499, 0, 499)};
    Util::ConfigFile settings{String("SOFTWARE/QxTest/IOPanel")};
    UI::Window* root = nullptr;
    UI::IOPanel* panel = nullptr;
    int optionsCalls = 0;
};

}  // namespace IOPanelTest
