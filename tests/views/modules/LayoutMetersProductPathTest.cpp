/*
 * Feeds sines to a running product instance and compares what two meter controls show with what
 * the sine must give. Both tests hand the instance's key-value roots to the canvas before a
 * control is bound, start a signal, and pump until the control itself reports the expected state,
 * so no check rests on timing. The first then reads where the tick stands, the second the curve's
 * loudest bin and the painted points.
 */
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/imager/PelluxAudioStreamer.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/spectrum/SpectrumMeterResult.h"
#include "tests/support/ProductInstance.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/support/ScratchFolder.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/ui/platform/LayoutPictureSupport.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/Box.h"
#include "views/imager/SingleValueMeter.h"
#include "views/modules/ModuleControlTypes.h"
#include "views/spectrum/SpectrumUI.h"

// The layout meters over the product's own streams: the phase meter's correlation and the
// spectrum analyser, reached by the key paths the product's layouts use.
namespace UI {
namespace {

using ModulesTest::ProductInstance;

TEST(LayoutMetersProductPath, ACorrelationTickFollowsThePhaseOfTheSignal)
{
    // Made as the imager page makes it, over the phase meter's own stream, and as a layout makes
    // it, by the stream's key path below the streamer; styled as the page styles it: the full
    // range, a tick, standing.
    for (const bool byKeyPath : {false, true}) {
        SCOPED_TRACE(byKeyPath ? "by key path" : "by the delegate");
        ProductInstance instance;
        TestSupport::FrameOnCanvas f;
        // Set before the meter exists, because the key path variant looks its stream up below
        // these roots.
        f.canvas.SetKeyValueRoot(instance.Roots());
        // Declared after the instance and the frame, so it is destroyed before either of them.
        Window root(&f.frame, nullptr, "Imager");
        auto* streamer = dynamic_cast<DSP::PelluxAudioStreamer*>(
            instance.GetPlugin().GetTransform()->GetDSPSet().FindElement("AudioStreamer"));
        ASSERT_NE(streamer, nullptr);
        auto* meter = new SingleValueMeter(&f.frame, &root, "Correlation Meter",
                                           byKeyPath ? nullptr : &streamer->GetPhaseMeter().GetCorrelation());
        if (byKeyPath)
            meter->SetStringProperty("Single Value Result Delegate", "meter.AudioStreamer.Phase.Correlation");
        // Over 101 rows this range gives 0.02 per row: 1 lies on row 0, 0 on row 50, -1 on row
        // 100. A value past 0.99 is within half a row of its end, which is why the bounds checks
        // below allow one row.
        meter->SetRangeProperty("Range", value_range<float>(-1.0f, 1.0f));
        meter->SetBoolProperty("Is Bar not Tick", false);
        meter->SetVerticalOrientation(true);
        meter->SetBounds(0, 0, 10, 101);
        // Checked before any audio runs: an unbound meter would otherwise show up only as a wait
        // that fails.
        ASSERT_EQ(meter->GetSubscriptionCount(), 1u) << "the product's correlation stream is bound";

        instance.Start(ProductInstance::Sine(440.0f, 1.0f));
        ASSERT_TRUE(instance.PumpUntil([&] { return meter->GetValue() > 0.99f; })) << meter->GetValue();
        EXPECT_LE(meter->GetValueFill()->GetBounds().y1, 1) << "in phase: the tick at the top";
        EXPECT_EQ(meter->GetValueFill()->GetHeight(), 3);

        // Started over the running signal, with the meter still near 1, so the wait below can end
        // only after the value has crossed the whole range.
        instance.Start(ProductInstance::Sine(440.0f, -1.0f));
        ASSERT_TRUE(instance.PumpUntil([&] { return meter->GetValue() < -0.99f; })) << meter->GetValue();
        EXPECT_GE(meter->GetValueFill()->GetBounds().y2, 99) << "antiphase: the tick at the bottom";
        EXPECT_EQ(meter->GetValueFill()->GetHeight(), 3);
        instance.Stop();
    }
}

TEST(LayoutMetersProductPath, ALayoutSpectrumShowsItsHighestColumnAtTheSinesBin)
{
    ProductInstance instance;
    TestSupport::FrameOnCanvas f;
    f.canvas.SetKeyValueRoot(instance.Roots());
    // The layout below names its control by type, so the type has to be registered before the
    // load.
    RegisterModuleControlTypes(f.canvas.GetWindowFactory());
    Window root(&f.frame, nullptr, "Root");
    root.SetBounds(0, 0, 400, 300);
    TestSupport::ScratchFolder folder;
    ASSERT_TRUE(TestSupport::LoadLayoutText(
        f.frame, root, folder, "UI/Layouts/Spectrum.layout",
        "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
        "<NewChild Name=\"Source Spectrum UI\" Type=\"Spectrum\" X=\"0\" Y=\"0\" Width=\"360\" Height=\"120\">\n"
        "<Property Name=\"Spectral Data Result Delegate\" Type=\"KeyPath\" "
        "Value=\"meter.Spectrum.Spectrum meter stream\" />\n"
        "<Property Name=\"Spectrum Type Controller\" Type=\"KeyPath\" Value=\"dsp.Spectrum.Spectrum Type\" />\n"
        "<Property Name=\"Spectrum Fill Behavior\" Type=\"Spectrum Fill Behavior\" Value=\"Never fill spectrum\" />\n"
        "</NewChild>\n</QxCanvasLayout-1>\n"));
    auto* spectrum = dynamic_cast<SpectrumUI*>(root.FindChild("Source Spectrum UI"));
    ASSERT_NE(spectrum, nullptr);
    // Nothing in this test binds the control by hand; the single subscription comes from the key
    // path in the layout.
    ASSERT_EQ(spectrum->GetSubscriptionCount(), 1u);
    EXPECT_EQ(spectrum->GetSampleRate(), ModulesTest::kRate) << "the stream's own rate";
    int processed = 0;
    Trackable counting;
    spectrum->GetResultsProcessedSignal().Connect(counting, [&] { ++processed; });

    instance.Start(ProductInstance::Sine(1000.0f, 1.0f));
    // The bin count is a divisor further down and must not be zero; the four results make sure
    // that the curve comes from the running signal.
    ASSERT_TRUE(instance.PumpUntil([&] { return processed >= 4 && spectrum->GetBinCount() > 0; }));
    // The extra turns after the stop take in results already under way, so the curve does not
    // change between the search for its peak and the paint.
    instance.Stop();
    instance.Pump(3);
    ASSERT_EQ(spectrum->GetMappedType(), 0) << "Linear";

    const std::vector<float>& curve = spectrum->GetCurveA();
    const auto loudest = static_cast<size_t>(std::max_element(curve.begin(), curve.end()) - curve.begin());
    // The bins share half the sample rate evenly, which holds for the Linear type asserted above.
    // At 48 kHz with 4097 bins, for example, a bin is about 5.86 Hz wide, 1000 Hz falls nearest
    // bin 171, and the tolerance is about 11.7 Hz.
    const double binHz = ModulesTest::kRate * 0.5 / spectrum->GetBinCount();
    EXPECT_NEAR(loudest * binHz, 1000.0, 2 * binHz);
    // The highest point of the drawn curve lies in the sine's column.
    TestSupport::RecordingDrawContext dc;
    spectrum->Paint(dc);
    const SpectrumUI::CurvePoints& points = spectrum->GetLinePoints();
    ASSERT_GT(points.count(), 10u);
    // Pixel rows count downwards, so the highest point has the smallest y. The 0.5 taken off below
    // turns the middle of a pixel into its column number.
    const auto top = static_cast<size_t>(std::min_element(points.y.begin(), points.y.end()) - points.y.begin());
    EXPECT_NEAR(points.x[top] - 0.5, spectrum->GetColumnOfBin()[loudest], 1.0);

    // Unbound, nothing arrives any more and the curves stay where they were.
    const std::vector<float> kept = curve;
    // The copy above is needed because curve refers to the control's own data, which would always
    // equal itself. The new sine has another frequency, so a result that still arrived would move
    // the peak; the pumping runs a fixed number of turns, as there is no event to wait for.
    spectrum->SetResultDelegates({});
    instance.Start(ProductInstance::Sine(5000.0f, 1.0f));
    instance.Pump(40);
    instance.Stop();
    EXPECT_EQ(spectrum->GetCurveA(), kept);
}

}  // namespace
}  // namespace UI
