/*
 * Drives a list box through its key, mouse and wheel handlers and compares three views of the
 * outcome: the selected index, the selected flags of the cells, and the signals the fixture
 * records. The cells are children of a scroll view inside the list, so click points are worked out
 * from frame coordinates and visibility depends on scrolling. Public switches on the list decide
 * whether an input selects, scrolls or only signals, and the tests turn them on one at a time.
 * Further tests cover cell text, tool tips, colours and creation by name.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/any.hpp>

#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/ScrollView.h"
#include "ui/core/FrameFocus.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

// The Windows virtual key codes, as OnKeyDown receives them.
constexpr uint32_t kPageUp = 0x21, kPageDown = 0x22, kEnd = 0x23, kHome = 0x24;
constexpr uint32_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;

// A new list box, top-level in a 400 x 300 frame, recording what it signals.
struct ListBoxes : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    ListBox* list = new ListBox(&f.frame, nullptr, "List");
    std::vector<std::optional<uint32_t>> selections;
    std::vector<int> steps;
    Trackable owner;

    ListBoxes()
    {
        // The signal may carry an invalid value, which is recorded as an empty optional so that
        // losing the selection can be told from selecting item 0.
        list->selectionChanged.Connect(owner, [this](checked_value<unsigned int>& selection) {
            selections.push_back(selection.IsValid() ? std::optional<uint32_t>(selection.Get()) : std::nullopt);
        });
        list->keyStep.Connect(owner, [this](int step) { steps.push_back(step); });
    }
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
            list->InsertItem(String("Item %1").Arg(i));
    }
    // The centre of an item, in list-box coordinates.
    Point Centre(uint32_t index) const
    {
        // The cell knows its place in the frame, scrolling included. Subtracting the list's own
        // frame position gives the coordinates its handlers expect.
        const Rect cell = list->GetItem(index)->GetFrameRect();
        return Point((cell.x1 + cell.x2) / 2 - list->GetFramePosition().x,
                     (cell.y1 + cell.y2) / 2 - list->GetFramePosition().y);
    }
    bool Click(uint32_t index, uint32_t modifiers = 0) { return list->OnLeftDown(Centre(index), modifiers); }
    std::vector<uint32_t> Selected() const
    {
        // Asks the cells rather than the list, so a flag left behind on an old item shows up even
        // when the list's index is right.
        std::vector<uint32_t> selected;
        for (uint32_t i = 0; i < list->GetItemCount(); ++i) {
            if (list->GetItem(i)->IsSelected())
                selected.push_back(i);
        }
        return selected;
    }
};

TEST_F(ListBoxes, ANewListIsTwoHundredByTwoFiftyWithItsScrollView)
{
    EXPECT_EQ(list->GetWidth(), 200);
    EXPECT_EQ(list->GetHeight(), 250);
    EXPECT_EQ(list->GetCellHeight(), 18);
    ASSERT_NE(list->GetScrollView(), nullptr);
    EXPECT_EQ(list->FindChild("Scroll View"), list->GetScrollView());
    // Rect is x1, x2, y1, y2 with inclusive ends, so this is the full 200 x 250.
    EXPECT_EQ(list->GetScrollView()->GetBounds(), Rect(0, 199, 0, 249));
    EXPECT_EQ(list->GetSelection(), std::nullopt);
    EXPECT_EQ(list->GetIntProperty("Cell Height"), 18);
    EXPECT_EQ(list->GetUIntProperty("Disabled Item Alpha"), 125u);
    EXPECT_EQ(list->GetUIntProperty("Border Color"), 0xFF000000u);
    EXPECT_NE(f.canvas.GetPropertyTypeRegistry().FindType("Font"), nullptr) << "registered by the first list";
    // Enumerator names are matched without regard to case but in full: the one cut short by a
    // letter below is refused.
    for (const char* text : {"DEFAULTFONT_SMALL", "defaultfont_small"}) {
        SCOPED_TRACE(text);
        const auto read = f.canvas.GetPropertyTypeRegistry().Deserialize("Font", text);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(boost::any_cast<UI::DefaultFont>(read->value), UI::DEFAULTFONT_SMALL);
    }
    EXPECT_FALSE(f.canvas.GetPropertyTypeRegistry().Deserialize("Font", "DEFAULTFONT_SMAL").has_value());

    Fill(3);
    EXPECT_EQ(list->GetItem(1)->GetName(), String("ListBoxItem 1"));
    EXPECT_EQ(list->GetItem(1)->GetParent(), list->GetScrollView());
    // Cells are stacked 18 pixels apart, so item 1 covers rows 18 to 35 across the whole width.
    EXPECT_EQ(list->GetItem(1)->GetBounds(), Rect(0, 199, 18, 35));
    EXPECT_EQ(list->GetItemText(2), String("Item 2"));
    EXPECT_EQ(list->GetItemText(3), String(""));
    // An index past the end gives an empty string, not a null one, so callers can use it without a
    // check.
    EXPECT_FALSE(list->GetItemText(3).IsNull());
    EXPECT_EQ(list->FindItem("Item 1"), 1u);
    // Only a complete match counts; a common prefix finds nothing.
    EXPECT_EQ(list->FindItem("Item"), std::nullopt);
}

TEST_F(ListBoxes, InsertingBeforeTheSelectionKeepsItOnItsItem)
{
    Fill(4);
    list->SelectItem(2, false);
    list->InsertItem("First", nullptr, 0);
    // The index moves from 2 to 3 because an item came in before it, and the flag stays on the
    // same cell. Inserting behind the selection changes neither.
    EXPECT_EQ(list->GetSelection(), 3u);
    EXPECT_EQ(Selected(), std::vector<uint32_t>{3});
    EXPECT_EQ(list->GetItemText(3), String("Item 2"));
    list->InsertItem("After", nullptr, 4);
    // A position past the end means append: the list holds six items here, so this one becomes
    // item 6.
    list->InsertItem("Last", nullptr, 99);
    EXPECT_EQ(list->GetSelection(), 3u);
    EXPECT_EQ(list->GetItemText(6), String("Last"));
    EXPECT_EQ(list->GetItem(6)->GetName(), String("ListBoxItem 6"));
    EXPECT_TRUE(selections.empty()) << "SelectItem and insertion emit nothing";

    // The caller shares ownership of the cell, so it outlives Clear. The list therefore has to
    // hide it and take it out of the scroll view, not just drop its pointer.
    const std::shared_ptr<ListBoxItem> kept = list->InsertItem("Kept");
    list->Clear();
    EXPECT_FALSE(kept->IsVisible()) << "a cell held elsewhere no longer shows";
    EXPECT_EQ(list->GetItemCount(), 0u);
    EXPECT_EQ(list->GetSelection(), std::nullopt);
    EXPECT_TRUE(list->GetScrollView()->GetItems().empty());
}

TEST_F(ListBoxes, NavigationKeysStepTheSelection)
{
    struct Case {
        const char* name;
        std::optional<uint32_t> from;
        uint32_t key;
        uint32_t expected;
        std::optional<int> step;
    };
    // A page is 250 / 18 = 13 whole cells, so page down from 4 lands on 17. Page up would reach -9
    // and stops at 0, yet still signals the full step of -13, while home and end signal the
    // distance really moved. Where the selection cannot move there is no signal at all.
    const Case cases[] = {
        {"down without a selection", std::nullopt, kDown, 0, 1},
        {"down", 4, kDown, 5, 1},
        {"up", 4, kUp, 3, -1},
        {"left", 4, kLeft, 3, -1},
        {"right", 4, kRight, 5, 1},
        {"page down: 250 / 18", 4, kPageDown, 17, 13},
        {"page up stops at the first", 4, kPageUp, 0, -13},
        {"end", 4, kEnd, 29, 25},
        {"home", 4, kHome, 0, -4},
        {"down on the last item", 29, kDown, 29, std::nullopt},
        {"up on the first item", 0, kUp, 0, std::nullopt},
    };
    Fill(30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written straight to the member, which leaves the flag of the previous case on its cell.
        // The key handler must clear that flag, and must do so even when the index does not
        // change, as with down on item 29.
        list->selectionIndex = c.from ? checked_value<unsigned int>(*c.from) : checked_value<unsigned int>();
        selections.clear();
        steps.clear();
        EXPECT_TRUE(list->OnKeyDown(c.key, 0, false));
        EXPECT_EQ(list->GetSelection(), c.expected);
        EXPECT_EQ(Selected(), std::vector<uint32_t>{c.expected});
        if (c.step) {
            EXPECT_EQ(selections, std::vector<std::optional<uint32_t>>{c.expected});
            EXPECT_EQ(steps, std::vector<int>{*c.step});
        } else {
            EXPECT_TRUE(selections.empty());
            EXPECT_TRUE(steps.empty());
        }
        const ListBoxItem& shown = *list->GetItem(c.expected);
        EXPECT_TRUE(shown.IsVisible()) << "scrolled into view";
        // The bounds are relative to the scroll view, so 0 to 249 means the whole cell is in view
        // and not just part of it.
        EXPECT_GE(shown.GetBounds().y1, 0);
        EXPECT_LE(shown.GetBounds().y2, 249);
    }
    // A key the list has no use for is passed on.
    EXPECT_FALSE(list->OnKeyDown('A', 0, false));
}

TEST_F(ListBoxes, KeysOnAnEmptyListAreNotHandledAndSideKeysCanSignalInstead)
{
    EXPECT_FALSE(list->OnKeyDown(kDown, 0, false));
    // With no items a click is declined, whereas a list with items takes clicks even on its empty
    // area.
    EXPECT_FALSE(list->OnLeftDown(Point(10, 10), 0));
    Fill(3);
    list->sideKeySignals = true;
    std::vector<bool> sides;
    list->sideKey.Connect(owner, [&](bool left) { sides.push_back(left); });
    list->OnKeyDown(kLeft, 0, false);
    list->OnKeyDown(kRight, 0, false);
    // True stands for left and false for right. The signal replaces the step, so the selection
    // stays empty.
    EXPECT_EQ(sides, (std::vector<bool>{true, false}));
    EXPECT_EQ(list->GetSelection(), std::nullopt);
}

// A layout may give a cell height of 0 or below: the steps then count cells of 1 pixel instead of
// dividing by zero or paging backwards.
TEST_F(ListBoxes, ACellHeightBelowOneCountsAsOneInTheSteps)
{
    // More than the 250 items of one page, so the step is not cut short at the end of the list.
    Fill(300);
    for (const int height : {0, -5}) {
        SCOPED_TRACE(height);
        list->SetIntProperty("Cell Height", height);
        list->SelectItem(0, false);
        steps.clear();
        EXPECT_TRUE(list->OnKeyDown(kPageDown, 0, false));
        // 250 pixels / 1 = 250 cells. The two heights are tried because zero would divide by zero
        // and -5 would turn the page upwards.
        EXPECT_EQ(list->GetSelection(), 250u);
        EXPECT_EQ(steps, std::vector<int>{250});
        EXPECT_TRUE(list->OnKeyDown(kHome, 0, false));
        EXPECT_EQ(list->GetSelection(), 0u);
    }
    list->scrollOnly = true;
    EXPECT_TRUE(list->OnKeyDown(kEnd, 0, false)) << "no selection is read while scrolling only";
    EXPECT_TRUE(list->OnKeyDown(kPageUp, 0, false));
}

TEST_F(ListBoxes, ScrollOnlyListsMoveTheViewByCellsAndSwallowClicks)
{
    Fill(30);
    list->scrollOnly = true;
    EXPECT_TRUE(list->OnKeyDown(kDown, 0, false));
    // One cell height per key: the view scrolls and no item is selected.
    EXPECT_EQ(list->GetScrollView()->GetScrollOffset().y, 18);
    EXPECT_TRUE(list->OnKeyDown(kEnd, 0, false));
    // 540 pixels of content less the 250 shown leaves 290 as the furthest offset.
    EXPECT_EQ(list->GetScrollView()->GetScrollOffset().y, 30 * 18 - 250) << "clamped to the content";
    // Item 20 is in view after the scroll, at 360 - 290 = 70, so the click really lands on a cell
    // and is taken without selecting it.
    EXPECT_TRUE(Click(20));
    EXPECT_EQ(list->GetSelection(), std::nullopt);
    EXPECT_TRUE(selections.empty());
}

TEST_F(ListBoxes, ClicksSelectAndTheSelectedItemAgainOnlyWithReselectSignals)
{
    Fill(5);
    EXPECT_TRUE(Click(2));
    EXPECT_EQ(list->GetSelection(), 2u);
    // Focus may be given at once or only be pending, and either is accepted.
    EXPECT_TRUE(f.frame.GetFocus().GetFocusWindow() == list || f.frame.GetFocus().GetPendingFocus() == list)
        << "focus on click";
    EXPECT_TRUE(Click(2));
    // The repeated click is handled but silent, because the selection did not change.
    EXPECT_EQ(selections.size(), 1u);
    list->reselectSignals = true;
    Click(2);
    EXPECT_EQ(selections, (std::vector<std::optional<uint32_t>>{2u, 2u}));
    // Five cells end at row 90, so y = 200 is well below them.
    EXPECT_TRUE(list->OnLeftDown(Point(100, 200), 0)) << "below the items: handled, nothing chosen";
    EXPECT_EQ(selections.size(), 2u);
    list->ClickItem(4);
    EXPECT_EQ(list->GetSelection(), 4u);
    EXPECT_EQ(list->ItemIndexAtPoint(Point(10, 200)), std::nullopt);
}

TEST_F(ListBoxes, MultiSelectTogglesWithControlAndSpansRangesWithShift)
{
    Fill(10);
    list->multiSelect = true;
    Click(5);
    Click(2, Frame::kShift);
    // The plain click set the anchor at 5; Shift selects everything between it and the clicked
    // item, in either direction.
    EXPECT_EQ(Selected(), (std::vector<uint32_t>{2, 3, 4, 5}));
    EXPECT_EQ(list->GetSelection(), 2u);
    Click(7, Frame::kCtrl);
    EXPECT_EQ(Selected(), (std::vector<uint32_t>{2, 3, 4, 5, 7}));
    Click(3, Frame::kCtrl);
    EXPECT_EQ(Selected(), (std::vector<uint32_t>{2, 4, 5, 7}));
    Click(1, Frame::kShift);
    // Ctrl on 3 switched that item off but still made it the anchor. The new range runs from 1 to
    // 3 and replaces what was selected before, so 4, 5 and 7 are dropped.
    EXPECT_EQ(Selected(), (std::vector<uint32_t>{1, 2, 3})) << "from the anchor the toggle set";
    // One signal for each of the five clicks, including the one that took an item away.
    EXPECT_EQ(selections.size(), 5u);
    list->OnKeyDown(kDown, Frame::kShift, false);
    // The key steps the selection from 1 to 2 while the anchor remains 3.
    EXPECT_EQ(Selected(), (std::vector<uint32_t>{2, 3})) << "Shift with a key selects from the anchor too";
}

TEST_F(ListBoxes, ModifiedClicksCanSignalInsteadOfSelecting)
{
    Fill(3);
    int shift = 0, alt = 0;
    list->shiftClicked.Connect(owner, [&] { ++shift; });
    list->altClicked.Connect(owner, [&] { ++alt; });
    list->shiftClickSignals = true;
    list->altClickSignals = true;
    Click(1, Frame::kShift);
    Click(1, Frame::kAlt);
    EXPECT_EQ(shift, 1);
    EXPECT_EQ(alt, 1);
    // With these switches on, the signal takes the place of the selection.
    EXPECT_EQ(list->GetSelection(), std::nullopt);

    std::vector<uint32_t> doubled;
    list->itemDoubleClicked.Connect(owner, [&](unsigned int index) { doubled.push_back(index); });
    EXPECT_TRUE(list->OnLeftDoubleClick(Centre(2), 0));
    EXPECT_EQ(doubled, std::vector<uint32_t>{2});
    list->doubleClickSignals = false;
    list->OnLeftDoubleClick(Centre(0), 0);
    EXPECT_EQ(doubled.size(), 1u);
    // With its signal switched off, a double click must not be lost.
    EXPECT_EQ(list->GetSelection(), 0u) << "a plain click instead";

    std::vector<std::pair<uint32_t, float>> wheels;
    list->itemWheel.Connect(owner, [&](unsigned int index, float amount) { wheels.emplace_back(index, amount); });
    EXPECT_FALSE(list->OnMouseWheelDelta(Centre(1), -120, Frame::kCtrl | Frame::kShift)) << "off by default";
    list->wheelSignals = true;
    // Both Ctrl and Shift are needed. With only one the event is left unhandled, so it can still
    // scroll.
    EXPECT_FALSE(list->OnMouseWheelDelta(Centre(1), -120, Frame::kCtrl));
    EXPECT_TRUE(list->OnMouseWheelDelta(Centre(1), -240, Frame::kCtrl | Frame::kShift));
    // The amount is counted in wheel notches of 120: -240 / 120 = -2.
    EXPECT_EQ(wheels, (std::vector<std::pair<uint32_t, float>>{{1u, -2.0f}}));
}

TEST_F(ListBoxes, DimmingAfterTheSelectionUsesTheDisabledItemAlpha)
{
    Fill(4);
    list->dimAfterSelection = true;
    list->SelectItem(1, false);
    std::vector<int> alphas;
    for (uint32_t i = 0; i < 4; ++i)
        alphas.push_back(list->GetItem(i)->GetSubtreeAlpha());
    // Only items after the selected one are dimmed, and the selected item itself stays at full
    // strength.
    EXPECT_EQ(alphas, (std::vector<int>{255, 255, 125, 125}));
    EXPECT_EQ(list->GetItem(2)->GetEffectiveAlpha(), 125);
    list->SetUIntProperty("Disabled Item Alpha", 60);
    // A new alpha reaches the items already dimmed at once, with no new selection needed.
    EXPECT_EQ(list->GetItem(3)->GetSubtreeAlpha(), 60);
    EXPECT_EQ(list->GetItem(0)->GetSubtreeAlpha(), 255);
}

TEST_F(ListBoxes, SwatchesAndNumbersAreWrittenAfterTheText)
{
    struct Case {
        uint32_t color;
        bool number;
        const char* shown;
    };
    // The alpha is written only when it is not 0xFF, the colour is padded to six digits, and the
    // number comes between the text and the colour.
    const Case cases[] = {
        {0x80FF0000u, false, "Red: 0xFF0000 (alpha: 0x80)"},
        {0xFFFF0000u, false, "Red: 0xFF0000"},
        {0xFF0A0B0Cu, true, "Red: 7: 0x0A0B0C"},
    };
    const std::shared_ptr<ListBoxItem> item = list->InsertItem("Red");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The item is shared by all cases, so both settings are made each time to leave nothing
        // over from the one before.
        item->SetNumber(7, c.number);
        item->SetSwatch(c.color, true);
        EXPECT_EQ(item->GetShownText(), String(c.shown));
    }
    item->SetSwatch(0xFFFF0000u, true, false);
    item->SetNumber(0, false);
    EXPECT_EQ(item->GetShownText(), String("Red")) << "the swatch without its text";
}

TEST_F(ListBoxes, ATextWiderThanTheScrollViewBecomesTheToolTip)
{
    const std::string longText(80, 'W');
    const std::shared_ptr<ListBoxItem> item = list->InsertItem(String(longText.c_str()));
    EXPECT_EQ(item->GetToolTipText(), String(longText.c_str()));
    item->SetText("Short");
    // The tool tip is worked out again at each text change, so it goes away once the text fits.
    EXPECT_TRUE(item->GetToolTipText().IsEmpty());
    item->SetCustomToolTip("Custom");
    item->SetText(String(longText.c_str()));
    // A custom tool tip wins over the automatic one, and is not cleared when a short text follows.
    EXPECT_EQ(item->GetToolTipText(), String("Custom"));
    item->SetText("Short");
    EXPECT_EQ(item->GetToolTipText(), String("Custom"));
}

TEST_F(ListBoxes, ASelectedCellIsFilledAndADividerDrawnAlongItsBottom)
{
    // By what is painted below, the fourth colour fills a selected cell and the fifth an
    // unselected one.
    list->SetItemColors(0xFF101010u, 0xFF202020u, std::nullopt, 0xFF3050A0u, 0xFF000040u, std::nullopt);
    list->SetUIntProperty("Divider Color", 0xFFFF00FFu);
    Fill(2);
    list->SelectItem(1, false);
    const auto paint = [](ListBoxItem& item) {
        OffscreenMemoryDrawContext dc("Cell");
        dc.Resize(Size(item.GetWidth(), item.GetHeight()), 1);
        item.Paint(dc);
        const Native::DIBSection& pixels = *dc.GetDIBSection();
        // Pixels are addressed as row * stride + column. Column 190 is clear of the short text;
        // row 5 shows the fill and row 17, the last of 18, the divider. The values are copied out
        // before the surface goes away.
        return std::make_pair(pixels.pixels[5 * pixels.stride + 190], pixels.pixels[17 * pixels.stride + 190]);
    };
    EXPECT_EQ(paint(*list->GetItem(1)), std::make_pair(0xFF3050A0u, 0xFFFF00FFu));
    EXPECT_EQ(paint(*list->GetItem(0)), std::make_pair(0xFF000040u, 0xFFFF00FFu));
}

TEST_F(ListBoxes, TheLayoutCatalogueMakesListBoxes)
{
    WindowFactory factory;
    RegisterLayoutWidgetTypes(factory);
    Quendle::DesignInterface* made = factory.CreateWindow("ListBox", &f.frame, nullptr, "Presets");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<ListBox*>(made->GetWindow()), nullptr);
    // The factory returns the design interface, not the window, so deletion goes through
    // GetWindow.
    delete made->GetWindow();
}

}  // namespace
}  // namespace UI
