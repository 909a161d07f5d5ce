/*
 * Drives a dynamics curve control on a headless host window and checks what it shows, edits and
 * paints. The tests build on a fixture that owns the frame, a band of eight parameters and a level
 * stream; its mouse helpers send events through the frame, and the effects are read back from the
 * parameters, the collected undo texts, the child windows and the drawing. A test that edits by
 * mouse binds the parameters first, and the pointer has to enter the curve before the zoom buttons
 * are clicked. Expected positions rest on one scale: 209 pixels span 208 steps, so at zoom 0 a
 * pixel is 128 / 208 = 0.615 dB.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/imager/DynamicsTransferCurve.h"
#include "platform/win/Window.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/support/ScratchFolder.h"
#include "tests/views/modules/DynamicsCurveTestSupport.h"
#include "tests/ui/platform/LayoutPictureSupport.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/Menu.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/Text.h"
#include "ui/core/FrameInput.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "views/modules/ModuleControlTypes.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

using DynamicsCurveTest::Fixture;

// Joins the Google Test base to the shared Fixture, so a fresh frame, band and curve are built for
// each test and a zoom level or parameter value left by one cannot reach the next. Fixture runs
// with its default argument, which leaves the product palette out.
struct DynamicsCurves : ::testing::Test, Fixture {
    // Gives the path of the image a joint shows now. A joint without an image gives an empty
    // string, so the comparison fails with a readable message instead of dereferencing null.
    std::string ImageOf(unsigned int joint) const
    {
        const std::shared_ptr<Image>& image = curve->GetJointWindow(joint)->GetImage();
        return image ? image->GetName().CString() : std::string();
    }
    // Builds the full path in the form ImageOf returns, so a test names just the file.
    static std::string CurveImage(const char* file)
    {
        return std::string("UI/png/Panel/Dynamics/DynamicsCurve/") + file;
    }
    // The joint centres as ComputeJointPositions gives them, in dB.
    std::vector<std::pair<float, float>> JointsInDB()
    {
        // Both vectors go in with four elements, one per joint; afterwards element i of each holds
        // the input and output level of joint i.
        std::vector<float> in(4, 0.0f), out(4, 0.0f);
        curve->ComputeJointPositions(in, out);
        std::vector<std::pair<float, float>> joints;
        for (size_t i = 0; i < 4; ++i)
            joints.emplace_back(in[i], out[i]);
        return joints;
    }
    // Presses and releases five pixels inside the button's top-left corner. The bounds are
    // relative to the curve, as are the points Press and Release take, so nothing has to be
    // converted.
    void Click(const PixmapButton& button)
    {
        const Point at(button.GetBounds().x1 + 5, button.GetBounds().y1 + 5);
        Press(at);
        Release(at);
    }
    std::vector<std::string> Lines(uint32_t colour)
    {
        TestSupport::RecordingDrawContext dc;
        curve->Paint(dc);
        char wanted[16];
        std::snprintf(wanted, sizeof wanted, "#%08x", colour);
        std::vector<std::string> found;
        for (const std::string& shape : dc.shapes) {
            if (shape.rfind("line ", 0) == 0 && shape.find(wanted) != std::string::npos)
                found.push_back(shape.substr(0, shape.find(" #")));
        }
        return found;
    }
};

// The zoom levels run from 0 to 5, and the scale's upper end stays at 0 dB while its lower end
// rises, from -128 at level 0 to -8 at level 5. Six clicks are one more than the range has steps,
// so a button that wrapped would end at the opposite level.
TEST_F(DynamicsCurves, AFreshCurveShowsLevelZeroAndTheButtonsStepWithoutWrapping)
{
    ASSERT_EQ(curve->GetZoomLevel(), 0u);
    const char* const labels[] = {"-128", "-96", "-64", "-32", "0"};
    for (unsigned int j = 0; j < 5; ++j) {
        EXPECT_EQ(std::string(curve->GetHorizontalScaleTextWindow(0, j)->GetText().CString()), labels[j]);
        EXPECT_EQ(std::string(curve->GetVerticalScaleTextWindow(0, j)->GetText().CString()), labels[j]);
    }
    EXPECT_EQ(curve->GetHorizontalMin(0), -128.0f);
    EXPECT_EQ(curve->GetVerticalMax(5), 0.0f);
    EXPECT_EQ(std::string(curve->GetHorizontalScaleText(5, 0).CString()), "-8");

    // The zoom buttons are shown while the pointer is over the curve, so it has to enter before
    // they can be clicked.
    Enter();
    for (int press = 0; press < 6; ++press)
        Click(*curve->GetZoomInButton());
    EXPECT_EQ(curve->GetZoomLevel(), 5u);
    EXPECT_TRUE(curve->GetHorizontalScaleTextWindow(5, 0)->IsVisible());
    EXPECT_FALSE(curve->GetHorizontalScaleTextWindow(0, 0)->IsVisible());
    for (int press = 0; press < 6; ++press)
        Click(*curve->GetZoomOutButton());
    EXPECT_EQ(curve->GetZoomLevel(), 0u);
}

// Ctrl-clicks on the curve go round the ends of the range, unlike the zoom buttons: left steps
// from 5 to 0 and right from 0 to 5.
TEST_F(DynamicsCurves, CtrlClicksWrapAndSetZoomLevelEmitsEvenUnchanged)
{
    curve->SetZoom(5);
    Press(Point(3, 3), Frame::kCtrl);
    Release(Point(3, 3));
    EXPECT_EQ(curve->GetZoomLevel(), 0u) << "Ctrl+left after the last level";
    Mouse(Frame::kRightDown, Point(3, 3), Frame::kRightButton | Frame::kCtrl);
    EXPECT_EQ(curve->GetZoomLevel(), 5u) << "Ctrl+right before the first";

    std::vector<unsigned int> emitted;
    curve->ZoomChanged.Connect(tracker, [&](unsigned int level) { emitted.push_back(level); });
    // SetZoom with the current level stays silent, whereas SetZoomLevel emits ZoomChanged for the
    // same value. Listeners of the signal therefore have to cope with a level they already have.
    curve->SetZoom(5);
    EXPECT_TRUE(emitted.empty());
    curve->SetZoomLevel(5u);
    EXPECT_EQ(emitted, std::vector<unsigned int>{5});

    // A right click without Ctrl does nothing: no zoom step and no menu.
    auto* menu = new Menu(&frame, nullptr, "Shared Context Menu");
    frame.SetSharedContextMenu(menu);
    Mouse(Frame::kRightDown, Point(3, 3), Frame::kRightButton);
    EXPECT_EQ(curve->GetZoomLevel(), 5u);
    EXPECT_TRUE(menu->GetItems().empty());
    // Taken back before the delete, so that the frame is not left pointing at a freed menu.
    frame.SetSharedContextMenu(nullptr);
    delete menu;
}

TEST_F(DynamicsCurves, AZoomChangeKeepsTheMetersDecibelsAndDropsTheLowestColumns)
{
    // Hands the curve one result directly, without the level stream. Results carry a linear
    // amplitude, so the decibels are converted first: -20 dB becomes 10^(-20 / 20) = 0.1. The
    // result lives on the stack and exists just for the call.
    const auto deliver = [this](float decibels) {
        DSP::Meter::SingleValueResult result;
        result.value = static_cast<float>(std::pow(10.0, decibels / 20.0));
        DynamicsCurveBase::Batch batch{&result};
        curve->OnMeterResults(batch);
    };
    deliver(-20.0f);
    const int32_t column = curve->GetMeterColumn();
    EXPECT_EQ(column, DynamicsCurveBase::Nearest(curve->ValueToX(-20.0f, 0, 209)));
    curve->SetZoom(2);
    // Whole columns cannot hold the level exactly: a column is 0.62 dB wide at zoom 0 and 64 / 208
    // = 0.31 dB at zoom 2. The tolerance of 0.4 dB leaves room for that rounding, but not for a
    // meter that kept its old column number.
    EXPECT_NEAR(curve->XToValue(static_cast<float>(curve->GetMeterColumn()), 2, 209),
                curve->XToValue(static_cast<float>(column), 0, 209), 0.4);
    curve->SetZoom(0);
    // -127.4 dB is 0.6 dB above the left end, which is 0.6 * 208 / 128 = 0.98 pixels and rounds to
    // column 1. The next zoom level starts higher, so the same level falls off its left end and
    // the column becomes 0.
    deliver(-127.4f);
    ASSERT_EQ(curve->GetMeterColumn(), 1);
    curve->SetZoom(1);
    EXPECT_EQ(curve->GetMeterColumn(), 0);
}

// The zoom frame and the guide lines share one colour, so Lines counts them together. Four lines
// mean the frame while hovering with no joint selected, and the guide lines after leaving with
// joint 1 still selected.
TEST_F(DynamicsCurves, HoverShowsTheZoomControlsAndLeavingHidesThemWithTheHandlesAndTexts)
{
    BindAll();
    Enter();
    EXPECT_TRUE(curve->IsZoomAreaShown());
    EXPECT_TRUE(curve->GetZoomBackground()->IsVisible());
    EXPECT_TRUE(curve->GetZoomInButton()->IsVisible());
    EXPECT_TRUE(curve->GetZoomOutButton()->IsVisible());
    EXPECT_TRUE(curve->GetHorizontalScaleTextWindow(0, 2)->IsVisible());
    const std::vector<Window*>& children = curve->GetChildren();
    // Gives a window's place among the curve's children. The buttons lie on top of the background,
    // at x 157 and 176 against its left edge at 155, so their order relative to it matters.
    const auto index = [&](Window* w) { return std::find(children.begin(), children.end(), w) - children.begin(); };
    EXPECT_LT(index(curve->GetZoomBackground()), index(curve->GetZoomInButton()));
    EXPECT_LT(index(curve->GetZoomBackground()), index(curve->GetZoomOutButton()));
    EXPECT_EQ(curve->GetZoomBackground()->GetBounds().x1, 155);
    EXPECT_EQ(curve->GetZoomBackground()->GetBounds().y1, 167);
    // The frame around the background.
    const Rect& z = curve->GetZoomBackground()->GetBounds();
    const std::vector<std::string> frameLines = Lines(PelluxDynamicsCurveBase::kGuideColor);
    const std::string top = "line " + std::to_string(z.x1) + "," + std::to_string(z.y1) + " " + std::to_string(z.x2) +
                            "," + std::to_string(z.y1);
    EXPECT_NE(std::find(frameLines.begin(), frameLines.end(), top), frameLines.end());
    EXPECT_EQ(frameLines.size(), 4u) << "no joint selected: no guide lines";

    Press(JointCentre(1));
    Release(JointCentre(1));
    EXPECT_TRUE(curve->GetLeftKneeHandle()->IsVisible());
    Leave();
    EXPECT_FALSE(curve->IsZoomAreaShown());
    // The casts give the braced list one element type; a range-for cannot deduce it from a mix of
    // pointer types.
    for (Window* w : {static_cast<Window*>(curve->GetZoomBackground()), static_cast<Window*>(curve->GetZoomInButton()),
                      static_cast<Window*>(curve->GetZoomOutButton()), static_cast<Window*>(curve->GetLeftKneeHandle()),
                      static_cast<Window*>(curve->GetRightKneeHandle()),
                      static_cast<Window*>(curve->GetHorizontalScaleTextWindow(0, 2)),
                      static_cast<Window*>(curve->GetVerticalScaleTextWindow(0, 2))})
        EXPECT_FALSE(w->IsVisible()) << w->GetName().CString();
    // Without the pointer over the curve even the selected joint goes back to its small image, so
    // the image alone does not tell whether a joint is selected.
    EXPECT_EQ(ImageOf(1), CurveImage("dyn_small_node_band_1.png"));
    EXPECT_EQ(curve->GetSelectedJoint(), 1u) << "the selection stays";
    EXPECT_EQ(Lines(PelluxDynamicsCurveBase::kGuideColor).size(), 4u) << "and its guide lines";
}

// A selection changes the selected joint's image to its selected form, while the other joints show
// their available form as long as the pointer is inside. Joint 0 gets guide lines but no handles,
// because the knee handles belong to joints 1 and 2.
TEST_F(DynamicsCurves, SelectingAJointShowsItsImageGuideLinesAndKneeHandles)
{
    BindAll();
    Enter();
    Press(JointCentre(0));
    Release(JointCentre(0));
    EXPECT_EQ(curve->GetSelectedJoint(), 0u);
    EXPECT_EQ(ImageOf(0), CurveImage("dyn_curve_node_blank_band_1_selected.png"));
    EXPECT_EQ(ImageOf(1), CurveImage("dyn_c_node_band_1_available.png"));
    EXPECT_EQ(ImageOf(2), CurveImage("dyn_l_node_band_1_available.png"));
    EXPECT_FALSE(curve->GetLeftKneeHandle()->IsVisible()) << "joint 0 has no knee";
    EXPECT_FALSE(curve->GetRightKneeHandle()->IsVisible());
    EXPECT_GE(Lines(PelluxDynamicsCurveBase::kGuideColor).size(), 4u + 4u) << "guide lines and the zoom frame";

    Press(JointCentre(1));
    Release(JointCentre(1));
    EXPECT_EQ(ImageOf(1), CurveImage("dyn_c_node_band_1_selected.png"));
    const Rect& joint = curve->GetJointWindow(1)->GetBounds();
    ASSERT_TRUE(curve->GetLeftKneeHandle()->IsVisible());
    EXPECT_EQ(curve->GetLeftKneeHandle()->GetBounds().x2, joint.x1 - 1) << "knee 0: touching the joint";
    EXPECT_EQ(curve->GetRightKneeHandle()->GetBounds().x1, joint.x2 + 1);
    // Selecting the joint again places the handles for the new knee: 10 dB * 1.7 = 17 pixels
    // further out on both sides, on top of the one-pixel step from the joint's edge.
    band.compKnee.SetValue(10.0f);
    curve->SelectJoint(1u);
    EXPECT_EQ(curve->GetLeftKneeHandle()->GetBounds().x2, joint.x1 - 1 - 17) << "1.7 pixels a dB of knee";
    EXPECT_EQ(curve->GetRightKneeHandle()->GetBounds().x1, joint.x2 + 1 + 17);
    // A press on nothing clears the selection and hides the handles.
    Press(Point(5, 100));
    Release(Point(5, 100));
    EXPECT_FALSE(curve->GetSelectedJoint().has_value());
    EXPECT_FALSE(curve->GetLeftKneeHandle()->IsVisible());
}

// A wheel delta of 120 is one notch and changes the knee by 1.0, or by 0.1 with Ctrl; 240 counts
// as two notches. The selected joint decides which knee is edited, not the pointer, which stays at
// (50, 50) away from the joints. Each step that changes the value posts its own undo text, unlike
// a drag.
TEST_F(DynamicsCurves, TheWheelStepsASelectedKneeAndStopsAtItsEnds)
{
    BindAll();
    Enter();
    Mouse(Frame::kMouseWheel, Point(50, 50), 0, 120.0f);
    EXPECT_EQ(band.compKnee.GetValue(), 0.0f) << "no joint selected";
    Select(JointCentre(1));
    Mouse(Frame::kMouseWheel, Point(50, 50), 0, 120.0f);
    EXPECT_FLOAT_EQ(band.compKnee.GetValue(), 1.0f);
    Mouse(Frame::kMouseWheel, Point(50, 50), Frame::kCtrl, 120.0f);
    EXPECT_FLOAT_EQ(band.compKnee.GetValue(), 1.1f);
    EXPECT_EQ(undoTexts, (std::vector<std::string>{"DYN Band 1 Comp Knee: 1.0", "DYN Band 1 Comp Knee: 1.1"}));
    band.compKnee.SetValue(20.0f);
    // With the knee at 20 an upward step changes nothing, so the handler returns false and posts
    // no undo text. The downward step after it is accepted again.
    EXPECT_FALSE(curve->OnMouseWheelDelta(Point(50, 50), 120, 0)) << "at the maximum";
    EXPECT_EQ(undoTexts.size(), 2u);
    EXPECT_TRUE(curve->OnMouseWheelDelta(Point(50, 50), -120, 0));
    EXPECT_FLOAT_EQ(band.compKnee.GetValue(), 19.0f);
    // Joint 2 edits the limiter's knee.
    Select(JointCentre(2));
    EXPECT_TRUE(curve->OnMouseWheelDelta(Point(50, 50), 240, 0));
    EXPECT_FLOAT_EQ(band.limKnee.GetValue(), 2.0f);
    EXPECT_EQ(undoTexts.back(), "DYN Band 1 Lim Knee: 2.0");
}

TEST_F(DynamicsCurves, AKneeDragPostsOneUndoTextAtTheRelease)
{
    BindAll();
    Enter();
    Select(JointCentre(1));
    // Copied rather than referenced, because the handle follows the knee and its bounds may change
    // during the drag; the later points are meant relative to where it started.
    const Rect right = curve->GetRightKneeHandle()->GetBounds();
    Press(Point(right.x1 + 1, right.y1 + 3));
    EXPECT_TRUE(curve->IsKneeDragActive());
    EXPECT_FALSE(curve->IsJointDragActive());
    // The pointer ends ten pixels past the handle's right edge, yet the knee rises by just 1.0:
    // the size of a move does not scale the step.
    Move(Point(right.x2 + 10, right.y1 + 3), Frame::kLeftButton);
    EXPECT_FLOAT_EQ(band.compKnee.GetValue(), 1.0f) << "one unit a move";
    EXPECT_TRUE(undoTexts.empty());
    Release(Point(right.x2 + 10, right.y1 + 3));
    EXPECT_EQ(undoTexts, std::vector<std::string>{"DYN Band 1 Comp Knee: 1.0"});
    EXPECT_FALSE(curve->IsKneeDragActive());
    EXPECT_EQ(frame.GetInput().GetCaptureWindow(), nullptr);
}

TEST_F(DynamicsCurves, AltClickResetsAKneeJointAndNearTheCurveTheGainWithoutADrag)
{
    BindAll();
    band.gain.SetValue(5.0f);
    band.compKnee.SetValue(4.0f);
    // Alt is set in the platform's key state, not in the event's modifiers. That state lies
    // outside the fixture, so it is released again right after the press, or later tests would run
    // with Alt held.
    Win::SetKeyDown(Win::VK_MENU, true);
    const Point at = JointCentre(1);
    Press(at);
    Win::SetKeyDown(Win::VK_MENU, false);
    // The press resets two things at once, since the joint's centre is also near the curve: the
    // compressor's knee, ratio and threshold go from 4, 4 and -30 to 0, 1 and -10, and the gain
    // from 5 to 0. No drag starts, so the release has nothing to post.
    EXPECT_EQ(band.compKnee.GetValue(), 0.0f);
    EXPECT_EQ(band.compRatio.GetValue(), 1.0f);
    EXPECT_EQ(band.compThreshold.GetValue(), -10.0f);
    EXPECT_EQ(band.gain.GetValue(), 0.0f) << "on the curve as well";
    EXPECT_FALSE(curve->IsJointDragActive());
    EXPECT_FALSE(curve->IsCurveDragActive());
    Release(at);
    EXPECT_TRUE(undoTexts.empty());
}

TEST_F(DynamicsCurves, JointsFollowTheCompressorAndLimiterModel)
{
    BindAll();
    using Joints = std::vector<std::pair<float, float>>;
    // With Tc above Tl, joints 1 and 2 meet at the limiter threshold; the curve keeps Tc.
    band.compThreshold.SetValue(-3.0f);
    Joints joints = JointsInDB();
    EXPECT_EQ(joints[1], std::make_pair(-6.0f, -6.0f));
    EXPECT_EQ(joints[2], std::make_pair(-6.0f, -6.0f));
    std::vector<float> expected;
    // From -3.0f on, the values repeat the band's compressor threshold, ratio and knee, then the
    // limiter's. The threshold goes in as -3, not as the -6 at which the joints are drawn, so
    // joints and curve differ on purpose here.
    DSP::ComputeDynamicsTransferCurve(curve->GetSampleInputs(), expected, 0.0f, -130.0f, 1.0f, 0.0f, -3.0f, 4.0f, 0.0f,
                                      -6.0f, 10.0f, 0.0f, -96.0f);
    std::vector<float> drawn;
    curve->ComputeCurve(curve->GetSampleInputs(), drawn);
    EXPECT_EQ(drawn, expected);

    // Joint 0 enters through the bottom or the left edge, by the sign of the gain.
    band.compThreshold.SetValue(-30.0f);
    // Zoom 2 covers -64 to 0 dB. With a gain of -6 the output reaches -64 at an input of -58, so
    // the joint sits on the bottom edge; with +6 an input of -64 already gives -58, so it sits on
    // the left edge.
    curve->SetZoom(2);
    band.gain.SetValue(-6.0f);
    EXPECT_EQ(JointsInDB()[0], std::make_pair(-58.0f, -64.0f));
    band.gain.SetValue(6.0f);
    EXPECT_EQ(JointsInDB()[0], std::make_pair(-64.0f, -58.0f));
    // Joint 2's output above 0 dB puts joint 3 just past the top.
    band.gain.SetValue(10.0f);
    band.compRatio.SetValue(1.0f);
    // At ratio 1 the limiter threshold of -6 comes out at -6 + 10 = 4 dB. Following the 10 : 1
    // slope to input 0 would give 4.6 dB, so the 5.0 expected of joint 3 is a placement outside
    // the area and not a point of the model.
    joints = JointsInDB();
    EXPECT_FLOAT_EQ(joints[2].second, 4.0f);
    EXPECT_EQ(joints[3].second, 5.0f);
}

// Joints and curve have separate conditions. Joint 0 shows with nothing bound, joint 1 needs the
// gain and the compressor's ratio and threshold, and joint 2 shows even without the limiter's
// knee. The curve's rows stay at 0 until the eighth parameter is bound and return to 0 when one is
// lost.
TEST_F(DynamicsCurves, UntilAllEightAreBoundTheCurveIsFlatAndJointsWaitForTheirOwn)
{
    const auto flat = [this] {
        return std::all_of(curve->GetCurveRows().begin(), curve->GetCurveRows().end(),
                           [](float row) { return row == 0.0f; });
    };
    EXPECT_TRUE(flat());
    EXPECT_TRUE(curve->GetJointWindow(0)->IsVisible());
    for (unsigned int j = 1; j < 4; ++j)
        EXPECT_FALSE(curve->GetJointWindow(j)->IsVisible()) << j;
    // The three names have to appear in band.bindings, whose matching entry supplies the key path.
    for (const char* property : {"Gain Controller", "Comp Ratio Controller", "Comp Threshold Controller"})
        curve->SetStringProperty(property, DynamicsCurveTest::Band::PathOf(*std::find_if(
                                               band.bindings.begin(), band.bindings.end(),
                                               [&](const auto& b) { return std::string(b.property) == property; })));
    EXPECT_TRUE(curve->IsJointAvailable(1));
    EXPECT_FALSE(curve->IsJointAvailable(2));
    EXPECT_FALSE(curve->GetJointWindow(2)->IsVisible());
    EXPECT_EQ(JointsInDB()[1], std::make_pair(0.0f, 0.0f)) << "six parameters place the joints";

    BindAllBut("Lim Knee Controller");
    EXPECT_TRUE(flat());
    EXPECT_TRUE(curve->GetJointWindow(2)->IsVisible());
    curve->SetStringProperty("Lim Knee Controller", "controller.Dynamics-Linked.Band 1 Lim Knee");
    EXPECT_FALSE(flat());
    // A float path that does not resolve drops the binding; an empty one keeps it.
    curve->SetStringProperty("Lim Knee Controller", "");
    EXPECT_NE(curve->GetLimKneeParam(), nullptr);
    curve->SetStringProperty("Lim Knee Controller", "controller.Dynamics-Linked.No Such Knee");
    EXPECT_EQ(curve->GetLimKneeParam(), nullptr);
    EXPECT_TRUE(flat());
    curve->SetStringProperty("Mode Controller", "controller.Dynamics-Linked.No Such Mode");
    EXPECT_EQ(curve->GetModeParam(), &band.mode) << "an enum path that does not resolve keeps it";
}

// JointCentre is asked again for each drag, because the previous drag or value change has moved
// the joints and a stored point would miss them.
TEST_F(DynamicsCurves, JointDragsSetTheirParametersWithinTheirLimits)
{
    BindAll();
    // Joint 2 below joint 1's output: the steepest ratio.
    Drag(JointCentre(2), {Point(JointCentre(2).x, 120)});
    EXPECT_EQ(band.compRatio.GetValue(), 30.0f);
    // Left of the compressor threshold: only the limiter threshold moves.
    band.compRatio.SetValue(4.0f);
    // Column 100 is -128 + 100 * 128 / 208 = -66.5 dB, far left of the compressor threshold at
    // -30. No compressor ratio can be derived there, so it keeps its 4.0, though the undo text
    // still names both values.
    Drag(JointCentre(2), {Point(100, JointCentre(2).y)});
    EXPECT_EQ(band.compRatio.GetValue(), 4.0f);
    EXPECT_NEAR(band.limThreshold.GetValue(), curve->XToValue(100.0f, 0, 209), 1e-4);
    EXPECT_EQ(undoTexts.back(), "DYN Band 1 Lim Threshold: -66.5 Comp Ratio: 4.00 : 1");

    // Joint 0: left of the area, an upward ratio; on the bottom edge, steeper than 1: 1.
    band.limThreshold.SetValue(-6.0f);
    // Row 150 is 92.3 dB below the top, well above the bottom-left corner at -128 dB, so the
    // curve's left part is raised and the ratio drops below 1.
    Drag(JointCentre(0), {Point(-5, 150)});
    const float upward = band.compRatio.GetValue();
    EXPECT_GT(upward, 0.25f);
    EXPECT_LT(upward, 1.0f);
    Drag(JointCentre(0), {Point(100, 215)});
    EXPECT_EQ(band.compRatio.GetValue(), 1.0f);
    EXPECT_EQ(undoTexts.back(), "DYN Band 1 Comp Ratio: 1.00 : 1");

    // Joint 3 past the top-right corner, then far down the right edge.
    Drag(JointCentre(3), {Point(260, -40)});
    EXPECT_GE(band.limRatio.GetValue(), 0.4f);
    Drag(JointCentre(3), {Point(208, 600)});
    EXPECT_GE(band.limRatio.GetValue(), 0.4f);
    EXPECT_LE(band.limRatio.GetValue(), 30.0f);

    // Joint 1 never leaves the axis.
    Drag(JointCentre(1), {Point(-100, JointCentre(1).y)});
    EXPECT_EQ(band.compThreshold.GetValue(), -128.0f);
}

TEST_F(DynamicsCurves, EachDragPostsOneUndoTextAtItsEndAndEachMoveIsOneChange)
{
    BindAll();
    curve->SetZoom(3);
    int changes = 0;
    // Connected after binding, so the count covers just the drag. Three moves have to give three
    // changes; a second write of the threshold during a move would show up here.
    band.compThreshold.GetSignal().Connect(tracker, [&](float&) { ++changes; });
    const Point start = JointCentre(1);
    Press(start);
    // -32..0 dB over 208 pixels: column 143 is -10 dB.
    for (const int32_t x : {60, 100, 143})
        Move(Point(x, start.y), Frame::kLeftButton);
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(undoTexts.empty());
    Release(Point(143, start.y));
    // Column 143 is -32 + 143 * 32 / 208 = -10 dB exactly, which is why the value can be compared
    // for equality.
    EXPECT_EQ(undoTexts, std::vector<std::string>{"DYN Band 1 Comp Threshold: -10.0"});
    EXPECT_EQ(band.compThreshold.GetValue(), -10.0f);

    // The curve itself: by more than the axis span the gain stops at +-30 dB.
    curve->SetZoom(0);
    undoTexts.clear();
    // Row and column add up to 208 where input equals output: column 60 and row 148 are both -91.1
    // dB.
    const Point onCurve(60, 148);  // on the slope-1 piece below the compressor threshold
    ASSERT_TRUE(curve->IsNearCurve(onCurve));
    Drag(onCurve, {Point(60, -400)});
    EXPECT_EQ(band.gain.GetValue(), 30.0f);
    // The first drag left the gain at 30 and moved the curve away from this point. Back at 0 the
    // same point hits the curve again.
    band.gain.SetValue(0.0f);
    Drag(onCurve, {Point(60, 900)});
    EXPECT_EQ(band.gain.GetValue(), -30.0f);
    EXPECT_EQ(undoTexts, (std::vector<std::string>{"DYN Band 1 Gain 30.0 dB", "DYN Band 1 Gain -30.0 dB"}));
}

// Joints 0 and 3 refuse a reset and touch no parameter. For joints 1 and 2 the order of writes
// matters to listeners, which see the knee change first, then the ratio, then the threshold.
TEST_F(DynamicsCurves, ResetJointResetsOnlyTheKneeJointsInOrder)
{
    BindAll();
    band.gain.SetValue(3.0f);
    std::vector<std::string> order;
    band.compKnee.GetSignal().Connect(tracker, [&](float&) { order.push_back("knee"); });
    band.compRatio.GetSignal().Connect(tracker, [&](float&) { order.push_back("ratio"); });
    band.compThreshold.GetSignal().Connect(tracker, [&](float&) { order.push_back("threshold"); });
    EXPECT_FALSE(curve->ResetJoint(0));
    EXPECT_FALSE(curve->ResetJoint(3));
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(band.gain.GetValue(), 3.0f);
    // Gives the knee a value the reset has to change; clearing the list afterwards drops the entry
    // made by this very call.
    band.compKnee.SetValue(5.0f);
    order.clear();
    EXPECT_TRUE(curve->ResetJoint(1));
    EXPECT_EQ(order, (std::vector<std::string>{"knee", "ratio", "threshold"}));
    EXPECT_EQ(band.compThreshold.GetValue(), -10.0f);
    EXPECT_TRUE(curve->ResetJoint(2));
    EXPECT_EQ(band.limRatio.GetValue(), 10.0f);
    EXPECT_EQ(band.limThreshold.GetValue(), 0.0f);
    EXPECT_EQ(curve->GetSelectedJoint(), std::nullopt) << "selecting places the handles, not the selection";
}

TEST_F(DynamicsCurves, DisablingShowsDisabledJointsDropsTheMeterAndUsesTheDisabledColour)
{
    BindAll();
    // Binds the curve to the level stream and lets the queued commands take effect; before that no
    // block would reach the meter.
    StartLevels();
    // An amplitude of 0.1 is 20 * log10(0.1) = -20 dB.
    DeliverLevel(0.1f);
    EXPECT_EQ(curve->GetMeterColumn(), DynamicsCurveBase::Nearest(curve->ValueToX(-20.0f, 0, 209)))
        << "the level stream reached the curve";
    curve->SetUIntProperty("Curve Line Disabled Color", 0xFF606060u);
    curve->SetEnabled(false);
    for (unsigned int j = 0; j < 4; ++j)
        EXPECT_EQ(ImageOf(j), CurveImage("dyn_small_node_disabled.png")) << j;
    EXPECT_EQ(curve->GetMeterColumn(), 0);
    DeliverLevel(0.5f);
    EXPECT_EQ(curve->GetMeterColumn(), 0) << "a disabled curve meters nothing";
    OffscreenMemoryDrawContext dc("Disabled");
    dc.Resize(Size(209, 209), 1.0f);
    curve->Paint(dc);
    // The slope-1 piece passes through (60, 148): drawn in the disabled grey.
    const Native::DIBSection& pixels = *dc.GetDIBSection();
    // The stride counts pixels, so row 148, column 60 is 148 * stride + 60. The mask drops the
    // alpha byte and compares the colour alone.
    EXPECT_EQ(pixels.pixels[148 * pixels.stride + 60] & 0xFFFFFFu, 0x606060u);
    curve->SetEnabled(true);
    EXPECT_EQ(ImageOf(1), CurveImage("dyn_small_node_band_1.png"));
}

// Painting twice gives the same pixels; after a change or a resize the painter's cached polyline
// never stands in for the new curve.
TEST_F(DynamicsCurves, PaintsTheSameCurveTwiceAndANewOneAfterAChange)
{
    BindAll();
    // Paints into the given context and returns a copy of its pixels. The copy is needed because
    // the same context is painted again later, and clearing first keeps the earlier picture from
    // showing through.
    const auto paint = [this](OffscreenMemoryDrawContext& dc) {
        dc.Resize(Size(curve->GetWidth(), curve->GetHeight()), 1.0f);
        dc.Clear();
        curve->Paint(dc);
        const Native::DIBSection& s = *dc.GetDIBSection();
        return std::vector<uint32_t>(s.pixels, s.pixels + static_cast<ptrdiff_t>(s.stride) * s.height);
    };
    OffscreenMemoryDrawContext kept("Kept");
    const std::vector<uint32_t> first = paint(kept);
    const std::vector<uint32_t> second = paint(kept);
    EXPECT_EQ(first, second);
    EXPECT_GT(curve->GetCurvePainter().GetCacheHits(), 0u) << "the unchanged polyline was not rasterised again";

    band.compThreshold.SetValue(-60.0f);
    const std::vector<uint32_t> changed = paint(kept);
    OffscreenMemoryDrawContext fresh("Fresh");
    EXPECT_EQ(changed, paint(fresh));
    // Without this, a painter that kept drawing its cached line could still give equal pictures in
    // both contexts.
    EXPECT_NE(changed, first);

    curve->Resize(180, 160);
    const std::vector<uint32_t> resized = paint(kept);
    OffscreenMemoryDrawContext freshResized("Fresh Resized");
    EXPECT_EQ(resized, paint(freshResized));
}

// A layout names the type and binds the parameters by the key paths the dynamics panel uses.
TEST_F(DynamicsCurves, ALayoutMakesTheCurveAndBindsItsKeyPaths)
{
    // The layout names its child by type, so the window factory has to know "Dynamics Curve"
    // before the layout is loaded.
    RegisterModuleControlTypes(hosted.canvas.GetWindowFactory());
    TestSupport::ScratchFolder folder;
    std::string layout =
        "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
        "<NewChild Name=\"Band 1 Curve\" Type=\"Dynamics Curve\" X=\"10\" Y=\"10\" "
        "Width=\"209\" Height=\"209\">\n"
        "<Property Name=\"Number Of Joints\" Type=\"UInt\" Value=\"4\" />\n";
    for (const DynamicsCurveTest::Band::Binding& b : band.bindings)
        layout += std::string("<Property Name=\"") + b.property + "\" Type=\"KeyPath\" Value=\"" +
                  DynamicsCurveTest::Band::PathOf(b).CString() + "\" />\n";
    layout += "</NewChild>\n</QxCanvasLayout-1>\n";
    ASSERT_TRUE(TestSupport::LoadLayoutText(frame, panel, folder, "UI/Layouts/Dynamics.layout", layout.c_str()));
    auto* made = dynamic_cast<DynamicsCurve*>(panel.FindChild("Band 1 Curve"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetCompThresholdParam(), &band.compThreshold);
    EXPECT_EQ(made->GetModeParam(), &band.mode);
    EXPECT_EQ(made->GetLimKneeParam(), &band.limKnee);
    EXPECT_EQ(made->GetZoomLevel(), 0u);
    // Stored before the change: column 159.25 for the threshold of -30. At -60 dB the joint has to
    // stand at 68 * 208 / 128 = 110.5 without the curve being told.
    const float joint1Column = made->GetJointColumns()[1];
    band.compThreshold.SetValue(-60.0f);
    EXPECT_NEAR(made->GetJointColumns()[1], made->ValueToX(-60.0f, 0, 209), 1e-3) << "follows the parameter";
    EXPECT_NE(made->GetJointColumns()[1], joint1Column);
}

// Runs without the fixture, since opening images needs no frame or band. A null image or null bits
// end the test at that path, which the scoped trace names. The two scales are compared as
// pointers, so a 2x request answered with the 1x bits fails.
TEST(DynamicsCurveImages, EachOpensFromTheArchiveAtBothScales)
{
    const char* const images[] = {
        "UI/png/Panel/Dynamics/DynamicsCurve/dyn_small_node_band_1.png",
        "UI/png/Panel/Dynamics/DynamicsCurve/dyn_small_node_disabled.png",
        "UI/png/Panel/Dynamics/DynamicsCurve/dyn_curve_node_blank_band_1_available.png",
        "UI/png/Panel/Dynamics/DynamicsCurve/dyn_curve_node_blank_band_1_selected.png",
        "UI/png/Panel/Dynamics/DynamicsCurve/dyn_knee_left_band_1.png",
        "UI/png/Panel/Dynamics/DynamicsCurve/dyn_knee_right_band_1.png",
        "UI/png/Panel/Dynamics/DynamicsCurve/dyn_curve_zoom_background_normal.png",
        "UI/png/Panel/Dynamics/DynamicsCurve/dyn_l_node_band_1_available.png",
        "UI/png/Panel/Dynamics/DynamicsCurve/dyn_l_node_band_1_selected.png",
        "UI/png/Panel/Dynamics/DynamicsCurve/dyn_c_node_band_1_available.png",
        "UI/png/Panel/Dynamics/DynamicsCurve/dyn_c_node_band_1_selected.png",
        "UI/png/seq/Seq BTN Track Add.png",
        "UI/png/seq/Seq BTN Track Delete.png",
    };
    for (const char* path : images) {
        SCOPED_TRACE(path);
        const std::shared_ptr<Image> image = Image::Create(path);
        ASSERT_NE(image, nullptr);
        ASSERT_GT(image->GetSize1x().width, 0);
        const std::shared_ptr<DIBits> one = image->GetBits(1.0f);
        const std::shared_ptr<DIBits> two = image->GetBits(2.0f);
        ASSERT_NE(one, nullptr);
        ASSERT_NE(two, nullptr);
        EXPECT_NE(one, two) << "the @2x variant";
    }
}

}  // namespace
}  // namespace UI
