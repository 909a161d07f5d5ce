#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"
#include "ui/controls/Slider.h"

namespace UI {

// One channel (0 red, 1 green, 2 blue, 3 alpha) of the colour picker's colour as a horizontal
// track: each column shows the colour that the channel's value there would give, the other three
// channels taken from the base colour, over grey squares for the alpha channel; a white mark at
// the top edge shows the position. The position is the channel's value, 0 to 255; pressing or
// dragging sets it and reports it on the user-change signal. It stands in for the colour-channel
// slider until that control exists, with the same constructor and base colour.
class ColorChannelSlider : public Slider {
public:
    // [ui-thread]
    ColorChannelSlider(Frame* frame, Window* parent, const String& name, int channel);

    int GetChannel() const { return channel_; }
    // The colour whose other channels the track shows; the owner writes it and repaints.
    uint32_t baseColor = 0xFF000000u;

    // The value shown at a column of a track `width` pixels wide (0 in the first column).
    static uint32_t ValueAtColumn(int32_t column, int32_t width);

    void Paint(DrawContext& dc) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    String GetTypeName() const override { return "ColorChannelSlider"; }

private:
    void DragTo(const Point& point);

    int channel_;
    bool dragging_ = false;
};

}  // namespace UI
