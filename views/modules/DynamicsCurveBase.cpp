/*
 * Draws a transfer curve with grid, scale texts and meter fill, and lets the mouse drag its joints
 * or the curve itself. Subclasses supply the axis limits, the curve arithmetic and the effect of a
 * drag; this class converts between values and pixels and keeps the results. UpdateGeometry is the
 * centre: a new layout, zoom level or parameter value leads there, and it refreshes the joint
 * windows, the hit segments and the curve rows that Paint only reads. It does nothing until a zoom
 * level has been set. Mouse handlers find the target from the live cursor position, capture the
 * mouse and call the drag hooks until the button goes up.
 */
#include "views/modules/DynamicsCurveBase.h"

#include <algorithm>
#include <cmath>

#include "ui/controls/MagScale.h"
#include "ui/controls/Menu.h"
#include "ui/controls/Text.h"
#include "ui/core/Cursor.h"
#include "ui/core/FrameCodes.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/graphics/PixelOps.h"

namespace UI {

namespace {

// Bounds a float before it is cast to int32_t, since casting a value out of range is undefined.
// The limit leaves room to add small offsets afterwards.
constexpr float kPixelLimit = 1e9f;

// The last pixel is at width - 1 and height - 1, so nothing lies inside an area without width or
// height.
bool Inside(const Point& p, int32_t width, int32_t height)
{
    return p.x >= 0 && p.x <= width - 1 && p.y >= 0 && p.y <= height - 1;
}

// Replaces the alpha and keeps the colour: 0xFF102030 with alpha 100 becomes 0x64102030. The alpha
// must fit a byte, as higher bits are shifted out.
uint32_t WithAlphaByte(uint32_t argb, uint32_t alpha)
{
    return (argb & 0x00FFFFFFu) | (alpha << 24);
}

}  // namespace

DynamicsCurveBase::DynamicsCurveBase(Frame* frame, Window* parent, const String& name)
    : Window(frame, parent, name), MeterUI<DSP::Meter::SingleValueResult>(this, nullptr, String(kResultName))
{
    SetWantsHoverMoves(true);
    if (Signal<>* changed = GetAddedPropertySignal(AddFloatProperty(kCurveThickness, "Float", 2.5f))) {
        changed->Connect(*this, [this] {
            curveThickness_ = GetFloatProperty(kCurveThickness).value_or(2.5f);
            InvalidateWhole();
        });
    }
    // Read once here as well, because the handler above only answers to later changes.
    curveThickness_ = GetFloatProperty(kCurveThickness).value_or(2.5f);
}

DynamicsCurveBase::~DynamicsCurveBase() = default;

// Rounds halves away from zero, 2.5 to 3 and -2.5 to -3, by adding half a pixel before the cast
// cuts off the fraction. Infinite values end at the pixel limit, and NaN becomes 0.
int32_t DynamicsCurveBase::Nearest(float value)
{
    if (std::isnan(value))
        return 0;
    const float held = std::clamp(value, -kPixelLimit, kPixelLimit);
    return static_cast<int32_t>(held < 0.0f ? held - 0.5f : held + 0.5f);
}

// Puts the low limit on column 0 and the high one on the last column: with an axis from -60 to 0
// and a width of 601, -30 falls on column 300. Values off the axis give columns outside the area,
// which the clipping and the hidden curve ends rely on.
float DynamicsCurveBase::ValueToX(float value, unsigned int zoom, int32_t width) const
{
    const float low = GetHorizontalMin(zoom);
    const float high = GetHorizontalMax(zoom);
    if (low == high)
        return 0.0f;
    return (value - low) / (high - low) * static_cast<float>(width - 1);
}

// Rows grow downwards, so the low limit is the last row and the high limit row 0. An axis without
// extent puts everything on the last row.
float DynamicsCurveBase::ValueToY(float value, unsigned int zoom, int32_t height) const
{
    const float low = GetVerticalMin(zoom);
    const float high = GetVerticalMax(zoom);
    const auto last = static_cast<float>(height - 1);
    if (low == high)
        return last;
    return last - (value - low) / (high - low) * last;
}

// The inverse of ValueToX, also for columns outside the area. A width of 1 would divide by zero
// and yields the low limit instead.
float DynamicsCurveBase::XToValue(float x, unsigned int zoom, int32_t width) const
{
    const float low = GetHorizontalMin(zoom);
    if (width - 1 == 0)
        return low;
    return x / static_cast<float>(width - 1) * (GetHorizontalMax(zoom) - low) + low;
}

// The inverse of ValueToY; row 0 is the high limit, which is also the answer for a height of 1.
float DynamicsCurveBase::YToValue(float y, unsigned int zoom, int32_t height) const
{
    const float high = GetVerticalMax(zoom);
    if (height - 1 == 0)
        return high;
    return high - y / static_cast<float>(height - 1) * (high - GetVerticalMin(zoom));
}

bool DynamicsCurveBase::IsJointAvailable(unsigned int) const
{
    return true;
}

// False means there is no second curve, and UpdateGeometry then drops its rows.
bool DynamicsCurveBase::ComputeSecondCurve(const std::vector<float>&, std::vector<float>&)
{
    return false;
}

void DynamicsCurveBase::DragCurve(Point)
{
}

float DynamicsCurveBase::GetCurveDragValue() const
{
    return 0.0f;
}

// Creates the joints and, for each zoom level, one set of labels per axis. It depends on virtual
// methods, so it has to be called from the constructor of a class that implements them.
void DynamicsCurveBase::Setup()
{
    const unsigned int n = GetJointCount();
    joints_.assign(n, nullptr);
    jointColumns_.assign(n, 0.0f);
    jointRows_.assign(n, 0.0f);
    // One more than the joints: a segment before the first, one between each pair and one after
    // the last.
    hitSegments_.assign(n + 1, Segment());
    for (unsigned int i = 0; i < n; ++i)
        joints_[i] = CreateJoint(String("Joint %1").Arg(i));

    const unsigned int levels = GetZoomLevelCount();
    const unsigned int labels = GetScaleLabelCount();
    horizontalScaleTexts_.assign(levels, std::vector<Text*>(labels, nullptr));
    verticalScaleTexts_.assign(levels, std::vector<Text*>(labels, nullptr));
    const auto font = static_cast<unsigned int>(GetScaleFontId());
    for (unsigned int z = 0; z < levels; ++z) {
        for (unsigned int j = 0; j < labels; ++j) {
            // The texts are children of the parent, not of the curve, because they may lie outside
            // its bounds. That is why they are placed and hidden separately.
            horizontalScaleTexts_[z][j] =
                new Text(GetFrame(), GetParent(), String("Dynamics Curve Horizontal Scale Text %1, %2").Arg(z).Arg(j),
                         GetHorizontalScaleText(z, j), font);
            verticalScaleTexts_[z][j] =
                new Text(GetFrame(), GetParent(), String("Dynamics Curve Vertical Scale Text %1, %2").Arg(z).Arg(j),
                         GetVerticalScaleText(z, j), font);
        }
    }
    // Gives the new texts their colour, which otherwise changes only with the palette.
    OnPaletteChanged();
}

// Ignores levels that don't exist. The first call goes through even for the level zoomLevel_
// already holds, because zoomSet_ is what lets UpdateGeometry work at all.
void DynamicsCurveBase::SetZoom(unsigned int level)
{
    if (level >= GetZoomLevelCount())
        return;
    if (zoomSet_) {
        if (level == zoomLevel_)
            return;
        const int32_t w = GetWidth();
        // The meter is stored as a pixel column, so it is converted to a value on the old axis and
        // back on the new one, before zoomLevel_ changes. At width 601, column 300 on an axis from
        // -60 to 0 is -30, which becomes column 150 on one from -40 to 0.
        meterColumn_ = meterColumn_ < 2
                           ? 0
                           : Nearest(ValueToX(XToValue(static_cast<float>(meterColumn_), zoomLevel_, w), level, w));
    }
    zoomLevel_ = level;
    zoomSet_ = true;
    // A hidden curve only remembers the level; OnShow brings out the matching texts.
    if (!IsVisible())
        return;
    if (scaleTextsShown_)
        ShowScaleTexts(zoomLevel_);
    UpdateGeometry();
}

// Emits ZoomChanged in every case, even if the level stayed the same or was refused. Without a
// level it only announces the current one.
void DynamicsCurveBase::SetZoomLevel(std::optional<unsigned int> level)
{
    if (level)
        SetZoom(*level);
    ZoomChanged.Emit(zoomLevel_);
}

// Stops at both ends instead of wrapping. The first step of a curve without a zoom level selects
// level 0, whatever its direction.
void DynamicsCurveBase::StepZoom(bool in)
{
    if (!zoomSet_) {
        SetZoomLevel(0u);
        return;
    }
    const unsigned int last = GetZoomLevelCount() == 0 ? 0 : GetZoomLevelCount() - 1;
    if (in)
        SetZoomLevel(zoomLevel_ < last ? zoomLevel_ + 1 : zoomLevel_);
    else
        SetZoomLevel(zoomLevel_ > 0 ? zoomLevel_ - 1 : 0u);
}

// With four levels, 3 is followed by 0. Without any levels the answer is 0, which SetZoom refuses.
unsigned int DynamicsCurveBase::NextZoomWrapping() const
{
    return zoomLevel_ + 1 >= GetZoomLevelCount() ? 0u : zoomLevel_ + 1;
}

// The counterpart, where level 0 leads to the last one. The extra test keeps count - 1 from
// wrapping around when there are no levels.
unsigned int DynamicsCurveBase::PreviousZoomWrapping() const
{
    const unsigned int count = GetZoomLevelCount();
    return zoomLevel_ == 0 ? (count == 0 ? 0u : count - 1) : zoomLevel_ - 1;
}

// Shows the texts of one level and hides all others; no level hides everything. Both tables are
// indexed by the same z, which holds because Setup gives them equal sizes.
void DynamicsCurveBase::ShowScaleTexts(std::optional<unsigned int> level)
{
    for (size_t z = 0; z < horizontalScaleTexts_.size(); ++z) {
        const bool shown = level && *level == z;
        for (auto* table : {&horizontalScaleTexts_, &verticalScaleTexts_}) {
            for (Text* text : (*table)[z]) {
                if (text != nullptr)
                    text->SetVisible(shown);
            }
        }
    }
}

// Null for a level or label that doesn't exist, and for all of them before Setup.
Text* DynamicsCurveBase::GetHorizontalScaleTextWindow(unsigned int zoom, unsigned int label) const
{
    if (zoom >= horizontalScaleTexts_.size() || label >= horizontalScaleTexts_[zoom].size())
        return nullptr;
    return horizontalScaleTexts_[zoom][label];
}

Text* DynamicsCurveBase::GetVerticalScaleTextWindow(unsigned int zoom, unsigned int label) const
{
    if (zoom >= verticalScaleTexts_.size() || label >= verticalScaleTexts_[zoom].size())
        return nullptr;
    return verticalScaleTexts_[zoom][label];
}

void DynamicsCurveBase::Layout()
{
    // The stored column belongs to the old width; the next meter result supplies a new one.
    meterColumn_ = 0;
    // Two samples extra on each side let the line start and end outside the visible area: a width
    // of 100 gives 104 samples for columns -2 to 101.
    curveRows_.resize(static_cast<size_t>(std::max(GetWidth(), 0)) + 4);
    if (scaleTextsShown_)
        PlaceScaleTexts();
    UpdateGeometry();
}

// Places the texts of every level, including hidden ones, so that a zoom change only has to switch
// visibility. Coordinates are the parent's, like the curve's own bounds.
void DynamicsCurveBase::PlaceScaleTexts()
{
    const Rect& b = GetBounds();
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const auto count = static_cast<unsigned int>(horizontalScaleTexts_.empty() ? 0 : horizontalScaleTexts_[0].size());
    for (size_t z = 0; z < horizontalScaleTexts_.size(); ++z) {
        for (unsigned int j = 0; j < count; ++j) {
            const float f = GetScalePosition(j);
            // Vertical labels are counted from the bottom while rows grow downwards, so the
            // position is taken from the other end: with five labels, label 0 uses position 4.
            const float fv = GetScalePosition(count - 1 - j);
            if (Text* h = horizontalScaleTexts_[z][j]) {
                const int32_t tw = h->GetWidth();
                const int32_t x = b.x1 + Nearest(f * static_cast<float>(width)) - (scaleTextsInside_ ? 6 : tw / 2);
                const int32_t y = scaleTextsInside_ ? b.y2 - 11 : b.y2 + 7;
                h->SetBounds(x, y, tw, h->GetHeight());
            }
            if (Text* v = verticalScaleTexts_[z][j]) {
                const int32_t tw = v->GetWidth();
                const int32_t th = v->GetHeight();
                // Outside the curve the text is right-aligned, its last column 3 pixels left of
                // the edge: with the edge at 50 and a width of 20 it covers 28 to 47.
                const int32_t x = scaleTextsInside_ ? b.x1 : b.x1 - 3 - (tw - 1);
                v->SetBounds(x, b.y1 + Nearest(fv * static_cast<float>(height)) - th / 2, tw, th);
            }
        }
    }
}

// Halves the size with the same integer division UpdateGeometry uses to place the joint, so the
// centre is exactly the pixel it was placed on, for odd sizes too.
Point DynamicsCurveBase::JointCentre(const Window& joint)
{
    const Rect& b = joint.GetBounds();
    return Point(b.x1 + joint.GetWidth() / 2, b.y1 + joint.GetHeight() / 2);
}

// Recomputes everything that depends on parameters, zoom or size, then asks for a repaint. The
// joints come first because the hit segments are built from their bounds.
void DynamicsCurveBase::UpdateGeometry()
{
    if (!zoomSet_)
        return;
    const unsigned int n = static_cast<unsigned int>(joints_.size());
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    // Cleared beforehand, since ComputeJointPositions may return without writing; such joints sit
    // at value 0.
    jointInputs_.assign(n, 0.0f);
    jointOutputs_.assign(n, 0.0f);
    ComputeJointPositions(jointInputs_, jointOutputs_);
    jointColumns_.resize(n);
    jointRows_.resize(n);
    for (unsigned int i = 0; i < n; ++i) {
        jointColumns_[i] = ValueToX(jointInputs_[i], zoomLevel_, width);
        jointRows_[i] = ValueToY(jointOutputs_[i], zoomLevel_, height);
        Window* const joint = joints_[i];
        if (joint == nullptr)
            continue;
        const int32_t jw = joint->GetWidth();
        const int32_t jh = joint->GetHeight();
        joint->SetBounds(Nearest(jointColumns_[i]) - jw / 2, Nearest(jointRows_[i]) - jh / 2, jw, jh);
        const bool sized = jw > 0 && jh > 0 && width > 0 && height > 0;
        // Sets visibility afresh each time, which also brings back a joint the next loop hid
        // earlier.
        joint->SetVisible(IsJointAvailable(i) && sized);
    }
    // A joint past its successor would be grabbed in the successor's place: it hides. The last
    // has no successor and keeps its state.
    for (unsigned int i = 0; i + 1 < n; ++i) {
        Window* const joint = joints_[i];
        Window* const next = joints_[i + 1];
        if (joint == nullptr || next == nullptr || !joint->IsVisible())
            continue;
        if (!IsJointAvailable(i) || joint->GetBounds().x1 > next->GetBounds().x1)
            joint->Hide();
    }
    // Reads the joint bounds set above, so it can't move before that loop.
    PlaceHitSegments();

    const size_t samples = curveRows_.size();
    sampleInputs_.resize(samples);
    // Sample i stands for column i - 2; Paint applies the same shift when it builds the line.
    for (size_t i = 0; i < samples; ++i)
        sampleInputs_[i] = XToValue(static_cast<float>(i) - 2.0f, zoomLevel_, width);
    sampleOutputs_.assign(samples, 0.0f);
    ComputeCurve(sampleInputs_, sampleOutputs_);
    // A subclass may hand back fewer outputs than inputs; the rest are drawn at value 0.
    for (size_t i = 0; i < samples; ++i)
        curveRows_[i] = ValueToY(i < sampleOutputs_.size() ? sampleOutputs_[i] : 0.0f, zoomLevel_, height);
    // The buffer is shared by both curves and is cleared so that nothing of the first shows up in
    // the second.
    sampleOutputs_.assign(samples, 0.0f);
    if (ComputeSecondCurve(sampleInputs_, sampleOutputs_)) {
        secondCurveRows_.resize(samples);
        for (size_t i = 0; i < samples; ++i)
            secondCurveRows_[i] = ValueToY(i < sampleOutputs_.size() ? sampleOutputs_[i] : 0.0f, zoomLevel_, height);
    } else {
        secondCurveRows_.clear();
    }
    // Joints stick out of the curve's area.
    if (Window* const parent = GetParent()) {
        const Rect& b = GetBounds();
        // Repaints through the parent with a 20 pixel margin, as the curve's own area would cut
        // off joints at the edge. The Rect takes both x values first, then both y values.
        parent->Invalidate(Rect(b.x1 - 20, b.x2 + 20, b.y1 - 20, b.y2 + 20));
    } else {
        InvalidateWhole();
    }
}

// Joins the lower left corner, the joint centres and the upper right corner into a chain of
// segments for IsNearCurve. A missing joint is replaced by the corner on its side of the chain.
void DynamicsCurveBase::PlaceHitSegments()
{
    const size_t n = joints_.size();
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    hitSegments_.resize(n + 1);
    for (size_t k = 0; k <= n; ++k) {
        const Point start = k == 0 || joints_[k - 1] == nullptr ? Point(0, height) : JointCentre(*joints_[k - 1]);
        const Point end = k == n || joints_[k] == nullptr ? Point(width, 0) : JointCentre(*joints_[k]);
        hitSegments_[k] = ClipSegment(Segment(start, end), width, height);
    }
}

// Cuts a segment down to the visible area. It must run from lower left to upper right, with y
// shrinking as x grows; anything else, or a segment that misses the area, gives an empty one whose
// ends are equal and which IsNearCurve skips.
DynamicsCurveBase::Segment DynamicsCurveBase::ClipSegment(Segment segment, int32_t width, int32_t height)
{
    const Segment none;
    Point a = segment.first;
    Point b = segment.second;
    if (a.x > b.x || a.y < b.y)
        return none;
    // Horizontal and vertical segments are handled first, because the slope below must be neither
    // zero nor infinite for the divisions to work.
    if (a.y == b.y) {
        if (a.y < 0 || a.y > height - 1)
            return none;
        a.x = std::clamp(a.x, 0, std::max(width - 1, 0));
        b.x = std::clamp(b.x, 0, std::max(width - 1, 0));
        return Segment(a, b);
    }
    if (a.x == b.x) {
        if (a.x < 0 || a.x > width - 1)
            return none;
        a.y = std::clamp(a.y, 0, std::max(height - 1, 0));
        b.y = std::clamp(b.y, 0, std::max(height - 1, 0));
        return Segment(a, b);
    }
    if (Inside(a, width, height) && Inside(b, width, height))
        return segment;
    // The line as y = s * x + c, with s negative since rows grow downwards. In a 101 by 101 area,
    // (-50, 150) to (50, 50) gives s = -1 and c = 100.
    const float s = static_cast<float>(b.y - a.y) / static_cast<float>(b.x - a.x);
    const float c = static_cast<float>(b.y) - s * static_cast<float>(b.x);
    const auto lastColumn = static_cast<float>(width - 1);
    const auto lastRow = static_cast<float>(height - 1);
    // Where the endless line crosses the four border lines. These points may lie outside the area,
    // and the choices below depend on that.
    const Point left(0, Nearest(c));
    const Point right(width - 1, Nearest(s * lastColumn + c));
    const Point top(Nearest((0.0f - c) / s), 0);
    const Point bottom(Nearest((lastRow - c) / s), height - 1);
    Point entry;
    // A line that meets the bottom row left of the area can only come in through the left edge;
    // otherwise it comes in through the bottom if it starts before that crossing. In the example
    // the crossing is at column 0 and the start at -50, so the entry is (0, 100).
    if (bottom.x < 0)
        entry = a.x < 0 ? left : a;
    else
        entry = a.x < bottom.x ? bottom : a;
    Point exit;
    // The same choice mirrored for the right edge and the top. In the example the top is crossed
    // at column 100, beyond the end at 50, so the end stays (50, 50).
    if (top.x > width - 1)
        exit = b.x > width - 1 ? right : b;
    else
        exit = b.x > top.x ? top : b;
    // A line that passes by a corner yields crossings outside the area and is dropped here.
    if (!Inside(entry, width, height) || !Inside(exit, width, height))
        return none;
    return Segment(entry, exit);
}

// Asks the platform for the cursor and subtracts the curve's place in the frame, which gives the
// coordinates the joint bounds use. Without a frame it answers (0, 0).
Point DynamicsCurveBase::CursorInCurve() const
{
    Frame* const frame = GetFrame();
    if (frame == nullptr)
        return Point(0, 0);
    const Point inFrame = Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(frame);
    return Point(inFrame.x - GetFramePosition().x, inFrame.y - GetFramePosition().y);
}

std::optional<unsigned int> DynamicsCurveBase::FindJointAt() const
{
    // The frame keeps no single overlay window here, so none can lie over the joints.
    const Point mouse = CursorInCurve();
    // Joints are tried in ascending order, so where two grab areas overlap the lower index wins.
    for (unsigned int i = 0; i < joints_.size(); ++i) {
        const Window* const joint = joints_[i];
        if (joint == nullptr || !IsJointAvailable(i))
            continue;
        const Rect& b = joint->GetBounds();
        const Rect grown(b.x1 - kJointGrabMargin, b.x2 + kJointGrabMargin, b.y1 - kJointGrabMargin,
                         b.y2 + kJointGrabMargin);
        if (grown.Contains(mouse))
            return i;
    }
    return std::nullopt;
}

bool DynamicsCurveBase::IsCursorNearCurve() const
{
    return IsNearCurve(CursorInCurve());
}

// Measures the distance from the point to each sloped segment. The drag has to be allowed by
// curveDraggable_, or no point counts as near.
bool DynamicsCurveBase::IsNearCurve(Point point) const
{
    if (!curveDraggable_)
        return false;
    const auto px = static_cast<float>(point.x);
    const auto py = static_cast<float>(point.y);
    for (const auto& [a, b] : hitSegments_) {
        // Horizontal and vertical segments have no slope to measure against.
        if (a == b || a.x == b.x || a.y == b.y)
            continue;
        const float m = static_cast<float>(b.y - a.y) / static_cast<float>(b.x - a.x);
        const float c = static_cast<float>(b.y) - m * static_cast<float>(b.x);
        // The foot of the perpendicular from the point to the line, cut to whole pixels. For slope
        // -1 and c = 100 the point (52, 52) has its foot at (50, 50), about 2.8 pixels away.
        const float fx = std::trunc(m * (px / m + py - c) / (m * m + 1.0f));
        const float fy = std::trunc((m * m * (px / m + py) + c) / (m * m + 1.0f));
        // A foot beyond the ends belongs to the extended line and not to the segment. Testing x is
        // enough, since a sloped line has one y for each x.
        if (fx < static_cast<float>(a.x) || fx > static_cast<float>(b.x))
            continue;
        if (std::sqrt((py - fy) * (py - fy) + (px - fx) * (px - fx)) <= kCurveGrabDistance)
            return true;
    }
    return false;
}

// Leaves the cursor alone during a drag, so it keeps the shape of what was grabbed even when the
// pointer runs ahead. A joint takes precedence over the curve beneath it.
void DynamicsCurveBase::UpdateCursor()
{
    if (GetFrameHostWindow() == nullptr || jointDragActive_ || curveDragActive_ || !editingEnabled_ || !zoomSet_)
        return;
    if (const std::optional<unsigned int> joint = FindJointAt())
        SetCursor(Cursor(static_cast<Cursor::CursorShape>(GetJointCursorShape(*joint))), false);
    else if (IsCursorNearCurve())
        SetCursor(Cursor(Cursor::Hand), false);
    else
        SetCursor(Cursor(Cursor::Arrow), false);
}

// Starts at most one kind of drag, a joint's before the curve's. The mouse is captured in both
// cases, and EndDragIfCaptured takes that capture as the sign that there is something to end.
void DynamicsCurveBase::StartDragAtCursor(const Point& point)
{
    Frame* const frame = GetFrame();
    if (frame == nullptr)
        return;
    if (const std::optional<unsigned int> joint = FindJointAt()) {
        CaptureMouse();
        draggedJoint_ = *joint;
        jointDragActive_ = true;
        const Point centre = joints_[*joint] != nullptr ? JointCentre(*joints_[*joint]) : Point(0, 0);
        // DragJoint subtracts this offset again, so the joint keeps its distance from the pointer.
        grabOffset_ = Point(point.x - centre.x, point.y - centre.y);
    } else if (IsCursorNearCurve()) {
        CaptureMouse();
        curveDragActive_ = true;
        // The start point and value stay fixed for the whole drag, so DragCurve can work from the
        // total movement.
        dragStartPoint_ = point;
        dragStartValue_ = GetCurveDragValue();
    }
}

// Without capture nothing was grabbed, and a plain click therefore doesn't reach OnDragEnded.
void DynamicsCurveBase::EndDragIfCaptured()
{
    if (!HasMouseCapture())
        return;
    ReleaseMouse();
    // Comes before the reset below, because overrides read the drag flags and draggedJoint_ to
    // learn what was dragged.
    OnDragEnded();
    draggedJoint_ = 0;
    jointDragActive_ = false;
    curveDragActive_ = false;
    grabOffset_.reset();
    dragStartPoint_.reset();
    dragStartValue_.reset();
}

bool DynamicsCurveBase::OnLeftDown(const Point& point, uint32_t modifiers)
{
    UpdateCursor();
    // Zooming works even with editing disabled. It happens before the drag starts, so joints are
    // looked up where the new level has put them.
    if ((modifiers & FrameCodes::kCtrl) != 0)
        SetZoomLevel(NextZoomWrapping());
    if (!editingEnabled_)
        return true;
    StartDragAtCursor(point);
    return true;
}

bool DynamicsCurveBase::OnMouseMove(const Point& point, uint32_t)
{
    UpdateCursor();
    // The two flags are never set together, as StartDragAtCursor sets one or the other.
    if (jointDragActive_)
        DragJoint(draggedJoint_, point);
    else if (curveDragActive_)
        DragCurve(point);
    return true;
}

bool DynamicsCurveBase::OnLeftUp(const Point&, uint32_t)
{
    UpdateCursor();
    EndDragIfCaptured();
    return true;
}

bool DynamicsCurveBase::OnRightDown(const Point& point, uint32_t modifiers)
{
    if ((modifiers & FrameCodes::kCtrl) != 0) {
        SetZoomLevel(PreviousZoomWrapping());
        return true;
    }
    if (!meterMenuEnabled_)
        return true;
    Menu* const menu = GetFrameContextMenu();
    if (menu == nullptr)
        return false;
    // The menu belongs to the frame, so entries from an earlier use are removed before this one is
    // added.
    menu->Clear();
    menu->AddTextItem("Meter Options").Connect(*this, [this] { MeterOptionsChosen.Emit(); });
    menu->ShowAt(this, point);
    MeterMenuShown.Emit();
    return true;
}

void DynamicsCurveBase::OnNewResults(Batch& batch, MeterResultTag)
{
    OnMeterResults(batch);
}

void DynamicsCurveBase::OnMeterResults(Batch& batch)
{
    // An empty batch would divide by zero below. A disabled curve takes no results, so the column
    // OnEnabledChanged cleared stays at 0.
    if (batch.empty() || !IsEnabled() || GetFrame() == nullptr)
        return;
    double sum = 0.0;
    for (const DSP::Meter::SingleValueResult* result : batch)
        sum += result->value;
    // The mean is taken of the amplitudes and only then converted: 1.0 and 0.0 average to 0.5,
    // about -6 dB, whereas a mean of decibels would be ruined by the silent value.
    const auto level = static_cast<float>(AmplitudeToDecibels(sum / static_cast<double>(batch.size())));
    const float low = GetHorizontalMin(zoomLevel_);
    const float high = GetHorizontalMax(zoomLevel_);
    // A NaN level is below every axis: the meter shows nothing rather than a column of NaN.
    meterLevel_ = std::isnan(level) ? low : std::clamp(level, std::min(low, high), std::max(low, high));
    const int32_t column = Nearest(ValueToX(meterLevel_, zoomLevel_, GetWidth()));
    // Results that move the level by less than a pixel column cause no repaint.
    if (column != meterColumn_) {
        meterColumn_ = column;
        InvalidateWhole();
    }
}

// The scale texts belong to the parent and don't follow the curve's visibility by themselves, so
// they are switched here and in OnHide.
void DynamicsCurveBase::OnShow()
{
    if (scaleTextsShown_)
        ShowScaleTexts(GetZoomLevel());
}

void DynamicsCurveBase::OnHide()
{
    if (scaleTextsShown_)
        ShowScaleTexts(std::nullopt);
}

void DynamicsCurveBase::OnPaletteChanged()
{
    if (!scaleTextsShown_)
        return;
    for (auto* table : {&horizontalScaleTexts_, &verticalScaleTexts_}) {
        for (const std::vector<Text*>& level : *table) {
            for (Text* text : level) {
                if (text != nullptr)
                    text->SetColorProperty(kScaleTextColor);
            }
        }
    }
}

// Clears the meter, which would otherwise freeze at its last level because results are ignored
// while disabled.
void DynamicsCurveBase::OnEnabledChanged(bool enabled)
{
    if (!enabled)
        meterColumn_ = 0;
}

// Draws from back to front: grid, second curve, meter fill, main curve. It uses the rows as
// UpdateGeometry left them and computes no curve values itself.
void DynamicsCurveBase::Paint(DrawContext& dc)
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const unsigned int labels = GetScaleLabelCount();
    if (gridLinesShown_ && labels >= 3) {
        // Scales the grid's alpha by the window's: an effective alpha of 128 and a grid alpha of
        // 100 give 50.
        const auto alpha = static_cast<uint8_t>(
            Nearest(static_cast<float>(GetEffectiveAlpha()) / 255.0f * static_cast<float>(gridAlpha_)));
        // The first and last positions are left out, so fewer than three labels mean no grid
        // lines. Writing a + 1 < labels avoids an unsigned subtraction.
        for (unsigned int a = 1; a + 1 < labels; ++a) {
            const float f = GetScalePosition(a);
            dc.DrawDottedLine(false, static_cast<int>(f * static_cast<float>(height)), 0, width - 1, 0xFFFFFF, alpha);
            dc.DrawDottedLine(true, static_cast<int>(f * static_cast<float>(width)), 0, height - 1, 0xFFFFFF, alpha);
        }
    }

    for (AGGPainter* painter : {&curvePainter_, &secondCurvePainter_}) {
        painter->renderHelper.reset();
        // Only a memory context can be attached. With any other the painter has no helper, and
        // DrawMeterFill returns at once.
        if (auto* memory = dynamic_cast<BaseMemoryDrawContext*>(&dc))
            painter->AttachToDrawContext(*memory);
    }
    curveFillColor_ = WithAlphaByte(curveFillColor_, 100);
    const bool disabledColour = !IsEnabled() && hasDisabledLineColor_;

    if (secondCurveShown_ && !secondCurveRows_.empty()) {
        lineXs_.resize(secondCurveRows_.size());
        lineYs_.resize(secondCurveRows_.size());
        for (size_t i = 0; i < secondCurveRows_.size(); ++i) {
            // Undoes the shift of two samples and adds half a pixel, so the line runs through
            // pixel centres.
            lineXs_[i] = static_cast<float>(i) + 0.5f - 2.0f;
            lineYs_[i] = secondCurveRows_[i] + 0.5f;
        }
        // Mixing the line colour at half alpha with opaque black gives a dimmer shade of the main
        // curve's colour.
        const uint32_t colour =
            disabledColour ? disabledLineColor_ : CompositePixel(0xFF000000u, WithAlphaByte(curveLineColor_, 128));
        secondCurvePainter_.DrawCachedPolyline(lineXs_.data(), lineYs_.data(), static_cast<unsigned>(lineXs_.size()),
                                               2.5f, colour, 1.0f);
    }

    lineXs_.resize(curveRows_.size());
    lineYs_.resize(curveRows_.size());
    for (size_t i = 0; i < curveRows_.size(); ++i) {
        lineXs_[i] = static_cast<float>(i) + 0.5f - 2.0f;
        lineYs_[i] = curveRows_[i] + 0.5f;
    }
    // Drawn ahead of the main curve so that its line covers the upper ends of the fill. The test
    // also keeps negative columns away from the unsigned conversion in DrawMeterFill.
    if (meterShown_ && meterColumn_ > 0)
        DrawMeterFill(curvePainter_);
    if (!lineXs_.empty()) {
        curvePainter_.DrawCachedPolyline(lineXs_.data(), lineYs_.data(), static_cast<unsigned>(lineXs_.size()),
                                         curveThickness_, disabledColour ? disabledLineColor_ : curveLineColor_, 1.0f);
    }
    // The context keeps its helper; holding it past the paint would outlive a context that goes.
    curvePainter_.renderHelper.reset();
    secondCurvePainter_.renderHelper.reset();
    Window::Paint(dc);
}

// Fills the area under the curve with one vertical line per column up to the metered level, each
// from the bottom to the curve's row.
void DynamicsCurveBase::DrawMeterFill(AGGPainter& painter)
{
    if (!painter.renderHelper)
        return;
    // Held to the number of rows, so a meter column that exceeds the sampled curve can't read past
    // its end.
    const auto columns = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(meterColumn_), curveRows_.size()));
    const auto bottom = static_cast<float>(GetHeight());
    uint32_t colour = curveFillColor_;
    for (int32_t i = 0; i < columns; ++i) {
        // The last line is opaque: the fill ends in a crisp edge at the metered level.
        if (i == columns - 1)
            colour = WithAlphaByte(colour, 255);
        const float x = static_cast<float>(i - 1) + 0.5f;
        painter.renderHelper->StrokeLine(x, bottom, x, curveRows_[static_cast<size_t>(i)] + 0.5f, 1.0f,
                                         AGGColor(colour));
    }
}

}  // namespace UI
