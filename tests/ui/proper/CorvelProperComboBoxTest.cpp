/*
 * Drives a combo box and its popup list by calling their mouse handlers directly, then checks
 * geometry, selection, parameter values and drawn pixels. The fixture installs fonts and a palette
 * whose colours differ by channel, so a pixel tells which part was painted. Make places a box at
 * (40, 30), and the tests press, move and release in coordinates relative to the box or to the
 * list. A choice travels from the handler through the box into the enum parameter, and setting the
 * parameter changes the box's selection in turn. Expected rectangles hold inclusive ends in the
 * order x1, x2, y1, y2.
 */
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/WindowPixels.h"
#include "tests/ui/controls/ComboBoxTestSupport.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "ui/core/FrameInput.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"
#include "ui/palette/Palette.h"
#include "ui/platform/PNGWriter.h"
#include "ui/proper/CorvelProperComboBox.h"

namespace UI {
namespace {

// Fill has only blue, outline only red and the enabled text only green, so within the text area
// any green comes from the text. The disabled text is red and blue without green, which tells it
// from the enabled one. The button colours do contain green, so a rectangle searched for text has
// to stay clear of the buttons.
constexpr uint32_t kOutline = 0xFF800000u;
constexpr uint32_t kFill = 0xFF000040u;
constexpr uint32_t kButtonOutline = 0xFFFFFF00u;
constexpr uint32_t kButtonFill = 0xFF004000u;
constexpr uint32_t kText = 0xFF00FF00u;
constexpr uint32_t kDisabledText = 0xFFFF00FFu;
constexpr uint32_t kListFrame = 0xFF303030u;
constexpr uint32_t kListFill = 0xFF101010u;
constexpr uint32_t kListHighlight = 0xFF0000C0u;

// The largest byte of one channel in a rectangle: where a text of that channel's colour was drawn.
uint32_t MaxChannel(const TestSupport::WindowPixels& pixels, const Rect& rect, int shift)
{
    // Both ends of the rectangle are included, and an empty one gives 0. The shift binds tighter
    // than the mask: with shift 8, 0x00FF40 becomes 0x00FF and yields 0xFF. Shifts 16, 8 and 0
    // pick red, green and blue.
    uint32_t best = 0;
    for (int32_t y = rect.y1; y <= rect.y2; ++y)
        for (int32_t x = rect.x1; x <= rect.x2; ++x)
            best = std::max(best, pixels.At(x, y) >> shift & 0xFFu);
    return best;
}

// Integer division drops the half: the drop button Rect(109, 118, 1, 16) gives (113, 8), a point
// inside it.
Point Mid(const Rect& rect)
{
    return Point((rect.x1 + rect.x2) / 2, (rect.y1 + rect.y2) / 2);
}

// Numbers start at 0, so three names are "Item 0" to "Item 2", and a count of 0 gives an empty
// list.
std::vector<String> Names(unsigned int count)
{
    std::vector<String> names;
    for (unsigned int i = 0; i < count; ++i)
        names.push_back(String("Item %1").Arg(String::Number(i)));
    return names;
}

// A box of 120 x 20 at (40, 30) of the editor window, its list opening in a native window of its
// own, with a palette of its entries.
struct CorvelComboBoxes : ::testing::Test {
    // Gives the tests the canvas, the frame and the panel that the boxes are made on.
    TestSupport::ComboBoxWindow w;
    // Kept as a member because the label test adds another entry after the canvas already has the
    // palette.
    std::shared_ptr<Palette> palette = std::make_shared<Palette>();
    // Starts at 0, "Stereo". The five values equal their item indices, so tests can compare a
    // value with an index directly.
    Controller::EnumParamMemory mode{0u, {"Stereo", "Mono", "Wide", "Mid", "Side"}};

    // Runs once before the first test of the suite, so that the archive is open by the time a box
    // is made and its arrow pictures are asked for.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    CorvelComboBoxes()
    {
        // Fonts and palette are in place before Make creates a box, so no box in these tests is
        // built on a bare canvas.
        w.canvas.InstallDefaultFonts();
        palette->SetColor("ComboBoxOutlineColor", kOutline);
        palette->SetColor("ComboBoxFillColor", kFill);
        palette->SetColor("ComboBoxButtonOutlineColor", kButtonOutline);
        palette->SetColor("ComboBoxButtonFillColor", kButtonFill);
        palette->SetColor("ComboBoxTextColor", kText);
        palette->SetColor("ComboBoxButtonMarkingColor", 0xFFFFFFFFu);
        palette->SetColor("ComboBoxPopupFrameColor", kListFrame);
        palette->SetColor("ComboBoxPopupUnselectedColor", kListFill);
        palette->SetColor("ComboBoxPopupSelectedColor", kListHighlight);
        palette->SetColor("ComboBoxPopupTextColor", 0xFF808080u);
        palette->SetColor("ComboBoxPopupSelectedTextColor", 0xFFFFFFFFu);
        palette->SetColor("ComboBoxPopupSeparatorColor", 0xFF606060u);
        palette->SetAlpha("ComboBoxButtonPressedAlpha", 255);
        palette->SetAlpha("ComboBoxButtonUnpressedAlpha", 255);
        w.canvas.SetPalette(palette);
    }
    // A null param gives a box without items, which a test can fill through SetItemNames. The box
    // is made on the panel and the fixture keeps no pointer to it. Pending window messages are
    // handled before the caller starts to press anything.
    CorvelProperComboBox* Make(Controller::EnumParam* param)
    {
        auto* box = new CorvelProperComboBox(w.Frame(), w.panel, "Mode", String(""), param);
        box->SetBounds(40, 30, 120, 20);
        Win::PumpMessages();
        return box;
    }
};

TEST_F(CorvelComboBoxes, WithoutItemsAClickIsTakenAndOpensNothing)
{
    CorvelProperComboBox* const box = Make(nullptr);
    // The popup object exists even with no items; it just stays closed.
    ASSERT_NE(box->GetPopup(), nullptr);
    EXPECT_EQ(box->GetWidth(), 120);
    EXPECT_TRUE(box->OnLeftDown(Mid(box->GetDropButtonRect()), 0x01));
    EXPECT_FALSE(box->GetPopup()->IsOpen());
    EXPECT_NE(w.Frame()->GetInput().GetCaptureWindow(), box) << "no capture is left behind";
    // Without items the preferred width is 100 rather than 0, and a box that never got bounds
    // starts at 100 x 20.
    EXPECT_EQ(box->GetPreferredWidth(), 100);
    EXPECT_EQ(box->GetSelectionWidth(), 100);
    auto* fresh = new CorvelProperComboBox(w.Frame(), w.panel, "Fresh", String(""), nullptr);
    EXPECT_EQ(fresh->GetWidth(), 100);
    EXPECT_EQ(fresh->GetHeight(), 20);
}

TEST_F(CorvelComboBoxes, TheButtonsLieAtTheRightEnd)
{
    CorvelProperComboBox* const box = Make(&mode);
    // In box coordinates the columns run from 0 to 119, so the drop button leaves one free column
    // at the right edge.
    EXPECT_EQ(box->GetDropButtonRect(), Rect(109, 118, 1, 16));
    EXPECT_EQ(box->GetUpButtonRect(), Rect(94, 105, 2, 8));
    EXPECT_EQ(box->GetDownButtonRect(), Rect(94, 105, 11, 17));
    // The hit areas are taller than the drawn step buttons and reach the top and bottom edge: rows
    // 0 to 9 step up and rows 11 to 19 step down, while row 10 belongs to neither.
    EXPECT_EQ(box->GetUpHitRect(), Rect(94, 105, 0, 9));
    EXPECT_EQ(box->GetDownHitRect(), Rect(94, 105, 11, 19));
    EXPECT_EQ(box->GetTextEntryArea(), Rect(0, 108, 0, 19));
    box->SetStepButtons(true, false);
    // Showing the step buttons moves the text's right end from 108 to 93, just before their first
    // column at 94.
    EXPECT_EQ(box->GetTextEntryArea(), Rect(0, 93, 0, 19));
    // At a height of 10 the drop button shrinks from 16 rows to 8 and keeps one free row above and
    // below.
    box->SetBounds(40, 30, 120, 10);
    EXPECT_EQ(box->GetDropButtonRect(), Rect(109, 118, 1, 8)) << "a low box keeps the button inside";
}

TEST_F(CorvelComboBoxes, TheLabelSitsLeftAboveOrBelowTheBox)
{
    using Placement = ComboBox::LabelPlacement;
    auto* box = new CorvelProperComboBox(w.Frame(), w.panel, "Mode", String("Stereo Mode"), &mode);
    box->SetBounds(40, 30, 120, 20);
    Text* const label = box->GetLabel();
    ASSERT_NE(label, nullptr);
    // The label's size depends on the font, so the expected places are worked out from the
    // measured size instead of fixed numbers.
    const int32_t lw = label->GetWidth();
    const int32_t lh = label->GetHeight();
    ASSERT_GT(lw, 0);
    struct Case {
        const char* name;
        Placement placement;
        bool centred;
        Point offset;
        Point expected;
    };
    // On the left, the label's last column is 40 - 13 - 1 = 26, which leaves columns 27 to 39
    // free. Its vertical centring rounds up: a label 13 high in the box of 20 sits (20 - 13 + 1) /
    // 2 = 4 rows down. Above, three rows stay free; below, the label starts at 30 + 20 = 50,
    // directly under the box. The offset is added last.
    const Case cases[] = {
        {"left, the gap of 13 before the box", Placement::kLeft, false, Point(0, 0),
         Point(40 - 13 - lw, 30 + (20 - lh + 1) / 2)},
        {"left, centring has no say", Placement::kLeft, true, Point(3, 2), Point(43 - 13 - lw, 32 + (20 - lh + 1) / 2)},
        {"above", Placement::kAbove, false, Point(0, 0), Point(40, 30 - lh - 3)},
        {"above, centred", Placement::kAbove, true, Point(0, 0), Point(40 + (120 - lw) / 2, 30 - lh - 3)},
        {"below", Placement::kBelow, false, Point(0, 0), Point(40, 50)},
        {"below, centred and offset", Placement::kBelow, true, Point(2, -1), Point(42 + (120 - lw) / 2, 49)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One box serves all the cases, so each sets both offset and placement and takes nothing
        // over from the case before.
        box->SetLabelOffset(c.offset.x, c.offset.y);
        box->SetLabelPlacement(c.placement, c.centred);
        EXPECT_EQ(label->GetBounds(), Rect(c.expected.x, c.expected.x + lw - 1, c.expected.y, c.expected.y + lh - 1));
    }
    // The last case still applies, below with an offset of -1, so only the bounds change: the
    // box's last row is 119, the next is 120, and the offset brings the label back to 119.
    box->SetBounds(10, 100, 120, 20);
    EXPECT_EQ(label->GetBounds().y1, 119 + 1 - 1) << "it follows the box, below it with the offset";
    // Removed before the panel is drawn, which leaves the three boxes made below for the picture.
    delete box;

    // A picture of the three places, the labels in the palette's label colour.
    palette->SetColor("ComboBoxLabelTextColor", 0xFFFFFFFFu);
    // The rows leave room for the labels: the second box has free space above 90, and the third
    // ends at 169 with its label starting at 170.
    const struct {
        const char* name;
        Placement placement;
        bool centred;
        int32_t y;
    } boxes[] = {{"Left", Placement::kLeft, false, 20},
                 {"Above", Placement::kAbove, true, 90},
                 {"Below", Placement::kBelow, false, 150}};
    std::vector<Text*> labels;
    for (const auto& b : boxes) {
        auto* made = new CorvelProperComboBox(w.Frame(), w.panel, b.name, String(b.name) + " label", &mode);
        made->SetBounds(150, b.y, 120, 20);
        made->SetLabelPlacement(b.placement, b.centred);
        made->Show();
        labels.push_back(made->GetLabel());
    }
    // The panel must be large enough before its pixels are taken: the lowest box ends at row 169
    // and its label lies under that, within the height of 220.
    w.panel->SetBounds(0, 0, 400, 220);
    const TestSupport::WindowPixels pixels(*w.panel);
    for (Text* shown : labels) {
        SCOPED_TRACE(shown->GetText().CString());
        EXPECT_GT(pixels.Brightest(shown->GetBounds()), 150u) << "its text is drawn where it was placed";
    }
    EXPECT_LT(labels[0]->GetBounds().x2, 150);
    EXPECT_LT(labels[1]->GetBounds().y2, 90);
    EXPECT_GT(labels[2]->GetBounds().y1, 169);
    const std::filesystem::path picture = TestSupport::PictureFolder() / "CorvelComboBoxLabels.png";
    // An empty optional means the file was written; otherwise it holds the error and the test
    // stops here.
    ASSERT_EQ(Native::WritePNG(pixels.GetSection(), picture.string().c_str()), std::nullopt);
    std::cout << "picture: " << picture.string() << "\n";
}

TEST_F(CorvelComboBoxes, StepButtonsMoveOneItemAndStayInsideTheItems)
{
    CorvelProperComboBox* const box = Make(&mode);
    box->SetStepButtons(true, false);
    struct Case {
        unsigned int start;
        bool up;
        bool reversed;
        unsigned int expected;
    };
    // Up adds one to the index and down takes one away; reversed swaps the two. Nothing wraps
    // round: 4 up stays 4, 0 down stays 0, and with reversed steps 0 up stays 0 and 4 down stays
    // 4. In the middle, 2 down reversed gives 3.
    const Case cases[] = {
        {0, true, false, 1}, {4, true, false, 4}, {0, false, false, 0}, {3, false, false, 2},
        {0, true, true, 0},  {4, false, true, 4}, {2, false, true, 3},  {2, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + (c.up ? " up" : " down") + (c.reversed ? " reversed" : ""));
        box->SetStepButtons(true, c.reversed);
        // The start is set through the parameter, not the box, so the step also proves that the
        // box picked up the outside change.
        mode.SetValue(c.start);
        const Point at = Mid(c.up ? box->GetUpButtonRect() : box->GetDownButtonRect());
        // The press only marks the button as pressed; the value is read after the release, which
        // is what makes the step.
        ASSERT_TRUE(box->OnLeftDown(at, 0x01));
        EXPECT_EQ(c.up ? box->IsUpPressed() : box->IsDownPressed(), true);
        EXPECT_FALSE(box->GetPopup()->IsOpen()) << "a step button opens no list";
        ASSERT_TRUE(box->OnLeftUp(at, 0));
        EXPECT_EQ(mode.GetValue(), c.expected);
        EXPECT_EQ(box->GetSelection(), std::optional<unsigned int>(c.expected));
        // The release has to clear both pressed states and give up the capture, or the next case
        // would start from a stuck button.
        EXPECT_FALSE(box->IsUpPressed() || box->IsDownPressed());
        EXPECT_NE(w.Frame()->GetInput().GetCaptureWindow(), box);
    }

    // Released off the button, a press steps nothing.
    mode.SetValue(1);
    ASSERT_TRUE(box->OnLeftDown(Mid(box->GetUpButtonRect()), 0x01));
    // The point (10, 10) lies in the text area, far left of the step buttons at 94 to 105. The
    // item therefore stays at 1 although the button was pressed.
    box->OnLeftUp(Point(10, 10), 0);
    EXPECT_EQ(mode.GetValue(), 1u);
    EXPECT_FALSE(box->GetPopup()->IsOpen());
}

TEST_F(CorvelComboBoxes, ADisabledBoxHidesItsTextUntilHidingIsOff)
{
    CorvelProperComboBox* const box = Make(&mode);
    // The palette of the fixture has no entry for disabled text, so the colour is set on this box
    // alone.
    box->SetCheckedUIntProperty(CorvelProperComboBox::kTextColorDisabled, checked_value<unsigned int>(kDisabledText));
    // Lies inside the box's edge, whose outline has red in it, and ends at column 100, before the
    // drop button at 109, whose colours have green. Either would be mistaken for text in the
    // channel checks.
    const Rect text(4, 100, 2, 17);
    {
        const TestSupport::WindowPixels pixels(*box);
        EXPECT_GT(MaxChannel(pixels, text, 8), 0x80u) << "enabled: the item in the enabled colour";
        // The fill has no red, so the expected maximum is 0: neither the outline nor the disabled
        // colour reaches the text area.
        EXPECT_EQ(MaxChannel(pixels, text, 16), kFill >> 16 & 0xFFu);
    }
    box->SetEnabled(false);
    // The colour switches with the enabled state even while the text is hidden; hiding is a
    // separate setting.
    EXPECT_EQ(box->GetTextColor(), kDisabledText);
    {
        // Pixels are taken anew for every state, since each check is about how the box looks after
        // the change.
        const TestSupport::WindowPixels pixels(*box);
        EXPECT_EQ(MaxChannel(pixels, text, 8), 0u) << "no text while disabled";
        EXPECT_NE(pixels.Rgb(0, 0), 0u) << "the frame still shows";
        EXPECT_NE(pixels.Rgb(50, 10), 0u) << "the fill still shows";
        EXPECT_NE(pixels.Rgb(box->GetDropButtonRect().x1, 10), 0u) << "the drop button still shows";
    }
    box->SetHidesTextWhenDisabled(false);
    {
        const TestSupport::WindowPixels pixels(*box);
        EXPECT_GT(MaxChannel(pixels, text, 16), 0x20u) << "the item in the disabled colour's red";
        EXPECT_EQ(MaxChannel(pixels, text, 8), 0u) << "not in the enabled colour";
    }
    box->SetEnabled(true);
    EXPECT_EQ(box->GetTextColor(), kText);
}

TEST_F(CorvelComboBoxes, TheListHas23PixelRowsAndLongListsWidenTheBox)
{
    CorvelProperComboBox* const box = Make(nullptr);
    ComboBoxPopup& popup = *box->GetPopup();
    Font* const font = w.canvas.GetFont(0);
    ASSERT_NE(font, nullptr);
    struct Case {
        unsigned int items;
        int32_t beside;
    };
    // The extra width jumps from 16 to 26 between six and seven items. Six rows are 6 * 23 = 138
    // high and fit the list's height limit of 150, seven are 161 and do not, so the longer lists
    // ask for ten pixels more.
    for (const Case c : {Case{6, 16}, Case{7, 26}, Case{10, 26}}) {
        SCOPED_TRACE(c.items);
        box->SetItemNames(Names(c.items));
        // Stands for the widest name. With at most ten items every name ends in a single digit,
        // and the check takes the digits as equally wide.
        const int32_t widest = font->GetStringWidth(String("Item 0"), 1.0f);
        EXPECT_EQ(box->GetPreferredWidth(), widest + c.beside);
        box->SetStepButtons(true, false);
        // Step buttons add 12, their own width, whatever the number of items.
        EXPECT_EQ(box->GetPreferredWidth(), widest + c.beside + 12);
        box->SetStepButtons(false, false);
        // The list is as wide as the box while the box is wide enough, here 120, and its height is
        // the full height of the rows, not cut to the limit.
        EXPECT_EQ(popup.ComputeSize(), std::make_pair(int32_t{120}, static_cast<int32_t>(c.items) * 23));
    }
    EXPECT_EQ(popup.ComputeSize().second, 230) << "ten items";
    // The list starts 21 below the box's top: its height of 20 plus one free row.
    EXPECT_EQ(popup.GetOffset(), std::make_pair(int32_t{0}, int32_t{21}));
    // Uses the ten items left from the loop. At 20 wide the box is narrower than its names need,
    // so the list falls back to the preferred width.
    box->SetBounds(40, 30, 20, 20);
    EXPECT_EQ(popup.ComputeSize().first, box->GetPreferredWidth()) << "a narrow box's list is as wide as it needs";
}

TEST_F(CorvelComboBoxes, ReleasingOverAnItemAfterPressingTheDropButtonChoosesItAndCloses)
{
    CorvelProperComboBox* const box = Make(&mode);
    std::vector<String> undo;
    box->SetStringProperty("UndoPrefix", "Mode");
    box->GetUndoTextSignal().Connect(*box, [&undo](String& text) { undo.push_back(text); });
    const Point drop = Mid(box->GetDropButtonRect());
    // The pointer goes where the press happens: the button's middle (113, 8) in the box is (153,
    // 38) on the screen, as the editor window starts at the screen's origin here.
    Win::SetCursorPos(40 + drop.x, 30 + drop.y);
    ASSERT_TRUE(box->OnLeftDown(drop, 0x01));
    EXPECT_TRUE(box->IsDropButtonPressed());
    ComboBoxPopup& popup = *box->GetPopup();
    ASSERT_TRUE(popup.IsOpen());
    // Box rows 30 to 49, then row 50 stays free and the list starts at 51. Its height of 5 * 23 =
    // 115 is below the limit, so it is not cut.
    EXPECT_EQ(box->GetPopupHostWindow()->GetWindowRect().y1, 30 + 21) << "one pixel below the box";
    EXPECT_EQ(box->GetPopupHostWindow()->GetWindowRect().Height(), 5u * 23);

    // Into the fourth row ("Mid", rows of 23 from the list's top) and released there.
    const Point overMid(drop.x, 21 + 3 * 23 + 10);
    // The box gets the moves, not the list, because the press began on it. The points are
    // therefore relative to the box, and the list's top lies at 21: a y of 49 is row (49 - 21) /
    // 23 = 1, and 100 is row 79 / 23 = 3.
    box->OnMouseMove(Point(drop.x, 21 + 23 + 5), 0x01);
    box->OnMouseMove(overMid, 0x01);
    EXPECT_EQ(popup.GetHoverIndex(), std::optional<unsigned int>(3u));
    ASSERT_TRUE(box->OnLeftUp(overMid, 0));
    EXPECT_EQ(mode.GetValue(), 3u);
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_FALSE(box->IsDropButtonPressed());
    // Exactly one text, built from the prefix and the chosen name: passing over "Mono" on the way
    // writes nothing.
    EXPECT_EQ(undo, std::vector<String>{"Mode: Mid"});

    // A click that ends on the box leaves the list open for a second click.
    Win::PumpMessages();
    // Pressing and releasing on the same button must not count as a choice, or a plain click would
    // close the list at once.
    ASSERT_TRUE(box->OnLeftDown(drop, 0x01));
    ASSERT_TRUE(box->OnLeftUp(drop, 0));
    EXPECT_TRUE(popup.IsOpen());
    EXPECT_EQ(mode.GetValue(), 3u);
    // This point is relative to the list itself, so no 21 is added: 27 / 23 is row 1, "Mono". Here
    // the press alone chooses and closes.
    EXPECT_TRUE(popup.OnLeftDown(Point(20, 1 * 23 + 4), 0x01));
    EXPECT_EQ(mode.GetValue(), 1u);
    EXPECT_FALSE(popup.IsOpen());
}

TEST_F(CorvelComboBoxes, ASelectionWritesTheRangesMinimumPlusItsIndex)
{
    // The range starts at 2, so value and index differ by 2: the start value 3 shows index 1,
    // "Mid". Committing index 2 writes 4, committing index 0 writes 2, and a value of 5 set from
    // outside is read back as index 3.
    Controller::EnumParamMemory band(3u, value_range<unsigned int>(2u, 5u), {"Low", "Mid", "High", "Top"});
    CorvelProperComboBox* const box = Make(&band);
    EXPECT_EQ(box->GetItemNames().size(), 4u);
    EXPECT_EQ(box->GetDisplayedName(), String("Mid"));
    box->CommitSelection(2);
    EXPECT_EQ(band.GetValue(), 4u);
    box->CommitSelection(0);
    EXPECT_EQ(band.GetValue(), 2u);
    band.SetValue(5);
    EXPECT_EQ(box->GetSelection(), std::optional<unsigned int>(3u)) << "the host's change comes back";
}

TEST_F(CorvelComboBoxes, TheListFollowsThePointerAndPaintsItsRows)
{
    CorvelProperComboBox* const box = Make(&mode);
    box->OpenPopup(Point(5, 5), false);
    // The cast is not checked at run time; it relies on this kind of box making this kind of
    // popup.
    auto& popup = static_cast<CorvelProperComboBoxPopup&>(*box->GetPopup());
    ASSERT_TRUE(popup.IsOpen());
    EXPECT_TRUE(popup.HasReadPalette());
    struct Move {
        Point at;
        std::optional<unsigned int> hovered;
    };
    // The row is y / 23: 22 is still row 0, 23 is row 1 and 114 is the last pixel of row 4. At 115
    // the rows are over, and x = -1 is outside the list although its y would fall into row 1, so
    // both clear the hover.
    for (const Move m :
         {Move{Point(10, 0), 0u}, Move{Point(10, 22), 0u}, Move{Point(10, 23), 1u}, Move{Point(10, 114), 4u},
          Move{Point(10, 115), std::nullopt}, Move{Point(-1, 30), std::nullopt}}) {
        SCOPED_TRACE(m.at.y);
        popup.OnMouseMove(m.at, 0);
        EXPECT_EQ(popup.GetHoverIndex(), m.hovered);
    }
    // Row 2 covers y from 2 * 23 = 46 to 68, and in the 120 wide list the item keeps 3 pixels free
    // on each side.
    EXPECT_EQ(popup.GetItemRect(2), Rect(3, 116, 46, 68));

    // The last move above left no row hovered, so row 2 is hovered again before the pixels are
    // taken.
    popup.OnMouseMove(Point(10, 2 * 23 + 5), 0);
    const TestSupport::WindowPixels pixels(popup);
    EXPECT_EQ(pixels.Rgb(0, 0), kListFrame & 0xFFFFFFu);
    EXPECT_EQ(pixels.Rgb(60, 30), kListFill & 0xFFFFFFu);
    // The highlight is smaller than the row: of rows 46 to 68 it fills 49 to 66. The pixels just
    // outside, at 48 and 67, must still show the plain fill.
    EXPECT_EQ(pixels.Rgb(4, 2 * 23 + 3), kListHighlight & 0xFFFFFFu) << "the hovered row from its top + 3";
    EXPECT_EQ(pixels.Rgb(4, 2 * 23 + 2), kListFill & 0xFFFFFFu);
    EXPECT_EQ(pixels.Rgb(116, 2 * 23 + 20), kListHighlight & 0xFFFFFFu) << "to its bottom - 2";
    EXPECT_EQ(pixels.Rgb(116, 2 * 23 + 21), kListFill & 0xFFFFFFu);
    EXPECT_EQ(pixels.Rgb(20, 23), 0x606060u) << "a dotted separator above the second row";
    EXPECT_EQ(pixels.Rgb(21, 23), kListFill & 0xFFFFFFu);
}

TEST_F(CorvelComboBoxes, ALongListScrollsTheHoveredRowIntoView)
{
    CorvelProperComboBox* const box = Make(nullptr);
    // Ten rows are 230 high, more than the 150 the scroll view allows, so the list needs to
    // scroll.
    box->SetItemNames(Names(10));
    // Without a parameter the selection lives in the box alone. With the first item chosen, the
    // list opens unscrolled.
    box->CommitSelection(0);
    box->OpenPopup(Point(5, 5), false);
    ComboBoxPopup& popup = *box->GetPopup();
    ScrollView& view = *box->GetPopupScrollView();
    ASSERT_TRUE(popup.IsOpen());
    EXPECT_EQ(view.GetHeight(), 150) << "the height limit";
    EXPECT_EQ(popup.GetHeight(), 230);
    EXPECT_EQ(view.GetScrollOffset().y, 0);
    // The point is in the full list's coordinates, so 212 is valid although only 150 rows show.
    // Row 9 ends at 229, which needs a scroll offset of at least 80.
    popup.OnMouseMove(Point(10, 9 * 23 + 5), 0);
    EXPECT_EQ(popup.GetHoverIndex(), std::optional<unsigned int>(9u));
    EXPECT_GE(view.GetScrollOffset().y, 230 - 150) << "the last row is in view";
    popup.OnMouseMove(Point(10, 5), 0);
    EXPECT_EQ(view.GetScrollOffset().y, 0) << "and back to the first";
}

TEST_F(CorvelComboBoxes, ItsPicturesComeFromTheArchive)
{
    CorvelProperComboBox* const box = Make(&mode);
    // A missing picture ends the test at once, because the name and sizes below are read through
    // the pointer.
    for (const std::shared_ptr<Image>& image :
         {box->GetUpArrowImage(), box->GetDownArrowImage(), box->GetDropArrowImage()}) {
        ASSERT_NE(image, nullptr);
        SCOPED_TRACE(image->GetName().CString());
        EXPECT_GT(image->GetSize1x().width, 0);
        EXPECT_NE(image->GetBits(1.0f), nullptr);
        EXPECT_NE(image->GetBits(2.0f), nullptr) << "with its @2x variant";
        EXPECT_TRUE(image->IsTinted());
    }
    // The step arrows have the size of the step buttons' rectangles, columns 94 to 105 and seven
    // rows each, so a picture of another size would no longer fit them.
    EXPECT_EQ(box->GetUpArrowImage()->GetSize1x(), Size(12, 7));
    EXPECT_EQ(box->GetDownArrowImage()->GetSize1x(), Size(12, 7));
}

TEST_F(CorvelComboBoxes, RightPressesAndFocusAreReported)
{
    CorvelProperComboBox* const box = Make(&mode);
    int context = 0;
    int focus = 0;
    int pressed = 0;
    box->GetContextSignal().Connect(*box, [&context] { ++context; });
    box->GetFocusSignal().Connect(*box, [&focus] { ++focus; });
    box->GetPressedSignal().Connect(*box, [&pressed] { ++pressed; });
    // The handler returns false so the parent can still act on the press, yet the context signal
    // has already been sent by then.
    EXPECT_FALSE(box->OnRightDown(Point(10, 10), 0x04)) << "left to the parent";
    EXPECT_EQ(context, 1);
    w.Frame()->SetFocusWindow(box);
    EXPECT_EQ(focus, 1);
    // A press in the text area, away from all the buttons, still sends the pressed signal. The
    // release then ends the press so that it is not left half done.
    box->OnLeftDown(Point(10, 10), 0x01);
    EXPECT_EQ(pressed, 1);
    box->OnLeftUp(Point(10, 10), 0);
}

}  // namespace
}  // namespace UI
