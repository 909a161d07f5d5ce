/*
 * Drives one fader through its mouse handlers and compares position, mode and the signals counted
 * by the fixture. The slider is 287 rows high and its handle image 43, which leaves positions 0 to
 * 244. Position 0 is at the bottom, so a falling y means a rising position. The image archive has
 * to be open before the handle is set, because the range depends on the image's height.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/core/WindowTestSupport.h"
#include "tests/views/meters/IOMeterTestSupport.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameInput.h"
#include "ui/graphics/Image.h"
#include "views/meters/IOSlider.h"

// The I/O panel's bitmap fader: its geometry, presses, drags and wheel steps.
namespace UI {
namespace {

class IOSliderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, which would otherwise use
        // a null slider_.
        ASSERT_TRUE(IOMeterTest::OpenProcessArchive());
        root_ = new Window(&f_.frame, nullptr, "Root");
        root_->SetBounds(0, 0, 400, 300);
        f_.frame.SetRootWindow(root_);
        slider_ = new IOSlider(&f_.frame, root_, "Left Input Gain Slider");
        slider_->SetBounds(10, 5, 15, 287);
        slider_->SetHandleImage(String(IOSlider::kHandleImage));
        slider_->ShiftPressed.Connect(tracker_, [this] { ++shift_; });
        slider_->SecondaryPressed.Connect(tracker_, [this] { ++secondary_; });
        slider_->UserPositionChanged.Connect(tracker_, [this](unsigned int p) { user_.push_back(p); });
        slider_->InteractionEnded.Connect(tracker_, [this] { ++ended_; });
    }

    TestSupport::FrameOnCanvas f_;
    Trackable tracker_;
    Window* root_ = nullptr;
    IOSlider* slider_ = nullptr;
    int shift_ = 0;
    int secondary_ = 0;
    int ended_ = 0;
    std::vector<unsigned int> user_;
};

TEST_F(IOSliderTest, TheHandleWidensTheSliderAndSetsTheRange)
{
    EXPECT_EQ(slider_->GetWidth(), 18);
    EXPECT_EQ(slider_->GetHeight(), 287);
    EXPECT_EQ(slider_->GetRange(), 244u);
    EXPECT_EQ(slider_->GetImageRect().Width(), 18);
    EXPECT_EQ(slider_->GetImageRect().Height(), 43);

    slider_->SetPosition(244);
    slider_->Layout();
    EXPECT_EQ(slider_->GetHandleImageRect().y1, 0) << "the top position puts the handle's top row on row 0";
    slider_->SetPosition(0);
    slider_->Layout();
    EXPECT_EQ(slider_->GetHandleImageRect().y2, 286) << "position 0 puts its bottom row on the slider's";

    // A new height keeps the relative position: 331 - 43 gives a range of 288, and 122 of 244 is
    // half, so the position becomes 144.
    slider_->SetPosition(122);
    slider_->SetBounds(10, 5, 18, 331);
    EXPECT_EQ(slider_->GetRange(), 288u);
    EXPECT_EQ(slider_->GetPosition(), 144u);
}

TEST_F(IOSliderTest, APointPutsTheHandlesCentreUnderIt)
{
    // (H - 1) - 21 - y.
    EXPECT_EQ(slider_->PositionFromPoint(Point(5, 265), true), 0);
    EXPECT_EQ(slider_->PositionFromPoint(Point(5, 21), true), 244);
    // The second argument turns on clamping. Row 0 gives 286 - 21 - 0 = 265, which is cut to 244
    // when clamped; row 286 gives -21, which becomes 0.
    EXPECT_EQ(slider_->PositionFromPoint(Point(5, 0), false), 265);
    EXPECT_EQ(slider_->PositionFromPoint(Point(5, 0), true), 244);
    EXPECT_EQ(slider_->PositionFromPoint(Point(5, 286), true), 0);
}

TEST_F(IOSliderTest, ControlNotchesAddUpToOnePixelAndPlainOnesClampAtTheEnds)
{
    slider_->SetPosition(100);
    // With Control a notch is worth a tenth of a pixel. Nine notches leave only a remainder,
    // without a move or a signal; the tenth completes one pixel and reports it once.
    for (int i = 0; i < 9; ++i)
        slider_->OnMouseWheelDelta(Point(5, 5), 120, Frame::kCtrl);
    EXPECT_EQ(slider_->GetPosition(), 100u);
    EXPECT_TRUE(user_.empty());
    slider_->OnMouseWheelDelta(Point(5, 5), 120, Frame::kCtrl);
    EXPECT_EQ(slider_->GetPosition(), 101u);
    EXPECT_EQ(user_, std::vector<unsigned int>{101u});
    EXPECT_EQ(ended_, 1);

    struct Case {
        unsigned int from;
        int delta;
        uint32_t modifiers;
        unsigned int expected;
    };
    // A plain notch of 120 moves one pixel, so 240 takes 50 to 52. The rows at 0 and 244 push
    // against an end: the position stays, yet the wheel still counts as handled and no remainder
    // is kept for later.
    const Case cases[] = {
        {240, 120 * 3, Frame::kShift, 244}, {5, -120 * 2, Frame::kShift, 0}, {10, -120, 0, 9},
        {244, 120, 0, 244},                 {0, -120, 0, 0},                 {50, 240, 0, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        slider_->SetPosition(c.from);
        EXPECT_TRUE(slider_->OnMouseWheelDelta(Point(5, 5), c.delta, c.modifiers));
        EXPECT_EQ(slider_->GetPosition(), c.expected);
        EXPECT_EQ(slider_->GetWheelRemainder(), 0.0f);
    }
}

TEST_F(IOSliderTest, ShiftMiddleAndDoublePressesSignalAndStartNoDrag)
{
    // Row 265 is the handle's centre at position 0 (286 - 21 - 0), where a plain left press could
    // begin a drag.
    const Point onHandle(5, 265);
    EXPECT_FALSE(slider_->OnLeftDown(onHandle, Frame::kLeftButton | Frame::kShift)) << "passed on";
    EXPECT_EQ(shift_, 1);
    EXPECT_TRUE(slider_->OnLeftDown(onHandle, Frame::kMiddleButton));
    EXPECT_EQ(secondary_, 1);
    EXPECT_TRUE(slider_->OnLeftDoubleClick(onHandle, Frame::kLeftButton));
    EXPECT_EQ(secondary_, 2);
    // Unlike the single Shift press, which signals but returns false, the Shift double-click is
    // consumed.
    EXPECT_TRUE(slider_->OnLeftDoubleClick(onHandle, Frame::kLeftButton | Frame::kShift));
    EXPECT_EQ(shift_, 2);
    EXPECT_EQ(slider_->GetMode(), Slider::kIdle);
    EXPECT_EQ(f_.frame.GetInput().GetCaptureWindow(), nullptr);
}

TEST_F(IOSliderTest, TheHandleFollowsADragPixelForPixel)
{
    slider_->SetPosition(100);
    // The handle's centre row at position 100 is 286 - 21 - 100.
    const int32_t centre = 165;
    // The press is three rows below the centre, and the drag keeps that offset. Moving to row 158
    // gives 286 - 21 - 158 = 107, plus 3 is 110; without the offset the handle would jump at the
    // press.
    ASSERT_TRUE(slider_->OnLeftDown(Point(5, centre + 3), Frame::kLeftButton));
    ASSERT_EQ(slider_->GetMode(), Slider::kDragging);
    EXPECT_EQ(slider_->GetPosition(), 100u) << "a press on the handle does not move it";
    slider_->OnMouseMove(Point(5, centre + 3 - 10), Frame::kLeftButton);
    EXPECT_EQ(slider_->GetPosition(), 110u);
    slider_->OnMouseMove(Point(5, centre + 3 - 10 + 4), Frame::kLeftButton | Frame::kCtrl);
    EXPECT_EQ(slider_->GetPosition(), 106u) << "no fine drag with Control";
    // Releasing at row 0, far from the handle, must not move it: the position is still 106 at the
    // end.
    slider_->OnLeftUp(Point(5, 0), 0);
    EXPECT_EQ(slider_->GetMode(), Slider::kIdle);
    EXPECT_FALSE(slider_->OnMouseMove(Point(5, 0), 0)) << "no capture, not handled";
    EXPECT_EQ(slider_->GetPosition(), 106u);
}

TEST_F(IOSliderTest, BrightnessDecodesAgainOnlyWhenItChanges)
{
    // Clears what set-up marked dirty, so that the repaint check below is not met by old
    // rectangles.
    f_.ClearDirty();
    std::shared_ptr<Image> image = slider_->GetHandleImage();
    ASSERT_TRUE(image->GetBits(1.0f));
    slider_->SetHandleBrightness(0.0f);
    EXPECT_FALSE(image->GetBrightness().has_value()) << "the same brightness only repaints";
    EXPECT_FALSE(f_.frame.GetDirtyRects().empty());
    slider_->SetHandleBrightness(30.0f);
    EXPECT_EQ(image->GetBrightness(), 30.0f);
}

TEST_F(IOSliderTest, PaintDrawsTheHandleAtItsPosition)
{
    constexpr uint32_t kBlack = 0xFF000000u;
    for (const unsigned int position : {0u, 120u, 244u}) {
        SCOPED_TRACE(position);
        slider_->SetPosition(position);
        const std::shared_ptr<DIBits> bits = IOMeterTest::PaintAlone(*slider_);
        // The handle fills rows bottom - 42 to bottom. At position 120 that is 124 to 166, so 123
        // and 167 must stay black; at 0 and 244 one of these neighbours falls outside the slider
        // and its check is skipped.
        const int32_t bottom = 286 - static_cast<int32_t>(position);
        EXPECT_NE(IOMeterTest::PixelAt(*bits, 9, bottom - 2), kBlack) << "inside the handle";
        EXPECT_NE(IOMeterTest::PixelAt(*bits, 9, bottom - 40), kBlack);
        if (bottom - 43 >= 0) {
            EXPECT_EQ(IOMeterTest::PixelAt(*bits, 9, bottom - 43), kBlack) << "nothing above it";
        }
        if (bottom + 1 <= 286) {
            EXPECT_EQ(IOMeterTest::PixelAt(*bits, 9, bottom + 1), kBlack) << "nothing below it";
        }
    }
}

}  // namespace
}  // namespace UI
