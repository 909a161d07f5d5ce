/*
 * Tests the primitive Button from its default look through lookups, presses, child arrangement and
 * painting. Its mode (hover and pressed) and its state (active or not) together pick an entry from
 * the colour and image tables, so several tests change one of these and check which entry comes
 * into force. PressMachine calls the mouse and key handlers directly and reads the order of the
 * callbacks from its log. Other tests read the button's children, Yoga nodes, recorded shapes or
 * painted pixels. Where a test writes to Impl directly, UpdateContent() or a setter has to follow
 * before the children show it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <yoga/Yoga.h>

#include "flex/Flex.h"
#include "flex/PrimitiveButton.h"
#include "flex/PrimitiveImageView.h"
#include "flex/PrimitiveLabel.h"
#include "flex/View.h"
#include "tests/flex/PrimitiveTestSupport.h"
#include "tests/flex/ViewTestSupport.h"
#include "ui/core/Window.h"

namespace {

using Brisvel::Color;
using Brisvel::CornerRadii;
using Brisvel::Primitive::Button;
using Brisvel::Primitive::ButtonTextPosition;
using FlexTestSupport::Rect;
using FlexTestSupport::SolidImage;

// Gives an opaque colour from channels of 0 to 255. The tests compare floats exactly, which works
// as long as both sides come from the same division by 255.
Color Rgb(int red, int green, int blue)
{
    return Color{static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                 static_cast<float>(blue) / 255.0f, 1.0f};
}

// Repeats the lookup for the button's current mode and state, without drawing. It is empty if
// neither the entry nor its fallbacks hold a colour.
std::optional<Color> BackgroundInForce(const Button& button)
{
    return Button::GetColorEntry(button.GetImpl().backgroundColors, button.GetMode(), button.GetState());
}

TEST(PrimitiveButton, StartsWithTheDocumentedLookAndLayout)
{
    const auto button = Button::Create(Rect{0, 0, 120, 40});
    const Button::Impl& impl = button->GetImpl();
    // std::get throws if the variant holds four radii, so this also checks that the default is a
    // single one.
    EXPECT_EQ(std::get<float>(impl.cornerRadius), 3.0f);
    EXPECT_EQ(impl.borderWidth, 1.0f);
    EXPECT_EQ(impl.textPosition, ButtonTextPosition::Left);
    EXPECT_EQ(impl.spacing, 5.0f);
    EXPECT_FALSE(impl.text);
    EXPECT_FALSE(impl.callbacks);
    EXPECT_FALSE(impl.press);
    EXPECT_FALSE(impl.hover || impl.pressed || impl.active);
    const YGNodeRef node = button->GetYogaNode();
    EXPECT_EQ(YGNodeStyleGetPadding(node, YGEdgeAll).value, 10.0f);
    EXPECT_EQ(YGNodeStyleGetJustifyContent(node), YGJustifyCenter);
    EXPECT_EQ(YGNodeStyleGetAlignItems(node), YGAlignCenter);
    EXPECT_TRUE(button->GetBackingWindow()->WantsHoverMoves());
    // Neither growing nor shrinking, the image view keeps its size whatever room the label takes.
    EXPECT_EQ(YGNodeStyleGetFlexGrow(button->GetImageView()->GetYogaNode()), 0.0f);
    EXPECT_EQ(YGNodeStyleGetFlexShrink(button->GetImageView()->GetYogaNode()), 0.0f);
    EXPECT_TRUE(button->GetChildren().empty()) << "neither text nor image";
    for (const auto mode : {Button::Normal, Button::Hover, Button::Pressed, Button::HoverPressed}) {
        for (const auto state : {Button::Active, Button::Inactive}) {
            // These are values after the fallback, so they show what each mode and state ends up
            // with, not which of the eight entries are filled.
            EXPECT_EQ(Button::GetColorEntry(impl.textColors, mode, state), Rgb(235, 235, 235));
            EXPECT_FALSE(Button::GetColorEntry(impl.borderColors, mode, state));
            EXPECT_FALSE(Button::GetImageEntry(impl.images, mode, state));
        }
    }
}

// While inactive, hover alone lightens the background, and a press shows the accent only with the
// pointer over the button. Pressed without hover, as after dragging off, looks like the normal
// button. While active, the accent stays in all four modes.
TEST(PrimitiveButton, DefaultBackgroundsFollowHoverPressAndTheActiveFlag)
{
    struct Case {
        bool active;
        bool hover;
        bool pressed;
        Color expected;
    };
    const Color accent = Rgb(27, 174, 216);
    const Case cases[] = {
        {false, false, false, Rgb(86, 96, 104)},
        {false, true, false, Rgb(108, 120, 130)},
        {false, false, true, Rgb(86, 96, 104)},
        {false, true, true, accent},
        {true, false, false, accent},
        {true, true, false, accent},
        {true, false, true, accent},
        {true, true, true, accent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "active " << c.active << " hover " << c.hover << " pressed " << c.pressed);
        const auto button = Button::Create(Rect{0, 0, 120, 40});
        // Set before the events, so that the button is already in the state under test when hover
        // and press arrive.
        button->GetImpl().active = c.active;
        button->UpdateContent();
        Brisvel::MouseCompositeEvent event;
        if (c.hover)
            button->OnMouseEnter(event);
        if (c.pressed)
            button->OnMouseDown(event);
        EXPECT_EQ(BackgroundInForce(*button), c.expected);
    }
}

// An entry's index is the mode plus 4 for Active, with the modes in the order Normal, Hover,
// Pressed, HoverPressed. HoverPressed tries itself, then Pressed, Hover and Normal; Hover and
// Pressed fall back to Normal alone. The table is filled from the weakest entry up, so each new
// one takes over from the last. The colours differ in red, which shows the entry that was picked.
TEST(PrimitiveButton, LookupsFallBackWithinTheStateOnly)
{
    std::array<std::optional<Color>, 8> table;
    const Color n = Rgb(1, 0, 0), h = Rgb(2, 0, 0), p = Rgb(3, 0, 0), hp = Rgb(4, 0, 0);
    // Inactive half: indices 0-3; Active half 4-7.
    table[0] = n;
    EXPECT_EQ(Button::GetColorEntry(table, Button::Hover, Button::Inactive), n);
    EXPECT_EQ(Button::GetColorEntry(table, Button::Pressed, Button::Inactive), n);
    EXPECT_EQ(Button::GetColorEntry(table, Button::HoverPressed, Button::Inactive), n);
    EXPECT_FALSE(Button::GetColorEntry(table, Button::Normal, Button::Active)) << "no fallback across states";
    table[1] = h;
    EXPECT_EQ(Button::GetColorEntry(table, Button::HoverPressed, Button::Inactive), h);
    EXPECT_EQ(Button::GetColorEntry(table, Button::Pressed, Button::Inactive), n) << "Pressed never takes Hover";
    table[2] = p;
    EXPECT_EQ(Button::GetColorEntry(table, Button::HoverPressed, Button::Inactive), p);
    table[3] = hp;
    EXPECT_EQ(Button::GetColorEntry(table, Button::HoverPressed, Button::Inactive), hp);
    table[5] = h;
    // Index 5 is 4 + 1, the active hover entry. The active Pressed lookup after it stays empty,
    // although the inactive half is full by now.
    EXPECT_EQ(Button::GetColorEntry(table, Button::Hover, Button::Active), h);
    EXPECT_FALSE(Button::GetColorEntry(table, Button::Pressed, Button::Active));
}

// The images differ in width, so the width shown tells which entry was chosen: 10 for normal, 11
// for hover, 12 for pressed.
TEST(PrimitiveButton, PressedWhileHoveredShowsThePressedHoverOrNormalImageOfItsOwnState)
{
    const auto button = Button::Create(Rect{0, 0, 120, 40});
    Brisvel::MouseCompositeEvent event;
    button->OnMouseEnter(event);
    button->OnMouseDown(event);
    ASSERT_EQ(button->GetMode(), Button::HoverPressed);
    const auto shown = [&] { return button->GetImageView()->GetImage(); };
    const Brisvel::Image normal = SolidImage(10, 10, 0xFF000001u);
    const Brisvel::Image hover = SolidImage(11, 10, 0xFF000002u);
    const Brisvel::Image pressed = SolidImage(12, 10, 0xFF000003u);
    // Fills the exact mode but for the active state. The button is inactive, so nothing may show,
    // not even as a last resort.
    button->SetImage(SolidImage(20, 20, 0xFF000009u), Button::HoverPressed, Button::Active);
    EXPECT_FALSE(shown()) << "the other state's image";
    button->SetImage(normal, Button::Normal, Button::Inactive);
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->nominalWidth, 10.0f);
    button->SetImage(hover, Button::Hover, Button::Inactive);
    EXPECT_EQ(shown()->nominalWidth, 11.0f);
    button->SetImage(pressed, Button::Pressed, Button::Inactive);
    EXPECT_EQ(shown()->nominalWidth, 12.0f);
    button->SetImage(std::nullopt, Button::Pressed, Button::Inactive);
    EXPECT_EQ(shown()->nominalWidth, 11.0f) << "a cleared entry falls back again";
}

// A button with callbacks that log, as the owning control installs them.
struct PressMachine : ::testing::Test {
    // Puts the button at (10, 20) with a size of 100 x 30, so that a test using the button's own
    // coordinates by mistake would miss it. The callbacks write to the fixture's log, and the
    // order of its entries is what the tests compare.
    PressMachine()
    {
        button->ModifyFrame([](Rect& frame) { frame = Rect{10, 20, 100, 30}; });
        button->SetCallbacks(Button::Callbacks{[this] { log.push_back("pressed"); },
                                               [this] { log.push_back("clicked"); },
                                               [this] { log.push_back("released"); }});
    }
    // Makes a single click event. The location is in window coordinates, as the release test
    // compares it with the button's rectangle in the window.
    static Brisvel::MouseCompositeEvent At(float x, float y)
    {
        Brisvel::MouseCompositeEvent event;
        event.location = Brisvel::Point{x, y};
        event.clickCount = 1;
        return event;
    }
    static Brisvel::KeyboardCompositeEvent Key(int code)
    {
        Brisvel::KeyboardCompositeEvent event;
        event.key = code;
        return event;
    }
    // The default point (50, 30) lies inside the button, here and in Up().
    void Down(float x = 50, float y = 30)
    {
        auto event = At(x, y);
        button->OnMouseDown(event);
    }
    void Up(float x = 50, float y = 30)
    {
        auto event = At(x, y);
        button->OnMouseUp(event);
    }
    // Returns the handler's own answer: kHandled if the key was used, 0 if it was left to others.
    int KeyDown(int code)
    {
        auto event = Key(code);
        return button->OnKeyDown(event);
    }
    int KeyUp(int code)
    {
        auto event = Key(code);
        return button->OnKeyUp(event);
    }
    // The location (0, 0) is outside the button, which does not matter: hover follows from the
    // enter and exit calls, not from the position.
    void Enter()
    {
        auto event = At(0, 0);
        button->OnMouseEnter(event);
    }
    void Leave()
    {
        auto event = At(0, 0);
        button->OnMouseExit(event);
    }

    std::shared_ptr<Button> button = Button::Create(Rect{});
    std::vector<std::string> log;
};

// The press goes on while the pointer is away, and the mode moves between HoverPressed and
// Pressed. Only the point of release decides on the click: at (200, 30) the pointer is past the
// right edge at 110, so "released" comes without "clicked".
TEST_F(PressMachine, AReleaseOutsideIsNoClickAndTheModeFollowsThePointer)
{
    Enter();
    Down();
    EXPECT_EQ(button->GetMode(), Button::HoverPressed);
    Leave();
    EXPECT_EQ(button->GetMode(), Button::Pressed);
    Enter();
    EXPECT_EQ(button->GetMode(), Button::HoverPressed);
    Leave();
    Up(200, 30);
    EXPECT_EQ(log, (std::vector<std::string>{"pressed", "released"}));
    EXPECT_EQ(button->GetMode(), Button::Normal);
    EXPECT_FALSE(button->GetImpl().press);

    // The window rectangle's edges count as inside: (10, 20) to (110, 50).
    for (const Brisvel::Point p : {Brisvel::Point{10, 20}, Brisvel::Point{110, 50}, Brisvel::Point{60, 35}}) {
        // No enter event comes before these presses, so a click does not need hover.
        log.clear();
        Down();
        Up(p.x, p.y);
        EXPECT_EQ(log, (std::vector<std::string>{"pressed", "clicked", "released"})) << p.x << ", " << p.y;
    }
    // Half a unit past the left edge at 10 and past the bottom edge at 50, just enough to lose the
    // click.
    for (const Brisvel::Point p : {Brisvel::Point{9.5f, 30}, Brisvel::Point{60, 50.5f}}) {
        log.clear();
        Down();
        Up(p.x, p.y);
        EXPECT_EQ(log, (std::vector<std::string>{"pressed", "released"})) << p.x << ", " << p.y;
    }
}

// The press remembers whether mouse or key started it, and only that source can end it. Until
// then, further presses from either source are ignored, so one press gives one "pressed", one
// "clicked" and one "released".
TEST_F(PressMachine, APressInProgressIgnoresTheOtherSourceAndASecondPress)
{
    Down();
    Down();
    EXPECT_EQ(KeyDown(Button::kPressKey), 0) << "the keypad's Enter during a mouse press";
    EXPECT_EQ(KeyUp(Button::kPressKey), 0) << "a key release does not end a mouse press";
    EXPECT_TRUE(button->GetImpl().pressed);
    Up();
    EXPECT_EQ(log, (std::vector<std::string>{"pressed", "clicked", "released"}));

    log.clear();
    EXPECT_EQ(KeyDown(Button::kPressKey), Brisvel::KeyboardListener::kHandled);
    // Pressed, not HoverPressed, since the pointer never entered the button.
    EXPECT_EQ(button->GetMode(), Button::Pressed);
    Down();
    // Far outside the button and from the wrong source: neither ends the key press or takes away
    // its click.
    Up(500, 500);
    EXPECT_TRUE(button->GetImpl().pressed) << "a mouse release does not end a key press";
    EXPECT_EQ(KeyDown(Button::kPressKey), 0) << "auto-repeat";
    // Letting go of a different key does not end the press either.
    EXPECT_EQ(KeyUp(13), 0);
    EXPECT_EQ(KeyUp(Button::kPressKey), Brisvel::KeyboardListener::kHandled);
    EXPECT_EQ(log, (std::vector<std::string>{"pressed", "clicked", "released"})) << "a key press always clicks";
    EXPECT_FALSE(button->GetImpl().pressed);

    log.clear();
    for (const int key : {13, 32, 0}) {
        EXPECT_EQ(KeyDown(key), 0) << key;
        EXPECT_FALSE(button->GetImpl().pressed) << key;
    }
    EXPECT_EQ(KeyUp(Button::kPressKey), 0) << "no press to end";
    // A release with no press before it runs no callbacks.
    Up();
    EXPECT_TRUE(log.empty());
}

// Both the whole set of callbacks and the single functions in it may be absent. The press has to
// be cleared even when a callback throws, because a press left in place would make the button
// ignore the next one.
TEST_F(PressMachine, WithoutCallbacksOrWithAFailingOneThePressStillEnds)
{
    button->SetCallbacks(std::nullopt);
    Down();
    EXPECT_TRUE(button->GetImpl().pressed);
    Up();
    EXPECT_FALSE(button->GetImpl().pressed);
    EXPECT_FALSE(button->GetImpl().press);

    // Only a release callback: it runs for a click too.
    int released = 0;
    button->SetCallbacks(Button::Callbacks{{}, {}, [&released] { ++released; }});
    Down();
    Up();
    EXPECT_EQ(released, 1);

    button->SetCallbacks(Button::Callbacks{{}, [] { throw std::runtime_error("owner failed"); }, {}});
    Down();
    // The exception reaches the caller of OnMouseUp; the button does not swallow it.
    EXPECT_THROW(Up(), std::runtime_error);
    EXPECT_FALSE(button->GetImpl().pressed);
    EXPECT_FALSE(button->GetImpl().press) << "the next press is heard";
}

// The text position decides three things together: the direction of the main axis, which child
// comes first, and which edge of the label carries the spacing. The margin always sits on the side
// facing the image, so with the text on the left it is the label's right edge.
TEST(PrimitiveButton, ArrangesImageAndTextByTheTextPosition)
{
    const auto button = Button::Create(Rect{0, 0, 200, 80});
    const auto label = button->GetLabel();
    const auto image = button->GetImageView();
    const auto margin = [&](YGEdge edge) { return YGNodeStyleGetMargin(label->GetYogaNode(), edge).value; };
    // Raw pointers in child order, so one comparison covers both which children are present and
    // how they are ordered.
    const auto children = [&] {
        std::vector<Brisvel::View*> out;
        for (const auto& child : button->GetChildren())
            out.push_back(child.get());
        return out;
    };
    Button::Impl& impl = button->GetImpl();
    impl.spacing = 7.0f;
    impl.text = String("Mono");
    button->UpdateContent();
    EXPECT_EQ(children(), (std::vector<Brisvel::View*>{label.get()}));
    EXPECT_EQ(label->GetText(), String("Mono"));

    // Enough by itself to update the content; UpdateContent() is needed only after writing to Impl
    // directly.
    button->SetImage(SolidImage(16, 16, 0xFFFFFFFFu), Button::Normal, Button::Inactive);
    struct Case {
        ButtonTextPosition position;
        YGFlexDirection direction;
        YGEdge spaced;
        bool labelFirst;
    };
    const Case cases[] = {
        {ButtonTextPosition::Left, YGFlexDirectionRow, YGEdgeRight, true},
        {ButtonTextPosition::Right, YGFlexDirectionRow, YGEdgeLeft, false},
        {ButtonTextPosition::Top, YGFlexDirectionColumn, YGEdgeBottom, true},
        {ButtonTextPosition::Bottom, YGFlexDirectionColumn, YGEdgeTop, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.position));
        impl.textPosition = c.position;
        // The cases share one button, so the loop over the edges also shows that the margin of the
        // previous position was reset to 0.
        button->UpdateContent();
        EXPECT_EQ(YGNodeStyleGetFlexDirection(button->GetYogaNode()), c.direction);
        EXPECT_EQ(children(), c.labelFirst ? (std::vector<Brisvel::View*>{label.get(), image.get()})
                                           : (std::vector<Brisvel::View*>{image.get(), label.get()}));
        for (const YGEdge edge : {YGEdgeLeft, YGEdgeTop, YGEdgeRight, YGEdgeBottom})
            EXPECT_EQ(margin(edge), edge == c.spaced ? 7.0f : 0.0f) << edge;
    }
    // Laid out (text at the bottom): the label starts 7 units below the image, both centred across.
    button->Layout();
    EXPECT_FLOAT_EQ(image->GetFrame().y + image->GetFrame().height + 7.0f, label->GetFrame().y);
    EXPECT_NEAR(label->GetFrame().x + label->GetFrame().width / 2.0f, 100.0f, 0.5f);
    // The image is 16 wide: (200 - 16) / 2 = 92. The label's width depends on measuring the text,
    // so its centre is checked instead, with some tolerance.
    EXPECT_EQ(image->GetFrame().x, 92.0f);

    // Without text the label leaves the children and its old text is emptied too.
    impl.text.reset();
    button->UpdateContent();
    EXPECT_EQ(children(), (std::vector<Brisvel::View*>{image.get()}));
    EXPECT_TRUE(label->GetText().IsEmpty());
    impl.text = String("Side");
    // Refreshes the whole content, so the text written to Impl just before appears as well. With
    // the image gone, the label is alone and its spacing must go back to 0.
    button->SetImage(std::nullopt, Button::Normal, Button::Inactive);
    EXPECT_EQ(children(), (std::vector<Brisvel::View*>{label.get()}));
    for (const YGEdge edge : {YGEdgeLeft, YGEdgeTop, YGEdgeRight, YGEdgeBottom})
        EXPECT_EQ(margin(edge), 0.0f) << edge;
    impl.text.reset();
    button->UpdateContent();
    EXPECT_TRUE(children().empty());
}

// Passing std::nullopt empties the entry; it does not bring back the default of 235. Normal has
// nothing further to fall back on, so the label gets white.
TEST(PrimitiveButton, TextColoursApplyAtOnceWhiteWhenNoneIsFound)
{
    const auto button = Button::Create(Rect{0, 0, 200, 80});
    const Color red = Rgb(255, 0, 0);
    button->SetTextColor(red, Button::Normal, Button::Inactive);
    EXPECT_EQ(button->GetLabel()->GetTextRecord().color, red);
    button->SetTextColor(std::nullopt, Button::Normal, Button::Inactive);
    EXPECT_EQ(button->GetLabel()->GetTextRecord().color, (Color{1.0f, 1.0f, 1.0f, 1.0f}));
}

// The fill uses the full bounds and a limit of 20 / 2 = 10, so 15 is drawn as 10. The stroke is
// moved in by half the border width, 2 / 2 = 1, which gives 58 x 18 at (1, 1) and a radius of 9.
// With four radii both steps apply to each corner: 30 becomes 10 for the fill and 9 for the
// stroke, and 5 becomes 5 and 4.
TEST(PrimitiveButton, CornerRadiiAreHeldToHalfTheShorterSideAndTheBorderLiesInside)
{
    const auto button = Button::Create(Rect{0, 0, 60, 20});
    // Set for the normal, inactive entry, which stays in force because this test sends no events.
    button->SetBorderColor(Rgb(255, 255, 255), Button::Normal, Button::Inactive);
    button->GetImpl().borderWidth = 2.0f;
    const auto drawn = [&] {
        FlexTestSupport::RecordingDrawContext context;
        button->Draw(button->GetBounds(), context);
        return context.shapes;
    };
    button->SetCornerRadius(CornerRadii{15.0f});
    auto shapes = drawn();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].what, "fill rounded");
    EXPECT_EQ(shapes[0].rect, (Rect{0, 0, 60, 20}));
    EXPECT_EQ(std::get<float>(shapes[0].radii.radii), 10.0f);
    EXPECT_EQ(shapes[1].what, "stroke rounded");
    EXPECT_EQ(shapes[1].rect, (Rect{1, 1, 58, 18}));
    EXPECT_EQ(std::get<float>(shapes[1].radii.radii), 9.0f);

    button->SetCornerRadius(CornerRadii{CornerRadii::Four{2.0f, 30.0f, 5.0f, 12.0f}});
    shapes = drawn();
    ASSERT_EQ(shapes.size(), 2u);
    const auto fill = std::get<CornerRadii::Four>(shapes[0].radii.radii);
    EXPECT_EQ((std::vector<float>{fill.upperLeft, fill.upperRight, fill.lowerRight, fill.lowerLeft}),
              (std::vector<float>{2.0f, 10.0f, 5.0f, 10.0f}));
    const auto stroke = std::get<CornerRadii::Four>(shapes[1].radii.radii);
    EXPECT_EQ((std::vector<float>{stroke.upperLeft, stroke.upperRight, stroke.lowerRight, stroke.lowerLeft}),
              (std::vector<float>{1.0f, 9.0f, 4.0f, 9.0f}));

    // No background entry and no border entry: nothing drawn.
    for (const auto mode : {Button::Normal, Button::Hover, Button::Pressed, Button::HoverPressed})
        button->SetBackgroundColor(std::nullopt, mode, Button::Inactive);
    button->SetBorderColor(std::nullopt, Button::Normal, Button::Inactive);
    EXPECT_TRUE(drawn().empty());
}

// A background setter changes the table but marks nothing dirty, so a normal paint leaves the old
// pixels and the new colour shows after a full one. A caller who needs it at once has to ask for
// the repaint. A new corner radius marks the button's rectangle dirty itself.
TEST(PrimitiveButton, ABackgroundColourWaitsForTheNextPaintARadiusRepaints)
{
    FlexTestSupport::PaintedFrame painted;
    const auto root = FlexTestSupport::MakeView<Brisvel::View>(Rect{0, 0, 200, 100});
    root->SetFlexEnabled(false);
    const auto button = Button::Create(Rect{20, 30, 80, 40});
    root->InsertChild(button);
    painted.Host(*root);
    painted.PaintAll();
    // Reads a pixel in frame coordinates. (60, 50) is the button's centre, 20 + 80 / 2 and 30 + 40
    // / 2, and with neither text nor image it shows the plain background.
    const auto pixel = [&](int x, int y) {
        const auto section = painted.dc.GetDIBSection();
        return section->pixels[y * section->stride + x];
    };
    EXPECT_EQ(pixel(60, 50), 0xFF566068u) << "86, 96, 104";

    button->SetBackgroundColor(Rgb(200, 10, 10), Button::Normal, Button::Inactive);
    EXPECT_TRUE(painted.frame.GetDirtyRects().empty());
    painted.Paint();
    EXPECT_EQ(pixel(60, 50), 0xFF566068u) << "not repainted";
    painted.PaintAll();
    // 200 is 0xC8 and 10 is 0x0A, with full alpha in front.
    EXPECT_EQ(pixel(60, 50), 0xFFC80A0Au);

    button->SetCornerRadius(CornerRadii{4.0f});
    // Left, right, top, bottom with the last pixel included: 20 + 80 - 1 = 99 and 30 + 40 - 1 =
    // 69.
    EXPECT_EQ(painted.frame.GetDirtyRects(), std::vector<UI::Rect>{UI::Rect(20, 99, 30, 69)});
}

}  // namespace
