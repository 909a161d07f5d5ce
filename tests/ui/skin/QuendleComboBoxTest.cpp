/*
 * Tests the Quendle combo box and its popup list by painting them into a recorder and comparing
 * the drawn shapes, and by calling their key and mouse handlers directly. The fixture opens the
 * embedded archive, makes two fonts and puts one box with three items on a panel; the tests then
 * change properties, paint again and read the shapes by position. Extents are inclusive pixels, so
 * a box 100 wide runs from 0 to 99.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/ui/controls/ComboBoxTestSupport.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "ui/core/FontDescription.h"
#include "ui/core/FrameInput.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"
#include "ui/skin/QuendleComboBox.h"

namespace {

using UI::Point;
using UI::Rect;

// The recorder, with texts and image parts too: "text 4,6 Stereo #ffffffff a255",
// "image 90,9 9x5 a255 carrot".
class Drawing : public TestSupport::RecordingDrawContext {
public:
    void DrawText(UI::StringDrawer&, const Point& at, const String& text, uint32_t colour, uint8_t alpha) override
    {
        shapes.push_back("text " + std::to_string(at.x) + "," + std::to_string(at.y) + " " + text.CString() +
                         Tail(colour, alpha));
    }
    void DrawImagePart(UI::Image& image, const Rect& source, const Point& at, uint8_t alpha) override
    {
        // Records the size of the source part but not its place in the image. The suffix appears
        // only for the box's own arrow, so another picture of the same size fails the comparison.
        shapes.push_back("image " + std::to_string(at.x) + "," + std::to_string(at.y) + " " +
                         std::to_string(source.Width()) + "x" + std::to_string(source.Height()) + " a" +
                         std::to_string(alpha) +
                         (image.GetName() == String(Quendle::ComboBox::kArrowImageName) ? " carrot" : ""));
    }

private:
    static std::string Tail(uint32_t colour, uint8_t alpha)
    {
        // The longest tail, " #ffffffff a255", has 15 characters, so 32 bytes hold it with its
        // terminator.
        char text[32];
        std::snprintf(text, sizeof text, " #%08x a%u", static_cast<unsigned>(colour), static_cast<unsigned>(alpha));
        return text;
    }
};

struct QuendleComboBoxes : ::testing::Test {
    TestSupport::ComboBoxWindow w;
    Quendle::ComboBox* box = nullptr;

    QuendleComboBoxes()
    {
        // The arrow comes from the library's own archive.
        EXPECT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
        // The tests ask for these fonts by index, 4 for the box's caption and 0 for the list's
        // rows.
        w.canvas.CreateFont(0, UI::FontDescription("Arial", 12.0f));
        w.canvas.CreateFont(4, UI::FontDescription("Arial", 11.0f));
        box = new Quendle::ComboBox(w.Frame(), w.panel, "Band");
        box->SetPosition(60, 10);
        box->SetItemNames({"Stereo", "Mono", "Wide"});
        box->SetSelection(0u);
    }
    // Takes a fresh recorder for each call, so index 0 is the first shape of this paint and
    // nothing of an earlier one remains.
    std::vector<std::string> Paint(UI::Window& window)
    {
        Drawing dc;
        window.Paint(dc);
        return dc.shapes;
    }
    Quendle::ComboBoxPopup& Popup() { return *box->GetSkinnedPopup(); }
};

TEST_F(QuendleComboBoxes, TheArrowImageComesFromTheArchiveWithItsDoubleSizeVariant)
{
    const std::shared_ptr<UI::Image> arrow = UI::Image::Create(Quendle::ComboBox::kArrowImageName);
    EXPECT_EQ(arrow->GetSize1x(), UI::Size(9, 5));
    // Fatal on failure, because the next line reads through the pointer.
    ASSERT_NE(arrow->GetBits(2.0f), nullptr);
    EXPECT_EQ(arrow->GetBits(2.0f)->width, 18);
    EXPECT_EQ(box->GetArrowImage()->GetSize1x(), UI::Size(9, 5));
}

TEST_F(QuendleComboBoxes, ANewBoxDrawsTheArrowRightAndTheCaptionFourPixelsInTwoBelowCentre)
{
    UI::Font* font = w.canvas.GetFont(4);
    // Centres the font in the 20-pixel box and goes two lower. The arrow follows the same rule,
    // (20 - 5) / 2 + 2 = 9, and its x is 100 - 9 - 1 = 90, which leaves the last column to the
    // outline.
    const int32_t y = (20 - font->GetHeight()) / 2 + 2;
    EXPECT_EQ(Paint(*box), (std::vector<std::string>{
                               "rect frame 0,99 0,19 #ff888888 a255",
                               "image 90,9 9x5 a255 carrot",
                               "text 4," + std::to_string(y) + " Stereo #ffffffff a255",
                           }));

    // A 172-pixel box with 10 pixels of arrow padding keeps 172 - 15 - (9 + 10) pixels of caption.
    box->SetBounds(60, 10, 172, 20);
    box->SetIntProperty("Arrow X Padding", 10);
    const String longName("A name far too long to fit beside the arrow of this box");
    box->SetItemNames({longName});
    box->SetSelection(0u);
    const std::vector<std::string> shapes = Paint(*box);
    ASSERT_EQ(shapes.size(), 3u);
    // The padding moves the arrow left: 172 - 9 - 1 - 10 = 152.
    EXPECT_EQ(shapes[1], "image 152,9 9x5 a255 carrot");
    // The shortened caption is taken from the font itself, so the test does not depend on how wide
    // its letters are.
    EXPECT_EQ(shapes[2],
              "text 4," + std::to_string(y) + " " + font->FitText(longName, 138, 0).CString() + " #ffffffff a255");

    box->SetIntProperty("Left Margin", 8);
    // Searching backwards from position 0 can match only at the very start, so this fixes the x
    // and leaves the rest open.
    EXPECT_EQ(Paint(*box)[2].rfind("text 8,", 0), 0u) << "a later Left Margin moves the caption";
}

TEST_F(QuendleComboBoxes, TheLabelTurnsGreyWheneverItsTextChanges)
{
    box->SetStringProperty("Label Text", "Band");
    ASSERT_NE(box->GetLabel(), nullptr);
    EXPECT_EQ(box->GetLabel()->GetColor(), 0xFF5D5D5Du);
    EXPECT_EQ(box->GetLabel()->GetBounds().x1, 60 - 41);
    // A colour set by hand lasts until the next text change: red holds here, and the new text
    // below brings the grey back.
    box->SetUIntProperty("Label Color", 0xFFFF0000u);
    EXPECT_EQ(box->GetLabel()->GetColor(), 0xFFFF0000u);
    box->SetStringProperty("Label Text", "Bands");
    EXPECT_EQ(box->GetLabel()->GetColor(), 0xFF5D5D5Du);
}

TEST_F(QuendleComboBoxes, EnterKeysDoNothingAndArrowsStillStep)
{
    // Both codes have to be refused without opening the list, while the down arrow, 40, is taken
    // and moves the selection from 0 to 1.
    EXPECT_FALSE(box->OnKeyDown(13, 0, false));
    EXPECT_FALSE(box->OnKeyDown(4096, 0, false));
    EXPECT_FALSE(Popup().IsOpen());
    EXPECT_TRUE(box->OnKeyDown(40, 0, false));
    EXPECT_EQ(box->GetSelection(), 1u);
}

TEST_F(QuendleComboBoxes, TheReleaseChoosesNothingAndAClickOnARowDoes)
{
    // The cursor is kept in step with the local point: the box stands at 60, 10, so 5, 5 inside it
    // is 65, 15.
    Win::SetCursorPos(65, 15);
    box->OnLeftDown(Point(5, 5), 0);
    ASSERT_TRUE(Popup().IsOpen());
    // The list's top row covers the box's bottom row: row 1 starts 19 + 20 pixels down.
    EXPECT_EQ(box->GetPopupHostWindow()->GetWindowRect().y1, 10 + 19);
    Win::SetCursorPos(65, 10 + 19 + 25);
    // The box's handler takes box coordinates. The list starts 19 down, so this point is 25 pixels
    // into it, and 25 / 20 gives row 1.
    box->OnMouseMove(Point(5, 19 + 25), 0);
    EXPECT_EQ(Popup().GetHoverIndex(), 1u) << "moves with the button held still highlight";
    box->OnLeftUp(Point(5, 19 + 25), 0);
    EXPECT_TRUE(Popup().IsOpen());
    EXPECT_EQ(box->GetSelection(), 0u);
    EXPECT_EQ(w.Frame()->GetInput().GetCaptureWindow(), nullptr);

    // The popup's handler counts from the list's own top, so 45 / 20 gives row 2.
    Popup().OnLeftDown(Point(5, 45), 0);
    EXPECT_EQ(box->GetSelection(), 2u);
    EXPECT_FALSE(Popup().IsOpen());
}

TEST_F(QuendleComboBoxes, DisabledTheBoxAndItsChildrenDrawAtAlphaNinety)
{
    // Made with the box as its parent, to show that the box's alpha also reaches the windows below
    // it.
    auto* child = new UI::Window(w.Frame(), box, "Badge");
    box->SetEnabled(false);
    EXPECT_EQ(box->GetEffectiveAlpha(), 90);
    EXPECT_EQ(child->GetEffectiveAlpha(), 90);
    EXPECT_EQ(Paint(*box)[1], "image 90,9 9x5 a90 carrot");
    box->SetEnabled(true);
    EXPECT_EQ(child->GetEffectiveAlpha(), 255);
}

TEST_F(QuendleComboBoxes, TheListIsDarkCanBeThreeHundredFiftyHighAndKeepsItsOutlineRows)
{
    // Twenty rows of 20 pixels need 400, more than the 350 the list may have.
    std::vector<String> names(20, String("n"));
    box->SetItemNames(names);
    box->SetSelection(0u);
    box->OpenPopup(Point(0, 0), false);
    EXPECT_EQ(box->GetPopupScrollView()->GetHeight(), 350);
    Popup().Close();
    Win::PumpMessages();

    box->SetItemNames({"Stereo", "Mono", "Wide"});
    box->SetSelection(0u);
    box->SetItemDivider(1, true);
    // A disabled row gets the darker text colour, yet SetHoverIndex can still highlight it, as the
    // end of the test shows.
    box->SetItemEnabled(2, false);
    box->OpenPopup(Point(0, 0), false);
    EXPECT_EQ(Popup().GetOffset(), std::make_pair(0, 19));
    EXPECT_EQ(Popup().GetHoverIndex(), 0u);
    const int32_t y = (20 - w.canvas.GetFont(0)->GetHeight()) / 2;
    const auto row = [y](int i, const char* name, const char* colour) {
        return "text 4," + std::to_string(y + 20 * i) + " " + name + " " + colour + " a255";
    };
    // The order is fill, outline, highlight, then the rows, with the divider right after its own
    // row. Row 0 is highlighted from 1 instead of 0, so the top outline row stays visible.
    EXPECT_EQ(Paint(Popup()),
              (std::vector<std::string>{
                  "rect fill 0,99 0,59 #ff1f1f1f a255",
                  "rect frame 0,99 0,59 #ff888888 a255",
                  "rect fill 1,98 1,19 #ff404040 a255",
                  row(0, "Stereo", "#ffa3a2a2"),
                  row(1, "Mono", "#ffa3a2a2"),
                  "line 1," + std::to_string(y + 20 + 20 - 6) + " 98," + std::to_string(y + 34) + " #ff888888 a255",
                  row(2, "Wide", "#ff444444"),
              }));
    Popup().SetHoverIndex(2u);
    EXPECT_EQ(Paint(Popup())[2], "rect fill 1,98 40,58 #ff404040 a255") << "the bottom outline row stays";
}

}  // namespace
