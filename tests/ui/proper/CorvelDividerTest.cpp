/*
 * Checks a divider that paints as one filled rectangle, and where that rectangle gets its colour
 * and alpha. The fixture installs a palette with both entries, then builds the root window and the
 * divider under it. Most checks compare recorded shape strings; one reads real pixels instead.
 * Palette edits go through the shared pointer that the canvas also holds, so the next paint sees
 * them.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/RecordingDrawContext.h"
#include "tests/support/WindowPixels.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/graphics/DrawContext.h"
#include "ui/palette/Palette.h"
#include "ui/proper/CorvelDivider.h"

namespace UI {
namespace {

constexpr uint32_t kPanelDivider = 0xFF4A5058u;

struct CorvelDividers : ::testing::Test {
    Canvas canvas{"UI/Layouts"};
    std::shared_ptr<Palette> palette = std::make_shared<Palette>();
    Frame frame{&canvas, Point(0, 0), Rect(0, 399, 0, 299)};
    DrawContext dc;
    Window* root = nullptr;
    CorvelDivider* divider = nullptr;

    CorvelDividers()
    {
        canvas.SetFocusIndicatorFactory(nullptr);
        palette->SetColor(CorvelDivider::kColorEntry, kPanelDivider);
        palette->SetAlpha(CorvelDivider::kAlphaEntry, 150);
        canvas.SetPalette(palette);
        frame.AttachHost(&dc, &dc);
        root = new Window(&frame, nullptr, "Root");
        frame.SetRootWindow(root);
        divider = new CorvelDivider(&frame, root, "Divider");
    }
    std::vector<std::string> Shapes()
    {
        TestSupport::RecordingDrawContext recording;
        divider->Paint(recording);
        return recording.shapes;
    }
};

TEST_F(CorvelDividers, ANewDividerIsOneByTen)
{
    EXPECT_EQ(divider->GetWidth(), 1);
    EXPECT_EQ(divider->GetHeight(), 10);
}

// Rect takes x1, x2, y1, y2 with inclusive corners, so these bounds are 300 wide and 2 high.
TEST_F(CorvelDividers, ALayoutsBoundsStillSizeIt)
{
    // As the layout reader places a window: its size is not fixed by the constructor's 1 x 10.
    divider->SetBounds(Rect(10, 309, 30, 31));
    EXPECT_EQ(divider->GetBounds(), Rect(10, 309, 30, 31));
}

TEST_F(CorvelDividers, TheFillIsItsOwnColourOrThePalettesAtEveryPaintUnscaledByTheWindowAlpha)
{
    divider->SetSize(40, 2);
    // If the window alpha were applied, the palette's 150 would come out near 35 (150 * 60 / 255);
    // the expected strings keep it at 150.
    divider->SetAlpha(60);
    // A child is not drawn: the divider is one filled rectangle.
    new Window(&frame, divider, "Child");
    struct Case {
        const char* what;
        uint32_t color;
        const char* expected;
    };
    // The choice depends on the whole 32-bit value, not on its alpha byte: 0 selects the palette,
    // while 0x00313A42 is not zero and is used as it is, drawn at alpha 0.
    const Case cases[] = {
        {"zero follows the palette's colour and alpha", 0u, "rect fill 0,39 0,1 #ff4a5058 a150"},
        {"its own colour at its own alpha byte", 0x80313A42u, "rect fill 0,39 0,1 #80313a42 a128"},
        {"an alpha byte of zero is still its own", 0x00313A42u, "rect fill 0,39 0,1 #00313a42 a0"},
    };
    for (const Case& c : cases) {
        divider->SetColorProperty(c.color);
        EXPECT_EQ(Shapes(), std::vector<std::string>{c.expected}) << c.what;
    }

    divider->SetColorProperty(0u);
    palette->SetColor(CorvelDivider::kColorEntry, 0xFF102030u);
    palette->SetAlpha(CorvelDivider::kAlphaEntry, 255);
    EXPECT_EQ(Shapes(), std::vector<std::string>{"rect fill 0,39 0,1 #ff102030 a255"}) << "no notification needed";

    // This palette has the colour but no alpha entry, which tells a missing alpha (0) from a
    // missing colour.
    palette = std::make_shared<Palette>();
    palette->SetColor(CorvelDivider::kColorEntry, 0xFF102030u);
    canvas.SetPalette(palette);
    EXPECT_EQ(Shapes(), std::vector<std::string>{"rect fill 0,39 0,1 #ff102030 a0"}) << "no alpha entry: 0";
}

TEST_F(CorvelDividers, AnOpaqueColourCoversEveryPixel)
{
    divider->SetSize(3, 4);
    divider->SetColorProperty(0xFF313A42u);
    TestSupport::WindowPixels pixels(*divider);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(pixels.Rgb(x, y), 0x313A42u) << x << "," << y;
}

TEST_F(CorvelDividers, ColorIdSetsTheColourOnlyForAColourThePaletteHas)
{
    palette->SetColor("Band2Color", 0xFF20C060u);
    divider->SetColorProperty(0xFF010203u);
    // The unknown names are tried first, while the divider still has the colour set above; a
    // lookup that cleared or replaced it on failure would show here.
    for (const char* unknown : {"NoSuchColor", ""}) {
        divider->SetStringProperty("Color ID", unknown);
        EXPECT_EQ(divider->GetColor(), 0xFF010203u) << '"' << unknown << '"';
    }
    divider->SetStringProperty("Color ID", "Band2Color");
    EXPECT_EQ(divider->GetColor(), 0xFF20C060u);
}

}  // namespace
}  // namespace UI
