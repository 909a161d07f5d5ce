/*
 * Checks how the combo button and the edit box draw, place their parts and answer the mouse. The
 * fixture fills a palette with distinct test colours before a control is built, so that single
 * pixels read back tell which part was painted and in which state. Mouse presses go straight to
 * the controls' handlers, with the Alt key set through the simulated Win key state, and two
 * counters record the editor's start and commit signals.
 */
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "tests/support/WindowPixels.h"
#include "tests/ui/controls/InlineEntrySupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/graphics/DrawContext.h"
#include "ui/palette/Palette.h"
#include "ui/proper/CorvelEditBox.h"
#include "ui/proper/CorvelProperComboButton.h"

namespace UI {
namespace {

// The combo button's outline uses the red channel alone, its fill blue and its caption green, so
// one channel is enough to tell the parts apart. Pressed colours are the brighter of each pair.
// The top byte is alpha, which the pixel comparisons mask off.
constexpr uint32_t kOutlineNormal = 0xFF800000u;
constexpr uint32_t kOutlinePressed = 0xFFFF0000u;
constexpr uint32_t kFillNormal = 0xFF000020u;
constexpr uint32_t kFillPressed = 0xFF000080u;
constexpr uint32_t kCaptionNormal = 0xFF008000u;
constexpr uint32_t kCaptionPressed = 0xFF00FF00u;
constexpr uint32_t kEditBorder = 0xFFFF8000u;
constexpr uint32_t kEditBackground = 0xFF2040A0u;
constexpr uint32_t kEditText = 0xFFE0E0E0u;

// A host-less frame (the inline entry then opens at the screen's origin) with the default fonts
// and a palette of the two controls' entries.
struct CorvelComboAndEdit : ::testing::Test {
    TestSupport::EntryFrame f;
    std::shared_ptr<Palette> palette = std::make_shared<Palette>();
    DrawContext dc;
    Window* root = nullptr;
    // Counts editStarted and editCommitted from boxes made by MakeEdit; a box built directly in a
    // test is not counted.
    int started = 0;
    int committed = 0;

    CorvelComboAndEdit()
    {
        Win::ResetInputState();
        f.canvas.InstallDefaultFonts();
        palette->SetColor(CorvelProperComboButton::kOutlineNormalEntry, kOutlineNormal);
        palette->SetColor(CorvelProperComboButton::kOutlinePressedEntry, kOutlinePressed);
        palette->SetColor(CorvelProperComboButton::kFillNormalEntry, kFillNormal);
        palette->SetColor(CorvelProperComboButton::kFillPressedEntry, kFillPressed);
        palette->SetColor(CorvelProperComboButton::kCaptionNormalEntry, kCaptionNormal);
        palette->SetColor(CorvelProperComboButton::kCaptionPressedEntry, kCaptionPressed);
        palette->SetColor(CorvelProperComboButton::kLabelEntry, 0xFFC0C0C0u);
        palette->SetColor(CorvelEditBox::kBorderEntry, kEditBorder);
        palette->SetColor(CorvelEditBox::kBackgroundEntry, kEditBackground);
        palette->SetColor(CorvelEditBox::kTextEntry, kEditText);
        f.canvas.SetPalette(palette);
        f.frame.AttachHost(&dc, &dc);
        root = new Window(&f.frame, nullptr, "Root");
        f.frame.SetRootWindow(root);
        root->Resize(400, 300);
    }
    ~CorvelComboAndEdit() override
    {
        // The destructor body runs before the members are destroyed, so messages still queued are
        // handled while the frame and palette exist. The input reset follows because a test may
        // end with Alt still held down.
        Win::PumpMessages();
        Win::ResetInputState();
    }
    CorvelEditBox* MakeEdit(const char* text = "12.5")
    {
        // The closing false lets the height follow the text; the sizing test passes true instead
        // and gets a height of 20.
        auto* edit = new CorvelEditBox(&f.frame, root, "Gain", text, 0, false);
        edit->editStarted.Connect(*edit, [this] { ++started; });
        edit->editCommitted.Connect(*edit, [this] { ++committed; });
        return edit;
    }
};

// The brightest green byte in a rectangle: where the caption was drawn.
uint32_t MaxGreen(const TestSupport::WindowPixels& pixels, const Rect& rect)
{
    // The outline and fill have no green, so whatever is found comes from the caption. Taking the
    // maximum skips blended glyph edges. Both ends of the rectangle are included, and >> binds
    // tighter than &, so 0xFF008000 yields 0x80.
    uint32_t best = 0;
    for (int32_t y = rect.y1; y <= rect.y2; ++y)
        for (int32_t x = rect.x1; x <= rect.x2; ++x)
            best = std::max(best, pixels.At(x, y) >> 8 & 0xFFu);
    return best;
}

TEST_F(CorvelComboAndEdit, AComboButtonTakesThePressedColoursWhileTheLeftButtonHoldsIt)
{
    Controller::EnumParamMemory mode(0u, {"Wide", "Mono"});
    auto* button = new CorvelProperComboButton(&f.frame, root, "Mode");
    button->BindParam(&mode);
    button->SetPosition(100, 40);
    // Given as x1, x2, y1, y2: the 62 by 16 button less two pixels on each side, which leaves out
    // the outline.
    const Rect caption(2, 59, 2, 13);
    // Relative to the button, not to root: it is half of 62 by 16, although the button stands at
    // (100, 40).
    const Point centre(31, 8);
    struct Look {
        const char* what;
        uint32_t outline;
        uint32_t fill;
        uint32_t caption;
    };
    const auto check = [&](const Look& look) {
        SCOPED_TRACE(look.what);
        // A new picture is taken at each check, so it shows the state at that moment.
        const TestSupport::WindowPixels pixels(*button);
        EXPECT_EQ(pixels.Rgb(0, 0), look.outline & 0xFFFFFFu);
        EXPECT_EQ(pixels.Rgb(61, 15), look.outline & 0xFFFFFFu);
        EXPECT_EQ(pixels.Rgb(1, 1), look.fill & 0xFFFFFFu);
        EXPECT_EQ(MaxGreen(pixels, caption), look.caption >> 8 & 0xFFu);
    };
    check({"released", kOutlineNormal, kFillNormal, kCaptionNormal});
    ASSERT_TRUE(button->OnLeftDown(centre, 0x01));
    check({"held", kOutlinePressed, kFillPressed, kCaptionPressed});
    ASSERT_TRUE(button->OnLeftUp(centre, 0));
    // The value moves from 0 to 1 by the time the button is released, and the look must return to
    // normal as well.
    EXPECT_EQ(mode.GetValue(), 1u) << "the release stepped";
    check({"released again", kOutlineNormal, kFillNormal, kCaptionNormal});
}

TEST_F(CorvelComboAndEdit, AComboButtonsLabelEndsLeftOfItWhateverItsLength)
{
    auto* button = new CorvelProperComboButton(&f.frame, root, "Mode");
    button->SetPosition(200, 60);
    for (const char* text : {"M", "Stereo mode", "A much longer label for the stereo mode"}) {
        SCOPED_TRACE(text);
        button->SetStringProperty(PushButton::kLabelText, text);
        MultiText* const label = button->GetLabel();
        ASSERT_NE(label, nullptr);
        // The right edge is fixed at 200 - 6 = 194, so a longer text has to grow to the left.
        EXPECT_EQ(label->GetBounds().x2, 200 - 6) << "its right edge six pixels left of the button";
        // Centred on the button's middle line, 8 being half its height of 16: a label 14 high
        // would start at 68 - 7 = 61.
        EXPECT_EQ(label->GetBounds().y1, 60 + 8 - label->GetHeight() / 2);
        // The label is a sibling of the button, so its bounds are in root's coordinates and it has
        // to be moved whenever the button moves.
        EXPECT_EQ(label->GetParent(), root);
    }
    const int32_t width = button->GetLabel()->GetWidth();
    button->SetPosition(300, 100);
    EXPECT_EQ(button->GetLabel()->GetBounds().x2, 300 - 6) << "it follows the button";
    button->SetTypedProperty(PushButton::kLabelOffset, Point(-4, 2));
    // The offset is added to the usual place: 300 - 4 - 6 = 290.
    EXPECT_EQ(button->GetLabel()->GetBounds().x2, 300 - 4 - 6);
    EXPECT_EQ(button->GetLabel()->GetWidth(), width) << "its size stays";
}

TEST_F(CorvelComboAndEdit, AnEditBoxIs150WideAndAsHighAsItsTextPlus5)
{
    CorvelEditBox* const edit = MakeEdit();
    EXPECT_EQ(edit->GetWidth(), 150);
    EXPECT_EQ(edit->GetHeight(), edit->GetTextChild()->GetHeight() + 5);
    auto* fixed = new CorvelEditBox(&f.frame, root, "Fixed", "1", 0, true);
    EXPECT_EQ(fixed->GetHeight(), 20);
    EXPECT_EQ(edit->GetTextChild()->GetColor(), kEditText) << "the palette's text colour";
    // Once a colour is set on the field itself, a later palette change must not replace it. The
    // test changes the palette entry and then calls OnPaletteChanged by hand to try this.
    edit->SetUIntProperty(Edit::kTextColor, 0xFF102030u);
    palette->SetColor(CorvelEditBox::kTextEntry, 0xFF0000FFu);
    edit->OnPaletteChanged();
    EXPECT_EQ(edit->GetTextChild()->GetColor(), 0xFF102030u) << "the field's own colour wins";
}

TEST_F(CorvelComboAndEdit, AnEditBoxDrawsItsFillAndBorderAsAsked)
{
    // The text is empty so that no glyph covers a sampled point.
    CorvelEditBox* const edit = MakeEdit("");
    edit->SetBounds(10, 10, 60, 20);
    edit->SetBoolProperty(Edit::kDrawFill, true);
    const uint32_t border = kEditBorder & 0xFFFFFFu;
    const uint32_t fill = kEditBackground & 0xFFFFFFu;
    struct Case {
        const char* what;
        unsigned int radius;
        bool drawFill;
        bool drawBorder;
        uint32_t corner;    // (0, 0)
        uint32_t edge;      // (30, 0): the top border's middle
        uint32_t inside;    // (30, 10)
        uint32_t inCorner;  // (2, 2): inside a square frame, outside a pill
    };
    // A radius of 10 is half the height of 20, so the ends are half circles. The corner circle's
    // centre is at (10, 10), and (2, 2) lies about 11 pixels from it, outside the curve, where 0
    // means nothing was painted. With the border off, (30, 0) is also 0: the fill does not spread
    // into the border's row.
    const Case cases[] = {
        {"square", 0, true, true, border, border, fill, fill},
        {"pill", 10, true, true, 0, border, fill, 0},
        {"fill only", 0, true, false, 0, 0, fill, fill},
        {"border only", 0, false, true, border, border, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit->SetUIntProperty(CorvelEditBox::kCornerRadius, c.radius);
        edit->SetBoolProperty(Edit::kDrawFill, c.drawFill);
        edit->SetBoolProperty(Edit::kDrawBorder, c.drawBorder);
        EXPECT_EQ(edit->GetCornerRadius(), c.radius);
        const TestSupport::WindowPixels pixels(*edit);
        EXPECT_EQ(pixels.Rgb(0, 0), c.corner);
        EXPECT_EQ(pixels.Rgb(30, 0), c.edge);
        EXPECT_EQ(pixels.Rgb(30, 10), c.inside);
        EXPECT_EQ(pixels.Rgb(2, 2), c.inCorner);
    }
    edit->SetUIntProperty(Edit::kBackgroundColor, 0xFF00FF00u);
    edit->SetUIntProperty(Edit::kBorderColor, 0xFFFFFFFFu);
    // The last case left the fill off and the border on with square corners, so only the fill has
    // to be turned back on.
    edit->SetBoolProperty(Edit::kDrawFill, true);
    const TestSupport::WindowPixels own(*edit);
    EXPECT_EQ(own.Rgb(30, 10), 0x00FF00u) << "the field's own colours replace the palette's";
    EXPECT_EQ(own.Rgb(30, 0), 0xFFFFFFu);
}

TEST_F(CorvelComboAndEdit, AnEditBoxClickEditsAltResetsAndAReadOnlyOneOnlyReportsThePress)
{
    CorvelEditBox* const edit = MakeEdit("3.0");
    edit->minimum = 0.0f;
    edit->maximum = 10.0f;
    edit->SetText("3.0");
    int pressed = 0;
    edit->GetPressedSignal().Connect(*edit, [&pressed] { ++pressed; });

    // Set up before the click that opens the editor, so that this entry ends without a commit; the
    // count of 1 further down relies on it.
    TestSupport::RejectEntry();
    EXPECT_TRUE(edit->OnLeftDown(Point(5, 5), 0x01));
    EXPECT_EQ(started, 1) << "a click opens the editor";
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), edit);

    edit->defaultValue = 2.5f;
    Win::SetKeyDown(Win::VK_MENU, true);
    EXPECT_TRUE(edit->OnLeftDown(Point(5, 5), 0x41));
    Win::SetKeyDown(Win::VK_MENU, false);
    // Both the field's value and the child that draws it must change, or the box would show a
    // stale number.
    EXPECT_EQ(edit->GetText(), String("2.5"));
    EXPECT_EQ(edit->GetTextChild()->GetText(), String("2.5"));
    EXPECT_EQ(started, 1) << "the default comes back without the editor";
    // This one commit belongs to the Alt press; the rejected entry before it added none.
    EXPECT_EQ(committed, 1);

    // From here neither a plain press nor an Alt press may open the editor or change the text.
    edit->editable = false;
    EXPECT_TRUE(edit->OnLeftDown(Point(5, 5), 0x01));
    Win::SetKeyDown(Win::VK_MENU, true);
    EXPECT_TRUE(edit->OnLeftDown(Point(5, 5), 0x41));
    EXPECT_EQ(started, 1) << "read-only: no editor";
    EXPECT_EQ(edit->GetText(), String("2.5"));
    // Two presses while editable and two while read-only: the signal does not depend on what the
    // press led to.
    EXPECT_EQ(pressed, 4) << "every press reported";
}

}  // namespace
}  // namespace UI
