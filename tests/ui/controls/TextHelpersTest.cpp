/*
 * Pins the arithmetic of two small helpers: a logarithm that stays finite around zero, and window
 * moves that keep the size.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "QxBase/Util/SafeLog10.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/Text.h"

namespace UI {
namespace {

TEST(SafeLog10, StaysFiniteOnlyCloseToZero)
{
    struct Case {
        float value;
        float expected;
    };
    // Magnitudes below 1e-36 give -1e35 whatever their sign, while 1e-36 itself already gets the
    // real logarithm. Negative values from -1e-36 downwards are not numbers.
    const Case cases[] = {
        {0.0f, -1e35f}, {-0.0f, -1e35f}, {1e-37f, -1e35f}, {-1e-37f, -1e35f}, {1e-36f, std::log10(1e-36f)},
        {1.0f, 0.0f},   {10.0f, 1.0f},   {1e-3f, -3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_FLOAT_EQ(SafeLog10(c.value), c.expected);
    }
    EXPECT_NEAR(SafeLog10(1e-36f), -36.0f, 1e-4f);
    EXPECT_TRUE(std::isnan(SafeLog10(-1.0f)));
    EXPECT_TRUE(std::isnan(SafeLog10(-1e-36f))) << "the bound itself is outside";
    EXPECT_TRUE(std::isnan(SafeLog10(std::numeric_limits<float>::quiet_NaN())));
}

TEST(WindowMoves, CentreAndRightEdgeKeepTheSize)
{
    TestSupport::FrameOnCanvas f;
    struct Case {
        int32_t top;
        int32_t bottom;
        int32_t centre;
        int32_t newTop;
        int32_t newBottom;
    };
    // Bounds include both ends, so 10 to 29 is 20 high and centring on 100 gives 100 - 10 = 90 to
    // 109. An odd height of 21 halves to 10 as well, which leaves the extra row below. The last
    // case is a single row at a negative centre.
    const Case cases[] = {{10, 29, 100, 90, 109}, {10, 30, 100, 90, 110}, {0, 0, -5, -5, -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bottom);
        Text label(&f.frame, nullptr, "Label", "Gain", std::nullopt, 4, std::nullopt, std::nullopt, std::nullopt,
                   false);
        label.SetBounds(Rect(7, 56, c.top, c.bottom));
        label.SetCenterY(c.centre);
        EXPECT_EQ(label.GetBounds(), Rect(7, 56, c.newTop, c.newBottom));
    }

    Window window(&f.frame, nullptr, "Window");
    window.SetBounds(Rect(10, 59, 3, 12));
    // 10 to 59 is 50 wide, so the left becomes 200 - 49 = 151. A right edge of -1 gives -50, so
    // the result is not clamped to zero.
    window.SetRight(200);
    EXPECT_EQ(window.GetBounds(), Rect(151, 200, 3, 12));
    window.SetRight(-1);
    EXPECT_EQ(window.GetBounds(), Rect(-50, -1, 3, 12));
}

}  // namespace
}  // namespace UI
