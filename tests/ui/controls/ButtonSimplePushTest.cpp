/*
 * Tests how the simple push button looks when released, held, toggled and disabled. Mouse handlers
 * are called directly, then the fixture's Paint draws the button and returns the face colour
 * together with the border state that the paint left behind. The look follows the mouse capture as
 * well as the pressed state, so several tests paint in the middle of a gesture.
 */
#include <gtest/gtest.h>

#include "tests/support/WindowPixels.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/Borders.h"
#include "ui/controls/SimplePushButton.h"

namespace UI {
namespace {

// Frame, root and button are declared in the order they depend on each other. "On" is the held
// face, a blue, and "Off" the released one, a red, so a swap of the two cannot pass unnoticed.
struct SimplePushButtons : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    SimplePushButton* button = new SimplePushButton(&f.frame, &root, "OK", String("OK"));

    SimplePushButtons()
    {
        root.SetBounds(0, 0, 400, 300);
        button->SetBounds(20, 20, 60, 24);
        button->SetUIntProperty(SimplePushButton::kColorFillOn, 0xFF2040C0u);
        button->SetUIntProperty(SimplePushButton::kColorFillOff, 0xFFC04020u);
    }
    // Paints and reports the face colour at a point clear of the caption, with the border object's
    // rectangle and style of that paint.
    struct Look {
        uint32_t face;
        Rect border;
        int style;
    };
    Look Paint() const
    {
        // Must come before the border is read: building the snapshot runs the paint, and the paint
        // sets the rectangle and style.
        const TestSupport::WindowPixels pixels(*button);
        return Look{pixels.Rgb(4, 4), button->GetBorders().GetRect(), button->GetBorders().GetStyle()};
    }
};

TEST_F(SimplePushButtons, ReleasedAndHeldLooks)
{
    const Look released = Paint();
    EXPECT_EQ(released.face, 0xC04020u);
    // Ends are inclusive, so the 60 by 24 button spans 0..59 and 0..23. When held it loses the
    // shadow and ends at 57 and 21.
    EXPECT_EQ(released.border, Rect(0, 59, 0, 23));
    EXPECT_EQ(released.style, Borders::kRoundedRectShadowBottomRight);

    button->OnLeftDown(Point(10, 10), 0);
    const Look held = Paint();
    EXPECT_EQ(held.face, 0x2040C0u);
    EXPECT_EQ(held.border, Rect(0, 57, 0, 21)) << "two pixels smaller";
    EXPECT_EQ(held.style, Borders::kRoundedRect);

    // Dragged off, the pressed state follows the pointer but the capture keeps the look.
    button->OnMouseMove(Point(100, 10), 0);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(Paint().face, 0x2040C0u);
    // Ending the capture is what brings the released face back, although the pointer was already
    // outside.
    button->OnLeftUp(Point(100, 10), 0);
    EXPECT_EQ(Paint().face, 0xC04020u);
}

TEST_F(SimplePushButtons, AToggleLooksPressedOnlyWhileItsStateIsSet)
{
    button->SetMode(Button::MODE_TOGGLEONMOUSEPRESS);
    button->OnLeftDown(Point(10, 10), 0);
    EXPECT_EQ(Paint().face, 0x2040C0u);
    button->OnLeftUp(Point(10, 10), 0);
    // The second press clears the toggle, so the face shows released even while the mouse is still
    // down. In the default mode a held button would look pressed.
    button->OnLeftDown(Point(10, 10), 0);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(Paint().face, 0xC04020u);
}

TEST_F(SimplePushButtons, TheFaceTakesTheWindowsAlphaNotItsColours)
{
    // The colour's alpha is zero, yet the face must come out in full strength.
    button->SetUIntProperty(SimplePushButton::kColorFillOff, 0x00C04020u);
    EXPECT_EQ(Paint().face, 0xC04020u);
    button->SetEnabled(false);
    const uint32_t dimmed = Paint().face;
    // Disabled, the window's alpha is 135: red gives 192 * 135 / 255 = 101 and green 64 * 135 /
    // 255 = 33, with one step of tolerance for rounding.
    EXPECT_NEAR(static_cast<int>(dimmed >> 16 & 0xFF), 0xC0 * 135 / 255, 1);
    EXPECT_NEAR(static_cast<int>(dimmed >> 8 & 0xFF), 0x40 * 135 / 255, 1);
}

TEST_F(SimplePushButtons, ItsColoursAndCaptionAreTheBasicSetsOwn)
{
    // These getters keep the basic button's values even though the face is painted from the two
    // fill colours set by the fixture.
    EXPECT_EQ(button->GetFillColor(), 0xFF888888u);
    EXPECT_EQ(button->GetCaptionColor(), 0xFF000000u);
    EXPECT_EQ(button->GetBorderColor(), 0xFF000000u);
    EXPECT_EQ(button->GetStyleClasses(), std::vector<String>{"SimplePushButton"});
    const TestSupport::WindowPixels pixels(*button);
    EXPECT_FALSE(pixels.InkBounds(0xC04020u, Rect(10, 49, 6, 17)).IsEmpty()) << "a caption on the face";
}

}  // namespace
}  // namespace UI
