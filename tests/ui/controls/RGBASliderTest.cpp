/*
 * Checks the colour slider's drawing, its mapping between points and positions, and its readout
 * editor. Make puts a slider on a shared panel, and Record paints it into a recording context and
 * sorts the resulting shape strings into checkerboard squares and gradient lines. Where the final
 * blend matters, the tests read rendered pixels instead. The numbers rest on two rules: column x
 * of a slider w wide shows the value x * 255 / w, and the track starts 3 pixels below the top
 * edge.
 */
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/EditBox.h"
#include "platform/win/Window.h"
#include "tests/support/HostedFrame.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/support/WindowPixels.h"
#include "ui/controls/RGBASlider.h"
#include "ui/controls/Text.h"

namespace UI {
namespace {

struct RGBASliders : ::testing::Test {
    TestSupport::HostedFrame hosted;
    Frame& frame = *hosted.frame;
    Window panel{&frame, nullptr, "Panel"};

    RGBASliders() { panel.SetBounds(0, 0, 400, 300); }
    // The slider is created with the panel as its parent and returned by reference; a test that
    // wants it gone earlier deletes it through that reference. Recorded coordinates are relative
    // to the slider, so the offset of 10, 10 does not show in them.
    RGBASlider& Make(int channel, int32_t w, int32_t h)
    {
        auto* slider = new RGBASlider(&frame, &panel, "Channel", channel);
        slider->SetBounds(10, 10, w, h);
        return *slider;
    }
    struct Shapes {
        std::vector<std::pair<int, int>> squares;  // (x, y) of each filled 5 x 5 square
        std::vector<uint32_t> squareColors;
        std::vector<uint32_t> lineColors;  // one per column, in order
    };
    static Shapes Record(RGBASlider& slider)
    {
        TestSupport::RecordingDrawContext dc;
        slider.Paint(dc);
        Shapes shapes;
        for (const std::string& shape : dc.shapes) {
            int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            unsigned color = 0;
            // A rectangle is written as x1,x2 y1,y2 but a line as x1,y1 x2,y2, hence the different
            // argument orders. A result of 5 means that the whole pattern matched; shapes of other
            // kinds are skipped. Both ends are inclusive, so a difference of 4 is a 5 pixel
            // square.
            if (std::sscanf(shape.c_str(), "rect fill %d,%d %d,%d #%x", &x1, &x2, &y1, &y2, &color) == 5) {
                EXPECT_EQ(x2 - x1, 4);
                EXPECT_EQ(y2 - y1, 4);
                shapes.squares.emplace_back(x1, y1);
                shapes.squareColors.push_back(color);
            } else if (std::sscanf(shape.c_str(), "line %d,%d %d,%d #%x", &x1, &y1, &x2, &y2, &color) == 5) {
                EXPECT_EQ(x1, x2);
                EXPECT_EQ(y1, 3);
                EXPECT_EQ(y2, slider.GetHeight() - 3);
                shapes.lineColors.push_back(color);
            }
        }
        return shapes;
    }
};

TEST_F(RGBASliders, EachChannelShowsItsValueAcrossTheTrackWithTheBaseColoursOthers)
{
    // The base colour has alpha 80, red 12, green 34 and blue 56, in hex. A colour channel
    // replaces its own byte with the column's value and forces the alpha to FF. Channel 7 matches
    // no channel here and gives the base colour unchanged, alpha included.
    struct Case {
        int channel;
        uint32_t at0, at128;
    };
    const Case cases[] = {
        {RGBASlider::kRed, 0xFF003456u, 0xFF803456u},
        {RGBASlider::kGreen, 0xFF120056u, 0xFF128056u},
        {RGBASlider::kBlue, 0xFF123400u, 0xFF123480u},
        {7, 0x80123456u, 0x80123456u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        RGBASlider& slider = Make(c.channel, 256, 20);
        slider.baseColor = 0x80123456u;
        const Shapes shapes = Record(slider);
        ASSERT_EQ(shapes.lineColors.size(), 256u);
        EXPECT_EQ(shapes.lineColors[0], c.at0);
        EXPECT_EQ(shapes.lineColors[128], c.at128) << "127.5 rounds up";
        EXPECT_TRUE(shapes.squares.empty());
        // Taken off the panel before the next slider is put in the same place.
        delete &slider;
    }
    // In pixels, below the marker: opaque, and the last column stays below 255.
    RGBASlider& red = Make(RGBASlider::kRed, 256, 20);
    red.baseColor = 0xFF00A0B0u;
    const TestSupport::WindowPixels pixels(red);
    EXPECT_EQ(pixels.At(0, 10), 0xFF00A0B0u);
    EXPECT_EQ(pixels.At(128, 10), 0xFF80A0B0u);
    // Column 255 of 256 gives 255 * 255 / 256, about 254, which is FE.
    EXPECT_EQ(pixels.At(255, 10), 0xFFFEA0B0u);
}

TEST_F(RGBASliders, TheAlphaChannelRunsOverGreyBandsOrACheckerboard)
{
    RGBASlider& banded = Make(RGBASlider::kAlpha, 100, 20);
    banded.baseColor = 0xFF102030u;
    Shapes shapes = Record(banded);
    // 100 pixels hold 20 columns of 5. Between the insets of a 20 pixel slider the rows start at
    // 3, 8 and 13. Squares are recorded column by column, top to bottom.
    ASSERT_EQ(shapes.squares.size(), 20u * 3u);
    EXPECT_EQ(shapes.squares[0], std::make_pair(0, 3));
    EXPECT_EQ(shapes.squares[1], std::make_pair(0, 8));
    EXPECT_EQ(shapes.squares[2], std::make_pair(0, 13));
    EXPECT_EQ(shapes.squares[3], std::make_pair(5, 3));
    // Three a column: every column starts alike, so the rows are bands.
    const std::vector<uint32_t> band = {RGBASlider::kCheckerDark, RGBASlider::kCheckerLight, RGBASlider::kCheckerDark};
    for (std::size_t column = 0; column < 20; ++column)
        EXPECT_EQ(std::vector<uint32_t>(shapes.squareColors.begin() + column * 3,
                                        shapes.squareColors.begin() + column * 3 + 3),
                  band)
            << column;
    ASSERT_EQ(shapes.lineColors.size(), 100u);
    // The column's value replaces the base alpha of FF instead of scaling it. The last column has
    // 99 * 255 / 100 = 252.45, cut to 252, or FC.
    EXPECT_EQ(shapes.lineColors.front(), 0x00102030u);
    EXPECT_EQ(shapes.lineColors.back(), 0xFC102030u) << "252";

    RGBASlider& checked = Make(RGBASlider::kAlpha, 20, 16);
    shapes = Record(checked);
    ASSERT_EQ(shapes.squares.size(), 4u * 2u);
    EXPECT_EQ(shapes.squares[1], std::make_pair(0, 8));
    // A column starts with the colour the one before it ended on. With two rows, dark-light is
    // followed by light-dark, which makes a checkerboard; with three rows a column ends as it
    // began, which gives the bands above.
    const std::vector<uint32_t> board = {
        RGBASlider::kCheckerDark, RGBASlider::kCheckerLight, RGBASlider::kCheckerLight, RGBASlider::kCheckerDark,
        RGBASlider::kCheckerDark, RGBASlider::kCheckerLight, RGBASlider::kCheckerLight, RGBASlider::kCheckerDark};
    EXPECT_EQ(shapes.squareColors, board);
}

TEST_F(RGBASliders, TheWholeWidthIsTravelAndPointsMapOneToOne)
{
    RGBASlider& slider = Make(RGBASlider::kRed, 101, 20);
    // The travel is the width less one, so that the first and last pixel columns are both
    // positions.
    EXPECT_EQ(slider.GetRange(), 100u);
    slider.SetPosition(50);
    slider.SetBounds(10, 10, 201, 20);
    // Position 50 of 100 is rescaled to 100 of 200, keeping its share of the travel.
    EXPECT_EQ(slider.GetPosition(), 100u);
    // If a width of 2 were taken as a travel of 1, position 100 would be rounded to one of the
    // ends, and widening the slider again could not bring it back.
    slider.SetBounds(10, 10, 2, 20);
    slider.SetBounds(10, 10, 201, 2);
    EXPECT_EQ(slider.GetRange(), 200u) << "2 pixels keep the travel";
    EXPECT_EQ(slider.GetPosition(), 100u);

    EXPECT_EQ(slider.PositionFromPoint(Point(-10, 5), true), 0);
    EXPECT_EQ(slider.PositionFromPoint(Point(-10, 5), false), -10);
    EXPECT_EQ(slider.PositionFromPoint(Point(500, 5), true), 200);
    // One pixel either side of the position grabs the handle.
    EXPECT_TRUE(slider.HitsHandle(Point(99, 5)));
    EXPECT_TRUE(slider.HitsHandle(Point(101, 5)));
    EXPECT_FALSE(slider.HitsHandle(Point(102, 5)));
    // Full height again, so that the points at y 5 lie inside the slider for the press and
    // release.
    slider.SetBounds(10, 10, 201, 20);
    // 150 is well away from the handle at 99 to 101, so this press lands on the track.
    slider.OnLeftDown(Point(150, 5), 0);
    EXPECT_EQ(slider.GetPosition(), 150u) << "a track press jumps under the pointer";
    slider.OnLeftUp(Point(150, 5), 0);
}

TEST_F(RGBASliders, AWhiteTriangleMarksThePositionAtTheTop)
{
    RGBASlider& slider = Make(RGBASlider::kBlue, 100, 20);
    slider.SetPosition(40);
    const TestSupport::WindowPixels pixels(slider);
    EXPECT_EQ(pixels.Rgb(40, 2), 0xFFFFFFu) << "inside the triangle";
    EXPECT_EQ(pixels.Rgb(30, 1), 0u) << "left of it, nothing drawn above the gradient";
    // Rect takes x1, x2, y1, y2, both ends included, so this is the single pixel at 37, 4.
    EXPECT_LT(pixels.Brightest(Rect(37, 37, 4, 4)), 0x80u) << "the dark edge along the left side";
    // Column 60 of 100 has blue 60 * 255 / 100 = 153, or 99 in hex.
    EXPECT_EQ(pixels.Rgb(60, 10), 0x000099u) << "the gradient below the top inset";
}

TEST_F(RGBASliders, AReadoutDoubleClickOpensTheEditorOverTheReadoutBox)
{
    RGBASlider& slider = Make(RGBASlider::kGreen, 100, 20);
    Text* readout = slider.GetReadout();
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->GetColor(), 0xFFFFFFFFu);
    EXPECT_TRUE(readout->IsEnabled()) << "so that it takes the double click";
    slider.horizontalReadoutHeightOverride = 14;
    slider.Layout();
    int width = 0;
    Point centre;
    slider.GetInlineEditPlacement(width, centre);
    EXPECT_EQ(width, 50);
    const Rect box = slider.GetHorizontalReadoutRect();
    // Half of the 50 pixel width and half of the overridden height of 14, measured from the box's
    // corner.
    EXPECT_EQ(centre, Point(box.x1 + 25, box.y1 + 7));
    slider.SetReadoutWidth(40u);
    slider.GetInlineEditPlacement(width, centre);
    EXPECT_EQ(width, 40);

    std::vector<String> entered;
    Trackable owner;
    slider.TextEntered.Connect(owner, [&](String text) { entered.push_back(text); });
    // The keys are queued before the double click, since nothing is posted between Emit and the
    // check: the editor has to open, take the 9 and finish on Return while Emit runs.
    Win::EditBox::PostKeyboardInput(Win::WM_CHAR, u'9', 0);
    Win::EditBox::PostKeyboardInput(Win::WM_KEYDOWN, Win::EditBox::VK_RETURN, 0);
    readout->GetDoubleClickSignal().Emit();
    EXPECT_EQ(entered, std::vector<String>{String("9")});
}

}  // namespace
}  // namespace UI
