/*
 * Edits the gain, compressor and limiter settings of a transfer curve by turning mouse positions
 * into parameter values and parameter values back into joint positions. The constructor registers
 * the string properties; setting a key path binds a parameter, and from then on its change signal
 * calls UpdateGeometry in the base, which comes back here through ComputeJointPositions and
 * ComputeCurve. A drag runs the other way: the base passes the pointer to DragJoint or DragCurve,
 * these write parameters, and OnDragEnded posts one undo text. The parameter pointers stay null
 * until bound, so the methods check them before use.
 */
#include "views/modules/DynamicsCurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "dsp/imager/DynamicsTransferCurve.h"
#include "ui/controls/Bitmap.h"
#include "ui/core/Cursor.h"
#include "ui/core/FrameCodes.h"

namespace UI {

namespace {

// Put in front of the default file names below, so it has to keep its trailing slash.
constexpr const char* kImagePath = "UI/png/Panel/Dynamics/DynamicsCurve/";

String CurveImage(const char* file)
{
    return String(kImagePath) + String(file);
}

// a below the range, b above it, else v: a NaN stays NaN, which a float parameter refuses.
float Clamp(float v, float a, float b)
{
    if (v < a)
        return a;
    if (v > b)
        return b;
    return v;
}

// Writes through a pointer that may still be unbound; the write is then dropped.
void Set(Controller::FloatParam* param, float value)
{
    if (param != nullptr)
        param->SetValue(value);
}

// Reads 0 for an unbound parameter, so DragJoint can fetch its inputs before it knows which joint
// it is moving.
float ValueOf(const Controller::FloatParam* param)
{
    return param != nullptr ? param->GetValue() : 0.0f;
}

}  // namespace

DynamicsCurve::DynamicsCurve(Frame* frame, Window* parent, const String& name)
    : PelluxDynamicsCurveBase(frame, parent, name)
{
    // Connects an effect to later changes of a property. The handle may have no signal, in which
    // case the property simply stays unobserved.
    const auto on = [this](const PropertyHandle& added, auto effect) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, std::move(effect));
    };
    const std::pair<const char*, String DynamicsCurve::*> images[] = {
        {"Limiter Node Available Image", &DynamicsCurve::limiterNodeAvailableImage_},
        {"Limiter Node Selected Image", &DynamicsCurve::limiterNodeSelectedImage_},
        {"Compressor Node Available Image", &DynamicsCurve::compressorNodeAvailableImage_},
        {"Compressor Node Selected Image", &DynamicsCurve::compressorNodeSelectedImage_},
    };
    // Runs parallel to images: entry i is the default file of images[i], so both lists must be
    // reordered together.
    const char* const defaults[] = {"dyn_l_node_band_1_available.png", "dyn_l_node_band_1_selected.png",
                                    "dyn_c_node_band_1_available.png", "dyn_c_node_band_1_selected.png"};
    for (size_t i = 0; i < std::size(images); ++i) {
        const String property(images[i].first);
        const auto member = images[i].second;
        on(AddStringProperty(property, "Image", CurveImage(defaults[i])),
           [this, property, member] { this->*member = GetStringProperty(property).value_or(String()); });
        // Takes the starting value directly, since the handler above is tied to the change signal.
        this->*member = GetStringProperty(property).value_or(String());
    }
    on(AddUIntProperty("Number Of Joints", "UInt", 1),
       [this] { numberOfJoints_ = GetUIntProperty("Number Of Joints").value_or(1); });

    // An empty path changes nothing; a float path that does not resolve drops the binding, an
    // enum one keeps it.
    const auto bind = [this, &on](const char* property, auto& member, bool clearOnMiss) {
        // The handler outlives this constructor, so it copies the property pointer, which must
        // point at a string literal, and refers to a field of this object. It must not capture on
        // or bind, which are locals.
        on(AddStringProperty(property, "KeyPath", String("")),
           [this, property, &member, clearOnMiss] { BindController(property, member, clearOnMiss); });
    };
    bind("Mode Controller", mode_, false);
    bind("Gain Controller", gain_, true);
    bind("Comp Ratio Controller", compRatio_, true);
    bind("Comp Threshold Controller", compThreshold_, true);
    bind("Comp Knee Controller", compKnee_, true);
    bind("Lim Ratio Controller", limRatio_, true);
    bind("Lim Threshold Controller", limThreshold_, true);
    bind("Lim Knee Controller", limKnee_, true);

    // Has to run in this constructor and not in a base one: it calls virtual methods such as
    // GetJointCount, and during a base constructor those would not reach the overrides of this
    // class.
    Setup();
}

DynamicsCurve::~DynamicsCurve() = default;

// Turns a key path into a parameter pointer of the wanted type and redraws for both outcomes,
// found or not. The new pointer is stored before the redraw, because UpdateGeometry reads the
// members and not the result of the lookup.
template <class Param>
void DynamicsCurve::BindController(const char* property, Param*& member, bool clearOnMiss)
{
    const std::optional<String> path = GetStringProperty(property);
    if (!path || path->IsEmpty() || GetFrame() == nullptr)
        return;
    Param* const found = Controller::KeyValueCoding::FindByKeyPath<Param>(*GetFrameKeys(), *path);
    if (found == nullptr) {
        if (clearOnMiss)
            member = nullptr;
        UpdateGeometry();
        return;
    }
    member = found;
    // The earlier parameter, if any, stays connected until the window goes: extra updates only.
    found->GetSignal().Connect(*this, [this](auto&) { UpdateGeometry(); });
    UpdateGeometry();
}

// mode_ counts here although ComputeCurve takes no value from it: without a bound mode the curve
// is drawn flat.
bool DynamicsCurve::HasAllParams() const
{
    return mode_ != nullptr && gain_ != nullptr && compRatio_ != nullptr && compThreshold_ != nullptr &&
           compKnee_ != nullptr && limRatio_ != nullptr && limThreshold_ != nullptr && limKnee_ != nullptr;
}

// Joints 2 and 3 are the two ends of the limiter segment and so share their conditions. Joint 0
// stays available even with nothing bound.
bool DynamicsCurve::IsJointAvailable(unsigned int joint) const
{
    if (joint == 1)
        return compRatio_ != nullptr && compThreshold_ != nullptr && gain_ != nullptr;
    if (joint == 2 || joint == 3)
        return limRatio_ != nullptr && limThreshold_ != nullptr && gain_ != nullptr;
    return true;
}

float DynamicsCurve::GetBandLevel(int) const
{
    // The curve meters one signal: every band reads the metered input level.
    return XToValue(static_cast<float>(meterColumn_), zoomLevel_, GetWidth());
}

// Fills one output level for each input level. Until all eight parameters are bound the result is
// 0 throughout, which UpdateGeometry draws as a horizontal line.
void DynamicsCurve::ComputeCurve(const std::vector<float>& inputs, std::vector<float>& outputs)
{
    if (!HasAllParams()) {
        outputs.assign(inputs.size(), 0.0f);
        return;
    }
    DSP::ComputeDynamicsTransferCurve(inputs, outputs, gain_->GetValue(), kExpanderThreshold, 1.0f, 0.0f,
                                      compThreshold_->GetValue(), compRatio_->GetValue(), compKnee_->GetValue(),
                                      limThreshold_->GetValue(), limRatio_->GetValue(), limKnee_->GetValue(), kFloor);
}

// Works out where the straight segments of the curve, knees ignored, meet each other and the edges
// of the plot. Both vectors must already have room for four entries; otherwise, or with a
// parameter missing, they keep the zeros UpdateGeometry put there.
void DynamicsCurve::ComputeJointPositions(std::vector<float>& inputs, std::vector<float>& outputs)
{
    if (limThreshold_ == nullptr || compThreshold_ == nullptr || mode_ == nullptr || limRatio_ == nullptr ||
        compRatio_ == nullptr || gain_ == nullptr || inputs.size() < kJointCount || outputs.size() < kJointCount)
        return;
    const float G = gain_->GetValue();
    const float Tc = compThreshold_->GetValue();
    const float Rc = compRatio_->GetValue();
    const float Tl = limThreshold_->GetValue();
    const float Rl = limRatio_->GetValue();
    // The horizontal limits also serve as the lowest and highest output, so the arithmetic relies
    // on both axes covering the same range.
    const float xmin = GetHorizontalMin(zoomLevel_);
    const float xmax = GetHorizontalMax(zoomLevel_);
    // Joint 1 may not lie to the right of joint 2, so a compressor threshold above the limiter's
    // is drawn at the limiter's.
    const float tc = std::min(Tc, Tl);
    const float y1 = G + tc;
    inputs[1] = tc;
    outputs[1] = y1;
    if (Rc >= 1.0f) {
        // Below the threshold the slope is 1, so gain only shifts the line. With an axis starting
        // at -60, a gain of -6 makes it enter through the bottom at (-54, -60), and a gain of +6
        // through the left edge at (-60, -54).
        inputs[0] = G < 0.0f ? xmin + std::abs(G) : xmin;
        outputs[0] = G < 0.0f ? xmin : xmin + G;
    } else {
        // The slope from joint 1 to the lower left corner decides which edge the segment meets.
        // With xmin -60, threshold -20 and ratio 0.5, gain 0 gives s = 1 and the left edge at
        // output -40; gain -30 gives s = 0.25 and the bottom edge at input -40.
        const float s = (xmin - y1) / (xmin - tc);
        if (s >= Rc) {
            inputs[0] = xmin;
            outputs[0] = y1 + (xmin - tc) * Rc;
        } else {
            inputs[0] = tc + (xmin - y1) / Rc;
            outputs[0] = xmin;
        }
    }
    // A ratio below 1 acts only under the threshold, so the middle segment then has slope 1.
    // Otherwise it is divided by the ratio: gain 0, thresholds -20 and 0 and ratio 4 put joint 2
    // at -20 + 20 / 4 = -15.
    const float y2 = Rc < 1.0f ? y1 + (Tl - tc) : y1 + (Tl - tc) / Rc;
    inputs[2] = Tl;
    outputs[2] = y2;
    // The same corner test at the upper right: the limiter segment ends at the right edge if its
    // slope 1 / Rl is no steeper than the line to the corner, else at the top. A limiter threshold
    // equal to xmax with y2 below it makes s2 infinite, which picks the right edge and leaves
    // joint 3 on joint 2.
    const float s2 = (xmax - y2) / (xmax - Tl);
    if (s2 >= 1.0f / Rl) {
        inputs[3] = xmax;
        outputs[3] = y2 + (xmax - Tl) / Rl;
    } else {
        inputs[3] = Tl + (xmax - y2) * Rl;
        outputs[3] = xmax;
    }
    // Above the 0 dB axes: the joint sits just past the top.
    if (y2 > 0.0f)
        outputs[3] = 5.0f;
    InvalidateWhole();
}

void DynamicsCurve::DragJoint(unsigned int joint, Point point)
{
    // The offset between pointer and joint centre at the grab is taken off, so the joint doesn't
    // jump on the first move: grabbed 3 pixels right of its centre, a pointer at 103 means column
    // 100.
    const Point offset = grabOffset_.value_or(Point(0, 0));
    const int32_t px = point.x - offset.x;
    const int32_t py = point.y - offset.y;
    const int32_t W = GetWidth();
    const int32_t H = GetHeight();
    const float xmin = GetHorizontalMin(zoomLevel_);
    const float xmax = GetHorizontalMax(zoomLevel_);
    const float x = XToValue(static_cast<float>(px), zoomLevel_, W);
    const float y = YToValue(static_cast<float>(py), zoomLevel_, H);
    // All values are read before anything is written, so each step is computed from one consistent
    // state even where it sets two parameters.
    const float G = ValueOf(gain_);
    const float Tc = ValueOf(compThreshold_);
    const float Rc = ValueOf(compRatio_);
    const float Tl = ValueOf(limThreshold_);
    const float Rl = ValueOf(limRatio_);
    switch (joint) {
    case 0: {
        if (compRatio_ == nullptr)
            break;
        // The output at joint 1. With a limiter ratio of 1 or more this comes down to G + Tc.
        const float y1 = G + Tl - (Tl - Tc) * std::min(Rl, 1.0f);
        float tx = xmin;
        float ty = y;
        // Past the lower left corner the target is the corner itself.
        if (px < 0 && py > H) {
            ty = xmin;
        } else if (px >= 0 && (py > H || xmin >= y1 - Rc * (Tc - xmin))) {
            // The lower segment leaves through the bottom edge.
            tx = x;
            ty = xmin;
        }
        // The slope from the target to joint 1: with threshold -20, gain 0 and the left edge at
        // -60, a pointer at output -40 gives -20 / -40 = 0.5.
        float ratio = (ty - y1) / (tx - Tc);
        // This joint sets upward compression only, so the ratio stops at 1. The finite test also
        // catches a target right at the threshold, where the division has no usable result.
        if (ratio >= 1.0f || !std::isfinite(ratio))
            ratio = 1.0f;
        compRatio_->SetValue(ratio);
        break;
    }
    case 1:
        Set(compThreshold_, Clamp(x, xmin, xmax));
        SelectJoint(1u);
        break;
    case 2: {
        const float tl = Clamp(x, xmin, xmax);
        std::optional<float> ratio;
        // With the limiter threshold at or below the compressor's there is no middle segment to
        // measure, and the compressor ratio is left alone. Otherwise, with Tc -20, gain 0 and the
        // pointer at (0, -15), the ratio is 20 / 5 = 4.
        if (Tc < tl) {
            // Input change over output change from joint 1 to the mouse; below joint 1 the
            // steepest compression there is.
            float r = (tl - Tc) / (y - Tc - G);
            if (r < 0.0f)
                r = kMaxRatio;
            ratio = Clamp(r, 1.0f, kMaxRatio);
        }
        Set(limThreshold_, tl);
        if (ratio)
            Set(compRatio_, *ratio);
        SelectJoint(2u);
        break;
    }
    case 3: {
        if (limRatio_ == nullptr)
            break;
        // The output at joint 2, from which the slope of the limiter segment is measured.
        const float yL = G + Tc + (Tl - Tc) / std::max(Rc, 1.0f);
        float ratio;
        // Three targets: the upper right corner when the pointer is beyond both edges, a point on
        // the top edge when the segment leaves there, else a point on the right edge. At or below
        // joint 2's height the last divisor is 0, and the infinite ratio is then held to
        // kMaxRatio.
        if (px > W && py < 0)
            ratio = (xmax - Tl) / (xmax - yL);
        else if (px <= W && (py < 0 || yL + (xmax - Tl) / Rl >= xmax))
            ratio = (x - Tl) / (xmax - yL);
        else
            ratio = (xmax - Tl) / std::max(0.0f, y - yL);
        limRatio_->SetValue(Clamp(ratio, kMinLimiterRatio, kMaxRatio));
        break;
    }
    default:
        break;
    }
    InvalidateWhole();
}

void DynamicsCurve::DragCurve(Point point)
{
    if (gain_ == nullptr)
        return;
    // Measured from where the drag began and not from the last move, so rounding and clamping
    // don't add up: a pointer that returns to its start restores the starting gain.
    const int32_t dy = point.y - dragStartPoint_.value_or(point).y;
    const float start = dragStartValue_.value_or(gain_->GetValue());
    gain_->SetValue(Clamp(start + YToValue(static_cast<float>(dy), zoomLevel_, GetHeight()), -kMaxGain, kMaxGain));
}

int DynamicsCurve::GetJointCursorShape(unsigned int joint) const
{
    if (joint == 1)
        return Cursor::ArrowWE;
    if (joint == 2)
        return Cursor::ArrowNS;
    return Cursor::Arrow;
}

float DynamicsCurve::GetCurveDragValue() const
{
    return ValueOf(gain_);
}

void DynamicsCurve::PostUndoText(const String& text)
{
    String whole = GetStringProperty("UndoPrefix").value_or(String()) + text;
    GetUndoTextSignal().Emit(whole);
}

// Runs while the drag flags and draggedJoint_ are still set, since they choose the text. Joint 2
// reports two values because its drag can change both.
void DynamicsCurve::OnDragEnded()
{
    const auto number = [](const Controller::FloatParam* param, unsigned decimals) {
        return String::Number(double{ValueOf(param)}, decimals);
    };
    if (curveDragActive_) {
        PostUndoText(String(" Gain %1 dB").Arg(number(gain_, 1)));
        return;
    }
    if (!jointDragActive_)
        return;
    switch (draggedJoint_) {
    case 0:
        PostUndoText(String(" Comp Ratio: %1 : 1").Arg(number(compRatio_, 2)));
        break;
    case 1:
        PostUndoText(String(" Comp Threshold: %1").Arg(number(compThreshold_, 1)));
        break;
    case 2:
        PostUndoText(
            String(" Lim Threshold: %1 Comp Ratio: %2 : 1").Arg(number(limThreshold_, 1)).Arg(number(compRatio_, 2)));
        break;
    case 3:
        PostUndoText(String(" Lim Ratio: %1 : 1").Arg(number(limRatio_, 2)));
        break;
    default:
        break;
    }
}

// Answers with the compressor knee for joints 0 and 3 as well; HasKnee tells whether a joint has
// one.
Controller::FloatParam* DynamicsCurve::GetKneeParam(unsigned int joint) const
{
    return joint == 2 ? limKnee_ : compKnee_;
}

String DynamicsCurve::GetKneeName(unsigned int joint) const
{
    return joint == 2 ? String("Lim Knee") : String("Comp Knee");
}

// Finds the joint by the name Setup gave it, so the two name patterns must stay equal. The result
// is null if there is no such child or it isn't a Bitmap.
Bitmap* DynamicsCurve::GetJointWindow(unsigned int joint) const
{
    return dynamic_cast<Bitmap*>(FindChild(String("Joint %1").Arg(joint)));
}

bool DynamicsCurve::HasKnee(unsigned int joint) const
{
    return joint == 1 || joint == 2;
}

String DynamicsCurve::GetJointSelectedImage(unsigned int joint) const
{
    if (joint == 1)
        return compressorNodeSelectedImage_;
    if (joint == 2)
        return limiterNodeSelectedImage_;
    return GetStringProperty(kDefaultNodeSelectedImage).value_or(String());
}

String DynamicsCurve::GetJointAvailableImage(unsigned int joint) const
{
    if (joint == 1)
        return compressorNodeAvailableImage_;
    if (joint == 2)
        return limiterNodeAvailableImage_;
    return GetStringProperty(kDefaultNodeAvailableImage).value_or(String());
}

// Returns whether the joint has defaults to go back to. Joint 1 returns to ratio 1, which
// compresses nothing; joint 2 also resets the limiter ratio, the value that dragging joint 3
// changes.
bool DynamicsCurve::ResetJoint(unsigned int joint)
{
    if (joint == 1) {
        Set(compKnee_, 0.0f);
        Set(compRatio_, 1.0f);
        Set(compThreshold_, -10.0f);
        SelectJoint(1u);
        return true;
    }
    if (joint == 2) {
        Set(limKnee_, 0.0f);
        Set(limRatio_, 10.0f);
        Set(limThreshold_, 0.0f);
        SelectJoint(2u);
        return true;
    }
    return false;
}

void DynamicsCurve::ResetCurveValue()
{
    Set(gain_, 0.0f);
}

bool DynamicsCurve::OnRightDown(const Point&, uint32_t modifiers)
{
    if ((modifiers & FrameCodes::kCtrl) != 0)
        SetZoomLevel(PreviousZoomWrapping());
    return true;
}

}  // namespace UI
