#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"
#include "ui/skin/CorvelProperScrollBar.h"

namespace UI {

class DrawContext;

// The family's scroll bar: a thin rounded track with a rounded thumb in the Corvel bar's track and
// handle colours, without arrows or outline. Every scroll view of the editor gets it through the
// product's scroll-bar creator.
class PelluxScrollBar : public CorvelProperScrollBar {
public:
    static constexpr const char* kSize = "Size";
    static constexpr const char* kMargin = "Margin";
    static constexpr int kCornerRadius = 3;

    // [ui-thread] Orientation 0 horizontal, 1 vertical.
    PelluxScrollBar(Frame* frame, Window* parent, const String& name, Orientation orientation);
    ~PelluxScrollBar() override;

    unsigned int GetTrackSize() const { return size_; }
    unsigned int GetMargin() const { return margin_; }
    // The thumb's rectangle inside the track, in bar coordinates.
    Rect GetThumbRect() const;

    String GetTypeName() const override { return "PelluxScrollBar"; }
    // Centred across the bar, "Size" thick, "Margin" short of both ends.
    Rect GetTrackRect() const override;
    void Paint(DrawContext& dc) override;

private:
    unsigned int size_ = 8;
    unsigned int margin_ = 0;
};

}  // namespace UI
