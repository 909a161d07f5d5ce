/*
 * Exercises a text label on a test frame and canvas: construction, sizing, alignment, eliding,
 * hit-testing, mouse signals, painting and the cached snapshot. Expected widths and heights are
 * measured with the canvas's own font instead of being written as numbers, so they follow
 * whichever font is in use. The fixture owns the frame, a root window and that font, and the test
 * bodies put labels under the root as locals, which are therefore gone before it. Painting tests
 * draw a label alone on opaque black and look for pixels that differ from it. Property values
 * given as text go through the canvas's type registry and take effect with Emit.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/ValueReporter.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Text.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/palette/Palette.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

// U+2026 in UTF-8. It takes three bytes, a length the eliding test relies on when it strips the
// ellipsis again.
constexpr const char* kEllipsis = "\xE2\x80\xA6";
// Opaque black. Pixels are compared with it as whole 32-bit values, so a difference in the alpha
// byte alone counts as ink too.
constexpr uint32_t kBackdrop = 0xFF000000u;

// An alignment a layout can bind to by key path.
class AlignmentReporter : public Controller::ValueReporter<HAlignment> {
public:
    AlignmentReporter() : Controller::ValueReporter<HAlignment>("Alignment") {}
    Signal<HAlignment&>& GetSignal() override { return changed_; }
    HAlignment GetValue() const override { return value_; }
    void Set(HAlignment value)
    {
        // Stored before the signal goes out, so a listener that calls GetValue already gets the
        // new value. The signal takes a non-const reference and is given the member, not the
        // parameter.
        value_ = value;
        changed_.Emit(value_);
    }

private:
    HAlignment value_ = HAlignment::Left;
    Signal<HAlignment&> changed_;
};

// The member order matters: root needs the frame and font needs the canvas, so f comes first.
// Destruction runs the other way, which removes root while its frame still exists.
struct Labels : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    Font& font = *f.canvas.GetFont();

    Labels() { root.SetBounds(0, 0, 400, 300); }

    // Measured at scale 1, the scale the label sizes in these tests are compared at.
    int32_t Width(const String& text) { return font.GetStringWidth(text, 1.0f); }

    // The label alone on black, at its own size.
    std::shared_ptr<Native::DIBSection> Paint(Text& label, float scale = 1.0f)
    {
        auto dc = std::make_shared<OffscreenMemoryDrawContext>("Label");
        dc->Resize(Size(label.GetWidth(), label.GetHeight()), scale);
        // Rect takes both x edges before both y edges, and the far edges are inclusive: a label 30
        // wide fills columns 0 to 29. The fill has to precede the label, which is then drawn over
        // it.
        dc->DrawRect(Rect(0, label.GetWidth() - 1, 0, label.GetHeight() - 1), DrawContext::kFill, kBackdrop, 255);
        label.Paint(*dc);
        // Keeps the context alive after the return, because callers read the section later and may
        // hold two of them for a comparison.
        contexts.push_back(dc);
        return dc->GetDIBSection();
    }
    // The stride counts pixels, not bytes, since it indexes 32-bit elements directly. The cast
    // widens the product before it is added to x. Both coordinates must lie inside the section;
    // they are not checked.
    static uint32_t At(const Native::DIBSection& s, int32_t x, int32_t y)
    {
        return s.pixels[static_cast<std::ptrdiff_t>(y) * s.stride + x];
    }
    // The first and last columns holding a pixel other than the backdrop; (-1, -1) for none.
    static std::pair<int32_t, int32_t> InkedColumns(const Native::DIBSection& s)
    {
        std::pair<int32_t, int32_t> found{-1, -1};
        for (int32_t x = 0; x < s.width; ++x) {
            for (int32_t y = 0; y < s.height; ++y) {
                if (At(s, x, y) != kBackdrop) {
                    if (found.first < 0)
                        found.first = x;
                    // Overwritten by each later inked column, so it ends on the last one. The
                    // break leaves the row loop only, as one inked pixel settles a column.
                    found.second = x;
                    break;
                }
            }
        }
        return found;
    }

    std::vector<std::shared_ptr<OffscreenMemoryDrawContext>> contexts;
};

// Compares a label built from just a name and a text, which sizes itself to the font, with one
// whose last constructor argument turns auto-sizing off. SaveWidth is the opposite of that switch:
// false for the first label, true for the second.
TEST_F(Labels, ANewLabelIsADisabledAutoSizedControl)
{
    Text label(&f.frame, &root, "Gain Label", "Gain");
    EXPECT_FALSE(label.IsEnabled());
    EXPECT_FALSE(label.IsContainer()) << "a control, not a container";
    EXPECT_EQ(label.GetDesignerMode(), 4u);
    EXPECT_EQ(label.GetColor(), 0xFFFFFFFFu) << "the frame's default text colour";
    EXPECT_EQ(label.GetWidth(), Width("Gain"));
    EXPECT_EQ(label.GetHeight(), font.GetHeight());
    EXPECT_EQ(label.GetBoolProperty("SaveWidth"), false);
    const std::vector<String> classes = label.GetClassList();
    EXPECT_NE(std::find(classes.begin(), classes.end(), String("CanvasText")), classes.end());
    EXPECT_TRUE(label.IsDropShadowEnabled());
    EXPECT_EQ(label.GetDropShadowColor(), std::nullopt);
    EXPECT_EQ(label.GetBackgroundColor(), std::nullopt);
    EXPECT_FALSE(label.IsPreRendered());

    Text placed(&f.frame, &root, "Placed", "Gain", std::nullopt, 0, Point(30, 40), 0x80102030u, std::nullopt, false);
    EXPECT_EQ(placed.GetColor(), 0x80102030u);
    EXPECT_EQ(placed.GetOwnAlpha(), 0x80u) << "the colour's top byte";
    EXPECT_EQ(placed.GetBounds().x1, 30);
    EXPECT_EQ(placed.GetBounds().y1, 40);
    // A throwaway window supplies the expected width, so the test does not depend on what size a
    // new window starts with.
    EXPECT_EQ(placed.GetWidth(), Window(&f.frame, &root, "Plain").GetWidth()) << "no auto-size";
    EXPECT_EQ(placed.GetBoolProperty("SaveWidth"), true);

    // The colours made by code are base values: the style sheet and layouts still reach them.
    auto& registry = f.canvas.GetPropertyTypeRegistry();
    // Six hex digits carry no alpha, and the label ends up with 0xFF on top. The alpha in the next
    // line is decimal and replaces the 0x80, or 128, that came from the constructor's colour.
    registry.DeserializeProperty(label, "Color", "Color", "FFD040").Emit();
    registry.DeserializeProperty(placed, "Alpha", "UInt", "200").Emit();
    EXPECT_EQ(label.GetColor(), 0xFFFFD040u);
    EXPECT_EQ(placed.GetOwnAlpha(), 200u);
}

// A palette name takes precedence over a colour passed along with it: the label below is given
// opaque white and still starts as 0xC0112233. Its own alpha is the top byte of the palette entry,
// 0xC0.
TEST_F(Labels, PaletteColoursSetColourAndAlphaAndFollowThePalette)
{
    auto palette = std::make_shared<Palette>();
    palette->SetColor("LabelColor", 0xC0112233u);
    // The palette is in place before the label is built, because the colour is expected right
    // after construction, without an update.
    f.canvas.SetPalette(palette);
    Text label(&f.frame, &root, "Label", "Gain", std::nullopt, 4, std::nullopt, 0xFFFFFFFFu, String("LabelColor"));
    EXPECT_EQ(label.GetColor(), 0xC0112233u);
    EXPECT_EQ(label.GetOwnAlpha(), 0xC0u);
    palette->SetColor("LabelColor", 0xFF445566u);
    // Started at the root, the update reaches the label as its child, and the alpha follows the
    // new entry from 0xC0 to 0xFF.
    Window::UpdatePaletteColors(&root);
    EXPECT_EQ(label.GetColor(), 0xFF445566u);
    EXPECT_EQ(label.GetOwnAlpha(), 0xFFu);

    // An unknown name does not fall back to the default white. The result is 0, so the alpha is 0
    // as well.
    Text missing(&f.frame, &root, "Missing", "Gain", std::nullopt, 4, std::nullopt, std::nullopt,
                 String("NoSuchColor"));
    EXPECT_EQ(missing.GetColor(), 0u) << "transparent black";
    EXPECT_EQ(missing.GetOwnAlpha(), 0u);
}

TEST_F(Labels, AnEmptyLabelKeepsItsWidthUntilItsTextChanges)
{
    Text label(&f.frame, &root, "Label", "");
    label.SetBounds(10, 5, 80, 3);
    Text empty(&f.frame, &root, "Empty", "", std::nullopt, 4, Point(10, 5));
    EXPECT_EQ(empty.GetWidth(), Window(&f.frame, &root, "Plain").GetWidth()) << "a new window's width";
    EXPECT_EQ(empty.GetHeight(), font.GetHeight());
    // An empty text gives no width to size to, so only the height is corrected: 80 x 3 becomes 80
    // x the font height. This differs from changing a text to an empty one, which takes the width
    // to 0 in the next test.
    label.AutoSize(true);
    EXPECT_EQ(label.GetWidth(), 80);
    EXPECT_EQ(label.GetHeight(), font.GetHeight());
    label.SetText("Stereo");
    EXPECT_EQ(label.GetWidth(), Width("Stereo"));
    EXPECT_EQ(label.GetHeight(), font.GetHeight());
}

TEST_F(Labels, AutoSizeKeepsTheAnchorOfTheAlignment)
{
    struct Case {
        const char* alignment;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"Left", "Stereo Width", ""},  {"Center", "Stereo Width", ""},  {"Right", "Stereo Width", ""},
        {"Left", "W", "Stereo Width"}, {"Center", "W", "Stereo Width"}, {"Right", "W", "Stereo Width"},
    };
    auto& registry = f.canvas.GetPropertyTypeRegistry();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.alignment) + " '" + c.from + "' to '" + c.to + "'");
        Text label(&f.frame, &root, "Label", c.from, std::nullopt, 4, Point(100, 20));
        registry.DeserializeProperty(label, "HAlignment", Text::kHAlignmentTypeName, c.alignment).Emit();
        // Width and position are read after the alignment has been applied, so the comparison
        // covers nothing but the move made by SetText.
        const int32_t w0 = label.GetWidth();
        const int32_t left = label.GetBounds().x1;
        label.SetText(c.to);
        const int32_t w = label.GetWidth();
        EXPECT_EQ(w, String(c.to).IsEmpty() ? 0 : Width(c.to));
        // With w0 = 80 and w = 20, Center moves x1 right by 30 and Right moves it by 60, while
        // Left leaves it. The division truncates toward zero: growing by 5 pixels moves a centred
        // label 2 to the left, shrinking by 5 moves it 2 to the right.
        const int32_t expected = std::string(c.alignment) == "Center"  ? left - (w - w0) / 2
                                 : std::string(c.alignment) == "Right" ? left + w0 - w
                                                                       : left;
        EXPECT_EQ(label.GetBounds().x1, expected);
        EXPECT_EQ(label.GetBounds().y1, 20);
    }
}

TEST_F(Labels, AlignmentAloneAndAnEqualTextNeitherMoveNorRepaint)
{
    Text label(&f.frame, &root, "Label", "Gain", std::nullopt, 4, Point(50, 50));
    int bounds = 0;
    // Connected after construction, and the dirty rectangles are cleared next, so the label's own
    // creation counts neither as a move nor as a repaint.
    label.GetBoundsSignal().Connect(f.frame, [&bounds] { ++bounds; });
    f.ClearDirty();
    auto& registry = f.canvas.GetPropertyTypeRegistry();
    registry.DeserializeProperty(label, "HAlignment", Text::kHAlignmentTypeName, "Right").Emit();
    EXPECT_EQ(label.GetHAlignment(), HAlignment::Right);
    label.SetText("Gain");
    EXPECT_EQ(bounds, 0);
    EXPECT_TRUE(f.frame.GetDirtyRects().empty());
    label.SetText("Gain 2");
    EXPECT_GT(bounds, 0);
    // The edge is inclusive: a text 30 wide at x = 50 ends in column 79. With Right set above, the
    // longer text grows to the left from there, although the alignment itself moved nothing.
    EXPECT_EQ(label.GetBounds().x2, 50 + Width("Gain") - 1) << "the right edge stays";
    EXPECT_FALSE(f.frame.GetDirtyRects().empty());
}

TEST_F(Labels, AlignmentTextsAreReadWithoutLetterCaseAndOthersAreRefused)
{
    Text label(&f.frame, &root, "Label", "Gain");
    auto& registry = f.canvas.GetPropertyTypeRegistry();
    struct Case {
        const char* text;
        HAlignment expected;
    };
    // The rows share one label, so their order matters. "Middle", "Lef" and the empty text are
    // refused and leave the Right set by the row before them; the final "Left" shows that a valid
    // text still gets through afterwards.
    const Case cases[] = {
        {"center", HAlignment::Center}, {"RIGHT", HAlignment::Right}, {"Middle", HAlignment::Right},
        {"Lef", HAlignment::Right},     {"", HAlignment::Right},      {"Left", HAlignment::Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        registry.DeserializeProperty(label, "HAlignment", Text::kHAlignmentTypeName, c.text).Emit();
        EXPECT_EQ(label.GetHAlignment(), c.expected);
    }
    EXPECT_EQ(registry.SerializeValue(Text::kHAlignmentTypeName, boost::any(HAlignment::Center), boost::any()),
              String("Center"));
}

TEST_F(Labels, AlignmentFollowsABoundReporter)
{
    // Declared before the label and the binding, so it is destroyed after both.
    AlignmentReporter alignment;
    Text label(&f.frame, &root, "Label", "Gain");
    auto& registry = f.canvas.GetPropertyTypeRegistry();
    // boost::any remembers the exact static type, and a cast back must name that same type. The
    // pointer is therefore converted to the base reporter first; stored as AlignmentReporter* it
    // would be a different type.
    const boost::any found(static_cast<Controller::ValueReporter<HAlignment>*>(&alignment));
    EXPECT_TRUE(registry.CanBind(Text::kHAlignmentTypeName, found));
    auto binding = registry.FindType(Text::kHAlignmentTypeName)->binder(found, label, "HAlignment");
    ASSERT_NE(binding, nullptr);
    alignment.Set(HAlignment::Center);
    EXPECT_EQ(label.GetHAlignment(), HAlignment::Center);
}

TEST_F(Labels, FontChangesResizeAndTellTheirListeners)
{
    f.canvas.CreateFont(7, FontDescription("Arial", 24.0f));
    Text label(&f.frame, &root, "Label", "Gain");
    int changed = 0;
    label.GetFontChangedSignal().Connect(f.frame, [&changed] { ++changed; });
    // The label was built without a font of its own, so setting none again is no change and sends
    // no signal.
    label.SetFont(std::nullopt);
    EXPECT_EQ(changed, 0);
    label.SetFont(7u);
    EXPECT_EQ(changed, 1);
    Font& big = *f.canvas.GetFont(7);
    EXPECT_EQ(label.GetWidth(), big.GetStringWidth("Gain", 1.0f));
    EXPECT_EQ(label.GetHeight(), big.GetHeight());
    label.SetUIntProperty("Font", 7u);
    EXPECT_EQ(changed, 1) << "the same font through the property";
    // Font 0 is the canvas's default: the label returns to the height of the fixture's font, which
    // was fetched without an index.
    label.SetUIntProperty("Font", 0u);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(label.GetHeight(), font.GetHeight());
}

TEST_F(Labels, ElidingKeepsWholeCharactersAndEndsInAnEllipsis)
{
    Text label(&f.frame, &root, "Label", "");
    const String text("Stereo width");
    const int32_t full = Width(text);
    const int32_t ellipsis = Width(kEllipsis);
    // A text is kept whole only when it is narrower than the limit. If it measures 70 pixels, a
    // limit of 71 returns it unchanged and a limit of 70 already elides it. Below the width of the
    // ellipsis itself nothing is left, not even a part of it.
    EXPECT_EQ(label.ElideToWidth(text, full + 1), text);
    EXPECT_EQ(label.ElideToWidth(text, ellipsis - 1), String(""));
    const String exact = label.ElideToWidth(text, full);
    EXPECT_NE(exact, text) << "a text exactly as wide is elided";
    EXPECT_TRUE(exact.Bytes().ends_with(kEllipsis));
    EXPECT_LE(Width(exact), full);

    // "é" and "€" are two and three bytes: every cut lies before a character's first byte.
    const String accented("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC \xC3\xA9t\xC3\xA9");
    // Tries each pixel width from a bare ellipsis up to the full text, so cuts next to the
    // multi-byte characters are covered. The upper end belongs in the loop because a text of
    // exactly that width is still elided.
    for (int32_t width = ellipsis; width <= Width(accented); ++width) {
        SCOPED_TRACE(width);
        const String elided = label.ElideToWidth(accented, width);
        // Fatal on purpose: without the ellipsis, taking three bytes off the length below could go
        // past the start of a short text.
        ASSERT_TRUE(elided.Bytes().ends_with(kEllipsis));
        const std::string kept = elided.Bytes().substr(0, elided.Length() - 3);
        EXPECT_EQ(accented.Bytes().compare(0, kept.size(), kept), 0);
        // Continuation bytes have 10 as their top two bits: 0xA9 & 0xC0 is 0x80, while the lead
        // byte 0xC3 gives 0xC0. The first byte cut off must not be a continuation byte. The size
        // test comes first so that no byte is read past the end.
        EXPECT_TRUE(kept.size() == accented.Length() ||
                    (static_cast<uint8_t>(accented.Bytes()[kept.size()]) & 0xC0) != 0x80);
        EXPECT_LE(Width(elided), width);
    }
}

// The index names the gap between characters nearest to x, and it changes at the middle of each
// character. With "G" 10 wide and "Ga" 18 wide, x = 4 gives 0, 5 to 13 give 1, and 14 gives 2.
// Positions outside the text are clamped to 0 and to the length, here 4.
TEST_F(Labels, CharacterIndexesRunFromZeroToTheLength)
{
    Text label(&f.frame, &root, "Label", "");
    EXPECT_EQ(label.CharIndexAtX(5), std::nullopt) << "an empty text";
    label.SetText("Gain");
    const int32_t g = Width("G");
    const int32_t ga = Width("Ga");
    struct Case {
        int32_t x;
        unsigned int expected;
    };
    const Case cases[] = {
        {-20, 0}, {0, 0}, {g / 2 - 1, 0}, {g / 2, 1}, {(g + ga) / 2 - 1, 1}, {(g + ga) / 2, 2}, {Width("Gain") + 50, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(label.CharIndexAtX(c.x), c.expected);
    }
}

TEST_F(Labels, MouseSignalsAndARightClickInFrameCoordinates)
{
    Window panel(&f.frame, &root, "Panel");
    panel.SetBounds(20, 30, 200, 100);
    Text label(&f.frame, &panel, "Label", "Gain", std::nullopt, 4, Point(5, 7));
    int downs = 0;
    int doubles = 0;
    std::vector<std::pair<Point, unsigned int>> rights;
    label.GetMouseDownSignal().Connect(f.frame, [&downs] { ++downs; });
    label.GetDoubleClickSignal().Connect(f.frame, [&doubles] { ++doubles; });
    label.GetRightMouseDownSignal().Connect(f.frame,
                                            [&rights](Point& p, unsigned int flags) { rights.emplace_back(p, flags); });
    // The handlers are called directly, so the result does not depend on how the frame routes the
    // mouse to a disabled label. A press and a double click are reported as handled, a release is
    // not.
    EXPECT_TRUE(label.OnLeftDown(Point(1, 1), 0));
    EXPECT_FALSE(label.OnLeftUp(Point(1, 1), 0));
    EXPECT_TRUE(label.OnLeftDoubleClick(Point(1, 1), 0));
    EXPECT_TRUE(label.OnRightDown(Point(2, 3), 0x08));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(doubles, 1) << "a double click is not also a press";
    ASSERT_EQ(rights.size(), 1u);
    // The label's point is shifted by the label and by its panel: 20 + 5 + 2 = 27 and 30 + 7 + 3 =
    // 40.
    EXPECT_EQ(rights[0].first, Point(27, 40));
    EXPECT_EQ(rights[0].second, 0x08u);
}

TEST_F(Labels, PaintingPlacesTheTextByAlignmentOverTheBackground)
{
    Text label(&f.frame, &root, "Label", "Gain", std::nullopt, 4, std::nullopt, 0xFFFFFFFFu, std::nullopt, false);
    const int32_t w = Width("Gain");
    // Leaves 40 spare pixels beside the text, which makes the expected shifts 20 for Center and 40
    // for Right. Auto-sizing was turned off in the constructor for a width of its own.
    label.SetSize(w + 40, font.GetHeight());
    auto& registry = f.canvas.GetPropertyTypeRegistry();
    std::vector<std::pair<int32_t, int32_t>> inked;
    for (const char* alignment : {"Left", "Center", "Right"}) {
        registry.DeserializeProperty(label, "HAlignment", Text::kHAlignmentTypeName, alignment).Emit();
        inked.push_back(InkedColumns(*Paint(label)));
    }
    ASSERT_GE(inked[0].first, 0);
    EXPECT_LT(inked[0].first, 3) << "left: at x = 0 plus the glyph's bearing";
    // Comparing starting columns cancels the bearing of the first glyph, which is the same in all
    // three paintings.
    EXPECT_EQ(inked[1].first - inked[0].first, 20) << "centred: (W - w) / 2";
    EXPECT_EQ(inked[2].first - inked[0].first, 40) << "right: W - w";

    label.SetBackgroundColor(0x80FF0000u);
    const auto filled = Paint(label);
    // Red 255 at alpha 0x80 over black gives 128, or 0x80. The alignment is still Right from the
    // loop, so the sampled corner lies above the low last letter of the text.
    EXPECT_EQ(At(*filled, label.GetWidth() - 1, 0), 0xFF800000u) << "red at its own alpha over black";
    label.SetBackgroundColor(std::nullopt);
    EXPECT_EQ(label.GetUIntProperty("Background Color"), 0x80FF0000u) << "the property keeps its value";
    EXPECT_EQ(At(*Paint(label), label.GetWidth() - 1, 0), kBackdrop);
}

TEST_F(Labels, TheShadowShowsOnlyWhenEnabledAndColoured)
{
    Text label(&f.frame, &root, "Label", "Gain", std::nullopt, 4, std::nullopt, 0xFF000000u);
    // Black text on black: only a shadow can leave a mark, and only where the text does not
    // cover it whole.
    label.SetAlpha(128);
    // The shadow is switched on from the start but has no colour yet. The last check is the
    // reverse, a colour with the switch off; neither may leave a mark.
    EXPECT_EQ(InkedColumns(*Paint(label)).first, -1);
    label.SetUIntProperty("Drop Shadow Color", 0xFFFFFFFFu);
    EXPECT_GE(InkedColumns(*Paint(label)).first, 0);
    label.SetBoolProperty("Drop Shadow Enabled", false);
    EXPECT_EQ(InkedColumns(*Paint(label)).first, -1);
}

TEST_F(Labels, APreRenderedLabelDrawsWhatTheGlyphsWould)
{
    struct Case {
        const char* name;
        uint32_t color;
        std::optional<uint32_t> shadow;
        uint8_t alpha;
    };
    const Case cases[] = {
        {"white", 0xFFFFFFFFu, std::nullopt, 255},
        {"coloured, half alpha", 0xFF20C080u, std::nullopt, 128},
        {"with a shadow", 0xFF000000u, 0xFFFFFFFFu, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Text label(&f.frame, &root, "Label", "Stereo", std::nullopt, 4, std::nullopt, c.color);
        label.SetAlpha(c.alpha);
        if (c.shadow)
            label.SetUIntProperty("Drop Shadow Color", *c.shadow);
        // Has to be painted before pre-rendering is switched on, as it is the reference for the
        // cached result.
        const auto direct = Paint(label);
        label.SetPreRendered(true);
        const auto cached = Paint(label);
        // Proves that the second painting went through a snapshot; otherwise two direct paintings
        // would be compared and would agree anyway.
        ASSERT_NE(label.GetSnapshot(), nullptr);
        int32_t worst = 0;
        for (int32_t y = 0; y < direct->height; ++y) {
            for (int32_t x = 0; x < direct->width; ++x) {
                // Blue, green and red; the alpha byte is left out. Keeping just the largest
                // difference gives one message per case instead of one per pixel.
                for (const int shift : {0, 8, 16}) {
                    const int a = static_cast<int>((At(*direct, x, y) >> shift) & 0xFF);
                    const int b = static_cast<int>((At(*cached, x, y) >> shift) & 0xFF);
                    worst = std::max(worst, std::abs(a - b));
                }
            }
        }
        EXPECT_LE(worst, 40) << "rounding and the combined shadow differ a little";
        // Two blank paintings would also differ by 0, so the label must have left something.
        EXPECT_NE(InkedColumns(*cached).first, -1);
    }
}

TEST_F(Labels, TheSnapshotLivesUntilWhatItShowsChanges)
{
    Text label(&f.frame, &root, "Label", "Gain");
    label.SetPreRendered(true);
    Paint(label);
    // Holding the pointer keeps the first snapshot alive, so a later one cannot reuse its address
    // and pass for the same object.
    const std::shared_ptr<DIBits> first = label.GetSnapshot();
    ASSERT_NE(first, nullptr);
    label.SetBounds(label.GetBounds().x1 + 5, 0, label.GetWidth(), label.GetHeight());
    Paint(label);
    EXPECT_EQ(label.GetSnapshot(), first) << "moving keeps it";
    Paint(label, 2.0f);
    EXPECT_NE(label.GetSnapshot(), first) << "another scale renders anew";
    EXPECT_EQ(label.GetSnapshot()->scale, 2.0f);

    // The changes are applied in turn to the same label and add up. Each has to be a real change
    // at its turn, because setting an equal value may leave the snapshot alone.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"text", [&] { label.SetText("Width"); }},
        {"colour", [&] { label.SetColorProperty(0xFF00FF00u); }},
        {"alpha", [&] { label.SetAlpha(100); }},
        {"font", [&] { label.SetFont(0u); }},
        {"pre-rendering", [&] { label.SetPreRendered(false); }},
        {"shadow colour", [&] { label.SetUIntProperty("Drop Shadow Color", 0xFF000000u); }},
        {"shadow switch", [&] { label.SetBoolProperty("Drop Shadow Enabled", false); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // Rebuilds what the previous change dropped, and switches pre-rendering back on after the
        // row that turns it off.
        label.SetPreRendered(true);
        Paint(label);
        ASSERT_NE(label.GetSnapshot(), nullptr);
        change();
        EXPECT_EQ(label.GetSnapshot(), nullptr);
    }
    label.SetPreRendered(true);
    // Clearing the text also takes this auto-sized label to width 0, so the painting that follows
    // asks for a context without columns.
    label.SetText("");
    Paint(label);
    EXPECT_EQ(label.GetSnapshot(), nullptr) << "an empty text renders nothing";
}

}  // namespace
}  // namespace UI
