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

}  // namespace
