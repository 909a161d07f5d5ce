/*
 * Checks a legend, a row of labels each paired with a colour swatch, for its width, spacing,
 * painting and click targets. The fixture gives the labels fixed widths so that expected positions
 * are plain sums and do not depend on the font. Painting goes to a recording context that turns
 * shapes into strings, and clicks arrive through the item signal as indices. Rectangles include
 * both end pixels, so the first pixel after one is x2 + 1.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/RecordingDrawContext.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/Legend.h"
#include "ui/controls/Text.h"
#include "ui/graphics/Font.h"

namespace UI {
namespace {

struct Legends : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window* parent = new Window(&f.frame, nullptr, "Parent");
    Legend* legend = new Legend(&f.frame, parent, "Legend");
    std::vector<uint32_t> clicked;

    Legends()
    {
        parent->SetBounds(0, 0, 600, 40);
        legend->itemClicked.Connect(*legend, [this](uint32_t& index) { clicked.push_back(index); });
    }
    // Four items whose labels are 30, 40, 110 and 60 pixels wide.
    void AddFour()
    {
        // They add up to 240, the figure the width and click tests build on.
        const uint32_t widths[] = {30, 40, 110, 60};
        for (const uint32_t width : widths) {
            legend->AddItem(0xFF102030u, String("w%1").Arg(width));
            Text* const label = legend->GetItems().back().labelWindow;
            // Must come before SetSize, or the label would go on sizing itself to its text and
            // font.
            label->SetAutoSize(false);
            label->SetSize(static_cast<int32_t>(width), label->GetHeight());
        }
        // The labels were resized behind the legend's back, so the positions and the total width
        // are worked out again once all are set.
        legend->Relayout();
    }
    std::vector<std::string> Shapes()
    {
        TestSupport::RecordingDrawContext dc;
        legend->Paint(dc);
        return dc.shapes;
    }
};

TEST_F(Legends, AnEmptyLegendIsFourteenWideAndPaintsOnlyItsClearBackground)
{
    legend->Relayout();
    // A fixed minimum: the formula for a legend with items would give only 3 here.
    EXPECT_EQ(legend->GetRequiredWidth(), 14);
    EXPECT_EQ(legend->GetWidth(), 14);
    const int32_t bottom = legend->GetHeight() - 1;
    // The recorder writes x1,x2 y1,y2, so 0,13 is the full 14 pixels. The fill has zero alpha.
    EXPECT_EQ(Shapes(), std::vector<std::string>{"rect fill 0,13 0," + std::to_string(bottom) + " #00000000 a0"});
    EXPECT_FALSE(legend->IsEnabled()) << "made disabled";
}

TEST_F(Legends, ItsWidthFollowsItsLabelsWhateverItsParentSets)
{
    AddFour();
    // Each item takes 35 pixels besides its label: 8 of gap, 15 of swatch and 12 before the next.
    // So 3 + 140 + 240 = 383.
    EXPECT_EQ(legend->GetRequiredWidth(), 3 + 4 * 35 + 240);
    legend->SetBounds(10, 5, 580, 14);
    // The position from SetBounds is taken, but the 580 is replaced by the width the items need.
    EXPECT_EQ(legend->GetWidth(), 383);
    EXPECT_EQ(legend->GetBounds().x1, 10);
    // The default swatch needs 12 pixels of height, a font taller than that more.
    EXPECT_EQ(legend->GetHeight(), std::max(f.canvas.GetFont()->GetHeight(), 12) + 6);
}

TEST_F(Legends, LabelsAndSwatchesAlternateTwelvePixelsApartOnEitherSide)
{
    AddFour();
    const std::vector<Legend::LegendItem>& items = legend->GetItems();
    // Text on the left (the default): each swatch 8 pixels after its label.
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const Rect& label = items[i].labelWindow->GetBounds();
        EXPECT_EQ(items[i].swatch.x1, label.x2 + 1 + 8);
        EXPECT_EQ(items[i].swatch.Width(), 15u);
        EXPECT_EQ(items[i].swatch.Height(), 4u);
        if (i > 0) {
            EXPECT_EQ(label.x1, items[i - 1].swatch.x2 + 1 + 12);
        }
    }
    // No Relayout call follows: setting the property must move labels and swatches itself. The
    // items reference stays good and shows the new places.
    legend->SetBoolProperty(Legend::kPlaceTextOnLeft, false);
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        // 23 is the swatch's 15 pixels plus the gap of 8, now with the label on the right.
        EXPECT_EQ(items[i].labelWindow->GetBounds().x1, items[i].swatch.x1 + 23);
        if (i > 0) {
            EXPECT_EQ(items[i].swatch.x1, items[i - 1].labelWindow->GetBounds().x2 + 1 + 12);
        }
    }
}

TEST_F(Legends, AnItemThatIsOnIsFramedOutsideItsFilledSwatch)
{
    legend->AddItem(0xFF00BB00u, String("On"));
    legend->AddItem(0xFF0000BBu, String("Off"), 0xFF000000u);
    EXPECT_EQ(legend->GetItems()[0].labelWindow->GetColor(), Legend::kDefaultLabelColor);
    EXPECT_EQ(legend->GetItems()[1].labelWindow->GetColor(), 0xFF000000u);
    // Items start switched on, with a state the legend supplies when none is passed.
    legend->GetItems()[1].state->SetValue(false);
    const Rect on = legend->GetItems()[0].swatch;
    const Rect off = legend->GetItems()[1].swatch;
    auto corners = [](const Rect& r) {
        return std::to_string(r.x1) + "," + std::to_string(r.x2) + " " + std::to_string(r.y1) + "," +
               std::to_string(r.y2);
    };
    const std::vector<std::string> shapes = Shapes();
    // The background, two shapes for the item that is on and one for the item that is off. A fatal
    // check, because the lines below index up to 3.
    ASSERT_EQ(shapes.size(), 4u);
    // The black frame lies one pixel outside the swatch on every side and is drawn before the
    // fill.
    EXPECT_EQ(shapes[1], "rect frame " + corners(Rect(on.x1 - 1, on.x2 + 1, on.y1 - 1, on.y2 + 1)) + " #ff000000 a255");
    EXPECT_EQ(shapes[2], "rect fill " + corners(on) + " #ff00bb00 a255");
    EXPECT_EQ(shapes[3], "rect frame " + corners(off) + " #ffffffff a255") << "off: white, on the swatch itself";
}

TEST_F(Legends, ClicksNameTheItemUpToSixPixelsPastItsEnd)
{
    AddFour();
    const std::vector<Legend::LegendItem>& items = legend->GetItems();
    const int32_t firstEnd = items[0].swatch.x2 + 1;
    struct Case {
        int32_t x;
        std::vector<uint32_t> clicked;
    };
    // The first item ends at 30 + 8 + 15 = 53, so x = 59 is still its own and 60 belongs to the
    // second. The last ends at 240 + 4 * 23 + 3 * 12 = 368, which makes 374 the final hit and 375
    // a miss.
    const Case cases[] = {{0, {0}}, {firstEnd + 6, {0}}, {firstEnd + 7, {1}}, {374, {3}}, {375, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        clicked.clear();
        // The y of 100 is far below the legend: only x decides which item is meant. A miss returns
        // false so the click can go elsewhere.
        const bool taken = legend->OnLeftDown(Point(c.x, 100), 0);
        EXPECT_EQ(taken, !c.clicked.empty());
        EXPECT_EQ(clicked, c.clicked);
    }
    // Narrower than it needs: no swatch, and clicks end there.
    legend->SetSize(100, 18);
    clicked.clear();
    // Below the 383 pixels it needs, the press is still taken but names no item, unlike a press
    // past the last item, which is declined.
    EXPECT_TRUE(legend->OnLeftDown(Point(0, 5), 0));
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(Shapes().size(), 1u) << "the background only";
}

}  // namespace
}  // namespace UI
