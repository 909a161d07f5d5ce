/*
 * Tests how a radio button view lines its child buttons up in a row, draws dividers between them
 * and sizes itself around them. The fixture puts three radio buttons, bound to one parameter with
 * three values, into a small view under a root window. Each test sets properties on the view or
 * its buttons, which may start an arrangement, or calls the arrangement directly. Results are then
 * read from the window bounds and from the line shapes that painting into a recording context
 * leaves behind.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/ParamTypes.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/palette/Palette.h"
#include "ui/proper/CorvelProperRadioButton.h"
#include "ui/proper/CorvelRadioButtonView.h"

namespace UI {
namespace {

using View = CorvelRadioButtonView;

struct RadioRow : ::testing::Test {
    // Declared first, so that the root window below, which is built on this frame, is destroyed
    // before it.
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    Controller::EnumParamMemory choice{0u, {"A", "B", "C"}};
    View* view = new View(&f.frame, &root, "Row");
    std::vector<CorvelProperRadioButton*> buttons;

    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    RadioRow()
    {
        auto palette = std::make_shared<Palette>();
        palette->SetColor("PanelDividerColor", 0xFF5A6470u);
        palette->SetAlpha("PanelDividerAlpha", 45);
        f.canvas.SetPalette(palette);
        root.SetBounds(0, 0, 400, 300);
        view->SetBounds(20, 30, 10, 10);
        unsigned int number = 0;
        // The widths are not all equal, so a position worked out from the wrong button shows up.
        // Each button starts at x 5, y 3, which none of the expected arrangements produces, so an
        // untouched button can be told from an arranged one.
        for (int32_t width : {48, 48, 50}) {
            buttons.push_back(new CorvelProperRadioButton(&f.frame, view, String("Choice %1").Arg(number), String(),
                                                          &choice, number, std::nullopt));
            buttons.back()->SetBounds(5, 3, width, 16);
            ++number;
        }
    }
    std::vector<int32_t> Xs() const
    {
        std::vector<int32_t> xs;
        for (const Window* button : buttons)
            xs.push_back(button->GetBounds().x1);
        return xs;
    }
    // Paints the view afresh on each call and keeps the shapes whose text starts with "line ". The
    // rfind from position 0 is a prefix test, so other shapes that the buttons draw do not get in.
    std::vector<std::string> Lines() const
    {
        TestSupport::RecordingDrawContext dc;
        view->Paint(dc);
        std::vector<std::string> lines;
        for (const std::string& shape : dc.shapes)
            if (shape.rfind("line ", 0) == 0)
                lines.push_back(shape);
        return lines;
    }
};

TEST_F(RadioRow, WithoutAutoSpacingNothingMovesAndNoDividerIsDrawn)
{
    view->SetBoolProperty(View::kDrawButtonDividers, true);
    view->SetIntProperty(View::kButtonXMargin, 3);
    view->ArrangeButtons();
    EXPECT_EQ(Xs(), (std::vector<int32_t>{5, 5, 5}));
    // SetBounds takes x, y, width and height, while Rect holds x1, x2, y1 and y2 with inclusive
    // ends: 20, 30, 10, 10 reads back as 20 to 29 and 30 to 39.
    EXPECT_EQ(view->GetBounds(), Rect(20, 29, 30, 39));
    EXPECT_EQ(view->GetArrangedCount(), 0);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(RadioRow, ButtonsLineUpWithTheirMarginAndDividersPartThem)
{
    auto* other = new TestSupport::FilledWindow(&f.frame, view, "Not a choice", 0xFF000000u);
    other->SetBounds(7, 2, 30, 5);
    view->SetIntProperty(View::kButtonXMargin, 1);
    view->SetBoolProperty(View::kDrawButtonDividers, true);
    view->SetBoolProperty(View::kUseAutoSpacing, true);
    EXPECT_EQ(Xs(), (std::vector<int32_t>{0, 49, 98}));
    // The margin follows the last button too: 48 + 1 + 48 + 1 + 50 + 1 = 149, so x2 is 20 + 149 -
    // 1 = 168.
    EXPECT_EQ(view->GetBounds(), Rect(20, 168, 30, 45)) << "149 wide, as high as the divider";
    EXPECT_EQ(view->GetArrangedCount(), 3);
    EXPECT_EQ(other->GetBounds(), Rect(7, 36, 2, 6)) << "other children stay where they are";
    // View height 16: each button at 16 / 2 - 16 / 2 = 0; a divider from 0 + 8 - 7 for 15 pixels.
    for (const Window* button : buttons)
        EXPECT_EQ(button->GetBounds().y1, 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"line 47,1 47,16 #ff5a6470 a45", "line 96,1 96,16 #ff5a6470 a45"}));

    // The offsets shift the lines from where they were: x 47 + 2 = 49 and 96 + 2 = 98. With height
    // 4 a line starts at 8 - 4 / 2 - 1 = 5 and ends at 5 + 4 = 9.
    view->SetIntProperty(View::kDividerXOffset, 2);
    view->SetIntProperty(View::kDividerYOffset, -1);
    view->SetIntProperty(View::kDividerHeight, 4);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"line 49,5 49,9 #ff5a6470 a45", "line 98,5 98,9 #ff5a6470 a45"}));
}

TEST_F(RadioRow, TheYMarginMovesButtonsFromTheMiddle)
{
    view->SetBoolProperty(View::kUseAutoSpacing, true);
    view->SetHeight(30);
    view->SetIntProperty(View::kButtonYMargin, 2);
    for (const Window* button : buttons)
        EXPECT_EQ(button->GetBounds().y1, 30 / 2 + 2 - 16 / 2);
}

TEST_F(RadioRow, AnUnchangedMarginDoesNotArrangeAgain)
{
    view->SetIntProperty(View::kButtonXMargin, 1);
    view->SetBoolProperty(View::kUseAutoSpacing, true);
    // Position 60 marks the button: an arrangement with margin 1 would put it back at 49, so 60
    // surviving the two repeated settings proves that none ran.
    buttons[1]->SetPosition(60, 0);
    view->SetIntProperty(View::kButtonXMargin, 1);
    view->SetBoolProperty(View::kUseAutoSpacing, true);
    EXPECT_EQ(buttons[1]->GetBounds().x1, 60);
    view->SetIntProperty(View::kButtonXMargin, 2);
    EXPECT_EQ(Xs(), (std::vector<int32_t>{0, 50, 100}));
}

TEST_F(RadioRow, TheDividerHeightGrowsTheViewOnlyAtTheNextArrangement)
{
    // Buttons of height 8 are lower than both the view (10) and the divider (15), so the height
    // checks below depend on those two alone.
    for (CorvelProperRadioButton* button : buttons)
        button->SetBounds(0, 0, button->GetWidth(), 8);
    view->SetBoolProperty(View::kUseAutoSpacing, true);
    EXPECT_EQ(view->GetHeight(), 10);
    view->SetBoolProperty(View::kDrawButtonDividers, true);
    EXPECT_EQ(view->GetHeight(), 10) << "switching dividers on does not resize";
    view->ArrangeButtons();
    EXPECT_EQ(view->GetHeight(), 15);
}

TEST_F(RadioRow, AButtonWhoseLabelChangesAsksItsViewToArrangeAgain)
{
    view->SetBoolProperty(View::kUseAutoSpacing, true);
    for (CorvelProperRadioButton* button : buttons)
        button->OnLayoutLoaded();
    // A new face of another size is one of the changes that re-arrange.
    buttons[0]->SetBounds(0, 0, 30, 16);
    buttons[0]->SetStringProperty(CorvelProperRadioButton::kOnImage, CorvelProperRadioButton::kOnImageFile);
    // No margin is set here and none is added: 30, then 30 + 48 = 78, and a view width of 78 + 50
    // = 128.
    EXPECT_EQ(Xs(), (std::vector<int32_t>{0, 30, 78}));
    EXPECT_EQ(view->GetWidth(), 128);
}

}  // namespace
}  // namespace UI
