/*
 * Drives the colour picker without a visible user: colours are set, mouse calls are made on its
 * controls and button signals are emitted, and what it reports is collected. The fixture lets the
 * picker create its own host window, then connects its three signals to a list of colours and two
 * counters, so that a test can tell a change made by the program from one made by the user. The
 * last test needs no picker window and reads single pixels from a scripted screen.
 */
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "controller/Trackable.h"
#include "design/ColorPicker.h"
#include "platform/win/ScreenPixel.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Button.h"
#include "ui/controls/RGBASlider.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"

// The design tools' colour chooser as the palette editor uses it: a hidden window of its own, four
// channel sliders over the current colour, the swatches it is given, and Accept and Cancel.
namespace {

using UI::ColorPicker;

class ColorPickerTest : public ::testing::Test {
protected:
    ColorPickerTest()
    {
        // One monitor of known size, its work area 40 pixels shorter than the screen, is set
        // before the window is created.
        Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
        ColorPicker::ShowInHostWindow(&canvas_, swatches_, host_, picker_);
        // A fatal assertion cannot be used in a constructor, so a missing picker is only stepped
        // over here; the first test reports it.
        if (picker_ != nullptr) {
            picker_->colorChanged.Connect(owner_, [this](uint32_t color) { changes_.push_back(color); });
            picker_->accepted.Connect(owner_, [this] { ++accepts_; });
            picker_->rejected.Connect(owner_, [this] { ++rejects_; });
        }
    }
    ~ColorPickerTest() override
    {
        // The host goes while the list and the counters written by the connected lambdas still
        // exist; the members are destroyed only after this body.
        host_.reset();
        Win::PumpMessages();
        // The scripted screen is not part of the fixture, so it is emptied here and does not reach
        // the next test.
        Win::SetScriptedScreen(0, 0, {});
    }

    // Gives null both for a missing child and for one that is not a button, so callers assert
    // before they use it.
    UI::Button* ButtonNamed(const char* name) const { return dynamic_cast<UI::Button*>(picker_->FindChild(name)); }

    // Counts out of order on purpose: the picker keeps the order it is given.
    const ColorPicker::Swatches swatches_ = {{0xFF112233u, 1}, {0x80445566u, 5}, {0xFF778899u, 2}};
    UI::Canvas canvas_{"UI/Layout"};
    std::unique_ptr<UI::Native::HostWindow> host_;
    ColorPicker* picker_ = nullptr;
    Trackable owner_;
    std::vector<uint32_t> changes_;
    int accepts_ = 0;
    int rejects_ = 0;
};

TEST_F(ColorPickerTest, LivesHiddenInAWindowOfItsOwnOnItsRootWindow)
{
    ASSERT_NE(host_, nullptr);
    ASSERT_NE(picker_, nullptr);
    EXPECT_EQ(host_->GetName(), String("ColorPicker Host Window"));
    EXPECT_EQ(host_->GetTitle(), String("Choose Color"));
    EXPECT_FALSE(host_->IsVisible());
    EXPECT_NE(host_->GetNativeHandle(), nullptr);
    UI::Window* const root = host_->GetFrame()->GetRootWindow();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), String("ColorPicker Frame"));
    EXPECT_EQ(picker_->GetParent(), root);
    EXPECT_EQ(picker_->GetName(), String("ColorPicker"));
    EXPECT_EQ(picker_->GetSwatches(), swatches_);
    // Three swatches have the indexes 0 to 2; index 3 answers with an empty rectangle instead of
    // failing.
    EXPECT_FALSE(picker_->GetSwatchRect(2).IsEmpty());
    EXPECT_TRUE(picker_->GetSwatchRect(3).IsEmpty()) << "no swatch past the given ones";
}

TEST_F(ColorPickerTest, SetColorMovesTheSlidersWithoutReportingAChange)
{
    picker_->SetColor(0x80FF0040u);
    EXPECT_EQ(picker_->GetColor(), 0x80FF0040u);
    EXPECT_TRUE(changes_.empty());
    // Red, green, blue and alpha: each slider shows its channel over the whole colour.
    const uint32_t values[4] = {0xFF, 0x00, 0x40, 0x80};
    for (int channel = 0; channel < 4; ++channel) {
        SCOPED_TRACE(channel);
        UI::RGBASlider* const slider = picker_->GetChannelSlider(channel);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->GetChannel(), channel);
        EXPECT_EQ(slider->baseColor, 0x80FF0040u);
        // A channel value is scaled from 0..255 to the slider's range, with half a step allowed
        // for rounding: 0x40 is 64, which on a range of 100 is 25.1, so position 25 passes.
        EXPECT_NEAR(static_cast<double>(slider->GetPosition()), values[channel] * slider->GetRange() / 255.0, 0.5);
        EXPECT_EQ(slider->GetReadout()->GetText(), String("%1").Arg(values[channel]));
    }
}

TEST_F(ColorPickerTest, TheUsersChangesAreReportedAndTheButtonsPutThePickerAway)
{
    picker_->SetColor(0xFF202020u);
    // The green slider pressed at its right end, then a swatch clicked.
    UI::RGBASlider* const green = picker_->GetChannelSlider(1);
    // The last pixel of the slider stands for the full value, so green goes from 0x20 to 0xFF
    // while the other three channels stay.
    green->OnLeftDown(UI::Point(green->GetWidth() - 1, 5), 0);
    green->OnLeftUp(UI::Point(green->GetWidth() - 1, 5), 0);
    const UI::Rect second = picker_->GetSwatchRect(1);
    EXPECT_TRUE(picker_->OnLeftDown(UI::Point(second.x1 + 1, second.y1 + 1), 0));
    // Exactly two entries: SetColor adds none, the press and release of the slider add one
    // together, and the swatch brings its own alpha of 0x80 along.
    EXPECT_EQ(changes_, (std::vector<uint32_t>{0xFF20FF20u, 0x80445566u}));
    EXPECT_EQ(picker_->GetChannelSlider(0)->baseColor, 0x80445566u);
    EXPECT_FALSE(picker_->OnLeftDown(UI::Point(second.x1 + 1, second.y1 + 30), 0)) << "below the swatches";

    // Each way of closing hides the window, so it is shown again before the next one is tried.
    host_->Show(false);
    ASSERT_NE(ButtonNamed("Accept PushButton"), nullptr);
    ButtonNamed("Accept PushButton")->GetClickedSignal().Emit();
    EXPECT_EQ(accepts_, 1);
    EXPECT_FALSE(host_->IsVisible());
    host_->Show(false);
    ASSERT_NE(ButtonNamed("Cancel PushButton"), nullptr);
    ButtonNamed("Cancel PushButton")->GetClickedSignal().Emit();
    EXPECT_EQ(rejects_, 1);
    EXPECT_FALSE(host_->IsVisible());
    // Closing the window only hides it: the picker stays for the next edit.
    host_->Show(false);
    host_->RequestClose();
    Win::PumpMessages();
    EXPECT_FALSE(host_->IsVisible());
    EXPECT_NE(host_->GetNativeHandle(), nullptr);
    // Closing the window counts neither as an accept nor as a reject, so the sum stays at the two
    // button clicks.
    EXPECT_EQ(accepts_ + rejects_, 2);
}

TEST_F(ColorPickerTest, ScreenPixelsAreReadOpaqueAndBlackWhereThereIsNoScreen)
{
    // Two pixels in one row, the first with an alpha byte of 0, which must read back as 0xFF.
    Win::SetScriptedScreen(2, 1, {0x00102030u, 0xFFA0B0C0u});
    EXPECT_EQ(ColorPicker::ReadScreenPixel(UI::Point(0, 0)), 0xFF102030u);
    EXPECT_EQ(ColorPicker::ReadScreenPixel(UI::Point(1, 0)), 0xFFA0B0C0u);
    // One step past the right edge, and below it one step past the left, there is no pixel to
    // read.
    EXPECT_EQ(ColorPicker::ReadScreenPixel(UI::Point(2, 0)), 0xFF000000u);
    EXPECT_EQ(ColorPicker::ReadScreenPixel(UI::Point(-1, 0)), 0xFF000000u);
}

}  // namespace
