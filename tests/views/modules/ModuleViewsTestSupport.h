#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "controller/CheckedValue.h"
#include "controller/KeyValueCoding.h"
#include "controller/Param.h"
#include "controller/ParamStorage.h"
#include "controller/ParamTypes.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/CommandManager.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/graphics/DrawContext.h"

// The module views over a test-only equalizer element: a small key-value tree with the
// parameters the equalizer panels bind by key path ("dsp.Equalizer.Processing Mode",
// "controller.Equalizer-Linked.Band 1 Enable" ...), set as the canvas's key-value root, and a
// command manager that records "Session.Update Global Dirty Flag".
namespace ModuleViewsTest {

using ActiveBandParam = Controller::Param<checked_value<unsigned int>>;

struct Equalizer {
    Controller::EnumParamMemory processingMode{0u, {"Stereo", "Mid/Side", "Left/Right"}};
    Controller::BoolParamMemory bypassMain{false};
    Controller::BoolParamMemory bypassAux{false};
    Controller::BoolParamMemory soloMain{false};
    Controller::BoolParamMemory soloAux{false};
    Controller::EnumParamMemory midSideSelection{0u, {"Mid", "Side"}};
    Controller::EnumParamMemory leftRightSelection{0u, {"Left", "Right"}};
    Controller::BoolParamMemory linkControls{false};
    // What a panel would name in "Selected Mode Controller": which channel's controls it shows.
    Controller::EnumParamMemory shownChannel{0u, {"Main", "Aux"}};
    std::array<Controller::BoolParamMemory, 8> bandEnable{
        Controller::BoolParamMemory(true), Controller::BoolParamMemory(true), Controller::BoolParamMemory(true),
        Controller::BoolParamMemory(true), Controller::BoolParamMemory(true), Controller::BoolParamMemory(true),
        Controller::BoolParamMemory(true), Controller::BoolParamMemory(true)};
    ActiveBandParam activeBand{
        std::make_unique<Controller::ParamMemoryStorage<checked_value<unsigned int>>>(checked_value<unsigned int>(0u))};

    Controller::KeyValueCodingMap element;
    Controller::KeyValueCodingMap dsp;
    Controller::KeyValueCodingMap linked;
    Controller::KeyValueCodingMap controller;
    Controller::KeyValueCodingMap root;

    Equalizer()
    {
        const auto publish = [](Controller::KeyValueCodingMap& map, const String& key, Controller::KVCObject* object) {
            map.SetValueForKey(key, boost::any(object));
        };
        publish(element, "Processing Mode", &processingMode);
        publish(element, "Bypass Main", &bypassMain);
        publish(element, "Bypass Aux", &bypassAux);
        publish(element, "Solo Main", &soloMain);
        publish(element, "Solo Aux", &soloAux);
        publish(element, "Mid/Side Selection", &midSideSelection);
        publish(element, "Left/Right Selection", &leftRightSelection);
        publish(element, "Link Processing Mode Controls", &linkControls);
        publish(element, "Shown Channel", &shownChannel);
        for (unsigned int band = 1; band <= bandEnable.size(); ++band)
            publish(linked, String("Band %1 Enable").Arg(band), &bandEnable[band - 1]);
        // Published as its own class, as a controller tree holds it rather than as a KVCObject.
        linked.SetValueForKey("Active Band", boost::any(&activeBand));
        dsp.SetValueForKey("Equalizer", boost::any(static_cast<Controller::KeyValueCoding*>(&element)));
        controller.SetValueForKey("Equalizer-Linked", boost::any(static_cast<Controller::KeyValueCoding*>(&linked)));
        root.SetValueForKey("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
        root.SetValueForKey("controller", boost::any(static_cast<Controller::KeyValueCoding*>(&controller)));
    }
};

// A frame of 1000 x 400 on a canvas whose key-value root is the equalizer's tree, and a count of
// the dirty-flag commands the views invoke.
struct Scene {
    Equalizer eq;
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 999, 0, 399)};
    UI::DrawContext dc;
    Trackable tracker;
    int dirtyFlagInvocations = 0;

    Scene()
    {
        canvas.SetFocusIndicatorFactory(nullptr);
        frame.AttachHost(&dc, &dc);
        frame.SetPaintEnabled(true);
        canvas.SetKeyValueRoot(&eq.root);
        ConnectAdaptedSlot(canvas.GetCommandManager().AddCommand(String("Session.Update Global Dirty Flag")), tracker,
                           [this](Command::CommandInvocation&) {
                               ++dirtyFlagInvocations;
                               return true;
                           });
    }
    ~Scene() { canvas.SetKeyValueRoot(nullptr); }

    // A press and release at a point of the window, through the frame.
    void Click(const UI::Window& window, UI::Point at)
    {
        const UI::Point p = window.GetFramePosition() + at;
        frame.HandleMouseEvent(UI::Frame::kLeftDown, p, UI::Frame::kLeftButton, 0.0f, 0.0f);
        frame.HandleMouseEvent(UI::Frame::kLeftUp, p, 0, 0.0f, 0.0f);
    }
    void DoubleClick(const UI::Window& window, UI::Point at)
    {
        const UI::Point p = window.GetFramePosition() + at;
        frame.HandleMouseEvent(UI::Frame::kLeftDoubleClick, p, UI::Frame::kLeftButton, 0.0f, 0.0f);
        frame.HandleMouseEvent(UI::Frame::kLeftUp, p, 0, 0.0f, 0.0f);
    }
};

}  // namespace ModuleViewsTest
