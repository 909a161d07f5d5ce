#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "dsp/meter/PhaseMeterResults.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"
#include "ui/graphics/AGGRenderHelper.h"
#include "views/meters/MeterUI.h"

namespace UI {

class DrawContext;
class Text;

// A window that shows and edits a dynamics transfer curve: output level against input level, both
// in dB, on axes that zoom in steps. It maps dB to pixels per zoom level, places the joint windows
// whose positions the subclass computes, keeps the straight hit segments through their centres
// (one more than the joints, from the bottom-left corner to the top-right one), samples the curve
// once per pixel column (two more on each side), draws it with the meter fill up to the metered
// input level, and turns presses into joint drags, curve drags, Ctrl-click zoom steps and the
// "Meter Options" menu. What the curve is and which parameter a drag edits is the subclass's.
//
// The meter mix-in is built with the one result name "Level": its property "Level Result
// Delegate" binds a single-value meter, whose batches arrive on the UI thread. UI thread only.
class DynamicsCurveBase : public Window, public MeterUI<DSP::Meter::SingleValueResult> {
public:
    static constexpr const char* kResultName = "Level";
    static constexpr const char* kCurveThickness = "Curve Thickness";
    static constexpr uint32_t kScaleTextColor = 0xFF878787u;
    // How far, in pixels, a press may lie outside a joint or off the curve and still grab it.
    static constexpr int32_t kJointGrabMargin = 4;
    static constexpr float kCurveGrabDistance = 5.0f;

    using Segment = std::pair<Point, Point>;

    // [ui-thread] Asks for mouse moves while no button is held, so that the cursor follows the
    // mouse. No zoom level is set until the first SetZoom: until then nothing is laid out.
    DynamicsCurveBase(Frame* frame, Window* parent, const String& name);
    ~DynamicsCurveBase() override;

    // Emitted by SetZoomLevel with the current level, whether or not it changed.
    Signal<unsigned int> ZoomChanged;
    Signal<> MeterMenuShown;
    Signal<> MeterOptionsChosen;

    // [ui-thread] Selects the level (ignored past the last or when it is the current one), converts
    // the meter column to the new axis and, while shown, shows that level's scale texts and lays
    // the curve out again.
    virtual void SetZoom(unsigned int level);
    // [ui-thread] Creates the joints and every zoom level's scale texts. Once only: it does not
    // delete what an earlier run made.
    virtual void Setup();
    // [ui-thread] SetZoom with the level when one is given, then ZoomChanged.
    virtual void SetZoomLevel(std::optional<unsigned int> level);

    virtual unsigned int GetJointCount() const = 0;
    virtual bool IsJointAvailable(unsigned int joint) const;
    virtual Window* CreateJoint(const String& name) = 0;
    virtual unsigned int GetZoomLevelCount() const = 0;
    // Labels per axis; the grid draws count - 2 lines.
    virtual unsigned int GetScaleLabelCount() const = 0;
    virtual String GetHorizontalScaleText(unsigned int zoom, unsigned int label) const = 0;
    virtual String GetVerticalScaleText(unsigned int zoom, unsigned int label) const = 0;
    // The label's place along an axis, 0 to 1.
    virtual float GetScalePosition(unsigned int label) const = 0;
    virtual int GetScaleFontId() const = 0;
    virtual float GetHorizontalMin(unsigned int zoom) const = 0;
    virtual float GetHorizontalMax(unsigned int zoom) const = 0;
    virtual float GetVerticalMin(unsigned int zoom) const = 0;
    virtual float GetVerticalMax(unsigned int zoom) const = 0;
    // The metered level in dB of a band, -1 for the whole signal.
    virtual float GetBandLevel(int band) const = 0;
    // Fills the joint centres in dB; both vectors come sized to the joint count, filled with 0.
    virtual void ComputeJointPositions(std::vector<float>& inputs, std::vector<float>& outputs) = 0;
    // One output level (dB) per input level (dB); outputs comes sized to the inputs.
    virtual void ComputeCurve(const std::vector<float>& inputs, std::vector<float>& outputs) = 0;
    // False: no second curve.
    virtual bool ComputeSecondCurve(const std::vector<float>& inputs, std::vector<float>& outputs);
    // The point is the mouse in curve coordinates.
    virtual void DragJoint(unsigned int joint, Point point) = 0;
    virtual void DragCurve(Point point);
    virtual int GetJointCursorShape(unsigned int joint) const = 0;
    virtual float GetCurveDragValue() const;
    virtual void OnDragEnded() = 0;

    // [ui-thread] StepZoom(true) zooms in one level, StepZoom(false) out, never past the ends;
    // from the unset state either selects level 0.
    void StepZoom(bool in);
    // [ui-thread] Places the joints, the hit segments and the curve samples for the current zoom
    // level and size; nothing until a zoom level is set.
    void UpdateGeometry();

    // The linear maps between dB and pixels of one zoom level; row 0 is the axis maximum. Equal
    // axis ends give column 0 and row size - 1; a one-pixel window maps to the axis minimum
    // (horizontal) or maximum (vertical).
    float ValueToX(float value, unsigned int zoom, int32_t width) const;
    float ValueToY(float value, unsigned int zoom, int32_t height) const;
    float XToValue(float x, unsigned int zoom, int32_t width) const;
    float YToValue(float y, unsigned int zoom, int32_t height) const;
    // Halves away from zero; non-finite and huge values are held to a billion pixels, so that a
    // curve running off to infinity still maps to a whole number.
    static int32_t Nearest(float value);

    void Paint(DrawContext& dc) override;
    void OnShow() override;
    void OnHide() override;
    void OnEnabledChanged(bool enabled) override;
    void Layout() override;
    void OnPaletteChanged() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnRightDown(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;

    // [ui-thread] The batch's mean amplitude in dB, held to the current axis, as the meter column.
    void OnMeterResults(Batch& batch);
    void OnNewResults(Batch& batch, MeterResultTag tag) override;

    // [ui-thread] The first available joint whose rectangle, grown by the grab margin, holds the
    // mouse (from the platform's cursor position); none when no joint does.
    std::optional<unsigned int> FindJointAt() const;
    // [ui-thread] Whether the mouse lies within the grab distance of a sloped hit segment.
    bool IsCursorNearCurve() const;
    bool IsNearCurve(Point point) const;

    std::optional<unsigned int> GetZoomLevel() const
    {
        return zoomSet_ ? std::optional<unsigned int>(zoomLevel_) : std::nullopt;
    }
    const std::vector<Window*>& GetJoints() const { return joints_; }
    const std::vector<Segment>& GetHitSegments() const { return hitSegments_; }
    const std::vector<float>& GetCurveRows() const { return curveRows_; }
    const std::vector<float>& GetSampleInputs() const { return sampleInputs_; }
    const std::vector<float>& GetJointColumns() const { return jointColumns_; }
    const std::vector<float>& GetJointRows() const { return jointRows_; }
    int32_t GetMeterColumn() const { return meterColumn_; }
    Text* GetHorizontalScaleTextWindow(unsigned int zoom, unsigned int label) const;
    Text* GetVerticalScaleTextWindow(unsigned int zoom, unsigned int label) const;
    bool IsJointDragActive() const { return jointDragActive_; }
    bool IsCurveDragActive() const { return curveDragActive_; }
    float GetCurveThickness() const { return curveThickness_; }
    uint32_t GetCurveLineColor() const { return curveLineColor_; }
    uint32_t GetCurveFillColor() const { return curveFillColor_; }
    const AGGPainter& GetCurvePainter() const { return curvePainter_; }

    void SetEditingEnabled(bool enabled) { editingEnabled_ = enabled; }
    void SetMeterMenuEnabled(bool enabled) { meterMenuEnabled_ = enabled; }
    void SetMeterShown(bool shown) { meterShown_ = shown; }
    void SetCurveDraggable(bool draggable) { curveDraggable_ = draggable; }

protected:
    // [ui-thread] The cursor for what lies under the mouse: a joint's shape, the hand near the
    // curve, else the arrow. Only with a host window, no drag, editing on and a zoom level set.
    void UpdateCursor();
    // [ui-thread] A joint under the mouse starts a joint drag, else the curve near it a curve drag;
    // either takes the mouse capture.
    void StartDragAtCursor(const Point& point);
    // [ui-thread] When this window holds the capture: releases it, ends the drag through
    // OnDragEnded and clears the drag state.
    void EndDragIfCaptured();
    // [ui-thread] Shows the scale texts of the level (none: every text hidden).
    void ShowScaleTexts(std::optional<unsigned int> level);
    // The mouse in curve coordinates, from the platform.
    Point CursorInCurve() const;
    // The joint's centre in curve coordinates.
    static Point JointCentre(const Window& joint);
    unsigned int NextZoomWrapping() const;
    unsigned int PreviousZoomWrapping() const;

    uint32_t zoomLevel_ = 0;
    bool zoomSet_ = false;
    uint32_t draggedJoint_ = 0;
    bool jointDragActive_ = false;
    bool curveDragActive_ = false;
    std::optional<Point> grabOffset_;
    std::optional<Point> dragStartPoint_;
    std::optional<float> dragStartValue_;
    bool gridLinesShown_ = true;
    bool scaleTextsShown_ = true;
    bool scaleTextsInside_ = false;
    uint32_t curveLineColor_ = 0xFF000000u;
    uint32_t curveFillColor_ = 0xFF000000u;
    uint32_t disabledLineColor_ = 0;
    bool hasDisabledLineColor_ = false;
    uint8_t gridAlpha_ = 45;
    bool meterMenuEnabled_ = true;
    int32_t meterColumn_ = 0;
    bool meterShown_ = true;
    bool editingEnabled_ = true;
    bool secondCurveShown_ = true;
    bool curveDraggable_ = true;

private:
    void PlaceScaleTexts();
    void PlaceHitSegments();
    // Clipped to columns 0..width - 1 and rows 0..height - 1; a segment that cannot be becomes
    // two zero points.
    static Segment ClipSegment(Segment segment, int32_t width, int32_t height);
    void DrawMeterFill(AGGPainter& painter);

    std::vector<Window*> joints_;
    std::vector<float> jointColumns_;
    std::vector<float> jointRows_;
    std::vector<std::vector<Text*>> horizontalScaleTexts_;
    std::vector<std::vector<Text*>> verticalScaleTexts_;
    std::vector<Segment> hitSegments_;
    std::vector<float> curveRows_;
    std::vector<float> secondCurveRows_;
    float curveThickness_ = 2.5f;
    float meterLevel_ = -400.0f;

    // Kept between geometry passes and paints, so that neither allocates once sized.
    std::vector<float> jointInputs_;
    std::vector<float> jointOutputs_;
    std::vector<float> sampleInputs_;
    std::vector<float> sampleOutputs_;
    std::vector<float> lineXs_;
    std::vector<float> lineYs_;
    AGGPainter curvePainter_{String("Dynamics Curve"), nullptr};
    AGGPainter secondCurvePainter_{String("Dynamics Curve"), nullptr};
};

}  // namespace UI
