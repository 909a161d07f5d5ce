#pragma once

#include <cstdint>

#include "ui/controls/Slider.h"

namespace UI {

// A horizontal slider over one channel of a colour. Its track shows the colour at every value of
// that channel, the other three taken from the base colour (over a grey checkerboard for alpha),
// and a white triangle at the top edge marks the position. The whole width is travel: there is no
// handle to make room for.
class RGBASlider : public Slider {
public:
    enum Channel : int { kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3 };
    static constexpr uint32_t kCheckerDark = 0xFF646464u;
    static constexpr uint32_t kCheckerLight = 0xFF969696u;

    // [ui-thread]
    RGBASlider(Frame* frame, Window* parent, const String& name, int channel);

    int GetChannel() const { return channel_; }
    // [ui-thread] A double click at the readout box's centre: the inline editor when allowed.
    void OnReadoutDoubleClicked();

    void UpdatePositionRange() override;
    void GetHandleExtents(int& before, int& after) const override;
    void GetInlineEditPlacement(int& width, Point& centre) const override;
    int PositionFromPoint(const Point& point, bool clamp) const override;
    // Gradient, checkerboard and marker only: neither the slider's own look nor its children.
    void Paint(DrawContext& dc) override;

    // The colour whose other channels the gradient shows; its owner writes it and repaints.
    uint32_t baseColor = 0xFF000000u;

private:
    Point ReadoutBoxCentre() const;

    int channel_;
};

}  // namespace UI
