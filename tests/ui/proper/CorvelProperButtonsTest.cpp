/*
 * Checks the push button and the check box through painted pixels, with palette colours chosen so
 * that a pixel tells which part drew it and in which state. The fixture opens the embedded
 * resources once, fills the palette, and builds a root window before the controls. Colours come
 * from the palette, so tests that edit it later call UpdatePaletteColors to make existing controls
 * take up the change. A check box and its label are sibling windows, which is why alpha, colour
 * and position are checked on each of them. The last two tests paint a combined picture and create
 * both controls by name through the factory.
 */
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/WindowPixels.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/MultiText.h"
#include "ui/core/Frame.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/palette/Palette.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/PNGWriter.h"
#include "ui/proper/CorvelControlTypes.h"
#include "ui/proper/CorvelProperCheckBox.h"
#include "ui/proper/CorvelProperPushButton.h"

namespace UI {
namespace {

// One channel per part, so that a pixel tells which part drew it.
constexpr uint32_t kOnOutline = 0xFFFF0000u;
// Each off colour uses the same channel as its on colour at about half the strength, so the
// channel names the part and the level names the state.
constexpr uint32_t kOffOutline = 0xFF800000u;
constexpr uint32_t kOnFill = 0xFF000040u;
constexpr uint32_t kOffFill = 0xFF000020u;
constexpr uint32_t kOnText = 0xFF00FF00u;
constexpr uint32_t kOffText = 0xFF008000u;
constexpr uint32_t kLabelText = 0xFFC0C0C0u;

// The box has its own set: red outline and blue fill. Yellow sets red and green together, so the
// tinted overlay can be told from the pure green of the touchscreen colour.
constexpr uint32_t kBoxOutline = 0xFFFF0000u;
constexpr uint32_t kBoxFill = 0xFF0000FFu;
constexpr uint32_t kTouchscreen = 0xFF00FF00u;
constexpr uint32_t kButtonOutline = 0xFFFFFF00u;
constexpr uint32_t kButtonFill = 0xFF304050u;

// The channel byte at a shift.
uint32_t Channel(uint32_t pixel, int shift)
{
    // The shift binds tighter than the mask, so this is (pixel >> shift) & 0xFF: for 0xFF800000
    // and shift 16 it gives 0x80. Shifts 0, 8 and 16 pick blue, green and red.
    return pixel >> shift & 0xFFu;
}
// The largest byte of one channel in a rectangle (inclusive corners).
uint32_t MaxChannel(const TestSupport::WindowPixels& pixels, const Rect& rect, int shift)
{
    // Starting from 0 means that an empty rectangle, or one without the channel, gives 0. Text
    // edges are blended, so the maximum stands for the full text colour.
    uint32_t best = 0;
    for (int32_t y = rect.y1; y <= rect.y2; ++y)
        for (int32_t x = rect.x1; x <= rect.x2; ++x)
            best = std::max(best, Channel(pixels.At(x, y), shift));
    return best;
}
// A colour drawn at an alpha over the probe's opaque black.
uint32_t OverBlack(uint32_t color, uint32_t alpha)
{
    uint32_t out = 0xFF000000u;
    // Over black the background adds nothing, so each channel is color * alpha / 255, with 127
    // added to round to nearest. Red 128 at alpha 68 gives (8704 + 127) / 255 = 34. The result
    // stays opaque, like the probe.
    for (int shift : {0, 8, 16})
        out |= ((Channel(color, shift) * alpha + 127u) / 255u) << shift;
    return out;
}
// Allows a difference of 2 per colour channel, because blending may round differently from
// OverBlack. The alpha byte is not compared. The casts to int keep the subtraction from wrapping
// when the second channel is larger.
bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(Channel(a, shift)) - static_cast<int>(Channel(b, shift))) > 2)
            return false;
    return true;
}

// A canvas with the default fonts and a palette of the buttons' entries, and a root window that the
// controls (and the check box's label beside it) live in.
struct CorvelButtons : ::testing::Test {
    Canvas canvas{"UI/Layouts"};
    std::shared_ptr<Palette> palette = std::make_shared<Palette>();
    Frame frame{&canvas, Point(0, 0), Rect(0, 399, 0, 299)};
    DrawContext dc;
    Window* root = nullptr;

    // GoogleTest calls this once before the first test of the suite, so the archive is opened a
    // single time and not per test.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    CorvelButtons()
    {
        canvas.SetFocusIndicatorFactory(nullptr);
        canvas.InstallDefaultFonts();
        palette->SetColor("ButtonOnOutlineColor", kOnOutline);
        palette->SetColor("ButtonOffOutlineColor", kOffOutline);
        palette->SetColor("ButtonOnFillColor", kOnFill);
        palette->SetColor("ButtonOffFillColor", kOffFill);
        palette->SetColor("ButtonOnTextColor", kOnText);
        palette->SetColor("ButtonOffTextColor", kOffText);
        palette->SetColor("LabelTextColor", kLabelText);
        palette->SetColor("CheckBoxOutlineColor", kBoxOutline);
        palette->SetColor("CheckBoxFillColor", kBoxFill);
        palette->SetColor("TouchscreenPrimaryColor", kTouchscreen);
        palette->SetColor("ButtonOutlineColor", kButtonOutline);
        palette->SetColor("ButtonFillColor", kButtonFill);
        // Full alphas let a checked box show its exact palette colours, so most tests can compare
        // pixels for equality. The test of the checked alphas replaces both values.
        palette->SetAlpha("CheckBoxCheckedOutlineAlpha", 255);
        palette->SetAlpha("CheckBoxCheckedFillAlpha", 255);
        canvas.SetPalette(palette);
        frame.AttachHost(&dc, &dc);
        root = new Window(&frame, nullptr, "Root");
        frame.SetRootWindow(root);
        // The frame's inclusive corners 0 to 399 and 0 to 299 are the same 400 by 300 area.
        root->Resize(400, 300);
    }
    // The button is a child of the root window and is shown before it is returned. Without a
    // caption, just outline and fill remain to be drawn.
    CorvelProperPushButton* MakeButton(const char* caption = "")
    {
        auto* button = new CorvelProperPushButton(&frame, root, "Button", caption);
        button->Show();
        return button;
    }
    // Default options give a plain box: not inverted and with neither image. A test that wants a
    // variant must pass its options here, as they go to the constructor.
    CorvelProperCheckBox* MakeBox(const CorvelCheckBoxOptions& options = {})
    {
        auto* box = new CorvelProperCheckBox(&frame, root, "Box", "Link bands", nullptr, options);
        box->Show();
        return box;
    }
};

// Push button

TEST_F(CorvelButtons, APushButtonIs62By16AndDisabledPassesAlpha68)
{
    CorvelProperPushButton* button = MakeButton("Go");
    EXPECT_EQ(button->GetWidth(), 62);
    EXPECT_EQ(button->GetHeight(), 16);
    EXPECT_EQ(button->GetTypeName(), String("CorvelProperPushButton"));
    {
        // The size 62 by 16 puts the last pixel at (61, 15), so the outline is probed at both
        // opposite corners and the fill one pixel inside.
        TestSupport::WindowPixels pixels(*button);
        EXPECT_EQ(pixels.At(0, 0), kOffOutline);
        EXPECT_EQ(pixels.At(61, 15), kOffOutline);
        EXPECT_EQ(pixels.At(1, 1), kOffFill);
    }
    // Disabling lowers the alpha of the whole button, so outline and fill fade by the same factor
    // over the black probe; enabling brings back 255.
    button->SetEnabled(false);
    EXPECT_EQ(button->GetSubtreeAlpha(), 68);
    ASSERT_EQ(button->GetEffectiveAlpha(), 68);
    TestSupport::WindowPixels pixels(*button);
    EXPECT_TRUE(Near(pixels.At(0, 0), OverBlack(kOffOutline, 68))) << std::hex << pixels.At(0, 0);
    EXPECT_TRUE(Near(pixels.At(1, 1), OverBlack(kOffFill, 68))) << std::hex << pixels.At(1, 1);
    button->SetEnabled(true);
    EXPECT_EQ(button->GetEffectiveAlpha(), 255);
}

TEST_F(CorvelButtons, OutlineAndFillFollowOnWhileCaptionFollowsOnlyAHeldPress)
{
    struct Case {
        const char* what;
        Button::Mode mode;
        bool click;       // a whole press and release
        bool pressed;     // SetPressed(true) afterwards
        bool keyPressed;  // Enter held
        // Two separate results: "on" selects the outline and fill colours and is also true for a
        // latched button, while "held" selects the caption colour and needs a press still in
        // progress. A latched sticky button is on but not held.
        bool on;
        bool held;
    };
    const Case cases[] = {
        {"default, idle", Button::MODE_DEFAULT, false, false, false, false, false},
        {"default, pressed", Button::MODE_DEFAULT, false, true, false, true, true},
        {"default, after a click", Button::MODE_DEFAULT, true, false, false, false, false},
        {"default, Enter held", Button::MODE_DEFAULT, false, false, true, true, true},
        {"sticky, latched by a click", Button::MODE_STICKY, true, false, false, true, false},
        {"sticky, latched with Enter held", Button::MODE_STICKY, true, false, true, true, true},
        {"toggle on press, latched", Button::MODE_TOGGLEONMOUSEPRESS, true, false, false, true, false},
        {"toggle on release, latched", Button::MODE_TOGGLEONMOUSERELEASE, true, false, false, true, false},
        {"toggle on release, clicked twice", Button::MODE_TOGGLEONMOUSERELEASE, true, false, false, false, false},
    };
    // Counts the rows so that the last one, index 8, can get its second click. A row added or
    // moved in the table must keep this number in step.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* button = MakeButton("MMMM");
        // The mode is set before the click, since it decides whether the click latches: the
        // default mode returns to off, while the sticky and toggle modes stay on.
        button->SetMode(c.mode);
        if (c.click)
            button->Click();
        if (n == 8)  // the second click of the last case
            button->Click();
        if (c.pressed)
            button->SetPressed(true);
        if (c.keyPressed)
            button->SetKeyPressed(true);
        ++n;
        TestSupport::WindowPixels pixels(*button);
        EXPECT_EQ(pixels.At(0, 0), c.on ? kOnOutline : kOffOutline);
        EXPECT_EQ(pixels.At(1, 1), c.on ? kOnFill : kOffFill);
        // The caption is green in both sets: the on colour is the brighter.
        const uint32_t green = MaxChannel(pixels, Rect(1, 60, 1, 14), 8);
        // The area inside the one-pixel outline holds just blue fill and green text, so its
        // brightest green is the caption's: 255 for the on colour, 128 for the off colour.
        EXPECT_EQ(green, Channel(c.held ? kOnText : kOffText, 8));
        delete button;
    }
}

TEST_F(CorvelButtons, AWideCaptionIsShortenedOnlyWithShorteningOn)
{
    CorvelProperPushButton* button = MakeButton("WWWWWWWWWWWWWWWWWWWWWWWW");
    // The button covers 0 to 61 by 0 to 15, so this is everything inside its outline. InkBounds
    // finds what differs from the fill there, which is the caption.
    const Rect inside(1, 60, 1, 14);
    const Rect whole = TestSupport::WindowPixels(*button).InkBounds(kOffFill, inside);
    EXPECT_EQ(whole.x1, 1) << "the caption runs past both edges";
    EXPECT_EQ(whole.x2, 60);
    button->SetShortensCaption(true);
    // The ellipsis sits on the baseline: above it, the shortened caption leaves the right end bare.
    const Rect upper(1, 60, 1, 7);
    const Rect shortened = TestSupport::WindowPixels(*button).InkBounds(kOffFill, upper);
    EXPECT_LT(shortened.x2, 56) << shortened.ToString().CString();
    button->SetShortensCaption(false);
    EXPECT_EQ(TestSupport::WindowPixels(*button).InkBounds(kOffFill, upper).x2, 60);
    // Shortening goes back on so that the short caption is measured first with it and then without
    // it.
    button->SetShortensCaption(true);

    // A caption that fits is drawn as it is either way.
    button->SetCaption("Go");
    const Rect fitsShortened = TestSupport::WindowPixels(*button).InkBounds(kOffFill, inside);
    button->SetShortensCaption(false);
    EXPECT_EQ(TestSupport::WindowPixels(*button).InkBounds(kOffFill, inside), fitsShortened);
    // A left edge beyond 20 shows that the short caption is centred and not placed at the left.
    EXPECT_GT(fitsShortened.x1, 20);
}

TEST_F(CorvelButtons, APaletteChangeRereadsTheButtonColoursAndColoursTheLabel)
{
    CorvelProperPushButton* button = MakeButton("Go");
    // The label is requested through a property, after which the button has a label window and
    // reports this text as its value text instead of its caption.
    button->SetStringProperty(PushButton::kLabelText, "Mode");
    ASSERT_NE(button->GetLabel(), nullptr);
    EXPECT_EQ(button->GetLabel()->GetColor(), kLabelText);
    EXPECT_EQ(button->GetValueText(), String("Mode"));

    // The palette object is edited in place, and the button takes up the new fill and label
    // colours after the update call.
    palette->SetColor("ButtonOffFillColor", 0xFF202020u);
    palette->SetColor("LabelTextColor", 0xFF112233u);
    canvas.UpdatePaletteColors();
    EXPECT_EQ(TestSupport::WindowPixels(*button).At(1, 1), 0xFF202020u);
    EXPECT_EQ(button->GetLabel()->GetColor(), 0xFF112233u);

    // Entries the palette lacks are transparent.
    canvas.SetPalette(std::make_shared<Palette>());
    canvas.UpdatePaletteColors();
    EXPECT_EQ(button->GetBorderColor(), 0u);
    EXPECT_EQ(button->GetFillColor(), 0u);
    EXPECT_EQ(button->GetCaptionColor(), 0u);
    // With fill colour 0 nothing covers the probe's opaque black, so the pixel stays black.
    EXPECT_EQ(TestSupport::WindowPixels(*button).At(1, 1), 0xFF000000u);
}

TEST_F(CorvelButtons, APreRenderedCaptionIsCentredAtTheEffectiveAlpha)
{
    CorvelProperPushButton* button = MakeButton("MMMM");
    const Rect inside(1, 60, 1, 14);
    // The directly drawn caption is measured first as the reference for the pre-rendered one.
    const Rect drawn = TestSupport::WindowPixels(*button).InkBounds(kOffFill, inside);
    button->SetBoolProperty(PushButton::kPreRenderedCaption, true);
    const TestSupport::WindowPixels pixels(*button);
    ASSERT_NE(button->GetPreRenderedCaption(), nullptr);
    const Rect blitted = pixels.InkBounds(kOffFill, inside);
    // The sum of the two edges is twice the centre, which avoids half pixels; a limit of 2 allows
    // the centres to differ by one pixel.
    EXPECT_LE(std::abs((blitted.x1 + blitted.x2) - (drawn.x1 + drawn.x2)), 2);
    // A peak equal to the off text colour shows that the picture is applied at full strength and
    // not faded a second time.
    EXPECT_EQ(MaxChannel(pixels, inside, 8), Channel(kOffText, 8));
}

// Check box

TEST_F(CorvelButtons, ACheckBoxIs100By16AndDisabledFadesBoxAndLabelTo50)
{
    CorvelProperCheckBox* box = MakeBox();
    EXPECT_EQ(box->GetWidth(), 100);
    EXPECT_EQ(box->GetHeight(), 16);
    EXPECT_EQ(box->GetTypeName(), String("CorvelProperCheckBox"));
    ASSERT_NE(box->GetLabelWindow(), nullptr);
    EXPECT_EQ(box->GetValueText(), String("Link bands"));

    box->SetEnabled(false);
    EXPECT_EQ(box->GetSubtreeAlpha(), 50);
    EXPECT_EQ(box->GetEffectiveAlpha(), 50);
    // The label is not a child of the box, so it would not inherit the box's alpha; the box has to
    // pass on the 50 and the enabled state itself.
    EXPECT_EQ(box->GetLabelWindow()->GetUIntProperty("Alpha"), 50u);
    EXPECT_FALSE(box->GetLabelWindow()->IsEnabled());
    {
        TestSupport::WindowPixels pixels(*box);
        EXPECT_TRUE(Near(pixels.At(0, 0), OverBlack(kBoxOutline, 50))) << std::hex << pixels.At(0, 0);
        EXPECT_TRUE(Near(pixels.At(1, 1), OverBlack(kBoxFill, 50))) << std::hex << pixels.At(1, 1);
    }
    // A palette change while disabled keeps the label faded.
    canvas.UpdatePaletteColors();
    EXPECT_EQ(box->GetLabelWindow()->GetUIntProperty("Alpha"), 50u);

    box->SetEnabled(true);
    EXPECT_EQ(box->GetEffectiveAlpha(), 255);
    EXPECT_EQ(box->GetLabelWindow()->GetUIntProperty("Alpha"), 255u);
    EXPECT_TRUE(box->GetLabelWindow()->IsEnabled());
}

TEST_F(CorvelButtons, TheBoxShowsTheValueOrItsOppositeWithItsOwnFillInset)
{
    struct Case {
        bool inverted;
        bool value;
        bool shown;
    };
    // The shown state is the value when not inverted and its opposite otherwise, so the four rows
    // cover the full truth table.
    const Case cases[] = {{false, false, false}, {false, true, true}, {true, true, false}, {true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("inverted ") + (c.inverted ? "yes" : "no") + ", value " + (c.value ? "on" : "off"));
        CorvelCheckBoxOptions options;
        options.inverted = c.inverted;
        CorvelProperCheckBox* box = MakeBox(options);
        box->SetChecked(c.value);
        EXPECT_EQ(box->IsShownChecked(), c.shown);
        const TestSupport::WindowPixels pixels(*box);
        EXPECT_EQ(pixels.At(0, 0), kBoxOutline);
        EXPECT_EQ(pixels.At(15, 15), kBoxOutline);
        // Inset 2 while checked, 1 otherwise.
        EXPECT_EQ(pixels.At(1, 1), c.shown ? 0xFF000000u : kBoxFill);
        // The box is 16 by 16, with its outline on 0 and 15. Unchecked, the fill reaches from 1 to
        // 14; checked, it covers 2 to 13 and leaves a black ring, so pixels 2 and 13 are filled in
        // both states.
        EXPECT_EQ(pixels.At(14, 14), c.shown ? 0xFF000000u : kBoxFill);
        EXPECT_EQ(pixels.At(2, 2), kBoxFill);
        EXPECT_EQ(pixels.At(13, 13), kBoxFill);
        EXPECT_EQ(pixels.At(16, 8), 0xFF000000u) << "nothing beside the box: the label is a sibling";
        delete box;
    }
}

TEST_F(CorvelButtons, CheckedAlphasComeFromThePaletteAndClicksFlipTheValue)
{
    // Two different partial alphas show that outline and fill each read their own entry. Blue 255
    // at 64 comes out as 64, while the unchecked box still shows the full 255.
    palette->SetAlpha("CheckBoxCheckedOutlineAlpha", 128);
    palette->SetAlpha("CheckBoxCheckedFillAlpha", 64);
    CorvelProperCheckBox* box = MakeBox();
    EXPECT_EQ(TestSupport::WindowPixels(*box).At(1, 1), kBoxFill) << "unchecked: the colour's own alpha";
    box->Click();
    ASSERT_TRUE(box->IsChecked());
    const TestSupport::WindowPixels pixels(*box);
    EXPECT_TRUE(Near(pixels.At(0, 0), OverBlack(kBoxOutline, 128))) << std::hex << pixels.At(0, 0);
    EXPECT_TRUE(Near(pixels.At(5, 5), OverBlack(kBoxFill, 64))) << std::hex << pixels.At(5, 5);
    box->Click();
    EXPECT_FALSE(box->IsChecked());
}

TEST_F(CorvelButtons, ThePalettesLabelOffsetsOverrideTheLayoutsAtEveryPaletteChange)
{
    CorvelProperCheckBox* box = MakeBox();
    MultiText* label = box->GetLabelWindow();
    // The starting corner is noted before any offset is set, so the checks measure the
    // displacement and do not depend on where the label is placed by default.
    const int32_t baseX = label->GetBounds().x1;
    const int32_t baseY = label->GetBounds().y1;
    ASSERT_EQ(box->GetIntProperty(CorvelProperCheckBox::kLabelXOffset), 0);

    box->SetIntProperty(CorvelProperCheckBox::kLabelXOffset, 9);
    box->SetIntProperty(CorvelProperCheckBox::kLabelYOffset, -2);
    EXPECT_EQ(label->GetBounds().x1, baseX + 9);
    EXPECT_EQ(label->GetBounds().y1, baseY - 2);

    canvas.UpdatePaletteColors();
    EXPECT_EQ(label->GetBounds().x1, baseX + 9) << "no palette entry: the layout's offset stays";

    // On the next palette update this entry overwrites the box's own property, not just the
    // label's position: the X offset reads 3 afterwards, while Y keeps -2 because the palette has
    // no entry for it.
    palette->SetInt("CheckBoxLabelXOffsetInt", 3);
    canvas.UpdatePaletteColors();
    EXPECT_EQ(box->GetIntProperty(CorvelProperCheckBox::kLabelXOffset), 3);
    EXPECT_EQ(label->GetBounds().x1, baseX + 3);
    EXPECT_EQ(label->GetBounds().y1, baseY - 2) << "only the entry the palette defines";

    // A property set later takes effect at once, but lasts only until the next palette update puts
    // the 3 back.
    box->SetIntProperty(CorvelProperCheckBox::kLabelXOffset, 12);
    EXPECT_EQ(label->GetBounds().x1, baseX + 12);
    canvas.UpdatePaletteColors();
    EXPECT_EQ(label->GetBounds().x1, baseX + 3);
}

TEST_F(CorvelButtons, TheLabelTakesLabelColorAndTheBoxTheButtonFill)
{
    CorvelProperCheckBox* box = MakeBox();
    MultiText* label = box->GetLabelWindow();
    EXPECT_EQ(box->GetUIntProperty(CorvelProperCheckBox::kLabelColor), kLabelText);
    EXPECT_EQ(label->GetColor(), kLabelText);
    // The box's base colour is the button fill entry, although its painted fill uses the check box
    // entry; the two colours differ so that a mix-up would show.
    EXPECT_EQ(box->GetColor(), kButtonFill);

    box->SetUIntProperty(CorvelProperCheckBox::kLabelColor, 0xFF445566u);
    EXPECT_EQ(label->GetColor(), 0xFF445566u) << "at once, not at the next palette change";
    // Checking the box, and later updating the palette, must both leave the label colour set
    // through the property in place.
    box->SetChecked(true);
    EXPECT_EQ(label->GetColor(), 0xFF445566u) << "not coloured by state";
    palette->SetBool("CheckBoxFillWhenCheckedBool", true);
    canvas.UpdatePaletteColors();
    EXPECT_EQ(label->GetColor(), 0xFF445566u);
    EXPECT_EQ(box->GetColor(), kButtonFill);
    EXPECT_TRUE(box->GetFillWhenChecked());
}

TEST_F(CorvelButtons, TheImagesAreTintedAndTheFillImageShowsOnlyWhileChecked)
{
    CorvelCheckBoxOptions options;
    options.linkOverlay = true;
    options.fillImage = true;
    CorvelProperCheckBox* box = MakeBox(options);
    ASSERT_NE(box->GetLinkOverlayImage(), nullptr);
    ASSERT_NE(box->GetFillImage(), nullptr);
    EXPECT_EQ(box->GetLinkOverlayImage()->GetSize1x(), Size(12, 12));
    // The two images take their tints from different palette entries, so a swap between them would
    // fail here.
    EXPECT_EQ(box->GetLinkOverlayImage()->GetTintColor(), kButtonOutline);
    EXPECT_EQ(box->GetFillImage()->GetTintColor(), kTouchscreen);
    // A 12 by 12 image at (2, 2) covers pixels 2 to 13, the same area as the fill of a checked
    // plain box.
    EXPECT_EQ(box->GetImagePosition(), Point(2, 2));
    {
        const TestSupport::WindowPixels pixels(*box);
        EXPECT_EQ(pixels.At(0, 0), kTouchscreen) << "the fill image's colour frames the box";
        EXPECT_EQ(pixels.At(12, 12), 0xFF000000u) << "no fill rectangle and no fill image";
        // The link overlay: yellow rings, red and green together.
        EXPECT_GT(std::min(MaxChannel(pixels, Rect(2, 13, 2, 13), 16), MaxChannel(pixels, Rect(2, 13, 2, 13), 8)),
                  200u);
    }
    box->SetChecked(true);
    const TestSupport::WindowPixels pixels(*box);
    // These points lie at or near three corners of the image area. The pixel at (1, 1) must stay
    // black, as the gap between frame and image.
    for (const Point& at : {Point(2, 2), Point(12, 12), Point(13, 2)})
        EXPECT_EQ(pixels.At(at.x, at.y), kTouchscreen) << at.x << "," << at.y;
    EXPECT_EQ(pixels.At(1, 1), 0xFF000000u);
}

// A picture of both controls in their states, painted through the root window with the labels.
TEST_F(CorvelButtons, APictureShowsButtonsAndBoxesInTheirStates)
{
    CorvelProperPushButton* idle = MakeButton("Idle");
    CorvelProperPushButton* latched = MakeButton("Latched");
    latched->SetMode(Button::MODE_STICKY);
    latched->Click();
    CorvelProperPushButton* held = MakeButton("Held");
    held->SetPressed(true);
    CorvelProperPushButton* off = MakeButton("Off");
    off->SetEnabled(false);
    // The four buttons stand at x = 10, 80, 150 and 220; a step of 70 leaves 8 pixels between
    // buttons 62 wide.
    int32_t x = 10;
    for (CorvelProperPushButton* button : {idle, latched, held, off}) {
        button->SetPosition(x, 10);
        x += 70;
    }
    CorvelProperCheckBox* unchecked = MakeBox();
    CorvelProperCheckBox* checked = MakeBox();
    checked->SetChecked(true);
    CorvelProperCheckBox* disabled = MakeBox();
    disabled->SetChecked(true);
    disabled->SetEnabled(false);
    CorvelCheckBoxOptions pictures;
    pictures.linkOverlay = true;
    pictures.fillImage = true;
    CorvelProperCheckBox* linked = MakeBox(pictures);
    linked->SetChecked(true);
    // The boxes stand at y = 40, 62, 84 and 106, and the pixel checks below add an offset inside
    // the box to these positions, so moving a row means changing them too.
    int32_t y = 40;
    for (CorvelProperCheckBox* box : {unchecked, checked, disabled, linked}) {
        box->SetPosition(10, y);
        y += 22;
    }
    CorvelProperCheckBox* linkOnly = MakeBox(pictures);
    linkOnly->SetPosition(150, 106);

    OffscreenMemoryDrawContext context("Picture");
    // At scale 1 one window unit is one pixel, so the window positions above can be used directly
    // as pixel coordinates.
    context.Resize(Size(300, 130), 1.0f);
    root->Paint(context);
    // The reference points into the context, which must stay alive until the picture is written.
    const Native::DIBSection& section = *context.GetDIBSection();
    const auto at = [&section](int32_t px, int32_t py) {
        // Rows are stride elements apart, which need not equal the width, so the index is built
        // from the stride. The cast widens the row before the multiplication.
        return section.pixels[static_cast<std::ptrdiff_t>(py) * section.stride + px];
    };
    // The first probe hits the outline corner of the idle button; the next two hit the corners of
    // the latched and the held one, which share the on colour.
    EXPECT_EQ(at(10, 10), kOffOutline);
    EXPECT_EQ(at(80, 10), kOnOutline) << "latched";
    EXPECT_EQ(at(150, 10), kOnOutline) << "held";
    // All boxes in this column start at x = 10, so x = 11 is one pixel inside: filled when
    // unchecked, part of the black ring when checked. At x = 15 the checked fill is reached.
    EXPECT_EQ(at(11, 40 + 8), kBoxFill) << "unchecked: inset 1";
    EXPECT_EQ(at(11, 62 + 8), 0xFF000000u) << "checked: inset 2";
    EXPECT_EQ(at(15, 62 + 8), kBoxFill);
    EXPECT_EQ(at(22, 106 + 12), kTouchscreen) << "the fill picture";
    EXPECT_EQ(at(162, 106 + 12), 0xFF000000u) << "unchecked: the link picture alone";
    // The labels beside the boxes, in "LabelTextColor".
    EXPECT_GT(TestSupport::WindowPixels(*root).Brightest(Rect(30, 120, 40, 56)), 150u);

    const std::filesystem::path picture = TestSupport::PictureFolder() / "CorvelProperButtonsPicture.png";
    // WritePNG returns an optional, and an empty one means that the picture was written.
    ASSERT_EQ(Native::WritePNG(section, picture.string().c_str()), std::nullopt);
    std::cout << "picture: " << picture.string() << "\n";
}

// Registry rows

TEST_F(CorvelButtons, TheRegistryMakesBothByNameInTheParentAndNamesThemBack)
{
    // A separate factory is filled here, so the result depends on this registration alone.
    WindowFactory factory;
    RegisterCorvelControlTypes(factory);
    struct Row {
        const char* type;
        const char* typeName;
        Size size;
    };
    // The registry name and the window's own type name are different strings, so each row gives
    // both.
    const Row rows[] = {{"Check Box", "CorvelProperCheckBox", Size(100, 16)},
                        {"Push Button", "CorvelProperPushButton", Size(62, 16)}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        Quendle::DesignInterface* made = factory.CreateWindow(row.type, &frame, root->GetDesignInterface(), "Made");
        ASSERT_NE(made, nullptr);
        Window* window = made->GetWindow();
        EXPECT_EQ(window->GetTypeName(), String(row.typeName));
        EXPECT_EQ(window->GetParent(), root);
        EXPECT_EQ(window->GetName(), String("Made"));
        EXPECT_EQ(Size(window->GetWidth(), window->GetHeight()), row.size);
        // The reverse lookup takes the made object and must return the name it was created with.
        EXPECT_EQ(factory.GetRegisteredTypeName(made), String(row.type));
    }
    // This box is created without a parent and deleted by the test itself. The checks show what
    // the factory supplies when no options can be given: not inverted, no images and no label
    // text.
    auto* box =
        dynamic_cast<CorvelProperCheckBox*>(factory.CreateWindow("Check Box", &frame, nullptr, "B")->GetWindow());
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsInverted());
    EXPECT_EQ(box->GetLinkOverlayImage(), nullptr);
    EXPECT_EQ(box->GetFillImage(), nullptr);
    EXPECT_TRUE(box->GetValueText().IsEmpty());
    delete box;
    auto* button =
        dynamic_cast<CorvelProperPushButton*>(factory.CreateWindow("Push Button", &frame, nullptr, "P")->GetWindow());
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->GetCaptionText().IsEmpty());
    // An empty string and a null string are different states, and the factory gives the button the
    // empty one.
    EXPECT_FALSE(button->GetCaptionText().IsNull());
    delete button;
}

}  // namespace
}  // namespace UI
