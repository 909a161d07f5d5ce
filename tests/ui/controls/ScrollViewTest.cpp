/*
 * Checks how a ScrollView places its items, decides which bars to show and scrolls. The tests
 * build the view with Make, fill it with Add, InsertContent or AddContent, then drive it through
 * ScrollTo, the wheel, a bar or a splitter and read back bounds, visibility and offset. In the
 * stacking modes the content size follows from the items, while the owner-placed tests set it
 * themselves. Rect takes x1, x2, y1, y2 with both ends inside, so Rect(0, 99, 25, 64) is 100 wide
 * and 40 high.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/Box.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Splitter.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

// A 100 x 100 view on a frame whose creators make the 12-pixel simple bars.
struct ScrollViews : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    ScrollView* view = nullptr;
    // The windows in the order of the Add calls, which is not the view's item list: a splitter
    // inserted directly is missing here, and a window deleted by a test leaves its stale pointer
    // behind, so the indices of the others stay put.
    std::vector<Window*> items;

    void Make(int stacking, int horizontalPolicy = ScrollView::kWhenNeeded)
    {
        view = new ScrollView(&f.frame, nullptr, "View", stacking, horizontalPolicy);
        view->SetBounds(0, 0, 100, 100);
    }
    // The limits bound the item's size when a splitter drags it; without them Add passes empty
    // optionals.
    Window* Add(int32_t width, int32_t height, std::optional<int32_t> minimum = {}, std::optional<int32_t> maximum = {})
    {
        auto* window = new Window(&f.frame, view, String("Item %1").Arg(static_cast<int32_t>(items.size())));
        window->Resize(width, height);
        // The view's own item count is the index, not items.size(), so the window goes last even
        // after a splitter was inserted without Add.
        view->InsertContent(view->GetItems().size(), window, minimum, maximum);
        items.push_back(window);
        return window;
    }
    void AddRows(int count)
    {
        for (int i = 0; i < count; ++i)
            Add(50, 20);
    }
};

// The hidden middle item loses both its height and its gap: 20 + 5 + 40 = 65, and the third item
// starts at 20 + 5 = 25.
TEST_F(ScrollViews, StackedItemsAddUpTheirHeightsAndGapsOfTheVisibleOnes)
{
    Make(ScrollView::kVerticalStack);
    view->SetItemGap(5);
    Add(50, 20);
    Add(50, 30);
    Add(50, 40);
    view->SetContentVisible(items[1], false);
    EXPECT_EQ(view->GetContentSize().height, 65);
    EXPECT_EQ(view->GetItems()[2].position, Point(0, 25));
    EXPECT_FALSE(items[1]->IsVisible());
    EXPECT_EQ(items[2]->GetBounds(), Rect(0, 99, 25, 64)) << "as wide as the view, without a bar";
    EXPECT_FALSE(view->IsVerticalBarShown());
}

// The widths add up, 20 + 5 + 30 = 55, and the height is the view's 100 less the 10 reserved. Four
// more items bring the width to 55 + 4 * 35 = 195, which needs the bar.
TEST_F(ScrollViews, HorizontalStackingMirrorsTheVerticalOne)
{
    Make(ScrollView::kHorizontalStack);
    view->SetItemGap(5);
    view->SetReservedHeight(10);
    Add(20, 7);
    Add(30, 7);
    EXPECT_EQ(view->GetContentSize(), Size(55, 90));
    EXPECT_EQ(items[1]->GetBounds(), Rect(25, 54, 0, 89)) << "as high as the view less the reserved room";
    for (int i = 0; i < 4; ++i)
        Add(30, 7);
    ASSERT_TRUE(view->IsHorizontalBarShown());
    EXPECT_FALSE(view->IsVerticalBarShown());
    EXPECT_EQ(items[0]->GetHeight(), 100 - 12 - 10) << "the bar takes its height from the items";
    // The third item starts at 20 + 5 + 30 + 5 = 60, so this offset puts it at the left edge, and
    // the first, at 0..19, is wholly outside. The offset stays below the limit of 195 - 100 = 95,
    // so it is not clamped.
    view->ScrollTo(60, 0);
    EXPECT_EQ(items[2]->GetBounds().x1, 60 - 60);
    EXPECT_FALSE(items[0]->IsVisible());
}

TEST_F(ScrollViews, TheBarsAreMadeByTheCreatorsAndNamedAfterTheView)
{
    Make(ScrollView::kVerticalStack);
    ASSERT_NE(view->GetHorizontalScrollBar(), nullptr);
    ASSERT_NE(view->GetVerticalScrollBar(), nullptr);
    EXPECT_EQ(view->GetHorizontalScrollBar()->GetName(), String("View Horizontal ScrollBar"));
    EXPECT_EQ(view->GetVerticalScrollBar()->GetName(), String("View Vertical ScrollBar"));
    EXPECT_FALSE(view->GetVerticalScrollBar()->IsVisible());

    // The creator is cleared after the first view has its bars, so just the view built next has to
    // do without them.
    f.canvas.GetBasicWindowCreators().scrollBar = nullptr;
    ScrollView bare(&f.frame, nullptr, "Bare", ScrollView::kVerticalStack, ScrollView::kWhenNeeded);
    EXPECT_EQ(bare.GetVerticalScrollBar(), nullptr);
    EXPECT_FALSE(bare.OnMouseWheel(Point(5, 5), 0, -120, 0)) << "no bar takes no wheel";
}

// Ten rows of 20 make 200 pixels of content, so the bar's maximum is 200 - 100 = 100, the largest
// offset and not the content height.
TEST_F(ScrollViews, ScrollingHidesWhatLeavesTheViewportAndShowsWhatComesBack)
{
    Make(ScrollView::kVerticalStack);
    AddRows(10);
    ASSERT_TRUE(view->IsVerticalBarShown());
    ScrollBar& bar = *view->GetVerticalScrollBar();
    EXPECT_EQ(bar.GetBounds(), Rect(88, 99, 0, 99));
    EXPECT_EQ(bar.GetMaximum(), 100);
    EXPECT_EQ(bar.GetPage(), 100);
    EXPECT_EQ(items[0]->GetWidth(), 88) << "the bar takes its width from the items";

    // The viewport now covers 50..149 of the content. Row 2 at 40..59 and row 7 at 140..159 are
    // cut by its edges and stay visible with bounds that reach outside; row 0 at 0..19 and row 8
    // at 160..179 lie wholly outside and are hidden.
    view->ScrollTo(0, 50);
    EXPECT_FALSE(items[0]->IsVisible());
    EXPECT_TRUE(items[2]->IsVisible());
    EXPECT_EQ(items[2]->GetBounds().y1, -10);
    EXPECT_EQ(items[7]->GetBounds().y1, 90);
    EXPECT_FALSE(items[8]->IsVisible());
    EXPECT_EQ(bar.GetPosition(), 50);

    view->ScrollTo(0, 500);
    EXPECT_EQ(view->GetScrollOffset(), Point(0, 100)) << "clamped to the content";
    view->ScrollTo(0, 0);
    EXPECT_TRUE(items[0]->IsVisible());
    EXPECT_EQ(items[0]->GetBounds().y1, 0);

    // The other direction: ScrollTo moved the bar above, and here moving the bar moves the view.
    bar.SetPosition(20);
    EXPECT_EQ(view->GetScrollOffset(), Point(0, 20)) << "the bar scrolls the view";
}

TEST_F(ScrollViews, RemovingAnItemsWindowErasesTheItem)
{
    Make(ScrollView::kVerticalStack);
    AddRows(3);
    // Deleting the window is enough, with no call to RemoveContent: the view drops the item and
    // closes the gap, so the third row moves from 40 to 20. items[1] must not be used after this.
    delete items[1];
    ASSERT_EQ(view->GetItems().size(), 2u);
    EXPECT_EQ(view->GetContentSize().height, 40);
    EXPECT_EQ(items[2]->GetBounds().y1, 20);
    // The index comes back unchanged even though nothing was added, so the return value does not
    // tell whether the insertion took place; the item count does.
    EXPECT_EQ(view->InsertContent(5, new Window(&f.frame, view, "Beyond")), 5u);
    EXPECT_EQ(view->GetItems().size(), 2u) << "an index beyond the items adds nothing";
}

// Each shown bar takes 12 of the 100 pixels from the other direction, so one bar can force the
// other. In the rows, policy 0 shows a bar on need, 1 keeps it away and 2 shows it regardless.
// With 1 for the vertical bar, 95 x 150 shows neither, because the full width of 100 is left for
// the 95.
TEST_F(ScrollViews, WhichBarsShowFollowsPoliciesAndTheOtherBarsThickness)
{
    struct Case {
        int horizontalPolicy, verticalPolicy;
        int32_t width, height;
        bool horizontal, vertical;
    };
    const Case cases[] = {
        {0, 0, 95, 90, false, false},
        // The vertical bar takes 12 pixels, and 95 no longer fits beside it.
        {0, 0, 95, 150, true, true},
        {0, 0, 150, 95, true, true},
        {0, 1, 95, 150, false, false},
        {0, 2, 95, 50, true, true},
        {1, 0, 150, 95, false, false},
        {2, 2, 10, 10, true, true},
    };
    // One view serves all the cases. Each sets both policies and the content size again, so
    // nothing carries over from the case before.
    Make(ScrollView::kOwnerPlaced);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontalPolicy << "/" << c.verticalPolicy << " " << c.width << "x"
                                        << c.height);
        view->SetHorizontalPolicy(c.horizontalPolicy);
        view->SetVerticalPolicy(c.verticalPolicy);
        view->SetContentSize(c.width, c.height);
        EXPECT_EQ(view->IsHorizontalBarShown(), c.horizontal);
        EXPECT_EQ(view->IsVerticalBarShown(), c.vertical);
        EXPECT_EQ(view->GetHorizontalScrollBar()->IsVisible(), c.horizontal);
    }
}

// The viewport is 100 high, so a bottom edge is aligned at bottom - 99: 159 - 99 = 60 and 450 - 99
// = 351. A top edge is aligned at its own position, and a range already inside leaves the offset
// alone.
TEST_F(ScrollViews, ScrollingIntoViewAlignsTheNearerEdge)
{
    Make(ScrollView::kOwnerPlaced);
    view->SetVerticalPolicy(ScrollView::kAlways);
    // Without a horizontal bar the viewport keeps its full height of 100, on which the expected
    // offsets rest.
    view->SetHorizontalPolicy(ScrollView::kNever);
    view->SetContentSize(88, 1000);
    struct Case {
        int32_t offset;
        int32_t top, bottom;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 140, 159, 60},     // below and shorter: its bottom at the viewport's
        {60, 20, 39, 20},      // above and shorter: its top at the viewport's
        {20, 60, 79, 20},      // inside: stays
        {0, 150, 300, 150},    // longer than the viewport, starting inside it: its top
        {400, 100, 450, 351},  // longer, ending inside: its bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << ".." << c.bottom << " from " << c.offset);
        view->ScrollTo(0, c.offset);
        // ScrollTo clamps, so the start is confirmed first. With 1000 pixels of content offsets up
        // to 900 can be reached, and the largest start here is 400.
        ASSERT_EQ(view->GetScrollOffset().y, c.offset);
        view->ScrollRectIntoView(Rect(0, 10, c.top, c.bottom));
        EXPECT_EQ(view->GetScrollOffset().y, c.expected);
    }
}

// One notch down moves the view by 40 pixels and emits the signal once, with the new offset. With
// the policy kNever the event is refused and nothing is emitted, though 400 pixels of content
// still exceed the view.
TEST_F(ScrollViews, TheWheelGoesToTheVerticalBarUnlessItsPolicyIsNever)
{
    Make(ScrollView::kVerticalStack);
    AddRows(20);
    std::vector<Point> scrolled;
    Trackable owner;
    view->GetScrolledSignal().Connect(owner, [&](Point offset) { scrolled.push_back(offset); });
    EXPECT_TRUE(view->OnMouseWheel(Point(20, 20), 0, -120, 0));
    EXPECT_EQ(view->GetScrollOffset(), Point(0, 40));
    EXPECT_EQ(scrolled, std::vector<Point>{Point(0, 40)});

    view->SetVerticalPolicy(ScrollView::kNever);
    EXPECT_FALSE(view->OnMouseWheel(Point(20, 20), 0, -120, 0));
    EXPECT_EQ(scrolled.size(), 1u);
}

TEST_F(ScrollViews, ASplitterResizesTheItemBeforeItWithinItsLimits)
{
    Make(ScrollView::kVerticalStack);
    Window* above = Add(50, 50, 30, 70);
    auto* splitter = new SimpleSplitter(&f.frame, view, "Splitter", kVertical, false);
    view->InsertContent(1, splitter);
    Add(50, 20);
    // Moves the splitter's top edge towards a position in the view. The release point is relative
    // to the splitter, so the distance is to - y1: with the splitter at 50, drag(60) presses at 1,
    // releases at 11 and adds 10 to the item above.
    const auto drag = [&](int32_t to) {
        splitter->OnLeftDown(Point(5, 1), 0);
        splitter->OnLeftUp(Point(5, 1 + to - splitter->GetBounds().y1), 0);
    };
    drag(60);
    EXPECT_EQ(above->GetHeight(), 60);
    EXPECT_EQ(splitter->GetBounds().y1, 60) << "stacked again below the grown item";
    // From 60 this asks for a height of 10 and stops at 30. The next drag therefore starts at 30,
    // asks for 200 and stops at 70.
    drag(10);
    EXPECT_EQ(above->GetHeight(), 30) << "its minimum";
    drag(200);
    EXPECT_EQ(above->GetHeight(), 70) << "its maximum";
}

// The inset of 2 applies on all four sides: the height left is 100 - 4 = 96, and the width is 100
// - 4 - 12 = 84 beside the bar. The items thus end at 85, and the bar covers 86..97, inside the
// border as well.
TEST_F(ScrollViews, AnInsetBorderMovesTheItemsInAndTheBarsWithThem)
{
    Make(ScrollView::kVerticalStack);
    view->SetBorders(ScrollView::kInsetBorderStyle, 1);
    AddRows(10);
    EXPECT_EQ(view->GetBorderInset(), 2);
    EXPECT_EQ(items[0]->GetBounds(), Rect(2, 85, 2, 21));
    EXPECT_EQ(view->GetVerticalScrollBar()->GetBounds(), Rect(86, 97, 2, 97));
    EXPECT_EQ(view->GetViewportSize(), Size(84, 96));
    view->SetBorders(1, 1);
    EXPECT_EQ(view->GetBorderInset(), 0) << "only the inset style takes room";
}

TEST_F(ScrollViews, DisablingTheViewDisablesBothBars)
{
    Make(ScrollView::kVerticalStack);
    view->SetEnabled(false);
    EXPECT_FALSE(view->GetVerticalScrollBar()->IsEnabled());
    EXPECT_FALSE(view->GetHorizontalScrollBar()->IsEnabled());
    view->SetEnabled(true);
    EXPECT_TRUE(view->GetVerticalScrollBar()->IsEnabled());
}

// A border colour without a border style of the view's own: a one-pixel outline over the items,
// which keep their places; an inset border style keeps its own look, and no colour paints none.
TEST_F(ScrollViews, ABorderColourOutlinesTheViewOverItsItems)
{
    struct Case {
        const char* what;
        int style;
        std::optional<int32_t> width;
        std::optional<uint32_t> color;
        bool outlined;
    };
    const Case cases[] = {
        {"a colour", 0, {}, 0xFF000000u, true},
        {"no colour", 0, {}, std::nullopt, false},
        {"an inset border of its own", ScrollView::kInsetBorderStyle, 2, 0xFF000000u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* const scrolled = new ScrollView(&f.frame, nullptr, "Bordered", ScrollView::kVerticalStack,
                                              ScrollView::kWhenNeeded, c.style, c.width);
        scrolled->SetBounds(0, 0, 30, 20);
        scrolled->SetBorderColor(c.color);
        EXPECT_EQ(scrolled->GetBorderColor(), c.color);
        auto* const item = new Box(&f.frame, scrolled, "Filler", Box::kFilled, 0xFFFFFFFFu, Rect(0, 9, 0, 9));
        scrolled->InsertContent(0, item);
        OffscreenMemoryDrawContext dc("View");
        dc.Resize(Size(30, 20), 1.0f);
        dc.SetClipRect(Rect(0, 29, 0, 19));
        Window::PaintChild(dc, scrolled);
        // The stride counts pixels here, not bytes, since it indexes the pixel array directly.
        const auto at = [&dc](int32_t x, int32_t y) {
            return dc.GetDIBSection()->pixels[y * dc.GetDIBSection()->stride + x];
        };
        if (c.outlined) {
            // The four corners and a point on the top and left edges. The stacked item is
            // stretched to the view's width of 30, so along the top the outline has to be painted
            // after the item to be seen.
            for (const Point& p : {Point(0, 0), Point(29, 0), Point(0, 19), Point(29, 19), Point(15, 0), Point(0, 5)})
                EXPECT_EQ(at(p.x, p.y), 0xFF000000u) << p.x << "," << p.y;
            EXPECT_EQ(at(1, 1), 0xFFFFFFFFu) << "the item inside the outline";
        } else if (c.style == 0) {
            EXPECT_EQ(at(0, 0), 0xFFFFFFFFu) << "the item to the edge";
        }
        EXPECT_EQ(scrolled->GetBorderInset(), c.style == ScrollView::kInsetBorderStyle ? 2 : 0);
        // Each case builds its own view, because the border style and width go in through the
        // constructor.
        delete scrolled;
    }
}

// The rows start at 0, 40, 80, 120 and 160. Taking out the second moves the later ones up by its
// height of 40, so row 3 goes from 120 to 80 and comes into view. That holds even if a horizontal
// bar takes 12 of the 100 pixels.
TEST_F(ScrollViews, OwnerPlacedItemsGoWhereTheyAreAddedAndCloseUpWhenOneLeaves)
{
    Make(ScrollView::kOwnerPlaced);
    view->SetContentSize(100, 200);
    std::vector<Window*> rows;
    for (int i = 0; i < 5; ++i) {
        auto* const row = new Window(&f.frame, view, String("Row %1").Arg(i));
        row->Resize(100, 40);
        view->AddContent(row, Point(0, 40 * i));
        rows.push_back(row);
    }
    EXPECT_EQ(rows[2]->GetBounds().y1, 80);
    EXPECT_FALSE(rows[3]->IsVisible()) << "below the view";
    view->RemoveContent(rows[1]);
    EXPECT_EQ(view->GetItems().size(), 4u);
    EXPECT_EQ(view->FindItem(rows[2])->position, Point(0, 40));
    EXPECT_EQ(view->FindItem(rows[4])->position, Point(0, 120));
    EXPECT_EQ(rows[2]->GetBounds().y1, 40);
    EXPECT_TRUE(rows[3]->IsVisible()) << "moved up into the view";
    EXPECT_EQ(view->FindItem(rows[0])->position, Point(0, 0)) << "the rows before stay";
    // Removing a window that is no longer an item is allowed and moves nothing a second time.
    view->RemoveContent(rows[1]);
    EXPECT_EQ(view->GetItems().size(), 4u) << "no longer an item";
}

// While suspended the view takes items and offsets but leaves the windows' bounds and visibility
// alone. Relayout ends the suspension itself and applies both at once: the row at 300 under an
// offset of 250 lands at 50.
TEST_F(ScrollViews, ASuspendedLayoutPlacesNothingUntilRelayout)
{
    Make(ScrollView::kOwnerPlaced);
    view->SetContentSize(100, 400);
    view->SuspendLayout();
    auto* const row = new Window(&f.frame, view, "Row");
    row->SetBounds(0, 0, 100, 20);
    view->AddContent(row, Point(0, 300));
    view->ScrollTo(0, 250);
    EXPECT_TRUE(row->IsVisible()) << "not hidden below the view yet";
    EXPECT_EQ(row->GetBounds().y1, 0);
    EXPECT_TRUE(view->IsLayoutSuspended());
    view->Relayout();
    EXPECT_FALSE(view->IsLayoutSuspended());
    EXPECT_EQ(row->GetBounds().y1, 50);
    EXPECT_TRUE(row->IsVisible());
}

}  // namespace
}  // namespace UI
