#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "QxBase/Util/String.h"
#include "ui/core/Geometry.h"
#include "ui/proper/CorvelProperSlider.h"

namespace Controller {
class FloatParam;
}

namespace UI {

// A vertical threshold slider beside a level meter: a small tab at one edge as the handle and a
// thin "MeteringColor" line from the tab across the meter at the threshold's height.
class CorvelThresholdSlider : public CorvelProperSlider {
public:
    static constexpr int32_t kDefaultHandleWidth = 34;
    static constexpr int32_t kHandleHeight = 14;
    static constexpr int kDragMarginThreshold = 5;
    static constexpr uint32_t kTabEdgeColor = 0xFFCCCCCCu;
    static constexpr uint32_t kTabFillColor = 0xFF17140Fu;
    static constexpr const char* kLineColorEntry = "MeteringColor";
    static constexpr const char* kReadoutColorEntry = "LabelTextColor";

    // [ui-thread] Always vertical; 60 x 150.
    CorvelThresholdSlider(Frame* frame, Window* parent, const String& name, bool handleOnLeft,
                          std::optional<int32_t> handleWidth = std::nullopt);

    // The tab, in slider coordinates; empty unless vertical.
    Rect HandleRect() const;
    // Whether a press at the point counts as near the track, on the handle's side.
    bool IsNearTrack(const Point& point) const;
    bool IsHandleOnLeft() const { return handleOnLeft_; }
    int32_t GetHandleWidth() const { return handleWidth_; }

    void GetDragMargins(int& before, int& after) const override;
    bool HitsHandle(const Point& point) const override;
    int PositionFromPoint(const Point& point, bool clamp) const override;
    void PlaceReadout() override;
    void PlaceReadoutVertical() override { PlaceReadout(); }
    void PlaceReadoutHorizontal() override { PlaceReadout(); }
    // The tab keeps the plain slider's travel, extents, readout boxes and dimming.
    void UpdatePositionRange() override { Slider::UpdatePositionRange(); }
    void GetHandleExtents(int& before, int& after) const override { Slider::GetHandleExtents(before, after); }
    Rect GetHorizontalReadoutRect() const override { return Slider::GetHorizontalReadoutRect(); }
    Rect GetVerticalReadoutRect() const override { return Slider::GetVerticalReadoutRect(); }
    void OnEnabledChanged(bool enabled) override { Slider::OnEnabledChanged(enabled); }

    String GetTypeName() const override { return "CorvelThresholdSlider"; }
    void Paint(DrawContext& dc) override;
    Rect GetFocusRect() const override;
    // [ui-thread] Reads the line and readout colours and the marker colour.
    void OnPaletteChanged() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override;

    // The line runs the slider's width less the handle; off, it stops short of a handle's width
    // on the far side too.
    bool wideLine = true;

private:
    bool handleOnLeft_;
    int32_t handleWidth_;
    uint32_t lineColor_ = 0;
};

// The threshold slider with its tick marks along the travel and a readout that may read "-Inf" at
// the bottom of the range. The parameter's range maps linearly onto the tab's travel.
class CorvelThresholdSliderGroup : public CorvelProperSliderGroup {
public:
    // Makes the group's slider as a child of the group.
    using SliderMaker = std::function<Slider*(Frame*, CorvelThresholdSliderGroup*)>;

    static constexpr const char* kReadoutFont = "Readout Font";
    static constexpr const char* kTicksVisible = "Ticks Visible";
    static constexpr uint32_t kTickColor = 0x80FFFFFFu;

    // [ui-thread] 80 x 150, over the parameter (which may be null). Without a maker the slider is
    // a CorvelThresholdSlider with its handle on the right.
    CorvelThresholdSliderGroup(Frame* frame, Window* parent, const String& name, Controller::FloatParam* param,
                               bool ticksOnRight, const SliderMaker& makeSlider = nullptr);

    // Re-emits each move of the slider by the user; a derived group that makes its own slider
    // connects it.
    Signal<> SliderMoved;

    String GetTypeName() const override { return "CorvelThresholdSliderGroup"; }
    void Paint(DrawContext& dc) override;
    // Held at 0 below the range.
    int ValueToPosition(float value) const override;
    // The inverse of ValueToPosition (snapped as the base group snaps), so that every path from
    // the slider to the value keeps to the ticks' straight scale.
    float PositionToValue(unsigned int position) const override;
    // The slider keeps the group's size unless its width is its own.
    void Layout() override;

    // [ui-thread] The travel position of a value; not clamped, so that ticks below the range lie
    // below it. An unbounded range or a value far outside is held within a million pixels.
    int TickPosition(float value) const;

    // The tick step over the range: 10 over a span above 65, 5 above 25, else 2.
    static float TickStep(float minimum, float maximum);
    // [ui-thread] The ticks of one side (the primary one or the other).
    void DrawTicks(DrawContext& dc, bool primary);

    bool ticksBothSides = true;
    bool ticksOnRight;
    bool ticksVisible = true;

private:
    CorvelThresholdSlider* GetThresholdSlider() const;
    void OnUserPosition(unsigned int position);
};

}  // namespace UI
