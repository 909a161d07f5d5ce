#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/Trackable.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/meter/PhaseMeterResults.h"
#include "tests/support/HostedFrame.h"
#include "tests/support/TestElementHost.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/PixmapButton.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameInput.h"
#include "views/modules/DynamicsCurve.h"
#include "ui/palette/PelluxPalette.h"

// A dynamics curve on a headless host window, bound to the eight parameters of a test-only band
// in a small key-value tree under the key paths the dynamics panel's layouts use, with a level
// stream of its own for the meter.
namespace DynamicsCurveTest {

// A meter element with one single-value stream: each block hands over the level it was given.
class LevelElement : public DSP::ElementDispatcher {
public:
    explicit LevelElement(DSP::ElementHost* host)
        : ElementDispatcher(host, "Dynamics Meter", 48000.0f, 2), stream(this, "Band 1 Level")
    {
        FinishParamRegistration();
    }
    bool IsActive(int) override { return true; }

    // [processing-thread] One block of 64 frames carrying the amplitude.
    void RunBlock(float amplitude)
    {
        next_ = amplitude;
        std::array<float, 64> left{}, right{};
        float* channels[] = {left.data(), right.data()};
        Process(64, channels);
    }

    DSP::Meter::MeterResultDelegate<DSP::Meter::SingleValueResult> stream;

protected:
    void ProcessInPlace(unsigned frames, float* const*) override
    {
        if (DSP::Meter::SingleValueResult* result = stream.AcquireResult()) {
            result->value = next_;
            stream.SubmitResult(result, {frames, true});
        }
    }

private:
    float next_ = 0.0f;
};

// The band's parameters with the dynamics module's ranges.
struct Band {
    Controller::EnumParamMemory mode{0u, {"Compress", "Limit"}};
    Controller::FloatParamMemory gain{0.0f, {-30.0f, 30.0f}};
    Controller::FloatParamMemory compRatio{4.0f, {0.25f, 30.0f}};
    Controller::FloatParamMemory compThreshold{-30.0f, {-128.0f, 0.0f}};
    Controller::FloatParamMemory compKnee{0.0f, {0.0f, 20.0f}};
    Controller::FloatParamMemory limRatio{10.0f, {0.4f, 30.0f}};
    Controller::FloatParamMemory limThreshold{-6.0f, {-128.0f, 0.0f}};
    Controller::FloatParamMemory limKnee{0.0f, {0.0f, 20.0f}};

    Controller::KeyValueCodingMap linked;
    Controller::KeyValueCodingMap controller;
    Controller::KeyValueCodingMap meter;
    Controller::KeyValueCodingMap root;

    // The curve's property, the key path and the parameter, in the curve's property order.
    struct Binding {
        const char* property;
        const char* name;
        Controller::KVCObject* param;
    };
    std::vector<Binding> bindings{
        {"Mode Controller", "Band 1 Mode", &mode},
        {"Gain Controller", "Band 1 Gain", &gain},
        {"Comp Ratio Controller", "Band 1 Comp Ratio", &compRatio},
        {"Comp Threshold Controller", "Band 1 Comp Threshold", &compThreshold},
        {"Comp Knee Controller", "Band 1 Comp Knee", &compKnee},
        {"Lim Ratio Controller", "Band 1 Lim Ratio", &limRatio},
        {"Lim Threshold Controller", "Band 1 Lim Threshold", &limThreshold},
        {"Lim Knee Controller", "Band 1 Lim Knee", &limKnee},
    };

    explicit Band(Controller::KVCObject* levelStream)
    {
        for (const Binding& b : bindings)
            linked.SetValueForKey(b.name, boost::any(b.param));
        controller.SetValueForKey("Dynamics-Linked", boost::any(static_cast<Controller::KeyValueCoding*>(&linked)));
        meter.SetValueForKey("Band 1 Level", boost::any(levelStream));
        root.SetValueForKey("controller", boost::any(static_cast<Controller::KeyValueCoding*>(&controller)));
        root.SetValueForKey("meter", boost::any(static_cast<Controller::KeyValueCoding*>(&meter)));
    }
    static String PathOf(const Binding& b) { return String("controller.Dynamics-Linked.") + String(b.name); }
};

// A busy host: every command waits for a block, as while the host plays.
struct Fixture {
    TestSupport::HostedFrame hosted;
    UI::Frame& frame = *hosted.frame;
    DSPTest::TestHost host;
    LevelElement levels{&host};
    Band band{&levels.stream};
    UI::Window panel{&frame, nullptr, "Panel"};
    UI::DynamicsCurve* curve = nullptr;
    std::vector<std::string> undoTexts;
    Trackable tracker;

    // With the product's palette the curve takes its line colours from it.
    explicit Fixture(bool productPalette = false)
    {
        if (productPalette)
            hosted.canvas.SetPalette(std::make_shared<UI::PelluxPalette>());
        host.busy = true;
        hosted.canvas.SetKeyValueRoot(&band.root);
        panel.SetBounds(0, 0, 400, 300);
        curve = new UI::DynamicsCurve(&frame, &panel, "Dynamics Curve");
        curve->SetStringProperty("UndoPrefix", "DYN Band 1");
        curve->SetBounds(40, 30, 209, 209);
        // As the dynamics panel's layout places the zoom buttons over their background.
        curve->GetZoomInButton()->SetPosition(176, 167);
        curve->GetZoomOutButton()->SetPosition(157, 167);
        curve->OnLayoutLoaded();
        curve->GetUndoTextSignal().Connect(tracker, [this](String& text) { undoTexts.emplace_back(text.CString()); });
    }

    void BindAll()
    {
        for (const Band::Binding& b : band.bindings)
            curve->SetStringProperty(b.property, Band::PathOf(b));
    }
    void BindAllBut(const char* property)
    {
        for (const Band::Binding& b : band.bindings) {
            if (std::string(b.property) != property)
                curve->SetStringProperty(b.property, Band::PathOf(b));
        }
    }

    // Input through the frame, with the system pointer where the event happens (curve points).
    void Mouse(uint32_t kind, UI::Point at, uint32_t modifiers = 0, float dy = 0.0f)
    {
        hosted.PointerAt(*curve, at);
        frame.HandleMouseEvent(kind, curve->GetFramePosition() + at, modifiers, 0.0f, dy);
    }
    void Press(UI::Point at, uint32_t modifiers = 0)
    {
        Mouse(UI::Frame::kLeftDown, at, modifiers | UI::Frame::kLeftButton);
    }
    void Release(UI::Point at) { Mouse(UI::Frame::kLeftUp, at); }
    void Move(UI::Point at, uint32_t modifiers = 0) { Mouse(UI::Frame::kMouseMove, at, modifiers); }
    void Drag(UI::Point from, const std::vector<UI::Point>& through)
    {
        Press(from);
        for (const UI::Point& p : through)
            Move(p, UI::Frame::kLeftButton);
        Release(through.empty() ? from : through.back());
    }
    // The mouse comes into the curve (over its empty top-left corner).
    void Enter()
    {
        const UI::Point inside(2, 2);
        frame.GetInput().SetMouseInside(true);
        Move(inside);
        frame.UpdateMouseOver(curve->GetFramePosition() + inside, 0, false);
    }
    void Leave()
    {
        frame.GetInput().SetMouseInside(false);
        frame.UpdateMouseOver(UI::Point(0, 0), 0, true);
    }
    // A click that selects: a press and release on the spot, whose undo text is left out.
    void Select(UI::Point at)
    {
        Press(at);
        Release(at);
        undoTexts.clear();
    }

    UI::Point JointCentre(unsigned int joint) const
    {
        const UI::Rect& b = curve->GetJointWindow(joint)->GetBounds();
        return UI::Point(b.x1 + curve->GetJointWindow(joint)->GetWidth() / 2,
                         b.y1 + curve->GetJointWindow(joint)->GetHeight() / 2);
    }

    // The level stream's results delivered to the curve, as the host's blocks and the UI's idle
    // pass deliver them.
    void Flush()
    {
        Atomic::CriticalSection::ScopedLock lock(host.GetProcessingLock());
        levels.FlushCommands();
    }
    void StartLevels()
    {
        curve->SetStringProperty("Level Result Delegate", "meter.Band 1 Level");
        Flush();
        levels.DrainCommands();
        Flush();
        levels.DrainCommands();
    }
    void DeliverLevel(float amplitude)
    {
        levels.RunBlock(amplitude);
        levels.DrainCommands();
        Flush();
        levels.RunBlock(amplitude);
        levels.DrainCommands();
    }
};

}  // namespace DynamicsCurveTest
