/*
 * Tests the push button's label, caption, colours and undo text without a native window, by
 * calling its handlers directly and painting it into pixel snapshots. Each test gets its button
 * from the fixture's Make, which also routes the undo and clicked signals into the fixture.
 * Building a WindowPixels paints the button at that moment, so the tests place it with care before
 * or after each property change.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/WindowPixels.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/Button.h"
#include "ui/controls/MultiText.h"
#include "ui/graphics/DIBits.h"

namespace UI {
namespace {

// The frame must be declared before the root window, which is built on it and has to be destroyed
// first.
struct PushButtons : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    std::vector<std::string> undo;
    int clicks = 0;

    PushButtons() { root.SetBounds(0, 0, 400, 300); }

    // Makes a button at (50, 60) with border 0x4060A0 and a black fill. Only the position is set,
    // so the size is the constructor's own, 100 by 20. The label stays absent unless one is
    // passed.
    PushButton* Make(std::optional<String> caption = String("Play"), std::optional<String> label = std::nullopt)
    {
        auto* button = new PushButton(&f.frame, &root, "Play", caption, label, 0xFF4060A0u, 0xFF000000u);
        button->SetPosition(50, 60);
        button->GetUndoTextSignal().Connect(*button, [this](String& text) { undo.push_back(text.CString()); });
        button->GetClickedSignal().Connect(*button, [this] { ++clicks; });
        return button;
    }
};

TEST_F(PushButtons, ALabelIsMadeWhenFirstGivenAndPlacedAboveTheButton)
{
    PushButton* const button = Make();
    EXPECT_EQ(button->GetWidth(), 100);
    EXPECT_EQ(button->GetHeight(), 20);
    EXPECT_EQ(button->GetLabel(), nullptr);

    button->SetTypedProperty(PushButton::kLabelOffset, Point(2, -1));
    button->SetStringProperty(PushButton::kLabelText, "Transport");
    MultiText* const label = button->GetLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetParent(), &root) << "a sibling of the button";
    EXPECT_EQ(label->GetName(), String("Play Label Text"));
    EXPECT_GT(label->GetWidth(), 0) << "fitted to its line";
    // The label starts one pixel right of the button's left edge plus the offset's x: 50 + 1 + 2 =
    // 53.
    EXPECT_EQ(label->GetBounds().x1, 50 + 1 + 2);
    // Its top is the button's top less a gap of 3 and its own height, plus the offset's y of -1. A
    // label 12 high would start at 60 - 3 - 12 - 1 = 44.
    EXPECT_EQ(label->GetBounds().y1, 60 - 3 - label->GetHeight() - 1);

    button->SetPosition(80, 90);
    EXPECT_EQ(label->GetBounds().x1, 80 + 1 + 2) << "the label follows the button";

    button->SetStringProperty(PushButton::kLabelText, "");
    EXPECT_EQ(button->GetLabel(), label) << "emptying keeps the window";
    EXPECT_TRUE(label->GetText().IsEmpty());

    button->Hide();
    EXPECT_FALSE(label->IsVisible());
    button->Show();
    EXPECT_TRUE(label->IsVisible());

    // WindowRef turns false once its window is gone, so the deletion can be checked without
    // touching the dangling label pointer.
    const WindowRef watched(label);
    delete button;
    EXPECT_FALSE(watched) << "the button deletes its label";
}

TEST_F(PushButtons, TheCaptionOffsetMovesATextCaptionButNotAPreRenderedOne)
{
    PushButton* const button = Make();
    // Covers columns 1 to 98 and rows 1 to 18 of the 100 by 20 button, which leaves out the
    // one-pixel border so that only the caption counts as ink against the black fill.
    const Rect inside(1, 98, 1, 18);
    const Rect plain = TestSupport::WindowPixels(*button).InkBounds(0xFF000000u, inside);
    // Without this check, a caption that was never drawn could reach the comparisons below.
    ASSERT_FALSE(plain.IsEmpty());

    button->SetTypedProperty(PushButton::kCaptionOffset, Point(3, -2));
    const Rect moved = TestSupport::WindowPixels(*button).InkBounds(0xFF000000u, inside);
    EXPECT_EQ(moved.x1, plain.x1 + 3);
    EXPECT_EQ(moved.y1, plain.y1 - 2);

    button->SetBoolProperty(PushButton::kPreRenderedCaption, true);
    const Rect rendered = TestSupport::WindowPixels(*button).InkBounds(0xFF000000u, inside);
    ASSERT_FALSE(rendered.IsEmpty());
    // Moves the offset back from (3, -2) to (0, 0). Identical ink afterwards shows that the
    // pre-rendered path ignores it.
    button->SetTypedProperty(PushButton::kCaptionOffset, Point(0, 0));
    EXPECT_EQ(TestSupport::WindowPixels(*button).InkBounds(0xFF000000u, inside), rendered);
}

TEST_F(PushButtons, APreRenderedCaptionIsAMaskInTheCaptionColourMadeOnce)
{
    PushButton* const button = Make();
    // The half-transparent alpha is deliberate: the mask must still reach full opacity below.
    button->SetUIntProperty(PushButton::kCaptionColor, 0x80FF8000u);
    button->SetBoolProperty(PushButton::kPreRenderedCaption, true);
    EXPECT_EQ(button->GetPreRenderedCaption(), nullptr) << "made at the next paint";
    TestSupport::WindowPixels first(*button);
    const std::shared_ptr<DIBits> bits = button->GetPreRenderedCaption();
    ASSERT_NE(bits, nullptr);
    EXPECT_TRUE(bits->hasAlpha);
    // The caption width is cut down to whole pixels by the cast.
    EXPECT_EQ(bits->width, static_cast<int32_t>(button->GetCaptionWidth()));
    // The glyph shape lives in the alpha byte alone, while the other three bytes of each pixel
    // hold the caption colour. The largest alpha must be 255, not the colour's 0x80.
    uint32_t opaque = 0;
    for (int32_t i = 0; i < bits->width * bits->height; ++i) {
        EXPECT_EQ(bits->pixels[i] & 0x00FFFFFFu, 0xFF8000u) << "the colour's own alpha is not used";
        opaque = std::max(opaque, bits->pixels[i] >> 24);
    }
    EXPECT_EQ(opaque, 255u);
    TestSupport::WindowPixels second(*button);
    // As bits still shares ownership of the first mask, a newly made one could not have the same
    // address, so equal pointers prove reuse.
    EXPECT_EQ(button->GetPreRenderedCaption(), bits) << "painting again only blits";

    // One event that must discard the mask, with its name for the failure trace.
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"caption", [&] { button->SetCaption("Stop"); }},
        {"palette", [&] { button->OnPaletteChanged(); }},
        {"display scale", [&] { button->OnDisplayScaleChanged(); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Paints again at the start of each pass to rebuild the mask that the previous change
        // dropped. Otherwise the later changes would pass with nothing to discard.
        TestSupport::WindowPixels paint(*button);
        ASSERT_NE(button->GetPreRenderedCaption(), nullptr);
        change.apply();
        EXPECT_EQ(button->GetPreRenderedCaption(), nullptr);
    }
}

TEST_F(PushButtons, ADisabledButtonDimsOnlyItsCaptionAndItsLabel)
{
    PushButton* const button = Make(String("Play"), String("Transport"));
    button->SetUIntProperty(PushButton::kFillColor, 0xFF204060u);
    // Taken before the button is disabled, as the snapshot is compared with the dimmed one later.
    const TestSupport::WindowPixels enabled(*button);
    const Rect inside(1, 98, 1, 18);
    button->SetEnabled(false);
    const TestSupport::WindowPixels disabled(*button);
    EXPECT_EQ(disabled.Rgb(0, 0), 0x4060A0u) << "the border keeps its alpha";
    EXPECT_EQ(disabled.Rgb(2, 2), 0x204060u) << "the fill keeps its alpha";
    const uint32_t bright = enabled.Brightest(inside);
    // The expected level is (255 * 135 + 96 * 120) / 255 = 180, and a difference of 2 is allowed
    // for rounding and text rendering.
    const uint32_t dim = disabled.Brightest(inside);
    EXPECT_EQ(bright, 255u) << "a white caption";
    // White at 135/255 over the fill's blue 0x60.
    EXPECT_NEAR(static_cast<int>(dim), (255 * 135 + 0x60 * 120) / 255, 2);
    // The label is a sibling and so inherits no alpha from the button, which has to set the
    // label's own alpha and restore it to 255.
    EXPECT_EQ(button->GetLabel()->GetOwnAlpha(), PushButton::kDisabledLabelAlpha);
    button->SetEnabled(true);
    EXPECT_EQ(button->GetLabel()->GetOwnAlpha(), 255);
}

TEST_F(PushButtons, EveryReleaseEmitsTheUndoTextButOnlyAnInsideOneClicks)
{
    PushButton* const button = Make();
    // This click is counted even though it leaves no undo text; it is the one that the final count
    // of 1 refers to.
    button->OnLeftDown(Point(5, 5), 0);
    button->OnLeftUp(Point(5, 5), 0);
    EXPECT_TRUE(undo.empty()) << "no prefix, no undo text";

    button->SetStringProperty("UndoPrefix", "Play");
    button->SetStringProperty("UndoUnits", " times");
    button->OnLeftDown(Point(5, 5), 0);
    // The button is 100 wide, so x = 150 is outside and the release that follows must not click.
    button->OnMouseMove(Point(150, 5), 0);
    button->OnLeftUp(Point(150, 5), 0);
    // The text is prefix, colon and space, value, then units. With an empty value, the space after
    // the colon meets the one that starts " times", hence two spaces.
    EXPECT_EQ(undo, std::vector<std::string>{"Play:  times"}) << "a plain button's value text is empty";
    EXPECT_EQ(clicks, 1);
}

TEST_F(PushButtons, ColourPropertiesReachTheLabelAndThePaint)
{
    PushButton* const button = Make(String("Play"), String("Transport"));
    button->SetUIntProperty(PushButton::kLabelColor, 0xFF00FF00u);
    EXPECT_EQ(button->GetLabel()->GetColor(), 0xFF00FF00u);
    button->SetUIntProperty(PushButton::kBorderColor, 0xFFFF0000u);
    // (99, 19) is the bottom-right pixel of the 100 by 20 button, which belongs to the border.
    EXPECT_EQ(TestSupport::WindowPixels(*button).Rgb(99, 19), 0xFF0000u);
    EXPECT_EQ(button->GetCaptionText(), String("Play"));
}

}  // namespace
}  // namespace UI
