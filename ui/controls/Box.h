#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"
#include "ui/core/Window.h"

namespace UI {

class DrawContext;

// A rectangle in the window's "Color" and "Alpha": filled in mode 0, outlined in mode 1.
class Box : public Window {
public:
    static constexpr int kFilled = 0;
    static constexpr int kOutlined = 1;

    // [ui-thread]
    Box(Frame* frame, Window* parent, const String& name, int mode = kFilled);

    void Paint(DrawContext& dc) override;
    int GetMode() const { return mode_; }

private:
    int mode_;
};

// A one-pixel horizontal line across the window's width, in its "Color" and "Alpha".
class Line : public Window {
public:
    // [ui-thread]
    Line(Frame* frame, Window* parent, const String& name);

    void Paint(DrawContext& dc) override;
};

}  // namespace UI
