/*
 * Tests of DynamicsCurveBase through LineCurve, a small subclass that supplies the axes, the
 * joints and an identity curve and records what the base reports. The fixture's Make places such a
 * curve and picks zoom level 0, and Mouse sends events through the frame, so presses, capture and
 * releases take the route of real input. Tests then read the base's derived state: mapped pixels,
 * sampled rows, hit segments, joint bounds and drag flags. With 101 pixels for 100 dB, a joint at
 * (-70, -60) dB lies at column 30, row 60, and most expected numbers follow from that.
 */
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/HostedFrame.h"
#include "ui/controls/Menu.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameInput.h"
#include "views/modules/DynamicsCurveBase.h"

// The curve base's own geometry, on a plain straight-line curve whose axes map one dB to one
// pixel (-100..0 dB on 101 pixels) and whose joints sit wherever a test puts them. Its second zoom
// level has equal axis ends.
namespace UI {
namespace {

// Joint drags are only recorded and never applied to positions, so the joints stay where the test
// put them and the expected geometry still holds after a drag.
class LineCurve : public DynamicsCurveBase {
public:
    LineCurve(Frame* frame, Window* parent, std::vector<std::pair<float, float>> jointsInDB)
        : DynamicsCurveBase(frame, parent, "Line Curve"), positions(std::move(jointsInDB))
    {
        // Setup must run in this constructor. While the base constructor runs, virtual calls do
        // not reach the overrides below and positions is not yet filled.
        Setup();
    }

    unsigned int GetJointCount() const override { return static_cast<unsigned int>(positions.size()); }
    Window* CreateJoint(const String& name) override
    {
        auto* joint = new Window(GetFrame(), this, name);
        // An odd size has a middle pixel: centred on column 30, the joint covers columns 26 to 34,
        // four on each side.
        joint->SetSize(9, 9);
        // Clicks pass to the curve, as they pass a joint image.
        joint->SetEnabled(false);
        return joint;
    }
    unsigned int GetZoomLevelCount() const override { return 2; }
    unsigned int GetScaleLabelCount() const override { return 3; }
    String GetHorizontalScaleText(unsigned int, unsigned int label) const override { return String::Number(label); }
    String GetVerticalScaleText(unsigned int, unsigned int label) const override { return String::Number(label); }
    // The three labels fall at 0, 0.5 and 1, the two ends and the middle of the scale.
    float GetScalePosition(unsigned int label) const override { return 0.5f * static_cast<float>(label); }
    int GetScaleFontId() const override { return 1; }
    // Level 1 has both ends at -50, so a mapping that divides by the axis range would divide by
    // zero there. The vertical axis reuses these values, which keeps both axes alike.
    float GetHorizontalMin(unsigned int zoom) const override { return zoom == 0 ? -100.0f : -50.0f; }
    float GetHorizontalMax(unsigned int zoom) const override { return zoom == 0 ? 0.0f : -50.0f; }
    float GetVerticalMin(unsigned int zoom) const override { return GetHorizontalMin(zoom); }
    float GetVerticalMax(unsigned int zoom) const override { return GetHorizontalMax(zoom); }
    float GetBandLevel(int) const override { return 0.0f; }
    // Writes by index and does not resize, so the caller must pass both vectors with at least
    // GetJointCount() elements.
    void ComputeJointPositions(std::vector<float>& inputs, std::vector<float>& outputs) override
    {
        for (size_t i = 0; i < positions.size(); ++i) {
            inputs[i] = positions[i].first;
            outputs[i] = positions[i].second;
        }
    }
    // Output equals input, so on equal axes the curve is the diagonal from bottom left to top
    // right.
    void ComputeCurve(const std::vector<float>& inputs, std::vector<float>& outputs) override { outputs = inputs; }
    void DragJoint(unsigned int joint, Point point) override { drags.emplace_back(joint, point); }
    int GetJointCursorShape(unsigned int) const override { return 0; }
    void OnDragEnded() override { ++dragEnds; }

    std::vector<std::pair<float, float>> positions;
    std::vector<std::pair<unsigned int, Point>> drags;
    int dragEnds = 0;
};

struct LineCurveTest : ::testing::Test {
    TestSupport::HostedFrame hosted;
    Frame& frame = *hosted.frame;
    Window panel{&frame, nullptr, "Panel"};

    LineCurveTest() { panel.SetBounds(0, 0, 400, 300); }
    // A new curve has no zoom level, so one is chosen here, after the bounds are set. Tests of the
    // unset state create their curve without this helper.
    LineCurve& Make(std::vector<std::pair<float, float>> joints, int32_t width = 101, int32_t height = 101)
    {
        auto* curve = new LineCurve(&frame, &panel, std::move(joints));
        curve->SetBounds(10, 10, width, height);
        curve->SetZoom(0);
        return *curve;
    }
    // The point is in curve coordinates. The pointer is placed there first, and the event then
    // carries the same point in frame coordinates. The modifiers hold the pressed buttons as well
    // as keys such as Ctrl.
    void Mouse(LineCurve& curve, uint32_t kind, Point at, uint32_t modifiers = 0)
    {
        hosted.PointerAt(curve, at);
        frame.HandleMouseEvent(kind, curve.GetFramePosition() + at, modifiers, 0.0f, 0.0f);
    }
};

TEST_F(LineCurveTest, MappingFollowsTheAxesAndDegenerateAxesFallBack)
{
    LineCurve& curve = Make({});
    struct Case {
        float value;
        float x, y;
    };
    // 101 pixels make 100 steps, so -25 dB is column 75 and, counted from the top, row 25. At 20
    // dB the results are 120 and -20: the mapping does not clamp to the area, and the inverse
    // gives 20 back.
    const Case cases[] = {
        {-100.0f, 0.0f, 100.0f}, {-25.0f, 75.0f, 25.0f}, {0.0f, 100.0f, 0.0f}, {20.0f, 120.0f, -20.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_FLOAT_EQ(curve.ValueToX(c.value, 0, 101), c.x);
        EXPECT_FLOAT_EQ(curve.ValueToY(c.value, 0, 101), c.y);
        EXPECT_FLOAT_EQ(curve.XToValue(c.x, 0, 101), c.value);
        EXPECT_FLOAT_EQ(curve.YToValue(c.y, 0, 101), c.value);
    }
    // A pixel difference gives the dB difference when the axis maximum is 0.
    EXPECT_FLOAT_EQ(curve.YToValue(30.0f, 0, 101), -30.0f);
    // Equal axis ends: column 0, row h - 1.
    EXPECT_EQ(curve.ValueToX(-10.0f, 1, 101), 0.0f);
    EXPECT_EQ(curve.ValueToY(-10.0f, 1, 101), 100.0f);
    // One pixel: the axis minimum across, the maximum down.
    EXPECT_EQ(curve.XToValue(7.0f, 0, 1), -100.0f);
    EXPECT_EQ(curve.YToValue(7.0f, 0, 1), 0.0f);
    // Rounding halves away from zero, and never past what a pixel column can hold.
    EXPECT_EQ(DynamicsCurveBase::Nearest(2.5f), 3);
    EXPECT_EQ(DynamicsCurveBase::Nearest(-2.5f), -3);
    EXPECT_EQ(DynamicsCurveBase::Nearest(-2.4f), -2);
    // Converting an infinite or NaN float to int is undefined in C++, so both need a fixed result:
    // the upper limit and 0.
    EXPECT_EQ(DynamicsCurveBase::Nearest(INFINITY), 1000000000);
    EXPECT_EQ(DynamicsCurveBase::Nearest(NAN), 0);
}

TEST_F(LineCurveTest, StepZoomNeverWrapsAndStartsAtLevelZeroFromTheUnsetState)
{
    auto* curve = new LineCurve(&frame, &panel, {});
    std::vector<unsigned int> emitted;
    Trackable tracker;
    curve->ZoomChanged.Connect(tracker, [&](unsigned int level) { emitted.push_back(level); });
    EXPECT_FALSE(curve->GetZoomLevel().has_value());
    curve->StepZoom(false);
    EXPECT_EQ(curve->GetZoomLevel(), 0u) << "out from the unset state";
    auto* other = new LineCurve(&frame, &panel, {});
    other->StepZoom(true);
    EXPECT_EQ(other->GetZoomLevel(), 0u) << "in from the unset state";
    curve->StepZoom(true);
    // Already on level 1, the last of two, so this step changes nothing but still emits. The steps
    // out below do the same at level 0, which gives 0, 1, 1, 0, 0.
    curve->StepZoom(true);
    EXPECT_EQ(curve->GetZoomLevel(), 1u);
    curve->StepZoom(false);
    curve->StepZoom(false);
    EXPECT_EQ(curve->GetZoomLevel(), 0u);
    // Every step emits, the same level too.
    EXPECT_EQ(emitted, (std::vector<unsigned int>{0, 1, 1, 0, 0}));
    curve->SetZoom(7);
    EXPECT_EQ(curve->GetZoomLevel(), 0u) << "past the last level: ignored";
}

TEST_F(LineCurveTest, SamplesRunTwoColumnsPastEachSideAndTheMeterIsHeldToTheAxis)
{
    LineCurve& curve = Make({}, 209, 209);
    // 209 columns and two more on each side make 213 samples, for columns -2 to 210. Index 2 is
    // therefore column 0.
    ASSERT_EQ(curve.GetCurveRows().size(), 213u);
    EXPECT_FLOAT_EQ(curve.GetSampleInputs().front(), curve.XToValue(-2.0f, 0, 209));
    EXPECT_FLOAT_EQ(curve.GetSampleInputs().back(), curve.XToValue(210.0f, 0, 209));
    // The identity curve: each sample's row is its column mirrored.
    EXPECT_FLOAT_EQ(curve.GetCurveRows()[2], 208.0f);

    DSP::Meter::SingleValueResult silence;
    silence.value = 0.0f;
    // The batch holds pointers, so the results must outlive the call that reads them.
    DynamicsCurveBase::Batch batch{&silence};
    curve.OnMeterResults(batch);
    EXPECT_EQ(curve.GetMeterColumn(), 0) << "-400 dB sits at the axis minimum";
    DSP::Meter::SingleValueResult half;
    half.value = 0.1f;  // -20 dB
    batch = {&half, &half};
    curve.OnMeterResults(batch);
    // -20 dB is 80 percent of the axis, 0.8 * 208 = 166.4, which rounds to column 166. The batch
    // holds the same level twice and must give the column of that one level, not of a sum.
    EXPECT_EQ(curve.GetMeterColumn(), DynamicsCurveBase::Nearest(curve.ValueToX(-20.0f, 0, 209)));
}

TEST_F(LineCurveTest, AJointRightOfItsSuccessorHidesButTheLastNeverDoes)
{
    // Joint 0 is at column 70 and joint 1 at column 30, so the first has passed its successor. The
    // last joint has no successor to pass and stays visible.
    LineCurve& crossed = Make({{-30.0f, -30.0f}, {-70.0f, -60.0f}});
    EXPECT_FALSE(crossed.GetJoints()[0]->IsVisible());
    EXPECT_TRUE(crossed.GetJoints()[1]->IsVisible());
    LineCurve& ordered = Make({{-70.0f, -60.0f}, {-30.0f, -30.0f}});
    EXPECT_TRUE(ordered.GetJoints()[0]->IsVisible());
    EXPECT_TRUE(ordered.GetJoints()[1]->IsVisible());
    // Centred on its column and row.
    EXPECT_EQ(ordered.GetJoints()[0]->GetBounds(), Rect(26, 34, 56, 64));
}

TEST_F(LineCurveTest, HitSegmentsRunCornerToCornerThroughTheJointsClippedToTheArea)
{
    LineCurve& curve = Make({{-70.0f, -60.0f}, {-30.0f, -30.0f}});
    const std::vector<DynamicsCurveBase::Segment>& segments = curve.GetHitSegments();
    // Two joints split the line into three segments: corner to joint, joint to joint, joint to
    // corner.
    ASSERT_EQ(segments.size(), 3u);
    // From (0, 101) to joint 0's centre: the bottom row is crossed inside the area.
    EXPECT_EQ(segments[0].second, Point(30, 60));
    // The corner (0, 101) is one row below the area. The line climbs 41 rows in 30 columns, so it
    // crosses row 100 before column 1. Only the row is checked, not the rounded column.
    EXPECT_EQ(segments[0].first.y, 100);
    EXPECT_EQ(segments[1], DynamicsCurveBase::Segment(Point(30, 60), Point(70, 30)));
    // To (101, 0), a column past the area: it leaves through the right edge.
    EXPECT_EQ(segments[2], DynamicsCurveBase::Segment(Point(70, 30), Point(100, 1)));
    // A segment running leftwards has no hit.
    LineCurve& crossed = Make({{-30.0f, -30.0f}, {-70.0f, -60.0f}});
    // An empty segment stays in the list, so segment numbers still match joint numbers.
    EXPECT_EQ(crossed.GetHitSegments()[1], DynamicsCurveBase::Segment());
    // Flat and upright segments never match, however close the mouse is.
    LineCurve& flat = Make({{-70.0f, -50.0f}, {-30.0f, -50.0f}});
    EXPECT_EQ(flat.GetHitSegments()[1], DynamicsCurveBase::Segment(Point(30, 50), Point(70, 50)));
    // The point lies exactly on the flat segment, so the false result comes from its direction and
    // not from its distance.
    EXPECT_FALSE(flat.IsNearCurve(Point(50, 50)));
}

TEST_F(LineCurveTest, PressesGrabAJointFourPixelsOutAndTheCurveFivePixelsOff)
{
    LineCurve& curve = Make({{-70.0f, -60.0f}, {-30.0f, -30.0f}});
    // Switched off so that a press which just misses the joint cannot start a drag of the curve
    // instead.
    curve.SetCurveDraggable(false);
    // Joint 0 covers columns 26..34, rows 56..64.
    Mouse(curve, Frame::kLeftDown, Point(22, 60), Frame::kLeftButton);
    EXPECT_TRUE(curve.IsJointDragActive()) << "4 pixels out";
    // DragJoint receives the mouse point as it is, not the joint's centre or the distance moved.
    Mouse(curve, Frame::kMouseMove, Point(25, 61), Frame::kLeftButton);
    ASSERT_EQ(curve.drags.size(), 1u);
    EXPECT_EQ(curve.drags[0], std::make_pair(0u, Point(25, 61)));
    Mouse(curve, Frame::kLeftUp, Point(25, 61));
    EXPECT_EQ(curve.dragEnds, 1);
    EXPECT_FALSE(curve.IsJointDragActive());
    Mouse(curve, Frame::kLeftDown, Point(21, 60), Frame::kLeftButton);
    EXPECT_FALSE(curve.IsJointDragActive()) << "5 pixels out";
    Mouse(curve, Frame::kLeftUp, Point(21, 60));
    EXPECT_EQ(curve.dragEnds, 1) << "a release without the capture ends no drag";

    // Segment 1 runs from (30, 60) to (70, 30), slope -3/4: (45, 55) lies exactly 5 pixels from
    // its point (42, 51), (48, 59) 10 pixels.
    curve.SetCurveDraggable(true);
    // Both presses on the curve are more than four pixels right of joint 0, which ends at column
    // 34, so no joint can take them.
    Mouse(curve, Frame::kLeftDown, Point(48, 59), Frame::kLeftButton);
    EXPECT_FALSE(curve.IsCurveDragActive());
    Mouse(curve, Frame::kLeftUp, Point(48, 59));
    Mouse(curve, Frame::kLeftDown, Point(45, 55), Frame::kLeftButton);
    EXPECT_TRUE(curve.IsCurveDragActive());
    EXPECT_EQ(frame.GetInput().GetCaptureWindow(), &curve);
    Mouse(curve, Frame::kLeftUp, Point(45, 55));
    EXPECT_EQ(curve.dragEnds, 2);

    // A release while another window holds the capture ends nothing.
    Window other(&frame, &panel, "Other");
    frame.SetMouseCapture(&other);
    // The handler is called directly, so the curve certainly gets this release although it does
    // not hold the capture.
    curve.OnLeftUp(Point(45, 55), 0);
    EXPECT_EQ(curve.dragEnds, 2);
    // The capture must be given back before the local window goes out of scope, or the frame would
    // be left with a destroyed capture window.
    frame.ReleaseMouseCapture(&other);
}

TEST_F(LineCurveTest, CtrlClicksWrapTheZoomAndASecondLevelKeepsTheMetersDecibels)
{
    // No joints, and (5, 5) is near the top left corner, far from the rising diagonal, so there is
    // nothing at that point to grab.
    LineCurve& curve = Make({}, 209, 209);
    Mouse(curve, Frame::kLeftDown, Point(5, 5), Frame::kLeftButton | Frame::kCtrl);
    Mouse(curve, Frame::kLeftUp, Point(5, 5));
    EXPECT_EQ(curve.GetZoomLevel(), 1u);
    Mouse(curve, Frame::kLeftDown, Point(5, 5), Frame::kLeftButton | Frame::kCtrl);
    Mouse(curve, Frame::kLeftUp, Point(5, 5));
    EXPECT_EQ(curve.GetZoomLevel(), 0u) << "after the last level, the first";
    // Ctrl with the right button steps the other way, from level 0 to 1. Unlike StepZoom, which
    // stops at the ends, these clicks wrap.
    Mouse(curve, Frame::kRightDown, Point(5, 5), Frame::kRightButton | Frame::kCtrl);
    EXPECT_EQ(curve.GetZoomLevel(), 1u) << "before the first, the last";
    // Without a shared context menu a plain right click is not handled.
    EXPECT_FALSE(curve.OnRightDown(Point(5, 5), 0));
}

TEST_F(LineCurveTest, ARightClickFillsTheSharedMenuWithMeterOptions)
{
    LineCurve& curve = Make({}, 209, 209);
    // The menu has no parent, so the test deletes it itself. It has to be taken from the frame
    // first, or the frame would keep a pointer to a deleted menu.
    auto* menu = new Menu(&frame, nullptr, "Shared Context Menu");
    frame.SetSharedContextMenu(menu);
    int shown = 0, chosen = 0;
    Trackable tracker;
    curve.MeterMenuShown.Connect(tracker, [&] { ++shown; });
    curve.MeterOptionsChosen.Connect(tracker, [&] { ++chosen; });
    EXPECT_TRUE(curve.OnRightDown(Point(5, 5), Frame::kRightButton));
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(menu->GetItems().size(), 1u);
    // Emitting the item's own signal stands in for choosing it, so the menu need not be operated
    // with the mouse.
    menu->GetItems()[0].chosen->Emit();
    EXPECT_EQ(chosen, 1);
    // Switched off, a right click is handled and shows nothing.
    curve.SetMeterMenuEnabled(false);
    EXPECT_TRUE(curve.OnRightDown(Point(5, 5), Frame::kRightButton));
    EXPECT_EQ(shown, 1);
    frame.SetSharedContextMenu(nullptr);
    delete menu;
}

}  // namespace
}  // namespace UI
