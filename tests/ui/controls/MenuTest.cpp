#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/canvas/Canvas.h"
#include "ui/controls/Menu.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameInput.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/palette/Palette.h"

namespace UI {
namespace {

// A menu in a 600 x 400 frame, with a log of the rows chosen.
struct Menus : ::testing::Test {
    Canvas canvas{"UI/Layouts"};
    Frame frame{&canvas, Point(0, 0), Rect(0, 599, 0, 399)};
    DrawContext dc;
    Menu* menu = nullptr;
    std::vector<std::string> chosen;
    Trackable owner;

    Menus()
    {
        canvas.SetFocusIndicatorFactory(nullptr);
        frame.AttachHost(&dc, &dc);
        menu = new Menu(&frame, nullptr, "Menu");
    }
    void Add(const char* text)
    {
        menu->AddTextItem(text).Connect(owner, [this, text] { chosen.push_back(text); });
    }
    void Fill()
    {
        menu->Clear();
        for (const char* text : {"Copy", "Paste", "Edit"})
            Add(text);
    }
    int32_t TextWidth(const char* text) { return canvas.GetFont()->GetStringWidth(text, 1); }
};

TEST_F(Menus, ThreeTextRowsMakeAMenuOfTheirWidthAndTwentyTwoPixelRows)
{
    EXPECT_FALSE(menu->IsVisible()) << "hidden when made";
    EXPECT_EQ(menu->GetDesignerMode(), 4u);
    Fill();
    const int32_t widest = std::max({TextWidth("Copy"), TextWidth("Paste"), TextWidth("Edit")});
    EXPECT_EQ(menu->GetHeight(), 67);
    EXPECT_EQ(menu->GetWidth(), widest + 16);
    const int32_t fontHeight = canvas.GetFont()->GetHeight();
    for (uint32_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const Menu::Item& row = menu->GetItems()[n];
        EXPECT_EQ(row.window->GetName(), String("Text Item %1").Arg(static_cast<int32_t>(n)));
        EXPECT_EQ(row.window->GetParent(), menu);
        EXPECT_EQ(row.rect,
                  Rect(0, menu->GetWidth() - 1, 22 * static_cast<int32_t>(n), 22 * static_cast<int32_t>(n) + 21));
        EXPECT_EQ(row.window->GetBounds().x1, (menu->GetWidth() - row.window->GetWidth()) / 2) << "centred";
        EXPECT_EQ(row.window->GetBounds().y1, (22 - fontHeight) / 2 + 22 * static_cast<int32_t>(n));
    }
}

TEST_F(Menus, HitTestingLeavesTheLastPixelRowAndTheOutsideToNoRow)
{
    Fill();
    struct Case {
        Point point;
        std::optional<uint32_t> row;
    };
    const Case cases[] = {
        {Point(5, 0), 0u},
        {Point(5, 21), 0u},
        {Point(5, 22), 1u},
        {Point(5, 65), 2u},
        {Point(5, 66), std::nullopt},
        {Point(-1, 5), std::nullopt},
        {Point(menu->GetWidth(), 5), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(menu->HitTestItem(c.point), c.row);
    }
    menu->Clear();
    EXPECT_EQ(menu->HitTestItem(Point(0, 0)), std::nullopt);
    EXPECT_EQ(menu->GetHeight(), 1);
}

TEST_F(Menus, RowsAddedAfterShowingWithoutAClearGoToTheSpareSignal)
{
    Fill();
    menu->Show();
    menu->Hide();
    Signal<>& spare = menu->AddTextItem("Late");
    EXPECT_EQ(menu->GetItems().size(), 3u);
    for (const Menu::Item& row : menu->GetItems())
        EXPECT_NE(row.chosen.get(), &spare);
    EXPECT_EQ(&menu->AddItem(std::make_shared<Window>(&frame, nullptr, "Row")), &spare);
    Fill();
    EXPECT_EQ(menu->GetItems().size(), 3u) << "a clear unfreezes";
    EXPECT_FALSE(menu->IsFrozen());
}

TEST_F(Menus, ShowingTakesTheCaptureAndHidingGivesItBackAndSignals)
{
    int closed = 0;
    menu->GetClosedSignal().Connect(owner, [&] { ++closed; });
    menu->Show();
    EXPECT_FALSE(menu->IsVisible()) << "nothing to show without rows";
    Fill();
    menu->SetPosition(10, 380);
    menu->Show();
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(frame.GetInput().GetCaptureWindow(), menu);
    EXPECT_EQ(menu->GetBounds().y1, 400 - 67) << "moved up into the frame";
    EXPECT_EQ(frame.GetTopLevelWindows().back(), menu);
    menu->Hide();
    EXPECT_EQ(frame.GetInput().GetCaptureWindow(), nullptr);
    EXPECT_EQ(closed, 1);
}

TEST_F(Menus, ShowAtKeepsTheMenuInsideTheFrameAndRecordsTheClickPoint)
{
    menu->AddItem(std::make_shared<Window>(&frame, nullptr, "Row")).Connect(owner, [] {});
    menu->GetItems()[0].window->Resize(84, 10);
    menu->UpdateSize();
    ASSERT_EQ(menu->GetWidth(), 100);
    Window anchor(&frame, nullptr, "Anchor");
    anchor.SetBounds(500, 20, 50, 50);
    menu->ShowAt(&anchor, Point(60, 80));
    EXPECT_EQ(menu->GetBounds().TopLeft(), Point(500, 100));
    EXPECT_EQ(menu->GetClickPoint(), Point(60, 0));
    menu->Hide();
    menu->ShowAt(&anchor, Point(-600, 500));
    EXPECT_EQ(menu->GetBounds().TopLeft(), Point(0, 400 - 23)) << "a negative coordinate goes to 0";
}

TEST_F(Menus, TheReleaseOfTheOpeningRightClickKeepsTheMenuOpen)
{
    Fill();
    menu->ShowAt(nullptr, Point(100, 100));
    ASSERT_EQ(menu->GetClickPoint(), Point(0, 0));
    EXPECT_TRUE(menu->OnRightUp(Point(4, 4), 0));
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(menu->OnRightUp(Point(5, 30), 0));
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(chosen, std::vector<std::string>{"Paste"});
}

TEST_F(Menus, AClickOutsideClosesWithoutARowAndIsHandledWhileModal)
{
    Fill();
    for (const bool modal : {true, false}) {
        SCOPED_TRACE(modal);
        menu->SetModal(modal);
        menu->Show();
        EXPECT_EQ(menu->OnLeftDown(Point(-20, 10), 0), modal);
        EXPECT_FALSE(menu->IsVisible());
        menu->Show();
        EXPECT_EQ(menu->OnRightDown(Point(10, 300), 0), modal);
        EXPECT_FALSE(menu->IsVisible());
    }
    EXPECT_TRUE(chosen.empty());
}

TEST_F(Menus, ARowFiresBeforeTheMenuHidesOnALeftClickAndAfterOnARightOne)
{
    Fill();
    std::vector<bool> visibleWhenFired;
    menu->Clear();
    menu->AddTextItem("Copy").Connect(owner, [&] { visibleWhenFired.push_back(menu->IsVisible()); });
    menu->Show();
    EXPECT_TRUE(menu->OnLeftDown(Point(5, 5), 0));
    menu->Show();
    EXPECT_TRUE(menu->OnRightDown(Point(5, 5), 0));
    EXPECT_EQ(visibleWhenFired, (std::vector<bool>{true, false}));

    // A handler may clear the menu that fired it.
    menu->Clear();
    menu->AddTextItem("Clear").Connect(owner, [&] { menu->Clear(); });
    menu->Show();
    EXPECT_TRUE(menu->OnLeftDown(Point(5, 5), 0));
    EXPECT_TRUE(menu->GetItems().empty());
}

TEST_F(Menus, TheHighlightFollowsThePointerInsideAndStaysWhenItLeaves)
{
    Fill();
    menu->Show();
    EXPECT_TRUE(menu->OnMouseMove(Point(5, 30), 0));
    EXPECT_EQ(menu->GetHighlightedRow(), 1u);
    EXPECT_FALSE(menu->OnMouseMove(Point(5, 300), 0));
    EXPECT_EQ(menu->GetHighlightedRow(), 1u) << "outside: kept";
    EXPECT_TRUE(menu->OnMouseMove(Point(5, 66), 0)) << "modal";
    EXPECT_EQ(menu->GetHighlightedRow(), std::nullopt) << "the last pixel row is no row";
    menu->OnMouseMove(Point(5, 50), 0);
    menu->Hide();
    EXPECT_EQ(menu->GetHighlightedRow(), std::nullopt) << "only while shown";
}

TEST_F(Menus, ColoursComeFromThePaletteOrTheirFallbacks)
{
    EXPECT_EQ(menu->GetFrameColor(), 0xff0a963cu);
    EXPECT_EQ(menu->GetBackgroundColor(), 0xff0a9678u);
    EXPECT_EQ(menu->GetHighlightColor(), 0xff0aff64u);
    EXPECT_EQ(menu->GetColor(), 0xff3c3c3cu);
    EXPECT_EQ(menu->GetUIntProperty("Menu Separator Color"), 0xff0ac850u);
    EXPECT_EQ(menu->GetUIntProperty("Disabled Text Color"), 0xffbebebeu);

    canvas.GetPalette()->SetColor("MenuFrameColor", 0xFF112233u);
    canvas.GetPalette()->SetColor("MenuTextUnselectedColor", 0xFF445566u);
    Window::UpdatePaletteColors(menu);
    EXPECT_EQ(menu->GetFrameColor(), 0xFF112233u);
    Menu second(&frame, nullptr, "Second");
    EXPECT_EQ(second.GetUIntProperty("Disabled Text Color"), 0xFF445566u) << "the property's default";

    Fill();
    menu->Show();
    menu->OnMouseMove(Point(5, 30), 0);
    DrawContext paint;
    menu->Paint(paint);
    EXPECT_EQ(menu->GetItems()[1].window->GetColor(), menu->GetHighlightedTextColor());
    EXPECT_EQ(menu->GetItems()[0].window->GetColor(), 0xFF445566u);
}

TEST_F(Menus, TheFrameKeepsOneSharedContextMenuUntilItGoes)
{
    EXPECT_EQ(frame.GetSharedContextMenu(), nullptr);
    frame.SetSharedContextMenu(menu);
    EXPECT_EQ(frame.GetSharedContextMenu(), menu);
    delete menu;
    EXPECT_EQ(frame.GetSharedContextMenu(), nullptr);
}

}  // namespace
}  // namespace UI
