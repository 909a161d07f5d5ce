#pragma once

#include <cstdint>

#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace UI {

// Hue, saturation and value in [0, 1] to red, green and blue in [0, 255], unrounded. A hue of 1 is
// the hue of 0.
void HSVToRGB(double h, double s, double v, double& r, double& g, double& b);
// Red, green and blue in [0, 255] to hue, saturation and value in [0, 1]; grey has hue 0.
void RGBToHSV(double r, double g, double b, double& h, double& s, double& v);

// The colour picker's strip: one HSV channel from bottom (0) to top (1), the other two fixed, and
// a white line at the chosen row. UI thread only.
class ColorPickerGradient1D : public Window {
public:
    ColorPickerGradient1D(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name) {}

    // (value in [0, 1], from the user)
    Signal<double, bool> ValueChanged;

    // [ui-thread] The row counted from the bottom, clamped to the strip. On the hue strip a jump
    // from one end to the other is ignored, so that a drag past an end never flips the hue.
    void SetPosition(int position, bool fromUser);
    // [ui-thread] The row of the value, not from the user.
    void SetValue(double value);
    int GetPosition() const { return position_; }

    // The channel on the strip: 0 hue, 1 saturation, 2 value.
    int mode = 0;
    // The two other channels in HSV order (hue and value in mode 1, hue and saturation in mode 2).
    double firstOther = 0.0;
    double secondOther = 0.0;

    String GetTypeName() const override { return "ColorPickerGradient1D"; }
    void Paint(DrawContext& dc) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;

private:
    int position_ = 0;
};

// The colour picker's field: two HSV channels across and up, the third fixed, with a white cross
// on a black shadow at the marker. It writes its pixels straight into the memory draw context's
// bitmap, one conversion per device pixel. UI thread only.
class ColorPickerGradient2D : public Window {
public:
    ColorPickerGradient2D(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name) {}

    // (x in [0, 1], y in [0, 1], from the user)
    Signal<double, double, bool> PositionChanged;

    // [ui-thread] The marker (y counted from the bottom row), clamped to the field; emits even when
    // unchanged.
    void SetPoint(const Point& point, bool fromUser);
    // [ui-thread] The marker at the fractions of the field, not from the user.
    void SetValues(double x, double y);
    const Point& GetMarker() const { return marker_; }

    // The channel on the strip (and fixed here): 0 hue, 1 saturation, 2 value.
    int mode = 0;
    double fixedValue = 0.0;

    String GetTypeName() const override { return "ColorPickerGradient2D"; }
    void Paint(DrawContext& dc) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;

private:
    Point marker_{0, 0};
};

}  // namespace UI
