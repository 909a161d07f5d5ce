/*
 * Checks the built imager page: where its parts lie, which views follow which parameters, and what
 * the meters listen to. All tests but the last run on the PageHost fixture, which supplies the
 * page, its window, the canvas and the DSP set. They reach the parts through GetImpl(), change
 * state mostly by writing parameters, and read the views back straight away. The expected numbers
 * hold for the size the fixture gives the page, a left area of 500 by 300 beside a column of 130.
 * The last test needs no page and loads the images by path.
 */
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <yoga/Yoga.h>

#include "controller/EnumToBool.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/meter/PhaseMeter.h"
#include "flex/Button.h"
#include "flex/Image.h"
#include "flex/Pane.h"
#include "flex/PrimitiveLabel.h"
#include "flex/Slider.h"
#include "flex/SliderProperties.h"
#include "tests/views/imager/ImagerPageHost.h"
#include "views/imager/SingleValueMeter.h"
#include "views/imager/SmoothVectorscope.h"
#include "views/imager/ZyImagerModuleView.h"

namespace {

using ImagerTest::PageHost;
using UI::ZyImagerModuleView;
using Rect = Brisvel::View::Rect;

// The flex layout rounds frames to whole points: a place of 55.25 lands on 55.
void ExpectFrame(const Brisvel::View& view, const Rect& expected)
{
    // Half a point either way covers what rounding to whole points can change, so a frame that is
    // off by a whole point still fails.
    const Rect& frame = view.GetFrame();
    EXPECT_NEAR(frame.x, expected.x, 0.5f);
    EXPECT_NEAR(frame.y, expected.y, 0.5f);
    EXPECT_NEAR(frame.width, expected.width, 0.5f);
    EXPECT_NEAR(frame.height, expected.height, 0.5f);
}

// The places beside and below the scope are derived from the half disc it draws, not from the
// scope's view. A change to the scope's margins or to its size formula therefore moves the
// correlation column and the balance row too.
TEST_F(PageHost, TheLayoutFollowsThePicture)
{
    const ZyImagerModuleView::Impl& m = page_->GetImpl();
    ExpectFrame(*m.leftArea, {0.0f, 0.0f, 500.0f, 300.0f});
    ExpectFrame(*m.rightColumn, {500.0f, 0.0f, 130.0f, 300.0f});
    ExpectFrame(*m.vectorscopeView, {24.0f, 45.0f, 421.0f, 229.0f});
    const UI::SmoothVectorscope& scope = *m.vectorscopeView->GetWindow();
    // The view is 421 wide and the picture keeps 2 free on either side, which gives 417. The half
    // disc is 417 / 2 = 208.5 high, and centring it in 229 leaves (229 - 208.5) / 2 = 10.25 above
    // it.
    EXPECT_EQ(scope.GetPictureSize(), 417.0f);
    EXPECT_EQ(scope.GetPictureX(), 2.0f);
    EXPECT_EQ(scope.GetPictureY(), 10.25f);
    // The column stands beside the half disc: its top is the view's 45 plus the picture's 10.25,
    // and its height is the picture's 208.5. The x comes from a right inset of 2 and a width of
    // 41, so 500 - 2 - 41 = 457.
    ExpectFrame(*m.correlationColumn, {500.0f - 2.0f - 41.0f, 55.25f, 41.0f, 208.5f});
    // The places themselves are exact.
    EXPECT_FLOAT_EQ(YGNodeStyleGetPosition(m.correlationColumn->GetYogaNode(), YGEdgeTop).value, 55.25f);
    EXPECT_FLOAT_EQ(YGNodeStyleGetHeight(m.correlationColumn->GetYogaNode()).value, 208.5f);
    EXPECT_FLOAT_EQ(YGNodeStyleGetPosition(m.correlationColumn->GetYogaNode(), YGEdgeRight).value, 2.0f);
    // The bottom inset is the picture's 10.25 plus 21, the same sum that the frame check below
    // subtracts from 300.
    EXPECT_FLOAT_EQ(YGNodeStyleGetPosition(m.balanceRow->GetYogaNode(), YGEdgeBottom).value, 31.25f);
    EXPECT_FLOAT_EQ(YGNodeStyleGetPosition(m.balanceRow->GetYogaNode(), YGEdgeLeft).value, -5.0f);
    EXPECT_FLOAT_EQ(YGNodeStyleGetWidth(m.balanceRow->GetYogaNode()).value, 503.0f);
    const Rect& row = m.balanceRow->GetFrame();
    EXPECT_FLOAT_EQ(row.x, -5.0f);
    EXPECT_FLOAT_EQ(row.width, 503.0f);
    EXPECT_NEAR(row.y + row.height, 300.0f - 10.25f - 21.0f, 0.5f);
    const Rect& balance = m.balanceMeterView->GetFrame();
    // The meter's frame is relative to its row, so the row's x of -5 is added to compare in the
    // left area's coordinates. The picture spans 24 + 2 = 26 to 26 + 417 = 443 there; the meter
    // ends on the same right edge and starts one point before the left one.
    EXPECT_FLOAT_EQ(row.x + balance.x, 25.0f);
    EXPECT_FLOAT_EQ(row.x + balance.x + balance.width, 443.0f);

    // The header pane has left the page.
    for (const std::shared_ptr<Brisvel::View>& child : page_->GetChildren())
        EXPECT_NE(child, page_->GetHeaderPane());
    // The pane object still exists, since the page hands it out, but its weak link to a parent
    // must be empty. Being absent from the page's children alone would not show that it hangs
    // nowhere else.
    EXPECT_TRUE(page_->GetHeaderPane()->GetParent().expired());
}

// Writes the parameter and expects the scope, the label, the balance line and the three buttons to
// follow without any further call.
TEST_F(PageHost, TheStoredModeDrivesTheVectorscopeTheLabelAndTheBalanceLine)
{
    ZyImagerModuleView::Impl& m = page_->GetImpl();
    const UI::SmoothVectorscope& scope = *m.vectorscopeView->GetWindow();
    ASSERT_NE(m.modeParam, nullptr);
    EXPECT_EQ(m.modeParam->GetValue(), 1u) << "the module's default";
    EXPECT_EQ(m.modeLabel->GetText(), String("Polar Sample"));
    struct Case {
        unsigned int mode;
        const char* label;
        bool line;
    };
    // The parameter starts at 1, so the order 0, 2, 1 makes each write a real change. It also
    // leaves mode 1 in force for the check after the loop.
    const Case cases[] = {{0, "Lissajous", true}, {2, "Polar Level", false}, {1, "Polar Sample", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m.modeParam->SetValue(c.mode);
        EXPECT_EQ(scope.GetMode(), static_cast<int>(c.mode));
        EXPECT_EQ(m.modeLabel->GetText(), String(c.label));
        EXPECT_EQ(m.balanceLine->GetBackingWindow()->IsVisible(), c.line);
        EXPECT_EQ(m.polarSampleButton->GetPrimitive()->GetState() == Brisvel::Primitive::Button::Active, c.mode == 1);
        EXPECT_EQ(m.polarLevelButton->GetPrimitive()->GetState() == Brisvel::Primitive::Button::Active, c.mode == 2);
        EXPECT_EQ(m.lissajousButton->GetPrimitive()->GetState() == Brisvel::Primitive::Button::Active, c.mode == 0);
    }
    // A value of 3 names no mode. Handed straight to the page while Polar Sample is in force, it
    // must leave both the scope and the label at Polar Sample.
    m.ApplyVectorscopeMode(3);
    EXPECT_EQ(scope.GetMode(), 1);
    EXPECT_EQ(m.modeLabel->GetText(), String("Polar Sample"));
}

// Covers the way back: a button's adaptor writes the parameter, and the buttons then take their
// states from it.
TEST_F(PageHost, SelectingAModeGoesThroughTheParameter)
{
    ZyImagerModuleView::Impl& m = page_->GetImpl();
    // Moves away from the default of 1 first. Otherwise the parameter would already hold the
    // adaptor's value and the test would pass even if SetValue did nothing.
    m.modeParam->SetValue(0);
    // The first adaptor is Polar Sample's.
    ASSERT_EQ(m.modeAdaptors.size(), 5u);
    EXPECT_EQ(m.modeAdaptors[0]->GetOnValue(), 1u);
    m.modeAdaptors[0]->SetValue(true);
    EXPECT_EQ(m.modeParam->GetValue(), 1u);
    EXPECT_EQ(m.polarSampleButton->GetPrimitive()->GetState(), Brisvel::Primitive::Button::Active);
    EXPECT_EQ(m.polarLevelButton->GetPrimitive()->GetState(), Brisvel::Primitive::Button::Inactive);
    EXPECT_EQ(m.lissajousButton->GetPrimitive()->GetState(), Brisvel::Primitive::Button::Inactive);
}

TEST_F(PageHost, TheVectorscopeAndTheMetersAreSubscribed)
{
    const ZyImagerModuleView::Impl& m = page_->GetImpl();
    UI::SmoothVectorscope& scope = *m.vectorscopeView->GetWindow();
    EXPECT_EQ(scope.GetStringProperty(String("Meter Data Stream Result Delegate")),
              String("meter.AudioStreamer.SmoothNDimAudioDataStream"));
    EXPECT_EQ(scope.GetReceiver().GetSubscriptionCount(), 1u);
    // The page holds the meter under a more general type. The cast proves which meter it is and
    // gives access to GetCorrelation(), so the delegate can be compared by address and not just by
    // name.
    auto* phase = dynamic_cast<DSP::Meter::Phase::Phase*>(m.phaseMeter);
    ASSERT_NE(phase, nullptr);
    const UI::SingleValueMeter& correlation = *m.correlationMeterView->GetWindow();
    const UI::SingleValueMeter& balance = *m.balanceMeterView->GetWindow();
    ASSERT_EQ(correlation.GetResultDelegates().size(), 1u);
    EXPECT_EQ(correlation.GetResultDelegates()[0], &phase->GetCorrelation());
    EXPECT_EQ(correlation.GetResultDelegates()[0]->GetName(), String("Correlation"));
    ASSERT_EQ(balance.GetResultDelegates().size(), 1u);
    EXPECT_EQ(balance.GetResultDelegates()[0]->GetName(), String("Stereo Balance"));
    EXPECT_EQ(correlation.GetSubscriptionCount(), 1u);
    EXPECT_EQ(scope.GetMeterColor(0), 0xFF1BAED8u);
    EXPECT_EQ(scope.GetBorderColor(), 0xFF313A42u);
    EXPECT_EQ(scope.GetStreamCount(), 1u);

    // Attached again, the page keeps one subscription and no header.
    window_->SetRootView(nullptr);
    window_->SetRootView(page_);
    Present();
    EXPECT_EQ(scope.GetReceiver().GetSubscriptionCount(), 1u);
    EXPECT_TRUE(page_->GetHeaderPane()->GetParent().expired());
}

// Goes off, on and off again, so that disabling is tested as a change and not just as the starting
// state.
TEST_F(PageHost, TheStereoizerSwitchEnablesItsControls)
{
    const ZyImagerModuleView::Impl& m = page_->GetImpl();
    auto* enable = Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(
        &DSPSet(), String("Stereo Imager.Enable Stereoizer"));
    ASSERT_NE(enable, nullptr);
    ASSERT_FALSE(enable->GetValue());
    const auto look = [&m](bool enabled) {
        // The three pointers have different static types, and a braced list in a range-for needs
        // one common type, hence the casts to the base view.
        for (const Brisvel::View* view : {static_cast<const Brisvel::View*>(m.stereoizerModeOne.get()),
                                          static_cast<const Brisvel::View*>(m.stereoizerModeTwo.get()),
                                          static_cast<const Brisvel::View*>(m.delaySlider.get())}) {
            EXPECT_EQ(view->GetBackingWindow()->IsEnabled(), enabled);
        }
        // The width slider does not depend on the stereoizer, so it has to stay enabled in both
        // states.
        EXPECT_TRUE(m.widthSlider->GetBackingWindow()->IsEnabled());
        const Brisvel::Color expected =
            enabled ? Brisvel::Color::FromRgb(0xA5, 0xAC, 0xB2) : Brisvel::Color::FromRgb(0x31, 0x3A, 0x42);
        // The label shows the state through its text colour, while the controls above show it
        // through their window's enabled flag.
        EXPECT_EQ(m.stereoizerModeLabel->GetTextRecord().color, expected);
    };
    look(false);
    enable->SetValue(true);
    look(true);
    enable->SetValue(false);
    look(false);
}

TEST_F(PageHost, TheSlidersLengthsFollowTheirViewAndTheTextsAreThePages)
{
    const ZyImagerModuleView::Impl& m = page_->GetImpl();
    EXPECT_FLOAT_EQ(m.sliderView->GetFrame().height, 285.0f);
    // With a slider view 285 high, the width slider is 75 shorter and the delay slider 115
    // shorter. Changing the height of the view means changing both expected lengths.
    EXPECT_EQ(m.widthSlider->GetPropertyHolder().GetFloatProperty(Brisvel::SliderProperties::Length::kName), 210.0f);
    EXPECT_EQ(m.delaySlider->GetPropertyHolder().GetFloatProperty(Brisvel::SliderProperties::Length::kName), 170.0f);

    struct Tip {
        const Brisvel::UIControl* control;
        const char* text;
    };
    // Texts are compared exactly, including the space that ends the Polar Level tip. Adjacent
    // literals join without a separator, so each piece has to carry its own space at the break.
    const Tip tips[] = {
        {m.polarLevelButton.get(),
         "Plots rays that represent sample averages. Length of the rays represents "
         "amplitude while angle of the rays represents stereo position. "},
        {m.polarSampleButton.get(),
         "Plots dots per sample. Patterns appearing within the 45 degree safe lines are "
         "in phase, patterns outside the safe lines are out of phase."},
        {m.lissajousButton.get(),
         "Plots dots per sample. Vertical patterns indicate that channels are similar, "
         "while horizontal patterns indicate difference between channels."},
        {m.widthSlider.get(), "Adjusts the amount of gain applied to side channel signal content."},
        {m.delaySlider.get(),
         "Adjusts the delay time (Mode I) or noise length (Mode II) used to synthesize side channel signal content."},
        {m.stereoizerPowerButton.get(),
         "Enables/disables decorrelation processing to synthesize side channel signal content."},
        {m.stereoizerModeOne.get(),
         "Selects Haas Effect-based decorrelation. This mode delays a copy of the mid "
         "channel and injects it into the side channel."},
        {m.stereoizerModeTwo.get(),
         "Selects Velvet Noise-based decorrelation. This mode convolves the mid channel "
         "with a series of decaying Velvet Noise impulses to generate side channel "
         "content."},
    };
    for (const Tip& tip : tips) {
        SCOPED_TRACE(tip.text);
        EXPECT_EQ(tip.control->GetToolTipText(), String(tip.text));
    }
    EXPECT_EQ(m.widthLabel->GetText(), String("Width"));
    EXPECT_EQ(m.stereoizerModeLabel->GetText(), String("Mode"));
    std::string labels;
    // Joining the texts, each followed by a space, checks their number, order and wording in one
    // comparison.
    for (const auto& label : m.meterLabels)
        labels += std::string(label->GetText().CString()) + " ";
    EXPECT_EQ(labels, "+1 -1 0 L R ");
}

TEST_F(PageHost, EveryBuildSetsOneBand)
{
    auto* bands =
        Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(&DSPSet(), String("Stereo Imager.Num Bands"));
    ASSERT_NE(bands, nullptr);
    EXPECT_EQ(bands->GetValue(), 1u);
    // Puts a value other than 1 into the shared DSP set, so that the 1 read at the end must have
    // been written by the second page.
    bands->SetValue(3);
    auto second = std::make_shared<ZyImagerModuleView>(Rect{0.0f, 0.0f, 100.0f, 100.0f});
    second->Setup();
    second->CreateImpl();
    // Of the three calls, Build is the one that receives the DSP set. The second page is never put
    // into a window, so the reset cannot depend on its being shown.
    second->Build(Quendle::GetHoldingFrame(*canvas_), DSPSet());
    EXPECT_EQ(bands->GetValue(), 1u);
}

TEST(ImagerImages, EachOpensFromTheArchiveAtBothScales)
{
    const struct {
        const char* path;
        float width, height;
    } images[] = {
        {"UI/png/free/vectorscope-icons/polar-level.png", 22.0f, 14.0f},
        {"UI/png/free/vectorscope-icons/polar-sample.png", 22.0f, 14.0f},
        {"UI/png/free/vectorscope-icons/lissajou.png", 22.0f, 14.0f},
        {"UI/png/free/handle.png", 20.0f, 20.0f},
        {"UI/png/free/power/power.png", 16.0f, 16.0f},
        {"UI/png/free/power/power-hover.png", 16.0f, 16.0f},
        {"UI/png/free/power/power-active.png", 16.0f, 16.0f},
    };
    for (const auto& image : images) {
        SCOPED_TRACE(image.path);
        const std::optional<Brisvel::Image> loaded = Brisvel::LoadImage(image.path);
        // Stops the test at the first image that fails to open, because the lines below
        // dereference the optional.
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->nominalWidth, image.width);
        EXPECT_EQ(loaded->nominalHeight, image.height);
        // The bitmaps are keyed by display scale. Both 1.0 and 2.0 are exact as floats, so looking
        // them up by value is reliable.
        EXPECT_EQ(loaded->bitmaps.count(1.0f), 1u);
        EXPECT_EQ(loaded->bitmaps.count(2.0f), 1u);
    }
}

}  // namespace
