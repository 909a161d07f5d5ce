#pragma once

#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Geometry.h"
#include "ui/graphics/DrawContext.h"

namespace BenchSupport {

// A frame of 400 x 600 on a canvas of its own, without a focus indicator, hosted on a plain
// context: what the control benchmarks build their windows in.
struct HeadlessEditor {
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 399, 0, 599)};
    UI::DrawContext dc;

    HeadlessEditor()
    {
        canvas.SetFocusIndicatorFactory(nullptr);
        frame.AttachHost(&dc, &dc);
    }
};

}  // namespace BenchSupport
