/*
 * Feeds clicks, pointer moves, keys and paints straight to a combo box's popup list and checks the
 * highlight, the choice reported and whether the list stays open. The fixture builds a box of
 * three names and stores each chosen index from the box's signal in a vector. Tests open the list
 * through the box, since the press point given there matters to later pointer moves, then call the
 * popup's handlers. Paint renders the list off screen so that tests can read single pixels.
 */
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/Window.h"
#include "tests/ui/controls/ComboBoxTestSupport.h"
#include "ui/controls/ComboBoxPopup.h"
#include "ui/controls/ScrollView.h"
#include "ui/core/FontDescription.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

// A box of three items at the frame's origin (its rows 20 high) and its list.
struct ComboBoxPopups : ::testing::Test {
    TestSupport::ComboBoxWindow w;
    // Initialised after w, whose frame and panel it needs, and before popup, which is taken from
    // it. The panel deletes it as its child, so the fixture doesn't.
    ComboBox* box = new ComboBox(w.Frame(), w.panel, "Mode");
    ComboBoxPopup& popup = *box->GetPopup();
    std::vector<unsigned int> chosen;
    Trackable tracker;

    ComboBoxPopups()
    {
        box->SetItemNames({"Stereo", "Mono", "Wide"});
        box->GetIndexChosenSignal().Connect(tracker, [this](unsigned int row) { chosen.push_back(row); });
    }
    void Open()
    {
        // A list closed earlier in the same test leaves a posted close behind; delivering it first
        // lets Open be called again and again.
        Win::PumpMessages();
        box->OpenPopup(Point(5, 5), false);
    }
    // The painted list's pixels, rows top-down.
    std::vector<uint32_t> Paint()
    {
        OffscreenMemoryDrawContext dc("List");
        dc.Resize(Size(popup.GetWidth(), popup.GetHeight()), 1);
        popup.Paint(dc);
        const Native::DIBSection& section = *dc.GetDIBSection();
        std::vector<uint32_t> pixels;
        // The section's stride may be wider than the list, so the pixels are copied into a packed
        // array that tests index as y * width + x.
        for (int32_t y = 0; y < popup.GetHeight(); ++y)
            for (int32_t x = 0; x < popup.GetWidth(); ++x)
                pixels.push_back(section.pixels[y * section.stride + x]);
        return pixels;
    }
};

TEST_F(ComboBoxPopups, ClicksChooseTheRowUnderThemAndAlwaysClose)
{
    struct Case {
        const char* what;
        Point point;
        std::optional<unsigned int> row;
    };
    // The outline takes y 0, so the first row begins at y 1. Three rows of 20 make the list 60
    // high: y 59 is the last one inside and y 60 is already out. The x values 0 and 99 are the two
    // edges of a list 100 wide.
    const Case cases[] = {
        {"the outline's row", Point(40, 0), std::nullopt},
        {"the first row", Point(40, 1), 0u},
        {"left of the names", Point(0, 25), 1u},
        {"right of the names", Point(99, 59), 2u},
        {"below the last row", Point(40, 60), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chosen.clear();
        Open();
        ASSERT_TRUE(popup.IsOpen());
        EXPECT_TRUE(popup.OnLeftDown(c.point, 0));
        EXPECT_EQ(chosen, c.row ? std::vector<unsigned int>{*c.row} : std::vector<unsigned int>{});
        EXPECT_FALSE(popup.IsOpen());
    }
}

TEST_F(ComboBoxPopups, ABoxLessThanAPixelHighHitsNoRow)
{
    // Rows are as high as the box, so neither height leaves a row any pixels, though y 1 and 15
    // would hit the first row of a box 20 high.
    for (const int32_t height : {0, -3}) {
        SCOPED_TRACE(height);
        box->SetBounds(0, 0, 100, height);
        for (const Point point : {Point(5, 1), Point(5, 15), Point(5, 400)})
            EXPECT_EQ(popup.HitTest(point), std::nullopt);
        Open();
        popup.OnMouseMove(Point(5, 30), 0);
        popup.OnLeftDown(Point(5, 30), 0);
        EXPECT_TRUE(chosen.empty());
    }
}

TEST_F(ComboBoxPopups, ThePointerMovesTheHighlightOnlyAfterThreePixelsFromThePress)
{
    box->SetSelection(2u);
    Open();
    EXPECT_EQ(popup.GetHoverIndex(), 2u);
    // The press was at (5, 5) of the box; the cursor is 2 pixels away.
    Win::SetCursorPos(7, 5);
    // The distance is measured from the real cursor, not from the point passed in: (5, 5) is in
    // the first row both times, yet the highlight moves only when the cursor reaches x 8, as 8 - 5
    // = 3.
    EXPECT_TRUE(popup.OnMouseMove(Point(5, 5), 0));
    EXPECT_EQ(popup.GetHoverIndex(), 2u);
    Win::SetCursorPos(8, 5);
    popup.OnMouseMove(Point(5, 5), 0);
    EXPECT_EQ(popup.GetHoverIndex(), 0u);
    popup.OnMouseMove(Point(5, 300), 0);
    EXPECT_EQ(popup.GetHoverIndex(), 0u) << "outside the rows the highlight stays";
}

TEST_F(ComboBoxPopups, ArrowsMoveTheHighlightWithWrapAndEnterChoosesEscapeDoesNot)
{
    int moved = 0;
    popup.GetKeyboardHighlightSignal().Connect(tracker, [&moved] { ++moved; });
    box->SetSelection(2u);
    Open();
    EXPECT_TRUE(popup.OnKeyDown(ComboBox::kDownKey, 0, false));
    EXPECT_EQ(popup.GetHoverIndex(), 0u);
    EXPECT_EQ(box->GetSelection(), 2u) << "the selection waits for Enter";
    EXPECT_TRUE(popup.OnKeyDown(ComboBox::kUpKey, 0, false));
    EXPECT_EQ(popup.GetHoverIndex(), 2u);
    EXPECT_TRUE(popup.OnKeyDown(ComboBox::kDownKey, 0, false));
    // One signal for each arrow key, wrapped or not: 2 to 0, 0 to 2, then 2 to 0 again.
    EXPECT_EQ(moved, 3);
    EXPECT_FALSE(popup.OnKeyDown('A', 0, false));
    EXPECT_TRUE(popup.OnKeyDown(ComboBox::kReturnKey, 0, false));
    EXPECT_EQ(chosen, std::vector<unsigned int>{0u});
    EXPECT_FALSE(popup.IsOpen());

    Open();
    popup.OnKeyDown(ComboBox::kDownKey, 0, false);
    EXPECT_TRUE(popup.OnKeyDown(ComboBox::kEscapeKey, 0, false));
    EXPECT_EQ(chosen, std::vector<unsigned int>{0u});
    EXPECT_FALSE(popup.IsOpen());
}

TEST_F(ComboBoxPopups, TwentyRowsOfTwentyPixelsAreFourHundredHighInAHundredFiftyPixelView)
{
    std::vector<String> names(20, String("n"));
    box->SetItemNames(names);
    EXPECT_EQ(popup.ComputeSize(), std::make_pair(100, 400)) << "at least the box's width";
    Open();
    // Only the view is capped; the content keeps its full 20 * 20 = 400 pixels, which leaves 250
    // to scroll.
    EXPECT_EQ(box->GetPopupScrollView()->GetHeight(), 150);
    EXPECT_EQ(box->GetPopupScrollView()->GetContentSize(), Size(100, 400));

    box->SetItemNames({});
    EXPECT_EQ(popup.ComputeSize(), std::make_pair(-1, -1));
}

TEST_F(ComboBoxPopups, RowsForAccessibilityAreSeventeenPixelsWhateverTheRowHeight)
{
    popup.SetBounds(0, 0, 80, 60);
    // Row i spans y 1 + 17i to 17 + 17i, both ends included, so row 2 gives 35 to 51, although 60
    // pixels for three items would suggest 20 each.
    EXPECT_EQ(popup.GetItemRect(0), Rect(1, 78, 1, 17));
    EXPECT_EQ(popup.GetItemRect(2), Rect(1, 78, 35, 51));
}

TEST_F(ComboBoxPopups, TheOutlineFillAndHighlightAreDrawnAndSwatchesLeadEachRow)
{
    box->SetItemColors({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu});
    box->SetSelection(1u);
    Open();
    const std::vector<uint32_t> pixels = Paint();
    const auto at = [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>(y * popup.GetWidth() + x)]; };
    EXPECT_EQ(at(0, 0), 0xFF888888u);
    EXPECT_EQ(at(50, 5), 0xFF222222u);
    EXPECT_EQ(at(50, 30), 0xFF888888u) << "the highlighted second row";
    // Row i's swatch: a black frame (2, 17) across from y 2 + 20 i, the colour inside.
    EXPECT_EQ(at(2, 2), 0xFF000000u);
    EXPECT_EQ(at(17, 17), 0xFF000000u);
    EXPECT_EQ(at(8, 8), 0xFFFF0000u);
    // The third swatch starts at y 2 + 40 = 42, so y 48 is inside its frame.
    EXPECT_EQ(at(8, 48), 0xFF0000FFu);
}

TEST_F(ComboBoxPopups, SwatchesMoveTheNamesRightByTheRowHeight)
{
    w.canvas.CreateFont(0, FontDescription("Arial", 12.0f));
    // The leftmost bright pixel of the first row: where its name starts.
    const auto nameStart = [this] {
        // Columns are the outer loop, so the first hit is the leftmost. Only the green byte is
        // tested: the fill has 0x22, the highlight 0x88 and the first row's red swatch 0, so none
        // of them passes for text.
        const std::vector<uint32_t> pixels = Paint();
        for (int32_t x = 0; x < popup.GetWidth(); ++x)
            for (int32_t y = 2; y < 19; ++y)
                if (((pixels[static_cast<size_t>(y * popup.GetWidth() + x)] >> 8) & 0xFF) > 0xC0)
                    return x;
        return -1;
    };
    Open();
    const int32_t plain = nameStart();
    ASSERT_GE(plain, box->GetTextMargin());
    box->SetItemColors({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu});
    EXPECT_EQ(nameStart(), plain + box->GetHeight());
}

}  // namespace
}  // namespace UI
