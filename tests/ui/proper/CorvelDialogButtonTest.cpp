/*
 * Paints dialog buttons into a recording context and compares the recorded shape strings, so
 * rectangle, colour and alpha are checked together. The fixture installs one palette and a root
 * window; a test puts its alpha entries in place before it makes the button, because a later
 * palette change does not alter the alphas. The last test leaves painting aside and drives a bound
 * parameter through a click.
 */
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/ParamTypes.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/MultiText.h"
#include "ui/palette/Palette.h"
#include "ui/proper/CorvelDialogButton.h"

namespace UI {
namespace {

constexpr uint32_t kButton = 0xFFD8DEE4u;

struct DialogButtons : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    std::shared_ptr<Palette> palette = std::make_shared<Palette>();
    Window root{&f.frame, nullptr, "Root"};

    DialogButtons()
    {
        palette->SetColor(CorvelDialogButton::kColorEntry, kButton);
        palette->SetColor("LabelTextColor", 0xFF909090u);
        f.canvas.SetPalette(palette);
        f.canvas.InstallDefaultFonts();
        root.SetBounds(0, 0, 400, 300);
    }
    // Each call paints into a fresh context, so the list holds the shapes of one paint and its
    // indexes start at zero again.
    static std::vector<std::string> Shapes(Window& window)
    {
        TestSupport::ContentRecordingDrawContext dc;
        window.Paint(dc);
        return dc.shapes;
    }
};

TEST_F(DialogButtons, TheAlphasComeFromThePaletteOrTheirFallbacksAndScaleByTheWindow)
{
    struct Case {
        std::optional<uint8_t> border;
        std::optional<uint8_t> released;
        uint8_t windowAlpha;
        bool pressed;
        const char* frame;
        const char* fill;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 255, false, "a128", "a38"},
        {std::nullopt, std::nullopt, 255, true, "a128", "a102"},
        {200, 60, 255, false, "a200", "a60"},
        {std::nullopt, 38, 128, false, "a64", "a19"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowAlpha) + (c.pressed ? " pressed" : ""));
        // A copy per case keeps an alpha entry of one row from reaching the next. Where a row
        // leaves an optional empty, the fallback shows: 128 for the frame, 38 for the released
        // fill, 102 for the pressed one.
        auto own = std::make_shared<Palette>(*palette);
        if (c.border)
            own->SetAlpha(CorvelDialogButton::kBorderAlphaEntry, *c.border);
        if (c.released)
            own->SetAlpha(CorvelDialogButton::kReleasedAlphaEntry, *c.released);
        f.canvas.SetPalette(own);
        CorvelDialogButton button(&f.frame, &root, "Compare", String(""));
        button.SetBounds(0, 0, 60, 20);
        // The window alpha scales both parts: with 128, the frame gets 128 * 128 / 255 = 64 and
        // the fill 38 * 128 / 255 = 19.
        button.SetAlpha(c.windowAlpha);
        button.SetPressed(c.pressed);
        const std::vector<std::string> shapes = Shapes(button);
        ASSERT_EQ(shapes.size(), 2u) << "an empty caption: frame and fill only";
        EXPECT_EQ(shapes[0], "rect frame 0,59 0,19 #ffd8dee4 " + std::string(c.frame));
        EXPECT_EQ(shapes[1], "rect fill 0,59 0,19 #ffd8dee4 " + std::string(c.fill));
    }
}

TEST_F(DialogButtons, ACaptionIsCentredAtTheTextAlphaAndThePaletteRecoloursButKeepsTheAlphas)
{
    palette->SetAlpha(CorvelDialogButton::kTextAlphaEntry, 220);
    CorvelDialogButton button(&f.frame, &root, "Compare", String("Compare"));
    button.SetBounds(0, 0, 60, 20);
    EXPECT_EQ(button.GetCaptionText(), String("Compare"));
    std::vector<std::string> shapes = Shapes(button);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[2],
              "text \"Compare\" " + std::string(Rect(0, 59, 0, 19).ToString().CString()) + " align 11 #ffd8dee4 a220");

    // Both entries change, but after the notification just the colour moves to the new value; the
    // text alpha stays at 220, not 10.
    palette->SetColor(CorvelDialogButton::kColorEntry, 0xFF102030u);
    palette->SetAlpha(CorvelDialogButton::kTextAlphaEntry, 10);
    button.OnPaletteChanged();
    shapes = Shapes(button);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[2].substr(shapes[2].find(" #")), " #ff102030 a220") << "alphas are read once";
}

TEST_F(DialogButtons, ItStepsItsParameterAsTheComboButtonItIs)
{
    Controller::EnumParamMemory mode{0u, {"A", "B", "C"}};
    CorvelDialogButton button(&f.frame, &root, "Mode", String(""));
    // Binding takes an address, so the parameter is declared before the button and outlives it.
    // The click moves index 0 to 1, and the caption becomes that value's name.
    button.BindParam(&mode);
    EXPECT_TRUE(button.Click());
    EXPECT_EQ(mode.GetValue(), 1u);
    EXPECT_EQ(button.GetCaptionText(), String("B"));
}

}  // namespace
}  // namespace UI
