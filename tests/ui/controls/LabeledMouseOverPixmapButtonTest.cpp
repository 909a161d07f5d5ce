/*
 * Drives a captioned icon button without a real pointer: state and mouse events are fed in
 * directly, then caption colour, bounds and properties are read back. Tests build their buttons
 * through one fixture, which binds them to a shared on/off value and gives them a fixed 60 x 50
 * area, so expected positions follow from the centre (30, 25). One half of the checks covers how
 * on, hover, enabled and inverted states pick a caption colour. The other half covers placement: a
 * manual button leaves its parts where the layout put them, while an auto-layout button stacks
 * icon and caption around its centre.
 */
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/CheckedValue.h"
#include "controller/ParamTypes.h"
#include "controller/StyleSheet.h"
#include "platform/win/Window.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/controls/LabeledMouseOverPixmapButton.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/MultiText.h"
#include "ui/core/FontDescription.h"
#include "ui/core/Frame.h"

namespace UI {
namespace {

// From the archive, 20 x 20.
constexpr const char* kIcon = "UI/png/Buttons/MouseOver/Off.png";

// The four values differ from each other and from 0, so a caption showing the wrong state's
// colour, or no colour, can't pass by chance.
constexpr uint32_t kNotPressedWithout = 0xFF101010u;
constexpr uint32_t kNotPressedWith = 0xFF202020u;
constexpr uint32_t kPressedWithout = 0xFF303030u;
constexpr uint32_t kPressedWith = 0xFF404040u;

using Options = LabeledMouseOverPixmapButton::Options;

// The linked archive opens before the canvas is made: the canvas reads its style sheet from it then.
struct OpenedArchive {
    OpenedArchive()
    {
        // A fatal ASSERT can't be used in a constructor, so a failure is only recorded here; SetUp
        // opens the archive again with ASSERT_TRUE to stop the test.
        EXPECT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
};

// Members are built in the order written and destroyed in reverse. Buttons are locals of the
// tests, so they go before the root window and the bound value they point to.
struct LabeledButtons : ::testing::Test {
    OpenedArchive archive;
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    Controller::BoolParamMemory link{false};

    void SetUp() override
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
        f.canvas.CreateFont(DEFAULTFONT_NORMAL, FontDescription("Arial", 12.0f));
        // Input state is reset here and again in TearDown, so hover left behind by one test can't
        // change the next.
        Win::ResetInputState();
        root.SetBounds(0, 0, 400, 300);
    }
    void TearDown() override { Win::ResetInputState(); }

    // The options are, in order, auto layout, caption text and icon path. The default gives a
    // manual button with neither text nor icon.
    std::unique_ptr<LabeledMouseOverPixmapButton> Make(Options options = Options{false, std::nullopt, std::nullopt})
    {
        auto button = std::make_unique<LabeledMouseOverPixmapButton>(&f.frame, &root, "Link", options);
        button->SetBounds(10, 10, 60, 50);
        // The button gets the address of the fixture's value, so a later link.SetValue reaches a
        // button that already exists.
        button->BindParam(&link);
        return button;
    }
    static void SetOverlays(LabeledMouseOverPixmapButton& button)
    {
        button.SetCheckedUIntProperty(MouseOverPixmapButton::kNotPressedWithoutOverlay, kNotPressedWithout);
        button.SetCheckedUIntProperty(MouseOverPixmapButton::kNotPressedWithOverlay, kNotPressedWith);
        button.SetCheckedUIntProperty(MouseOverPixmapButton::kPressedWithoutOverlay, kPressedWithout);
        button.SetCheckedUIntProperty(MouseOverPixmapButton::kPressedWithOverlay, kPressedWith);
    }
    static uint32_t LabelColor(const LabeledMouseOverPixmapButton& button)
    {
        // A caption without a colour reads as 0, which matches none of the overlay constants.
        return button.GetLabel()->GetUIntProperty("Color").value_or(0);
    }
};

TEST_F(LabeledButtons, TheCaptionTakesTheOverlayOfThePressedAndHoverState)
{
    struct Case {
        const char* what;
        bool enabled;
        bool hovered;
        bool on;
        bool inverted;
        // Colour expected while the mouse state of the row holds; the colour after the mouse
        // leaves is worked out in the loop.
        uint32_t expected;
    };
    const Case cases[] = {
        {"resting", true, false, false, false, kNotPressedWithout},
        {"hovered", true, true, false, false, kNotPressedWith},
        {"hovered and on", true, true, true, false, kPressedWith},
        {"on", true, false, true, false, kPressedWithout},
        {"disabled under the mouse, on", false, true, true, false, kPressedWithout},
        {"disabled under the mouse, off", false, true, false, false, kNotPressedWithout},
        {"inverted: off shows as pressed", true, true, false, true, kPressedWith},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The value is set before the button is made, so each row also shows that binding picks up
        // the current state and not just later changes.
        link.SetValue(c.on);
        auto button = Make();
        SetOverlays(*button);
        button->SetBoolProperty(MouseOverPixmapButton::kInvertUIState, c.inverted);
        button->SetEnabled(c.enabled);
        // The enter event is sent to disabled buttons too: they must keep the colour without mouse
        // over although the pointer is on them.
        if (c.hovered)
            button->MouseEnter(Point(5, 5), 0);
        EXPECT_EQ(LabelColor(*button), c.expected);
        if (c.hovered) {
            button->MouseLeave(Point(-1, -1), 0);
            // The button shows as pressed when exactly one of inverted and on is true. In the last
            // row inverted is true and on is false, so leaving gives kPressedWithout.
            EXPECT_EQ(LabelColor(*button), c.inverted != c.on ? kPressedWithout : kNotPressedWithout);
        }
    }
}

TEST_F(LabeledButtons, AnUnsetOverlayLeavesTheCaptionColourAsItWas)
{
    auto button = Make();
    button->SetCheckedUIntProperty(MouseOverPixmapButton::kNotPressedWithoutOverlay, kNotPressedWithout);
    ASSERT_EQ(LabelColor(*button), kNotPressedWithout);
    button->MouseEnter(Point(5, 5), 0);
    // Makes sure the hover was registered; otherwise the unchanged colour below would prove
    // nothing.
    ASSERT_TRUE(button->IsMouseOver());
    EXPECT_EQ(LabelColor(*button), kNotPressedWithout) << "\"With Mouse Over\" is \"invalid\"";
    link.SetValue(true);
    // On and hovered now selects the pressed overlay with mouse over, which is unset as well, so
    // the first colour still stands.
    EXPECT_EQ(LabelColor(*button), kNotPressedWithout);
}

TEST_F(LabeledButtons, ALayoutButtonPlacesNothingItselfAndCopiesTheLabelText)
{
    RegisterLayoutWidgetTypes(f.canvas.GetWindowFactory());
    Quendle::DesignInterface* made = f.canvas.GetWindowFactory().CreateWindow("LabeledMouseOverPixmapButton", &f.frame,
                                                                              root.GetDesignInterface(), "Manual");
    ASSERT_NE(made, nullptr);
    // The factory hands back a bare pointer; the unique_ptr deletes the window at the end of the
    // test, before the fixture's canvas and frame go.
    std::unique_ptr<Window> window(made->GetWindow());
    auto* button = dynamic_cast<LabeledMouseOverPixmapButton*>(window.get());
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->IsAutoLayout());
    EXPECT_EQ(button->GetDesignerMode(), 0u);
    MultiText& label = *button->GetLabel();
    EXPECT_EQ(label.GetName(), String("Manual Label"));
    EXPECT_EQ(label.GetParent(), button);
    EXPECT_EQ(label.GetBoolProperty("SaveWidth"), std::optional<bool>(true));
    EXPECT_FALSE(button->GetUIntProperty(LabeledMouseOverPixmapButton::kLabelSpacing).has_value());

    label.SetBounds(3, 30, 50, 14);
    button->SetBounds(0, 0, 60, 50);
    button->SetStringProperty(LabeledMouseOverPixmapButton::kLabelText, "Manual");
    EXPECT_EQ(label.GetText(), String("Manual"));
    // Rect takes x1, x2, y1, y2 with inclusive ends: x runs from 3 to 3 + 50 - 1 = 52 and y from
    // 30 to 30 + 14 - 1 = 43.
    EXPECT_EQ(label.GetBounds(), Rect(3, 52, 30, 43)) << "the layout's own bounds stay";
}

TEST_F(LabeledButtons, AutoLayoutCentresTheIconAloneOrTheIconAndCaptionTogether)
{
    struct Case {
        const char* label;
        // True when the caption is wider than the 20 pixel icon, which decides whose width the
        // recorded rectangle takes.
        bool wide;
    };
    for (const Case& c : {Case{"", false}, Case{"I", false}, Case{"Check for updates now", true}}) {
        SCOPED_TRACE(c.label);
        auto button = Make(Options{true, std::nullopt, String(kIcon)});
        button->SetStringProperty(LabeledMouseOverPixmapButton::kLabelText, c.label);
        button->Layout();
        const Window& pixmap = *button->GetInternalPixmap();
        const MultiText& label = *button->GetLabel();
        ASSERT_EQ(pixmap.GetWidth(), 20);
        EXPECT_EQ(pixmap.GetDesignerMode(), 4u);
        EXPECT_EQ(label.GetDesignerMode(), 4u);
        const Rect recorded = button->GetLayoutRect();
        if (*c.label == '\0') {
            // With no text the icon is centred alone: half of 20 is taken from the centre (30,
            // 25), giving (20, 15).
            EXPECT_EQ(pixmap.GetBounds().TopLeft(), Point(30 - 10, 25 - 10));
            EXPECT_EQ(recorded.Width(), 20);
            EXPECT_EQ(recorded.Height(), 20);
            continue;
        }
        const int32_t lw = label.GetWidth();
        const int32_t lh = label.GetHeight();
        ASSERT_GT(lh, 0);
        const int32_t total = 20 + lh;
        // For a caption 15 high the stack is 35: top is lround(7.5) = 8 and bottom lround(42.5) =
        // 43. The caption then starts at 43 - 15 = 28, exactly under the icon.
        const auto top = static_cast<int32_t>(std::lround(25.0f - total * 0.5f));
        const auto bottom = static_cast<int32_t>(std::lround(25.0f + total * 0.5f));
        EXPECT_EQ(pixmap.GetBounds().TopLeft(), Point(20, top));
        // Integer division decides odd widths: a caption 51 wide starts at 30 - 25 = 5.
        EXPECT_EQ(label.GetBounds().TopLeft(), Point(30 - lw / 2, bottom - lh)) << "below the icon";
        EXPECT_EQ(label.GetJustification(), Justification::Center);
        EXPECT_EQ(recorded.Height(), total);
        EXPECT_EQ(recorded.Width(), c.wide ? lw : 20);
        EXPECT_EQ(c.wide, lw > 20);
    }
}

TEST_F(LabeledButtons, TheStyleSheetGivesSpacingAndCentreOffsetInAutoLayoutOnly)
{
    // Both class properties are set before either button is made, so the manual one has the same
    // values on offer and must still ignore them.
    f.canvas.GetStyleSheet()->SetClassProperty("LabeledMouseOverPixmapButton", "Label Spacing", "UInt", "4");
    f.canvas.GetStyleSheet()->SetClassProperty("LabeledMouseOverPixmapButton", "Center Offset", "Int", "-3");
    auto manual = Make();
    EXPECT_FALSE(manual->GetUIntProperty(LabeledMouseOverPixmapButton::kLabelSpacing).has_value());
    EXPECT_EQ(manual->GetLabelSpacing(), 0u);

    auto button = Make(Options{true, String("Web"), String(kIcon)});
    EXPECT_EQ(button->GetLabelSpacing(), 4u);
    EXPECT_EQ(button->GetCenterOffset(), -3);
    EXPECT_EQ(button->GetLabel()->GetText(), String("Web")) << "the option's text is shown";
    button->Layout();
    const int32_t lh = button->GetLabel()->GetHeight();
    const int32_t total = 20 + 4 + lh;
    // The offset moves the whole stack up by 3. With a caption 14 high the total is 38, so the
    // icon's top is 25 - 19 - 3 = 3, and 6 once the offset is 0.
    EXPECT_EQ(button->GetInternalPixmap()->GetBounds().y1,
              static_cast<int32_t>(std::lround(25.0f - total * 0.5f - 3.0f)));
    button->SetIntProperty(LabeledMouseOverPixmapButton::kCenterOffset, 0);
    // Layout isn't called after the property changes, so the new position must come from the
    // setter itself.
    EXPECT_EQ(button->GetInternalPixmap()->GetBounds().y1, static_cast<int32_t>(std::lround(25.0f - total * 0.5f)))
        << "a change arranges the stack again";
}

}  // namespace
}  // namespace UI
