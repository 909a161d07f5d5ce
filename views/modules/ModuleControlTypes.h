#pragma once

#include <span>
#include <typeinfo>

#include "ui/canvas/WindowFactory.h"

// One layout type of the module controls: its name, the class its creator makes, and the creator
// (frame, parent, name; nothing else is passed beyond the row's fixed arguments).
struct ModuleControlType {
    const char* name;
    const std::type_info& type;
    UI::WindowFactory::WindowCreator create;
};

// The module controls' layout types in registration order: "Spectrum" (an unbound spectrum
// display at 44100 Hz), "Threshold Slider" (a threshold group with no parameters and all three
// slider groups), "Single Value Meter" (an unbound meter without a readout formatter), "Dynamics
// Curve" (an unbound compressor and limiter curve), "Processing Mode View", "Band Enable View" and
// "Task List Box".
std::span<const ModuleControlType> ModuleControlTypeTable();

// [ui-thread] Registers the table's rows with the canvas's factory in order, each only when its
// name is free (a refused class leaves its row out); running it again changes nothing. The
// threshold rows' groups carry the drawing meter once the meters' registration
// (UI::RegisterMeterTypes) has run.
void RegisterModuleControlTypes(UI::WindowFactory& factory);
