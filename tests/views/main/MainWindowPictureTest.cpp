#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "flex/Button.h"
#include "flex/PrimitiveLabel.h"
#include "flex/Slider.h"
#include "tests/support/PictureFolder.h"
#include "tests/views/main/ProductWindowScene.h"
#include "ui/core/FrameOverlays.h"
#include "ui/core/SmoothAnimationRenderer.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "views/imager/SmoothVectorscope.h"
#include "views/imager/ZyImagerModuleView.h"
#include "ui/platform/LumavaneFallbackImpl.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/PluginShell.h"

namespace {

using UI::ZyImagerModuleView;

// The product's editor painted through its frame, overlays composed in software as the host's
// service composes them, at display scale 1 and 2.
class MainWindowPicture : public ::testing::TestWithParam<float>, protected MainTest::ProductWindowScene {
protected:
    void OpenWithOverlays()
    {
        Open(GetParam());
        auto* memory = dynamic_cast<UI::MemoryDrawContext*>(Host().GetDrawContext());
        ASSERT_NE(memory, nullptr);
        overlays_ = std::make_unique<UI::Native::LumavaneFallbackImpl>(60.0f, *memory, Host());
        overlays_->SetClock([this] { return seconds_ += 1.0 / 60.0; });
        window_->GetDSPFrame()->GetOverlays().SetOverlayPlatform(overlays_.get());
        window_->GetDSPFrame()->GetOverlays().GetRenderer().SetClock([this] { return nanoseconds_ += 1000; });
        Step();
    }
    void TearDown() override
    {
        StopSignal();
        if (window_)
            window_->GetDSPFrame()->GetOverlays().SetOverlayPlatform(nullptr);
        overlays_.reset();
    }
    void Step()
    {
        window_->Update();
        Present();
        overlays_->Tick();
        Present();
    }
    void Write(const char* name)
    {
        const std::string file = GetParam() == 1.0f ? std::string(name) + ".png" : std::string(name) + "@2x.png";
        const std::filesystem::path png = TestSupport::PictureFolder() / file;
        ASSERT_EQ(Host().WritePresentedImage(String(png.string())), std::nullopt);
        std::cout << "picture: " << png.string() << "\n";
    }
    ZyImagerModuleView::Impl& Page() const { return window_->GetImagerView()->GetImpl(); }
    UI::SmoothVectorscope& Scope() const { return *Page().vectorscopeView->GetWindow(); }
    // The vectorscope's area, in the editor's points, clear of the side labels beside its corners
    // and of the balance meter's row under the picture.
    Brisvel::View::Rect Picture() const
    {
        const Brisvel::View::Rect view = InEditor(*Page().vectorscopeView);
        const Brisvel::View::Rect balance = InEditor(*Page().balanceRow);
        return {view.x + 12.0f, view.y, view.width - 24.0f, std::min(view.height, balance.y - view.y)};
    }
    // Counts the presented pixels of the rectangle (in points, every device pixel) that pass.
    int Count(const Brisvel::View::Rect& rect, const std::function<bool(uint32_t)>& pass) const
    {
        const UI::Point from = Pixels(rect.x, rect.y);
        const UI::Point to = Pixels(rect.x + rect.width, rect.y + rect.height);
        int count = 0;
        for (int32_t y = from.y; y < to.y; ++y)
            for (int32_t x = from.x; x < to.x; ++x)
                count += pass(TestSupport::PresentedPixel(Host(), x, y)) ? 1 : 0;
        return count;
    }

    std::unique_ptr<UI::Native::LumavaneFallbackImpl> overlays_;
    double seconds_ = 0.0;
    uint64_t nanoseconds_ = 0;
};

constexpr uint32_t kHeader = 0xFF313A42u;
constexpr uint32_t kPage = 0xFF13161Au;
constexpr uint32_t kGuide = 0xFF313A42u;
constexpr uint32_t kDots = 0xFF1BAED8u;
constexpr uint32_t kVersion = 0xFFA5ACB2u;

bool Bluish(uint32_t pixel)
{
    // 1BAED8 over the page's 13161A, whatever the dot's strength: blue well above red.
    return (pixel & 0xFF) > ((pixel >> 16) & 0xFF) + 40;
}

// Near the colour: every component within the tolerance.
bool Near(uint32_t pixel, uint32_t colour, int tolerance)
{
    for (const int shift : {0, 8, 16}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((colour >> shift) & 0xFF);
        if (a - b > tolerance || b - a > tolerance)
            return false;
    }
    return true;
}

// Each component within the two colours' (with a step of rounding): a blend of the two.
bool Between(uint32_t pixel, uint32_t low, uint32_t high)
{
    for (const int shift : {0, 8, 16}) {
        const int c = static_cast<int>((pixel >> shift) & 0xFF);
        if (c + 2 < static_cast<int>((low >> shift) & 0xFF) || c > static_cast<int>((high >> shift) & 0xFF) + 2)
            return false;
    }
    return true;
}

TEST_P(MainWindowPicture, TheHeaderTheButtonsAndThePageStandWhereTheProductPutsThem)
{
    OpenWithOverlays();
    const float scale = GetParam();
    const UI::Native::DIBSection* image = Host().GetPresentedImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, static_cast<int32_t>(720 * scale));
    EXPECT_EQ(image->height, static_cast<int32_t>(370 * scale));
    Write("main-window");

    Brisvel::PluginShell& shell = *window_->GetShell();
    const Brisvel::View::Rect header = InEditor(*shell.GetHeaderPane());
    const Brisvel::View::Rect slot = InEditor(*shell.GetHeaderContentView());
    EXPECT_EQ(header.height, 50.0f) << "as tall as the badge the version toggle covers";
    const auto bypass = HeaderButton("Bypass");
    const auto explore = HeaderButton("Explore Pellux");
    ASSERT_NE(bypass, nullptr);
    ASSERT_NE(explore, nullptr);
    const struct {
        const char* what;
        Brisvel::View::Rect rect;
        Brisvel::View::Rect expected;
    } placed[] = {
        {"Bypass, 10 from the right and from top and bottom",
         InEditor(*bypass),
         {slot.x + slot.width - 10.0f - 80.0f, 10.0f, 80.0f, header.height - 20.0f}},
        {"Explore, 100 from the right",
         InEditor(*explore),
         {slot.x + slot.width - 100.0f - 125.0f, 10.0f, 125.0f, header.height - 20.0f}},
        {"the version toggle over the badge", InEditor(*window_->GetVersionToggle()), {0.0f, 0.0f, 50.0f, 50.0f}},
    };
    for (const auto& p : placed) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(p.rect.x, p.expected.x);
        EXPECT_EQ(p.rect.y, p.expected.y);
        EXPECT_EQ(p.rect.width, p.expected.width);
        EXPECT_EQ(p.rect.height, p.expected.height);
    }

    // The header strip's colour where nothing stands, and the buttons' faces over it.
    for (const float x : {slot.x + 10.0f, InEditor(*explore).x - 20.0f, InEditor(*bypass).x - 5.0f})
        EXPECT_EQ(At(x, 5.0f), kHeader) << x;
    EXPECT_EQ(At(slot.x + slot.width - 5.0f, header.height / 2.0f), kHeader) << "right of Bypass";
    for (const auto& button : {bypass, explore}) {
        const Brisvel::View::Rect face = InEditor(*button);
        EXPECT_NE(At(face.x + 12.0f, face.y + 4.0f), kHeader) << "the button's face";
    }
    // No version text in a new window.
    const Brisvel::View::Rect version = InEditor(*window_->GetVersionLabel());
    EXPECT_EQ(version.x, slot.x + 60.0f);
    EXPECT_EQ(version.y, 33.0f);
    EXPECT_EQ(Count(version, [](uint32_t pixel) { return Near(pixel, kVersion, 40); }), 0);

    // The imager page: mode buttons at its top left, sliders and the power button in its right
    // column.
    const Brisvel::View::Rect page = InEditor(*window_->GetImagerView());
    EXPECT_EQ(page.y, header.height);
    const Brisvel::View::Rect modes = InEditor(*Page().modeButtonRow);
    EXPECT_EQ(modes.x, page.x + 15.0f);
    EXPECT_EQ(modes.y, page.y + 10.0f);
    const float column = page.x + page.width - ZyImagerModuleView::kRightColumnWidth;
    for (const Brisvel::View* view : {static_cast<const Brisvel::View*>(Page().widthSlider.get()),
                                      static_cast<const Brisvel::View*>(Page().delaySlider.get()),
                                      static_cast<const Brisvel::View*>(Page().stereoizerPowerButton.get())}) {
        const Brisvel::View::Rect rect = InEditor(*view);
        EXPECT_GE(rect.x, column);
        EXPECT_LE(rect.x + rect.width, page.x + page.width);
    }
    EXPECT_GT(Count(modes, [](uint32_t pixel) { return pixel != kPage; }), 400 * static_cast<int>(scale * scale))
        << "the mode buttons' frames and icons";
}

TEST_P(MainWindowPicture, TheBadgeShowsTheVersionTextAndHidesItAgain)
{
    OpenWithOverlays();
    const Brisvel::View::Rect version = InEditor(*window_->GetVersionLabel());
    const auto near = [](uint32_t pixel) { return Near(pixel, kVersion, 40); };
    Click(25.0f, 25.0f);
    Step();
    Write("main-window-version");
    EXPECT_GT(Count(version, near), 4 * static_cast<int>(GetParam())) << "the text in A5ACB2";
    Click(25.0f, 25.0f);
    Step();
    EXPECT_EQ(Count(version, near), 0);
}

TEST_P(MainWindowPicture, TheVectorscopeShowsDotsOnlyWithASignal)
{
    OpenWithOverlays();
    const Brisvel::View::Rect picture = Picture();
    // Without a signal: the guide frame in 313A42 over the page, and no dot.
    Step();
    EXPECT_EQ(Count(picture, Bluish), 0);
    EXPECT_GT(Count(picture, [](uint32_t pixel) { return Near(pixel, kGuide, 12); }), 200) << "the guide";
    EXPECT_EQ(Count(picture, [](uint32_t pixel) { return !Between(pixel, kPage, kGuide); }), 0)
        << "nothing but the page, the guide and their blend";

    // A stereo signal: the left channel louder than the right.
    StartSignal(Sine(440.0f, 0.4f));
    ASSERT_TRUE(PumpUntil([&] { return Count(picture, Bluish) > 50; }, [this] { Step(); }));
    StopSignal();
    Step();
    Write("main-window-signal");
    EXPECT_GT(Count(picture, [](uint32_t pixel) { return Near(pixel, kDots, 12); }), 10) << "dots in 1BAED8";
}

TEST_P(MainWindowPicture, EitherBypassDimsThePageAndItComesBackWhenBothAreOff)
{
    OpenWithOverlays();
    const Brisvel::View::Rect page = InEditor(*window_->GetImagerView());
    auto mean = [&] {
        Step();
        double sum = 0.0;
        int count = 0;
        Count(page, [&](uint32_t pixel) {
            sum += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
            ++count;
            return false;
        });
        return count > 0 ? sum / (3.0 * count) : 0.0;
    };
    Controller::BoolParam* global = plugin_.Global<Controller::BoolParam>("Global Bypass");
    auto* module = Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(plugin_.GetRootController(),
                                                                                    String("Stereo Imager.Bypass"));
    ASSERT_NE(global, nullptr);
    ASSERT_NE(module, nullptr);
    const double live = mean();
    // A page element drawn brighter than the page's own 13161A: the slider's fill.
    const Brisvel::View::Rect slider = InEditor(*Page().widthSlider);
    const uint32_t liveSlider = At(slider.x + slider.width / 2.0f, slider.y + slider.height / 2.0f);

    const struct {
        const char* what;
        Controller::BoolParam* param;
    } bypasses[] = {{"Global Bypass", global}, {"the module's Bypass", module}};
    for (const auto& b : bypasses) {
        SCOPED_TRACE(b.what);
        b.param->SetValue(true);
        const double dimmed = mean();
        if (b.param == global)
            Write("main-window-bypassed");
        EXPECT_LT(dimmed, live - 1.0) << "80 % of 13161A over the page";
        // Over the page's background the layer leaves 13161A as it is; over anything brighter it
        // is the blend of 204/255 of 13161A with what is under it.
        EXPECT_TRUE(Near(At(page.x + 5.0f, page.y + page.height - 3.0f), kPage, 1)) << "a step of rounding";
        const uint32_t under = liveSlider;
        const uint32_t over = At(slider.x + slider.width / 2.0f, slider.y + slider.height / 2.0f);
        for (const int shift : {0, 8, 16}) {
            const int u = static_cast<int>((under >> shift) & 0xFF);
            const int o = static_cast<int>((kPage >> shift) & 0xFF);
            const int expected = (o * 204 + u * 51 + 127) / 255;
            EXPECT_NEAR(static_cast<int>((over >> shift) & 0xFF), expected, 2) << shift;
        }
        b.param->SetValue(false);
        EXPECT_NEAR(mean(), live, 0.5) << "undimmed again";
    }
    // Both on, then one off: still dimmed until the other is off too.
    global->SetValue(true);
    module->SetValue(true);
    global->SetValue(false);
    EXPECT_LT(mean(), live - 1.0);
    module->SetValue(false);
    EXPECT_NEAR(mean(), live, 0.5);
}

// The blend of the colour drawn at alpha 135 over the page's 13161A.
uint32_t At135(uint32_t colour)
{
    uint32_t blend = 0xFF000000u;
    for (const int shift : {0, 8, 16}) {
        const uint32_t c = (colour >> shift) & 0xFF;
        const uint32_t p = (kPage >> shift) & 0xFF;
        blend |= ((c * 135 + p * 120 + 127) / 255) << shift;
    }
    return blend;
}

// With the stereoizer off its controls refuse input and look it: every part of the delay slider
// and of the I/II buttons is drawn at alpha 135, and at full colour again once it is on.
TEST_P(MainWindowPicture, TheStereoizersControlsAreDrawnAtAlpha135WhileItIsOff)
{
    OpenWithOverlays();
    auto* enable = Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(
        plugin_.GetRootController(), String("Stereo Imager.Enable Stereoizer"));
    ASSERT_NE(enable, nullptr);
    enable->SetValue(false);
    Step();
    Write("main-window-stereoizer-off");
    constexpr uint32_t kTrack = 0xFF566068u;
    const Brisvel::View::Rect delay = InEditor(*Page().delaySlider);
    const Brisvel::View::Rect width = InEditor(*Page().widthSlider);
    const Brisvel::View::Rect modes = InEditor(*Page().stereoizerModeContainer);
    const auto track = [](uint32_t pixel) { return Near(pixel, kTrack, 2); };
    const auto dimmedTrack = [](uint32_t pixel) { return Near(pixel, At135(kTrack), 2); };
    const auto brightest = [&](const Brisvel::View::Rect& rect) {
        int most = 0;
        Count(rect, [&](uint32_t pixel) {
            for (const int shift : {0, 8, 16})
                most = std::max(most, static_cast<int>((pixel >> shift) & 0xFF));
            return false;
        });
        return most;
    };
    const int rows = static_cast<int>(GetParam());
    EXPECT_EQ(Count(delay, track), 0) << "no part of the delay slider at its enabled colour";
    EXPECT_GT(Count(delay, dimmedTrack), 40 * rows) << "its track is the blend";
    EXPECT_GT(Count(width, track), 40 * rows) << "the width slider stays enabled";
    // EBEBEB texts and 1BAED8 at 135 stay below 0x8A in every component.
    EXPECT_LE(brightest(modes), 0x8A) << "I and II";

    enable->SetValue(true);
    Step();
    EXPECT_GT(Count(delay, track), 40 * rows) << "at full colour again";
    EXPECT_GE(brightest(modes), 0xD8);
}

// Each readout shows its whole text at the ends of its range: the text fits the frame the
// layout gave it and the slider's window, which clips it, holds that frame.
TEST_P(MainWindowPicture, TheReadoutsShowTheirWholeTextAtEveryValue)
{
    OpenWithOverlays();
    auto* root = plugin_.GetRootController();
    auto* enable = Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(
        root, String("Stereo Imager.Enable Stereoizer"));
    auto* delay = Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(
        root, String("Stereo Imager.Stereoizer Delay"));
    auto* width = Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(
        root, String("Stereo Imager.Band 1 Width Percent"));
    ASSERT_NE(enable, nullptr);
    ASSERT_NE(delay, nullptr);
    ASSERT_NE(width, nullptr);
    enable->SetValue(true);
    const struct {
        Controller::FloatParam* param;
        float value;
        const char* text;
        std::shared_ptr<Brisvel::Slider> slider;
    } cases[] = {
        {delay, 20.0f, "20.0 ms", Page().delaySlider},
        {delay, 1.0f, "1.0 ms", Page().delaySlider},
        {width, -100.0f, "-100 %", Page().widthSlider},
        {width, 100.0f, "100 %", Page().widthSlider},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        c.param->SetValue(c.value);
        Step();
        if (c.value == 20.0f)
            Write("main-window-delay-20ms");
        const std::shared_ptr<Brisvel::View> readout = c.slider->GetReadout();
        ASSERT_NE(readout, nullptr);
        auto* label = dynamic_cast<Brisvel::Primitive::Label*>(readout.get());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetText(), String(c.text));
        const Brisvel::View::Rect text = InEditor(*readout);
        const Brisvel::View::Rect slider = InEditor(*c.slider);
        EXPECT_LE(label->TextWidth(c.text), text.width);
        EXPECT_GE(text.x, slider.x);
        EXPECT_LE(text.x + text.width, slider.x + slider.width);
        // No ink of the text in the slider's last column: nothing was cut there.
        const auto ink = [](uint32_t pixel) { return Near(pixel, 0xFFEBEBEBu, 60); };
        EXPECT_EQ(Count({slider.x + slider.width - 1.0f, text.y, 1.0f, text.height}, ink), 0);
        EXPECT_GT(Count(text, ink), 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, MainWindowPicture, ::testing::Values(1.0f, 2.0f));

}  // namespace
