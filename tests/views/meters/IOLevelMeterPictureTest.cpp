#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/PictureFolder.h"
#include "tests/views/meters/IOMeterTestSupport.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/core/Frame.h"
#include "views/meters/GlyphText.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

// The input meter and the readout panel through the frame: headless into a PNG, and in a real
// X11 window, which repaints on each update that brings new results and on none other.
namespace {

using DSP::Meter::Level::ChannelLevels;
using IOMeterTest::MeterRig;
using UI::Point;
using UI::Rect;
using UI::Native::HostWindowWindows;

constexpr uint32_t kRGB = 0xFFFFFFu;

ChannelLevels Reading(float rms, float peak, float held, bool clip)
{
    ChannelLevels r;
    r.rms = rms;
    r.heldRMS = rms;
    r.peak = peak;
    r.heldPeak = held;
    r.largestPeak = held;
    r.clip = clip;
    r.clipCount = clip ? 4 : 0;
    r.targetGain = 1.0f;
    return r;
}

// How many of the rectangle's pixels have a bright component: where a readout drew its text.
int BrightIn(const std::function<uint32_t(int, int)>& pixel, const Rect& rect)
{
    int bright = 0;
    for (int y = rect.y1; y <= rect.y2; ++y)
        for (int x = rect.x1; x <= rect.x2; ++x)
            bright += std::max({pixel(x, y) & 0xFFu, (pixel(x, y) >> 8) & 0xFFu, (pixel(x, y) >> 16) & 0xFFu}) > 0x80u
                          ? 1
                          : 0;
    return bright;
}

TEST(IOLevelMeterPicture, RMSAndPeakBarsClipLightAndReadoutsReachThePicture)
{
    MeterRig rig;
    Util::ConfigFile settings("SOFTWARE/QxTest/IOLevelMeterPicture");
    std::unique_ptr<HostWindowWindows> host =
        TestSupport::OpenPopupHostWindow(rig.canvas, settings, Rect(0, 239, 0, 119));
    UI::IOLevelMeter* const meter = rig.BuildIn(*host->GetFrame());
    ASSERT_TRUE(rig.loaded);
    rig.params.displayType.SetValue(2);
    rig.params.peakTarget.SetValue(-6.0f);
    meter->SetBoolProperty("Enable reference line", true);
    rig.Deliver({Reading(0.25f, 0.5f, 0.7f, false), Reading(0.35f, 0.9f, 1.0f, true)});
    host->RequestUpdate();
    Win::PumpMessages();

    const std::filesystem::path picture = TestSupport::PictureFolder() / "IOLevelMeter.png";
    EXPECT_EQ(host->WritePresentedImage(picture.string().c_str()), std::nullopt);
    const auto pixel = [&](int x, int y) { return TestSupport::PresentedPixel(*host, x, y) & kRGB; };
    // Left: RMS bar, the peak part above it, the hold mark; right clipped, its count beside.
    const int32_t rms = 111 - meter->LevelToPixel(0.25f);
    const int32_t peak = 111 - meter->LevelToPixel(0.5f);
    EXPECT_EQ(pixel(5, rms + 2), 0x00FF00u);
    EXPECT_EQ(pixel(5, (rms + peak) / 2) & 0xFF00FFu, 0u);
    EXPECT_GT((pixel(5, (rms + peak) / 2) >> 8) & 0xFFu, 0x40u);
    EXPECT_LT((pixel(5, (rms + peak) / 2) >> 8) & 0xFFu, 0xC0u);
    EXPECT_EQ(pixel(5, 5), 0x414346u);
    EXPECT_EQ(pixel(20, 7), 0xFF0000u);
    EXPECT_EQ(meter->GetClipTexts()[1]->GetText(), String("4"));
    // The readouts: hold and level of both channels, in the panel at (40, 0).
    for (const uint32_t index : {0u, 1u, 12u, 13u}) {
        SCOPED_TRACE(index);
        const Rect at = rig.panel->GetReadout(index)->GetBounds().Translated(Point(40, 0));
        EXPECT_GT(BrightIn(pixel, at), 5);
    }
    // Outside the loudness displays the loudness readout is empty.
    EXPECT_EQ(rig.panel->GetReadout(24)->GetText(), String(""));

    // Integrated loudness -20 LUFS with its range -26 to -18 as a bracket over the loudness bar.
    rig.params.displayType.SetValue(7);
    meter->SetTypedProperty(UI::IOLevelMeter::kLRABarTypeName, UI::IOLevelMeter::LRABarType::Bracket);
    ChannelLevels loud = Reading(0.1f, 0.3f, 0.3f, false);
    loud.integrated = 0.1f;
    loud.rangeLow = -26.0f;
    loud.rangeHigh = -18.0f;
    rig.Deliver({loud, loud});
    host->RequestUpdate();
    Win::PumpMessages();
    const std::filesystem::path loudness = TestSupport::PictureFolder() / "IOLevelMeterLoudness.png";
    EXPECT_EQ(host->WritePresentedImage(loudness.string().c_str()), std::nullopt);
    const int32_t level = 111 - meter->LevelToPixel(0.1f);
    EXPECT_EQ(pixel(10, level + 3), 0x00FF00u);
    EXPECT_EQ(pixel(10, 5), 0u);
    const int32_t high = meter->GetPositions(0).rangeHigh;
    ASSERT_GT(high, meter->GetPositions(0).bar);
    // The dotted line above the level: every even row, in the bracket's green.
    const int32_t dot = (high - 1) & ~1;
    ASSERT_GT(dot, meter->GetPositions(0).bar);
    EXPECT_EQ(pixel(13, 111 - dot), 0x00C800u);
    EXPECT_EQ(rig.panel->GetReadout(24)->GetText(), String("-20.0"));
    EXPECT_EQ(rig.panel->GetReadout(26)->GetText(), String("8.0"));
    EXPECT_EQ(rig.panel->GetReadout(12)->GetText(), String(""));
    host.reset();
    Win::PumpMessages();
}

TEST(X11IOLevelMeterWindow, EveryUpdateWithNewResultsRepaintsAndNoOtherDoes)
{
    if (Win::GetDisplayBackend() == nullptr)
        GTEST_SKIP() << "no X display";
    Win::ResetInputState();
    TestSupport::X11Parent parent;
    ASSERT_TRUE(parent.Open(300, 200));
    MeterRig rig;
    auto* frame = new UI::Frame(&rig.canvas, Point(0, 0), Rect(0, 239, 0, 119));
    std::unique_ptr<HostWindowWindows> host(static_cast<HostWindowWindows*>(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&rig.canvas, "Main", frame, nullptr)));
    frame->SetBackground(0xFF000000u, true);
    frame->SetPaintEnabled(true);
    UI::IOLevelMeter* const meter = rig.BuildIn(*frame);
    ASSERT_TRUE(rig.loaded);
    const X11Client::WindowId x = TestSupport::ShowInX11Parent(*host, parent, Rect(0, 239, 0, 119));
    ASSERT_NE(x, 0u);

    // A signal that rises by steps: each update's bar reaches the window.
    for (const float level : {0.1f, 0.3f, 0.6f, 0.9f}) {
        SCOPED_TRACE(level);
        rig.Deliver({Reading(level, level, level, false), Reading(level, level, level, false)});
        host->RequestUpdate();
        TestSupport::SettleX11(2);
        const int32_t top = 111 - meter->LevelToPixel(level);
        EXPECT_EQ(X11Client::PixelAt(x, 5, top + 1) & kRGB, 0x00FF00u);
        EXPECT_NE(X11Client::PixelAt(x, 5, top - 6) & kRGB, 0x00FF00u);
        EXPECT_GT(BrightIn([&](int px, int py) { return X11Client::PixelAt(x, px, py); },
                           rig.panel->GetReadout(0)->GetBounds().Translated(Point(40, 0))),
                  5);
    }
    // No new results: the meter asks for nothing.
    const uint32_t repaints = meter->GetUpdateRepaintCount();
    for (int k = 0; k < 3; ++k) {
        meter->UpdateLevels();
        EXPECT_TRUE(frame->GetDirtyRects().empty());
    }
    EXPECT_EQ(meter->GetUpdateRepaintCount(), repaints);
    host.reset();
    Win::PumpMessages();
}

}  // namespace
