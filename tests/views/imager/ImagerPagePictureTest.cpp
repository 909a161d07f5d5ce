/*
 * Runs the imager page on a processing product instance and checks the vectorscope's figure, the
 * correlation meter, the mode controls and the layout at display scale 2. StepUntil alternates the
 * instance's idle work with overlay ticks until the expected state is reached. The tests that play
 * a signal then stop the instance, tick once more and call Present before they read pixels. Both
 * clocks advance by a fixed step at each reading, so animation time does not follow real time.
 */
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ThreadRoles.h"
#include "controller/ParamTypes.h"
#include "flex/Button.h"
#include "flex/Pane.h"
#include "flex/PrimitiveLabel.h"
#include "plugin/HostParameters.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/views/imager/ImagerPageHost.h"
#include "ui/controls/Box.h"
#include "ui/core/FrameOverlays.h"
#include "ui/core/SmoothAnimationRenderer.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "views/imager/SingleValueMeter.h"
#include "views/imager/SmoothVectorscope.h"
#include "ui/platform/LumavaneFallbackImpl.h"

// The imager page over a running instance of the product: the animation service steps the
// vectorscope through the frame's renderer while the instance processes, and the picture goes
// through the frame into the presented image.
namespace {

using Calculator = DSP::SmoothVectorscopeCalculator;
using UI::ZyImagerModuleView;

// Adds to the page host an overlay platform that the test ticks by hand, so the vectorscope
// animates only when a test asks for it.
class PagePicture : public ImagerTest::PageHost {
protected:
    PagePicture()
    {
        memory_ = dynamic_cast<UI::MemoryDrawContext*>(host_->GetDrawContext());
        EXPECT_NE(memory_, nullptr);
        overlays_ = std::make_unique<UI::Native::LumavaneFallbackImpl>(60.0f, *memory_, *host_);
        // Each reading moves time on by one frame at the 60 Hz given above, so 60 readings make
        // one second.
        overlays_->SetClock([this] { return seconds_ += 1.0 / 60.0; });
        frame().GetOverlays().SetOverlayPlatform(overlays_.get());
        frame().GetOverlays().GetRenderer().SetClock([this] { return nanoseconds_ += 1000; });
        Present();
    }
    ~PagePicture() override
    {
        // Processing stops first, then the frame lets go of the raw overlay pointer, and only then
        // is the overlay destroyed. Stop is called again by the base destructor, and also after a
        // test that never started the instance.
        instance_.Stop();
        frame().GetOverlays().SetOverlayPlatform(nullptr);
        overlays_.reset();
    }

    UI::SmoothVectorscope& Scope() const { return *page_->GetImpl().vectorscopeView->GetWindow(); }
    // Pumps the instance's idle work, one animation step at each round, until `done` holds.
    bool StepUntil(const std::function<bool()>& done)
    {
        // The result is PumpUntil's, and callers assert it. Without the tick passed in here the
        // animation would stand still while the instance works.
        return instance_.PumpUntil(done, [this] { overlays_->Tick(); });
    }
    // The visible cells (brighter than the fade's end) of the diamond's centre column and row.
    std::pair<int, int> CentreLines() const
    {
        const Calculator& calculator = Scope().GetCalculator(0);
        const int h = calculator.GetGridHeight();
        // Integer division decides the centre: a height of 200 gives column 200 and row 99, a
        // height of 201 gives column 200 and row 100. For an even height the row is thus the
        // lower-numbered of the two middle ones.
        const int column = 2 * (h / 2);
        const int middle = h - h / 2 - 1;
        int inColumn = 0, inRow = 0;
        for (int row = 0; row < h; ++row) {
            const float* cells = calculator.GetGridRow(row);
            for (int c = 0; c < calculator.GetGridWidth(); ++c) {
                if (UI::SmoothVectorscope::DotAlpha(cells[c]) == 0)
                    continue;
                // The cell where both lines cross counts in both totals, so a purely vertical
                // figure can still give a row count above zero.
                inColumn += c == column ? 1 : 0;
                inRow += row == middle ? 1 : 0;
            }
        }
        return {inColumn, inRow};
    }
    // The presented pixel of a picture cell: the page's left area starts at the origin.
    uint32_t CellPixel(int column, int row) const
    {
        // One cell is taken as one presented pixel, which holds only at display scale 1; the scale
        // 2 test works out its own coordinates. The origin is cut to a whole pixel before the
        // cell's offset is added.
        const Brisvel::View::Rect& view = page_->GetImpl().vectorscopeView->GetFrame();
        return Presented(static_cast<int32_t>(view.x + Scope().GetPictureX()) + column,
                         static_cast<int32_t>(view.y + Scope().GetPictureY()) + row);
    }

    UI::MemoryDrawContext* memory_ = nullptr;
    std::unique_ptr<UI::Native::LumavaneFallbackImpl> overlays_;
    double seconds_ = 0.0;
    uint64_t nanoseconds_ = 0;
};

// For the figure's colour, blue D8 is 216 and red 1B is 27, and 216 > 67 holds. For the page, 1A
// is 26 and 13 is 19, and 26 > 59 does not. Green is not looked at.
bool Bluish(uint32_t pixel)
{
    // 1BAED8 over the page's 13161A: blue well above red.
    return (pixel & 0xFF) > ((pixel >> 16) & 0xFF) + 40;
}

TEST_F(PagePicture, ASignalDrawsItsFigureAndTheCorrelationTickFollowsIt)
{
    ZyImagerModuleView::Impl& m = page_->GetImpl();
    // Value 0 is the Lissajous mode, as the label check further down confirms.
    m.modeParam->SetValue(0);
    const int h = Scope().GetCalculator(0).GetGridHeight();
    const UI::SingleValueMeter& correlation = *m.correlationMeterView->GetWindow();

    // Mono: the vertical centre line, and the tick at the top.
    instance_.Start(ModulesTest::ProductInstance::Sine(440.0f, 1.0f));
    // The meter is awaited along with the figure, since the two need not settle in the same step.
    // The row limit is 5 and not 0 because of the crossing cell and its neighbours.
    ASSERT_TRUE(StepUntil([&] {
        const auto [column, row] = CentreLines();
        return column > h / 2 && row < 5 && correlation.GetValue() > 0.99f;
    }));
    // Stopped before the last tick and Present, so that the saved picture and the sampled pixels
    // show the same settled state.
    instance_.Stop();
    overlays_->Tick();
    Present();
    Write("imager-page-mono.png");
    const int centre = 2 * (h / 2);
    // Every tenth row is sampled, leaving out the ends. A height of 200 would give rows 10 to 180,
    // 18 samples, of which 10 must be lit, so gaps in the line are tolerated.
    int shown = 0;
    for (int row = 10; row < h - 10; row += 10)
        shown += Bluish(CellPixel(centre, row)) ? 1 : 0;
    EXPECT_GE(shown, 10) << "the line through the frame into the presented image";
    // A point well off the line must stay dark, or a picture filled all over would pass as well.
    EXPECT_FALSE(Bluish(CellPixel(centre - 60, h / 2 - 20)));
    EXPECT_LE(correlation.GetValueFill()->GetBounds().y1, 1);
    // The mode label and the balance line of the Lissajous picture.
    EXPECT_EQ(m.modeLabel->GetText(), String("Lissajous"));
    EXPECT_TRUE(m.balanceLine->GetBackingWindow()->IsVisible());

    // The right channel negated: the horizontal line, and the tick at the bottom.
    instance_.Start(ModulesTest::ProductInstance::Sine(440.0f, -1.0f));
    // The scope still holds the vertical line from the first half, so this waits until that has
    // faded to fewer than 5 cells as well as for the new line to appear.
    ASSERT_TRUE(StepUntil([&] {
        const auto [column, row] = CentreLines();
        return row > h / 2 && column < 5 && correlation.GetValue() < -0.99f;
    }));
    instance_.Stop();
    overlays_->Tick();
    Present();
    Write("imager-page-antiphase.png");
    const int middle = h - h / 2 - 1;
    shown = 0;
    // From 100 left to 100 right in steps of 10 makes 21 samples, of which 15 must be lit.
    for (int column = centre - 100; column <= centre + 100; column += 10)
        shown += Bluish(CellPixel(column, middle)) ? 1 : 0;
    EXPECT_GE(shown, 15);
    EXPECT_GE(correlation.GetValueFill()->GetBounds().y2, correlation.GetHeight() - 2);
}

TEST_F(PagePicture, TheHostsModeMovesTheButtonsAndTheLabel)
{
    ZyImagerModuleView::Impl& m = page_->GetImpl();
    Plugin& plugin = instance_.GetPlugin();
    // Built only to learn the parameter's index, which is its position in this list. Looking it up
    // by name keeps the test valid when parameters are added or reordered.
    const HostParameters params(*plugin.GetTransform(), nullptr);
    const auto& records = params.GetElementParams();
    const auto found = std::find_if(records.begin(), records.end(), [](const auto& record) {
        return record.elementName == String("Stereo Imager") && record.paramName == String("SmoothVectorscope Mode");
    });
    // Must come before the subtraction, which for a missing record would give an index one past
    // the last parameter.
    ASSERT_NE(found, records.end());
    const auto index = static_cast<uint32_t>(found - records.begin());
    struct Case {
        float value;
        const char* label;
        Brisvel::Button* on;
    };
    // Neighbouring cases differ in value, so from the second case on the label and buttons have to
    // change to pass.
    const Case cases[] = {
        {2.0f, "Polar Level", m.polarLevelButton.get()},
        {0.0f, "Lissajous", m.lissajousButton.get()},
        {1.0f, "Polar Sample", m.polarSampleButton.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HostProtocol::ParameterValueBlock block{index, c.value};
        ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic,
                                        HostProtocol::ToNumber(HostProtocol::Selector::SetFullParameterValue),
                                        Util::kUIThread, &plugin, &block),
                  0);
        // The change reaches the page through the instance's idle work, so the label and buttons
        // are read only after pumping.
        instance_.Pump(3);
        EXPECT_EQ(m.modeLabel->GetText(), String(c.label));
        // Checks all three buttons each time: the chosen one must be active and the other two must
        // not be.
        for (Brisvel::Button* button : {m.polarLevelButton.get(), m.lissajousButton.get(), m.polarSampleButton.get()})
            EXPECT_EQ(button->GetPrimitive()->GetState() == Brisvel::Primitive::Button::Active, button == c.on);
    }
    Present();
    Write("imager-page-controls.png");
}

TEST_F(PagePicture, AtDisplayScale2TheLayoutStaysInPointsWithTwiceThePixels)
{
    const ZyImagerModuleView::Impl& m = page_->GetImpl();
    const Brisvel::View::Rect before = m.vectorscopeView->GetFrame();
    // The host keeps the editor's size in points: twice the device pixels.
    static_cast<UI::Native::HostWindowWindows&>(*host_).SetDisplayScale(2.0f);
    // Twice 630 x 300 in device pixels, so at scale 2 the page keeps its size in points and its
    // layout should not move.
    host_->SetBounds(0, 0, 1260, 600);
    Win::PumpMessages();
    for (int k = 0; k < 3; ++k)
        Present();
    // Value 2 is the Polar Level mode, whose ray lengths the wait below reads in place of grid
    // cells.
    m.modeParam->SetValue(2);
    instance_.Start(ModulesTest::ProductInstance::Sine(440.0f, 1.0f));
    ASSERT_TRUE(StepUntil([&] { return Scope().GetCalculator(0).GetRayLengths()[254] > 0.5f; }));
    instance_.Stop();
    overlays_->Tick();
    Present();
    Write("imager-page-scale2.png");
    const Brisvel::View::Rect after = m.vectorscopeView->GetFrame();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    EXPECT_EQ(Scope().GetPictureSize(), 417.0f);
    const UI::Frame::OverlayRecord* record = frame().GetOverlays().FindOverlayRecord(&Scope());
    ASSERT_NE(record, nullptr);
    const std::shared_ptr<UI::Native::DIBSection> section = record->animationContext.GetDIBSection();
    ASSERT_NE(section, nullptr);
    // The overlay's own bitmap is in device pixels: 842 x 458 is twice 421 x 229, while the
    // picture size checked above stays in points.
    EXPECT_EQ(section->width, 842);
    EXPECT_EQ(section->height, 458);
    // The ray straight up, drawn at twice the pixels: the presented image is in device pixels.
    const auto x = static_cast<int32_t>(2.0f * (before.x + 210.5f));
    // The x above uses 210.5, half of the 421 points of width. The base lies 229 - 10.25 = 218.75
    // points below the view's top, which doubles to 437.5 device pixels.
    const auto base = static_cast<int32_t>(2.0f * (before.y + 229.0f - 10.25f));
    // Forty device pixels above the base are 20 points up the ray.
    EXPECT_TRUE(Bluish(Presented(x, base - 40)));
}

}  // namespace
