#include <gtest/gtest.h>

#include "platform/win/GlyphText.h"
#include "platform/win/Menu.h"
#include "platform/win/MenuList.h"

namespace {

// Where the list puts its rows: one after another inside the frame, separators thinner than
// items, as wide as the longest text and shortcut need.
TEST(MenuListLayoutTest, RowsFollowEachOtherAndTheWidestTextWidensTheList)
{
    Win::HMENU menu = Win::CreatePopupMenu();
    Win::AppendMenuW(menu, Win::MF_STRING, 1, u"A");
    Win::AppendMenuW(menu, Win::MF_SEPARATOR, 0, nullptr);
    Win::AppendMenuW(menu, Win::MF_GRAYED, 2, u"B");
    const Win::MenuListLayout narrow = Win::LayOutMenuList(menu);
    ASSERT_EQ(narrow.rows.size(), 3u);
    EXPECT_EQ(narrow.rows[0].top, 4) << "below the frame and the padding";
    for (size_t i = 1; i < narrow.rows.size(); ++i)
        EXPECT_EQ(narrow.rows[i].top, narrow.rows[i - 1].bottom);
    EXPECT_LT(narrow.rows[1].bottom - narrow.rows[1].top, narrow.rows[0].bottom - narrow.rows[0].top);
    EXPECT_EQ(narrow.client.bottom, narrow.rows.back().bottom + 4);
    EXPECT_EQ(narrow.client.right, 120) << "the least width";
    for (const Win::RECT& row : narrow.rows) {
        EXPECT_EQ(row.left, 1);
        EXPECT_EQ(row.right, narrow.client.right - 1);
    }

    const std::u16string longText = u"A much longer item text than any other one";
    Win::AppendMenuW(menu, Win::MF_STRING, 3, (longText + u"\tCtrl+Shift+S").c_str());
    const Win::MenuListLayout wide = Win::LayOutMenuList(menu);
    ASSERT_GT(Win::MeasureGlyphText(longText), 0) << "a face is installed";
    // The text after the check-mark gutter, a gap, then the shortcut before the arrow column.
    EXPECT_GT(wide.client.right, 24 + Win::MeasureGlyphText(longText) + Win::MeasureGlyphText(u"Ctrl+Shift+S") + 20);
    Win::DestroyMenu(menu);

    EXPECT_TRUE(Win::LayOutMenuList(nullptr).rows.empty());
}

// A list higher than its room (the work area of its monitor) goes on in columns of equal width side
// by side, as many as the room needs, filled evenly down from the top; never a column without a
// row.
TEST(MenuListLayoutTest, AListHigherThanItsRoomGoesOnInEvenColumnsThatFitIt)
{
    Win::HMENU menu = Win::CreatePopupMenu();
    // 30 items of 22 pixels and 7 separators of 9, as many as the Design Aid's command menu has.
    for (uint32_t id = 1; id <= 30; ++id) {
        Win::AppendMenuW(menu, Win::MF_STRING, id, u"Item");
        if (id % 4 == 0 && id < 30)
            Win::AppendMenuW(menu, Win::MF_SEPARATOR, 0, nullptr);
    }
    const Win::MenuListLayout whole = Win::LayOutMenuList(menu);
    ASSERT_EQ(whole.rows.size(), 37u);
    EXPECT_EQ(whole.client.bottom, 4 + 30 * 22 + 7 * 9 + 4);
    const int32_t column = whole.client.right;

    struct Case {
        int32_t tallest;
        int32_t columns;
        // The list's height: its highest column's.
        int32_t height;
    };
    const Case cases[] = {
        {whole.client.bottom, 1, whole.client.bottom},
        // One pixel short: two columns of about half the rows each, not all but the last row and it.
        {whole.client.bottom - 1, 2, 374},
        {720, 2, 374},
        {400, 2, 374},
        {300, 3, 255},
        {200, 5, 158},
        // Less room than one item: one item a column, as nothing smaller can be shown.
        {10, 37, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tallest);
        const Win::MenuListLayout layout = Win::LayOutMenuList(menu, c.tallest);
        EXPECT_EQ(layout.client.right, c.columns * column);
        EXPECT_EQ(layout.client.bottom, c.height);
        for (size_t i = 0; i < layout.rows.size(); ++i) {
            const Win::RECT& row = layout.rows[i];
            SCOPED_TRACE(i);
            EXPECT_EQ((row.left - 1) % column, 0) << "in a column";
            EXPECT_EQ(row.right - row.left, column - 2);
            EXPECT_LE(row.bottom + 4, layout.client.bottom);
            if (i == 0)
                continue;
            const Win::RECT& before = layout.rows[i - 1];
            // Down its column, else at the top of the next one.
            if (row.left == before.left)
                EXPECT_EQ(row.top, before.bottom);
            else
                EXPECT_TRUE(row.left == before.left + column && row.top == 4);
        }
    }
    Win::DestroyMenu(menu);
}

}  // namespace
