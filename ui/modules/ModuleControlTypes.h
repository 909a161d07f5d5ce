#pragma once

namespace UI {
class WindowFactory;
}

// [ui-thread] The module controls' layout type names, registered with the canvas's factory in
// their table order, each only when its name is free; running it again changes nothing. Today
// the table holds "Threshold Slider" (a threshold group with no parameters and all three slider
// groups), "Spectrum" (an unbound spectrum display at 44100 Hz), "Single Value Meter" (an
// unbound meter without a readout formatter) and "Dynamics Curve" (an unbound compressor and
// limiter curve); the module pages' own controls join it as they are written. It also makes threshold groups build the drawing threshold meter.
void RegisterModuleControlTypes(UI::WindowFactory& factory);
