#pragma once

#include <cstdint>
#include <vector>

#include "QxBase/Util/String.h"
#include "views/modules/PelluxDynamicsCurveBase.h"

namespace Controller {
class EnumParam;
class FloatParam;
}  // namespace Controller

namespace UI {

// The transfer-curve editor of a compressor and a limiter with makeup gain, bound by key path to
// eight parameters. Four joints: 0 where the curve enters the area (its drag sets an upward comp
// ratio), 1 the compressor threshold (comp threshold; knee handles for the comp knee), 2 the
// limiter threshold (lim threshold and, from its height, a downward comp ratio; knee handles for
// the lim knee), 3 where the limiter segment leaves the area (lim ratio); dragging the curve
// between them sets the gain. Every drag step is one parameter change held to the visible axis or
// the ratio limits; one undo text is posted when the drag ends. UI thread only.
class DynamicsCurve : public PelluxDynamicsCurveBase {
public:
    static constexpr unsigned int kJointCount = 4;
    static constexpr float kMaxGain = 30.0f;
    static constexpr float kMaxRatio = 30.0f;
    static constexpr float kMinLimiterRatio = 0.4f;
    // The curve's fixed expander: off, below every axis.
    static constexpr float kExpanderThreshold = -130.0f;
    static constexpr float kFloor = -96.0f;

    // [ui-thread] Runs Setup: the four joints, the scale texts, the initial zoom level.
    DynamicsCurve(Frame* frame, Window* parent, const String& name);
    ~DynamicsCurve() override;

    Controller::EnumParam* GetModeParam() const { return mode_; }
    Controller::FloatParam* GetGainParam() const { return gain_; }
    Controller::FloatParam* GetCompRatioParam() const { return compRatio_; }
    Controller::FloatParam* GetCompThresholdParam() const { return compThreshold_; }
    Controller::FloatParam* GetCompKneeParam() const { return compKnee_; }
    Controller::FloatParam* GetLimRatioParam() const { return limRatio_; }
    Controller::FloatParam* GetLimThresholdParam() const { return limThreshold_; }
    Controller::FloatParam* GetLimKneeParam() const { return limKnee_; }

    unsigned int GetJointCount() const override { return kJointCount; }
    bool IsJointAvailable(unsigned int joint) const override;
    float GetBandLevel(int band) const override;
    void ComputeJointPositions(std::vector<float>& inputs, std::vector<float>& outputs) override;
    void ComputeCurve(const std::vector<float>& inputs, std::vector<float>& outputs) override;
    void DragJoint(unsigned int joint, Point point) override;
    void DragCurve(Point point) override;
    int GetJointCursorShape(unsigned int joint) const override;
    float GetCurveDragValue() const override;
    void OnDragEnded() override;

    Controller::FloatParam* GetKneeParam(unsigned int joint) const override;
    String GetKneeName(unsigned int joint) const override;
    Bitmap* GetJointWindow(unsigned int joint) const override;
    bool HasKnee(unsigned int joint) const override;
    String GetJointSelectedImage(unsigned int joint) const override;
    String GetJointAvailableImage(unsigned int joint) const override;
    bool ResetJoint(unsigned int joint) override;
    void ResetCurveValue() override;

    // Ctrl steps the zoom back (wrapping to the last level); anything else does nothing, so this
    // curve never opens the base's "Meter Options" menu.
    bool OnRightDown(const Point& point, uint32_t modifiers) override;

private:
    // [ui-thread] Resolves the property's key path from the frame; see the class comment of the
    // properties in the source.
    template <class Param>
    void BindController(const char* property, Param*& member, bool clearOnMiss);
    bool HasAllParams() const;
    void PostUndoText(const String& text);

    Controller::EnumParam* mode_ = nullptr;
    Controller::FloatParam* gain_ = nullptr;
    Controller::FloatParam* compRatio_ = nullptr;
    Controller::FloatParam* compThreshold_ = nullptr;
    Controller::FloatParam* compKnee_ = nullptr;
    Controller::FloatParam* limRatio_ = nullptr;
    Controller::FloatParam* limThreshold_ = nullptr;
    Controller::FloatParam* limKnee_ = nullptr;
    uint32_t numberOfJoints_ = 1;
    String limiterNodeAvailableImage_;
    String limiterNodeSelectedImage_;
    String compressorNodeAvailableImage_;
    String compressorNodeSelectedImage_;
};

}  // namespace UI
