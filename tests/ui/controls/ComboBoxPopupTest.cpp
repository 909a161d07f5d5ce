#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/ComboBoxPopup.h"

namespace {

using UI::ComboBoxPopup;
using UI::Rect;

// A combo box of three items in one frame and its list, 80 pixels wide, in another.
struct ComboBoxPopupTest : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    UI::Frame listFrame{&f.canvas, UI::Point(), Rect(0, 79, 0, 99)};
    UI::ComboBox* combo = new UI::ComboBox(&f.frame, nullptr, "combo", {String("a"), String("b"), String("c")});
    ComboBoxPopup* popup = new ComboBoxPopup(&listFrame, combo);
    Trackable owner;

    ComboBoxPopupTest() { popup->SetBounds(0, 0, 80, 53); }
};

TEST_F(ComboBoxPopupTest, RowsAreSeventeenPixelsInsideTheBorderAndTheScrollBar)
{
    EXPECT_EQ(popup->GetItemRect(0), Rect(1, 78, 1, 17));
    EXPECT_EQ(popup->GetItemRect(2), Rect(1, 78, 35, 51));
    popup->SetScrollBarWidth(12);
    EXPECT_EQ(popup->GetItemRect(1), Rect(1, 66, 18, 34));
}

TEST_F(ComboBoxPopupTest, TheHighlightSignalsItsChangesAndChoosingEmitsTheIndex)
{
    int highlights = 0;
    std::vector<uint32_t> chosen;
    popup->GetHighlightChangedSignal().Connect(owner, [&] { ++highlights; });
    popup->GetItemChosenSignal().Connect(owner, [&](uint32_t index) { chosen.push_back(index); });
    EXPECT_EQ(popup->GetCurrentItem(), std::nullopt);
    popup->SetCurrentItem(1);
    popup->SetCurrentItem(1);
    EXPECT_EQ(popup->GetCurrentItem(), std::optional<uint32_t>(1));
    popup->SetCurrentItem(3);
    EXPECT_EQ(popup->GetCurrentItem(), std::nullopt) << "beyond the items";
    EXPECT_EQ(highlights, 2);
    popup->ChooseItem(2);
    EXPECT_EQ(chosen, std::vector<uint32_t>{2});
    EXPECT_EQ(popup->GetComboBox(), combo);
    EXPECT_EQ(popup->GetItemCount(), 3u);
    combo->SetItemNames({String("one")});
    EXPECT_EQ(popup->GetItemCount(), 1u) << "the items are the combo box's";
    popup->Close();
    EXPECT_TRUE(f.frame.GetFocusWindow() == combo || f.frame.GetPendingFocus() == combo)
        << "closing gives the focus back to the combo box";
}

}  // namespace
