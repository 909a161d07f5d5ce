/*
 * Checks the border lines drawn for an owner window, and the style type that lets a window
 * property hold a border style. Most drawing tests record the draw calls as text and compare them
 * in order, while one renders to memory and counts pixels. The fixture's owner supplies the alpha
 * and, through its canvas, the palette and the property type registry. That registry learns the
 * style type from the first Borders made on the canvas, so the property tests that read text
 * create a Borders before they use it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/KeyValueCoding.h"
#include "controller/Param.h"
#include "controller/ParamStorage.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/Borders.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/palette/Palette.h"
#include "ui/platform/DIBSection.h"

namespace UI {
namespace {

using Lines = std::vector<std::string>;

// An owner window at alpha 180 on a canvas of its own; the colours have alpha 200.
struct BordersOn : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window owner{&f.frame, nullptr, "Owner"};

    // An alpha below 255 makes the owner's share visible in the recorded line alphas; a test that
    // needs exact colours sets 255 itself.
    BordersOn() { owner.SetAlpha(180); }

    // Draws a new Borders once and returns the recorded shapes in drawing order. An empty result
    // means that nothing was drawn, and a default-constructed checked_value stands for an unset
    // colour.
    Lines Drawn(int style, checked_value<unsigned int> color, const Rect& rect)
    {
        Borders borders(&owner, style, color, rect);
        TestSupport::RecordingDrawContext dc;
        borders.Draw(dc);
        return dc.shapes;
    }
};

TEST_F(BordersOn, AnUnsetColourOrNoStyleDrawsNothing)
{
    // Relies on the styles being consecutive integers from kNone to kRoundedRectShadowBottomRight.
    for (int style = Borders::kNone; style <= Borders::kRoundedRectShadowBottomRight; ++style) {
        SCOPED_TRACE(style);
        EXPECT_TRUE(Drawn(style, checked_value<unsigned int>(), Rect(0, 99, 0, 99)).empty());
    }
    // With a colour set, the style alone now decides: neither kNone nor a number without a style
    // draws.
    EXPECT_TRUE(Drawn(Borders::kNone, 0xC8102030u, Rect(0, 99, 0, 99)).empty());
    EXPECT_TRUE(Drawn(17, 0xC8102030u, Rect(0, 99, 0, 99)).empty()) << "a style outside the table";
}

// The line alphas are rint(round(200 w / 255) 180 / 255): weights 220 -> 122, 255 -> 141,
// 117 -> 65, 29 -> 16, 91 -> 50, 26 -> 14, 170 -> 94, 56 -> 31, 128 -> 71, 64 -> 35, 21 -> 11;
// the shadow's fixed alphas 12 and 39 become 8 and 28.
TEST_F(BordersOn, EachStyleDrawsItsLinesAtTheirWeights)
{
    // Weight 220 gives 200 * 220 / 255 = 172.5, rounded to 173, then 173 * 180 / 255 = 122. Both
    // roundings matter: weight 21 goes 16.47 to 16 and then 11.29 to 11, while a single rounding
    // at the end would turn 11.63 into 12.
    struct Case {
        int style;
        Rect rect;
        Lines expected;
    };
    // In the last case the frame ends at 47 and 27 instead of 49 and 29, which leaves two columns
    // and two rows for the shadow. The shadow is black and not the border colour; 0c and 27 in its
    // text are the alphas 12 and 39 in hexadecimal.
    const Case cases[] = {
        {Borders::kOutline, Rect(0, 99, 0, 99), {"rect frame 0,99 0,99 #c8102030 a141"}},
        {Borders::kShadowFromTop,
         Rect(10, 59, 20, 49),
         {"line 10,20 59,20 #c8102030 a122", "line 10,21 59,21 #c8102030 a141", "line 10,22 59,22 #c8102030 a65",
          "line 10,23 59,23 #c8102030 a16", "line 10,49 59,49 #c8102030 a50", "line 10,48 59,48 #c8102030 a14",
          "line 10,20 10,49 #c8102030 a94", "line 11,20 11,49 #c8102030 a31", "line 59,20 59,49 #c8102030 a94",
          "line 58,20 58,49 #c8102030 a31"}},
        {Borders::kShadowFromTopLeft,
         Rect(10, 59, 20, 49),
         {"line 11,20 59,20 #c8102030 a71", "line 12,21 59,21 #c8102030 a35", "line 13,22 59,22 #c8102030 a11",
          "line 10,49 58,49 #c8102030 a11", "line 10,20 10,49 #c8102030 a71", "line 11,21 11,49 #c8102030 a35",
          "line 12,22 12,49 #c8102030 a11", "line 59,20 59,49 #c8102030 a11"}},
        {Borders::kRoundedRect, Rect(0, 49, 0, 29), {"roundframe r2 t1 0,49 0,29 #c8102030 a141"}},
        {Borders::kRoundedRectShadowBottomRight,
         Rect(0, 49, 0, 29),
         {"roundframe r2 t1 0,47 0,27 #c8102030 a141", "line 4,29 45,29 #0c000000 a8", "line 3,28 46,28 #27000000 a28",
          "line 49,4 49,26 #0c000000 a8", "line 48,3 48,26 #27000000 a28", "pixel 47,27 #27000000 a28"}},
    };
    for (const Case& c : cases) {
        // The style number is the index into the names, so that table must keep the order of the
        // enumeration.
        SCOPED_TRACE(Borders::StyleNames()[static_cast<std::size_t>(c.style)].CString());
        EXPECT_EQ(Drawn(c.style, 0xC8102030u, c.rect), c.expected);
    }
}

TEST_F(BordersOn, TheOwnersAlphaIsReadAtEachDraw)
{
    Borders borders(&owner, Borders::kOutline, 0xFF000000u);
    EXPECT_EQ(borders.GetRect(), Rect(0, 99, 0, 99)) << "the default rectangle";
    // Both alphas are set after the Borders was constructed, so a value stored at construction
    // would give neither a0 nor a255. At alpha 0 the shape is still sent to the context.
    owner.SetAlpha(0);
    TestSupport::RecordingDrawContext dc;
    borders.Draw(dc);
    owner.SetAlpha(255);
    borders.Draw(dc);
    EXPECT_EQ(dc.shapes, (Lines{"rect frame 0,99 0,99 #ff000000 a0", "rect frame 0,99 0,99 #ff000000 a255"}));
}

TEST_F(BordersOn, AnOutlineFramesExactlyItsRectangle)
{
    // With owner and colour both opaque, a drawn pixel holds exactly the border colour and can be
    // compared without blending.
    owner.SetAlpha(255);
    Borders borders(&owner, Borders::kOutline, 0xFF204060u, Rect(0, 99, 0, 99));
    OffscreenMemoryDrawContext dc("Borders");
    // Larger than the 100 x 100 rectangle, so that a line drawn beyond its right or lower side
    // would be seen.
    dc.Resize(Size(120, 120), 1);
    dc.Clear();
    borders.Draw(dc);
    const auto pixels = dc.GetDIBSection();
    // Starts inverted, so the first drawn pixel replaces all four sides through min and max.
    Rect touched(1000, -1, 1000, -1);
    int count = 0;
    for (int32_t y = 0; y < pixels->height; ++y) {
        for (int32_t x = 0; x < pixels->width; ++x) {
            const uint32_t pixel = pixels->pixels[static_cast<std::ptrdiff_t>(y) * pixels->stride + x];
            // After Clear an untouched pixel has no colour. The test therefore needs a border
            // colour other than black.
            if ((pixel & 0x00FFFFFFu) == 0)
                continue;
            ++count;
            EXPECT_EQ(pixel & 0x00FFFFFFu, 0x204060u) << x << "," << y;
            touched = Rect(std::min(touched.x1, x), std::max(touched.x2, x), std::min(touched.y1, y),
                           std::max(touched.y2, y));
        }
    }
    EXPECT_EQ(touched, Rect(0, 99, 0, 99));
    // Four sides of 100 pixels share four corners: 400 - 4 = 396. The count catches a filled
    // inside, which the touched rectangle alone would miss.
    EXPECT_EQ(count, 4 * 99) << "each edge pixel once, nothing inside";
}

TEST_F(BordersOn, ANamedPaletteEntryReplacesTheColour)
{
    f.canvas.GetPalette()->SetColor("ButtonBorderColor", 0x80ABCDEFu);
    // The palette entry wins over the colour passed in. The empty braces leave the rectangle at
    // its default.
    Borders named(&owner, Borders::kOutline, 0xFF000000u, {}, String("ButtonBorderColor"));
    EXPECT_EQ(named.GetColor(), checked_value<unsigned int>(0x80ABCDEFu));
    Borders unset(&owner, Borders::kOutline, {}, {}, String("ButtonBorderColor"));
    EXPECT_EQ(unset.GetColor(), checked_value<unsigned int>(0x80ABCDEFu)) << "also without a colour of its own";
    // A name the palette does not know falls back to the colour passed in.
    Borders missing(&owner, Borders::kOutline, 0xFF000000u, {}, String("NoSuchColor"));
    EXPECT_EQ(missing.GetColor(), checked_value<unsigned int>(0xFF000000u));

    f.canvas.GetPalette()->SetColor("ButtonBorderColor", 0xFF112233u);
    // The test calls the handler itself after changing the entry; the name is then looked up again
    // and the new colour taken.
    named.OnPaletteChanged();
    EXPECT_EQ(named.GetColor(), checked_value<unsigned int>(0xFF112233u));
    missing.OnPaletteChanged();
    EXPECT_EQ(missing.GetColor(), checked_value<unsigned int>(0xFF000000u)) << "a miss keeps the colour";
}

TEST_F(BordersOn, TheFirstBordersRegisterTheStyleTypeReadCaseInsensitively)
{
    Util::PropertySerializer& registry = f.canvas.GetPropertyTypeRegistry();
    // The canvas belongs to this test's fixture object, so no Borders of another test can have
    // registered the type on it.
    EXPECT_EQ(registry.FindType(Borders::kBorderStyleTypeName), nullptr);
    Borders first(&owner, Borders::kOutline);
    const auto* registered = registry.FindType(Borders::kBorderStyleTypeName);
    ASSERT_NE(registered, nullptr);
    Borders second(&owner, Borders::kOutline);
    // The same pointer shows that the second Borders left the existing registration in place.
    EXPECT_EQ(registry.FindType(Borders::kBorderStyleTypeName), registered) << "registered once";

    struct Case {
        const char* text;
        std::optional<Borders::BorderStyle> expected;
    };
    // Upper and lower case are ignored, but the whole name has to match: a shortened name, a
    // leading space, a number or an empty text gives no value.
    const Case cases[] = {
        {"None", Borders::kNone},
        {"outline", Borders::kOutline},
        {"SHADOW FROM TOP", Borders::kShadowFromTop},
        {"Shadow from top left", Borders::kShadowFromTopLeft},
        {"rounded RECT", Borders::kRoundedRect},
        {"Rounded Rect Shadow Bottom Right", Borders::kRoundedRectShadowBottomRight},
        {"Rounded", std::nullopt},
        {"Rounded Rect Shadow", std::nullopt},
        {" Outline", std::nullopt},
        {"4", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = registry.Deserialize(Borders::kBorderStyleTypeName, c.text);
        ASSERT_EQ(read.has_value(), c.expected.has_value());
        if (read) {
            // any_cast throws unless the stored type is exactly BorderStyle, so this also checks
            // that the value is not a plain int.
            EXPECT_EQ(boost::any_cast<Borders::BorderStyle>(read->value), *c.expected);
        }
    }

    // Starts with another style than the one read below, so the written name can come only from
    // the text. That text is in lower case, while the result has the spelling of the style table.
    owner.AddBorderStyleProperty("Frame", Borders::kBorderStyleTypeName, Borders::kShadowFromTop);
    String name, type, value;
    ASSERT_TRUE(registry.DeserializeProperty(owner, "Frame", Borders::kBorderStyleTypeName, "rounded rect").IsArmed());
    ASSERT_TRUE(registry.SerializePropertyEntry(*owner.FindProperty("Frame"), name, type, value));
    EXPECT_EQ(value, String("Rounded Rect")) << "written by its name";
}

TEST_F(BordersOn, AStylePropertyFollowsAReporterFoundByKeyPath)
{
    Borders borders(&owner, Borders::kOutline);
    Controller::Param<Borders::BorderStyle> style{
        std::make_unique<Controller::ParamMemoryStorage<Borders::BorderStyle>>(Borders::kRoundedRect)};
    Controller::KeyValueCodingMap button;
    // boost::any keeps the type of the expression it is given, so the pointer is cast to KVCObject
    // first; stored as a pointer to Param, it could not be taken out as a KVCObject pointer.
    button.SetValueForKey("Style", boost::any(static_cast<Controller::KVCObject*>(&style)));
    f.canvas.AddKeyValueCodingChild("button", boost::any(static_cast<Controller::KeyValueCoding*>(&button)));
    owner.AddBorderStyleProperty("Frame", Borders::kBorderStyleTypeName, Borders::kNone);

    // The key path names the child "button" added to the canvas and then its key "Style". The
    // property takes the parameter's current style at once, replacing kNone.
    ASSERT_TRUE(f.canvas.GetPropertyTypeRegistry()
                    .DeserializeProperty(owner, "Frame", Borders::kBorderStyleTypeName, "$react(button.Style)")
                    .IsArmed());
    EXPECT_EQ(owner.GetBorderStyleProperty<Borders::BorderStyle>("Frame"), Borders::kRoundedRect);
    // Nothing is read again after this call, so the new style reaches the property through the
    // binding alone.
    style.SetValue(Borders::kShadowFromTopLeft);
    EXPECT_EQ(owner.GetBorderStyleProperty<Borders::BorderStyle>("Frame"), Borders::kShadowFromTopLeft);
}

TEST_F(BordersOn, TheTypedAccessorsKeepToPropertiesHoldingAStyle)
{
    // The type name is "Int", as for "Count" below, but the value is a BorderStyle. The accessors
    // go by the type of the held value, so they accept this property and refuse the other.
    owner.AddBorderStyleProperty("Border Type", "Int", Borders::kRoundedRectShadowBottomRight);
    owner.AddIntProperty("Count", "Int", 5);
    int changes = 0;
    owner.GetPropertyChangedSignal("Border Type").Connect(owner, [&] { ++changes; });

    EXPECT_EQ(owner.GetBorderStyleProperty<Borders::BorderStyle>("Border Type"),
              Borders::kRoundedRectShadowBottomRight);
    EXPECT_EQ(owner.GetBorderStyleProperty<Borders::BorderStyle>("Count"), std::nullopt) << "another type";
    EXPECT_EQ(owner.GetBorderStyleProperty<Borders::BorderStyle>("Missing"), std::nullopt);
    // The listener was connected after the property was added, and the reads above, including
    // those that gave nothing, sent no change either.
    EXPECT_EQ(changes, 0) << "adding emits nothing";

    EXPECT_TRUE(owner.SetBorderStyleProperty("Border Type", Borders::kRoundedRect));
    EXPECT_EQ(owner.GetBorderStyleProperty<Borders::BorderStyle>("Border Type"), Borders::kRoundedRect);
    EXPECT_EQ(changes, 1);
    // A refused set returns false and leaves the integer 5 as it was; an unknown name is refused
    // in the same way and adds no property.
    EXPECT_FALSE(owner.SetBorderStyleProperty("Count", Borders::kRoundedRect));
    EXPECT_EQ(owner.GetIntProperty("Count"), 5);
    EXPECT_FALSE(owner.SetBorderStyleProperty("Missing", Borders::kRoundedRect));
}

}  // namespace
}  // namespace UI
