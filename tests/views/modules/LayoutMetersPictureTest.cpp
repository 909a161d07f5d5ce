#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/imager/PelluxAudioStreamer.h"
#include "dsp/meter/PhaseMeterResults.h"
#include "dsp/spectrum/SpectrumMeterResult.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/ProductInstance.h"
#include "tests/support/ScratchFolder.h"
#include "tests/views/meters/MeterTestSupport.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/LayoutPictureSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/MagScale.h"
#include "ui/core/Frame.h"
#include "views/imager/SingleValueMeter.h"
#include "views/meters/ThresholdMeter.h"
#include "views/modules/ModuleControlTypes.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"
#include "views/spectrum/SpectrumUI.h"

// The layout meters drawn through the frame: headless into a PNG, and in a real X11 window over
// the product's own streams.
namespace UI {
namespace {

using DSP::Meter::SingleValueResult;
using DSP::Meter::SpectrumMeter::SpectrumMeterResult;
using Native::HostWindowWindows;

// A spectrum and a single-value meter side by side, as a module's layout places them.
const char* const kLayout =
    "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
    "<NewChild Name=\"Spectrum\" Type=\"Spectrum\" X=\"0\" Y=\"0\" Width=\"300\" Height=\"100\">\n"
    "<Property Name=\"Linear Color\" Type=\"Color\" Value=\"FFFFFF\" />\n"
    "<Property Name=\"Spectrum Fill Behavior\" Type=\"Spectrum Fill Behavior\" Value=\"Always fill spectrum\" />\n"
    "<Property Name=\"Draw Band Fill Solid\" Type=\"Bool\" Value=\"true\" />\n"
    "</NewChild>\n"
    "<NewChild Name=\"Width Meter\" Type=\"Single Value Meter\" X=\"310\" Y=\"0\" Width=\"12\" Height=\"100\">\n"
    "<Property Name=\"Range\" Type=\"Float Range\" Value=\"-1, 1\" />\n"
    "<Property Name=\"Tick Color\" Type=\"Color\" Value=\"00FF00\" />\n"
    "<Property Name=\"Track Color\" Type=\"Color\" Value=\"202020\" />\n"
    "</NewChild>\n</QxCanvasLayout-1>\n";

// The root every layout loads into; black behind the meters.
struct Scene {
    explicit Scene(Frame* frame) : root(new Window(frame, nullptr, "Root"))
    {
        root->SetBounds(0, 0, 400, 150);
        frame->SetRootWindow(root);
    }
    bool Load(Frame& frame, const TestSupport::ScratchFolder& folder)
    {
        if (!TestSupport::LoadLayoutText(frame, *root, folder, "UI/Layouts/Meters.layout", kLayout))
            return false;
        spectrum = dynamic_cast<SpectrumUI*>(root->FindChild("Spectrum"));
        meter = dynamic_cast<SingleValueMeter*>(root->FindChild("Width Meter"));
        return spectrum != nullptr && meter != nullptr;
    }
    Window* root;
    SpectrumUI* spectrum = nullptr;
    SingleValueMeter* meter = nullptr;
};

TEST(LayoutMetersPicture, TheSpectrumAndTheMetersDrawWhatTheyAreGiven)
{
    Canvas canvas("UI/Layouts");
    RegisterModuleControlTypes(canvas.GetWindowFactory());
    Util::ConfigFile settings("SOFTWARE/QxTest/LayoutMetersPicture");
    std::unique_ptr<HostWindowWindows> host =
        TestSupport::OpenPopupHostWindow(canvas, settings, Rect(0, 399, 0, 149), 1, 0xFF000000u);
    Scene scene(host->GetFrame());
    TestSupport::ScratchFolder folder;
    ASSERT_TRUE(scene.Load(*host->GetFrame(), folder));
    auto* threshold = new ThresholdMeter(host->GetFrame(), scene.root, "Gate Meter", nullptr, nullptr, nullptr, false);
    threshold->SetPosition(340, 0);

    MeterUITest::FakeProvider<SpectrumMeterResult> spectra("Spectrum meter stream");
    MeterUITest::FakeProvider<SingleValueResult> values("Correlation");
    MeterUITest::FakeProvider<SingleValueResult> levels("Level");
    scene.spectrum->SetResultDelegate(&spectra, String(SpectrumUI::kResultName));
    scene.meter->SetResultDelegate(&values, String(SingleValueMeter::kResultName));
    threshold->SetResultDelegate(&levels, String("Level"));

    // One peak at 1 kHz over a -100 dB floor (at 48 kHz, 4097 bins).
    SpectrumMeterResult spectrum;
    spectrum.uBands = 4097;
    spectrum.uFFTSize = 8192;
    spectrum.fMidResults.assign(4097, 1e-5f);
    const size_t peak = static_cast<size_t>(std::lround(1000.0 / (24000.0 / 4097.0)));
    for (size_t k = peak - 3; k <= peak + 3; ++k)
        spectrum.fMidResults[k] = 0.5f;
    spectra.Deliver({&spectrum});
    SingleValueResult half;
    half.value = 0.5f;
    values.Deliver({&half});
    // The level stream names itself: the threshold meter sorts results by their stream.
    MeterUITest::NamedStream levelStream("Level");
    SingleValueResult level;
    level.value = 1.0f;
    level.source = &levelStream;
    levels.Deliver({&level});

    host->RequestUpdate();
    Win::PumpMessages();
    const std::filesystem::path picture = TestSupport::PictureFolder() / "LayoutMeters.png";
    EXPECT_EQ(host->WritePresentedImage(picture.string().c_str()), std::nullopt);

    const auto rgb = [&](int32_t x, int32_t y) { return TestSupport::PresentedPixel(*host, x, y) & 0xFFFFFFu; };
    // The spectrum: solid white under the peak's column down to the bottom, black above the floor
    // elsewhere, and the floor (-100 dB of -120 .. 0 over 100 rows) near the bottom.
    const int column = scene.spectrum->GetColumnOfBin()[peak];
    const int peakRow =
        static_cast<int>(scene.spectrum->GetMagScale().DecibelsToPixel(AmplitudeToDecibels(0.5), false));
    EXPECT_EQ(rgb(column, peakRow + 10), 0xFFFFFFu);
    EXPECT_EQ(rgb(column, 95), 0xFFFFFFu);
    EXPECT_EQ(rgb(column, peakRow - 4), 0u);
    EXPECT_EQ(rgb(column - 40, 50), 0u);
    EXPECT_EQ(rgb(column - 40, 97), 0xFFFFFFu) << "under the -100 dB floor";
    // The meter: a green bar from the middle (0) up to 0.5, the track beside and under it.
    EXPECT_EQ(rgb(316, 40), 0x00FF00u);
    EXPECT_EQ(rgb(316, 20), 0x202020u) << "above the value";
    EXPECT_EQ(rgb(316, 70), 0x202020u) << "below the start";
    EXPECT_EQ(rgb(310, 40), 0x202020u) << "the border is the track's";
    EXPECT_EQ(rgb(316, 50), 0xFFFFFFu) << "the centre line";
    // The threshold meter: full level lights the whole left bar in the level colour over black.
    const uint32_t lit = rgb(343, 100);
    EXPECT_NEAR(static_cast<int>(lit & 0xFF), 0x59, 2) << "level colour at its own alpha";
    host.reset();
    Win::PumpMessages();
}

TEST(X11LayoutMeters, TheMetersMoveWithTheSignalAndTheSpectrumSettlesAfterIt)
{
    if (Win::GetDisplayBackend() == nullptr)
        GTEST_SKIP() << "no X display";
    Win::ResetInputState();
    ModulesTest::ProductInstance instance;
    TestSupport::X11Parent parent;
    ASSERT_TRUE(parent.Open(500, 200));
    Canvas canvas("UI/Layouts");
    canvas.SetKeyValueRoot(instance.Roots());
    RegisterModuleControlTypes(canvas.GetWindowFactory());
    auto* frame = new Frame(&canvas, Point(0, 0), Rect(0, 399, 0, 149));
    std::unique_ptr<HostWindowWindows> host(static_cast<HostWindowWindows*>(
        Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Main", frame, nullptr)));
    frame->SetBackground(0xFF000000u, true);
    frame->SetPaintEnabled(true);
    Scene scene(frame);
    TestSupport::ScratchFolder folder;
    ASSERT_TRUE(scene.Load(*frame, folder));
    scene.spectrum->SetStringProperty("Spectral Data Result Delegate", "meter.Spectrum.Spectrum meter stream");
    ASSERT_EQ(scene.spectrum->GetSubscriptionCount(), 1u);
    auto* streamer = dynamic_cast<DSP::PelluxAudioStreamer*>(
        instance.GetPlugin().GetTransform()->GetDSPSet().FindElement("AudioStreamer"));
    ASSERT_NE(streamer, nullptr);
    scene.meter->SetResultDelegate(&streamer->GetPhaseMeter().GetCorrelation(), String(SingleValueMeter::kResultName));
    const X11Client::WindowId x = TestSupport::ShowInX11Parent(*host, parent, Rect(0, 399, 0, 149));
    ASSERT_NE(x, 0u);

    // The spectrum's 300 x 100 pixels as the server shows them, read in one request.
    const auto spectrumPixels = [&] {
        const std::vector<uint32_t> window = X11Client::Capture(x, 400, 150);
        std::vector<uint32_t> pixels;
        if (window.size() != 400u * 150u)
            return pixels;
        for (size_t py = 0; py < 100; ++py)
            pixels.insert(pixels.end(), window.begin() + static_cast<std::ptrdiff_t>(py * 400),
                          window.begin() + static_cast<std::ptrdiff_t>(py * 400 + 300));
        return pixels;
    };
    const std::vector<uint32_t> before = spectrumPixels();
    EXPECT_EQ(X11Client::PixelAt(x, 316, 10), 0x202020u) << "no correlation yet: the top is track";

    // A 1 kHz sine in both channels: the spectrum shows it, the correlation goes to the top.
    int processed = 0;
    Trackable counting;
    scene.spectrum->GetResultsProcessedSignal().Connect(counting, [&] { ++processed; });
    instance.Start(ModulesTest::ProductInstance::Sine(1000.0f, 1.0f));
    ASSERT_TRUE(instance.PumpUntil([&] { return scene.meter->GetValue() > 0.99f && processed >= 4; },
                                   [] { TestSupport::SettleX11(); }));
    const uint32_t bins = scene.spectrum->GetBinCount();
    ASSERT_GT(bins, 0u);
    ASSERT_EQ(scene.spectrum->GetColumnOfBin().size(), bins);
    TestSupport::SettleX11(2);
    const std::vector<uint32_t> playing = spectrumPixels();
    EXPECT_NE(playing, before) << "the spectrum moved";
    EXPECT_EQ(X11Client::PixelAt(x, 316, 1), 0x00FF00u) << "the correlation tick at the top";
    const int column = scene.spectrum->GetColumnOfBin()[static_cast<size_t>(std::lround(1000.0 / (24000.0 / bins)))];
    EXPECT_EQ(X11Client::PixelAt(x, column, 95), 0xFFFFFFu) << "the sine's column is filled";

    // Silence: the spectrum falls back and then stays as it is. The picture counts as settled once
    // it has not changed over 40 turns of the UI's clock and 8 spectrum results: on a loaded
    // machine the processing thread may deliver nothing for many turns, and a picture that merely
    // waits for its next result must not pass for a settled one. Only a result repaints the
    // spectrum, painted and shown before the pump that took it returns, so the picture is read
    // after each result; a turn without one costs no round trip to the server.
    instance.Start([](int64_t) { return std::make_pair(0.0f, 0.0f); });
    std::vector<uint32_t> last = spectrumPixels();
    int turns = 0;
    int since = processed;
    int read = processed;
    ASSERT_TRUE(instance.PumpUntil([&] { return turns >= 40 && processed >= since + 8; },
                                   [&] {
                                       ++turns;
                                       if (processed == read)
                                           return;
                                       read = processed;
                                       TestSupport::SettleX11();
                                       std::vector<uint32_t> now = spectrumPixels();
                                       if (now != last) {
                                           turns = 0;
                                           since = processed;
                                           last = std::move(now);
                                       }
                                   }));
    TestSupport::SettleX11();
    EXPECT_EQ(spectrumPixels(), last);
    EXPECT_NE(last, playing);
    EXPECT_NE(X11Client::PixelAt(x, column, 95), 0xFFFFFFu) << "the last repaint cleared the sine";
    instance.Stop();
    host.reset();
    Win::PumpMessages();
}

}  // namespace
}  // namespace UI
