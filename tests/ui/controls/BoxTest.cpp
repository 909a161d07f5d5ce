/*
 * Checks Box and Line through a real frame and a root window: mouse blocking, colour sources,
 * bounds, painting, brightness and custom drawing. Events enter at the frame or straight at a
 * handler, while painting goes into a recording context whose shapes come back as strings to
 * compare. DrawnBox replaces the box's own painting with a callback that logs its arguments.
 * Rectangles are written x1, x2, y1, y2 with both ends included, so Rect(0, 19, 0, 9) is 20 wide
 * and 10 high, whereas SetBounds takes position and size.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/RecordingDrawContext.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/Box.h"
#include "ui/core/Frame.h"
#include "ui/palette/Palette.h"

namespace UI {
namespace {

using Shapes = std::vector<std::string>;

// A window that takes every mouse event it is offered.
class Behind : public Window {
public:
    Behind(Frame* frame, Window* parent) : Window(frame, parent, "Behind") {}
    bool OnLeftDown(const Point&, uint32_t) override { return Count("left down"); }
    bool OnLeftUp(const Point&, uint32_t) override { return Count("left up"); }
    bool OnRightDown(const Point&, uint32_t) override { return Count("right down"); }
    bool OnRightUp(const Point&, uint32_t) override { return Count("right up"); }
    bool OnMouseMove(const Point&, uint32_t) override { return Count("move"); }
    bool OnMouseWheel(const Point&, float, float, uint32_t) override { return Count("wheel"); }
    // Names of the events in arrival order; the blocking test compares the whole list, so a
    // duplicate or a changed order fails too.
    std::vector<std::string> received;

private:
    // Returns true so that the handler calling it reports the event as taken. HandleMouseEvent
    // then yields true whether this window or the box in front of it took the event, which is why
    // the test needs the list as well.
    bool Count(const char* what)
    {
        received.push_back(what);
        return true;
    }
};

// A box that draws itself through the custom drawing function, recording what it is handed.
class DrawnBox : public Box {
public:
    // The bounds fix the numbers expected further down: 20 by 10 pixels, so the full local area
    // reads 0,19 0,9.
    DrawnBox(Frame* frame, Window* parent) : Box(frame, parent, "Drawn", kFilled, {}, Rect(0, 19, 0, 9))
    {
        // Both calls belong together: plain drawing is switched off and the callback takes over.
        // The callback captures this, so the object has to stay where it was built.
        SetPlainDrawing(false);
        SetCustomDrawing([this](DrawContext&, const Rect& r, uint32_t color, bool fill) {
            // snprintf ends the text within the 64 bytes whatever the coordinates; a line such as
            // "border 1,18 1,8 #ff404040" takes 25 characters.
            char text[64];
            std::snprintf(text, sizeof text, "%s %d,%d %d,%d #%08x", fill ? "fill" : "border", r.x1, r.x2, r.y1, r.y2,
                          static_cast<unsigned>(color));
            calls.push_back(text);
        });
    }
    using Box::SetBrightness;
    using Box::SetCustomBorderColor;
    using Box::SetCustomBorderThickness;
    using Box::SetCustomFillColor;
    using Box::SetDrawingArea;
    // Grows with each Paint, so a test that paints again clears it first.
    std::vector<std::string> calls;
};

// The canvas and frame are declared before root because root is built from the frame's address,
// and members are destroyed in reverse order, root first.
struct Boxes : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};

    Boxes() { root.SetBounds(0, 0, 400, 300); }

    // Uses a fresh context per call, so the result holds the shapes of this one Paint and nothing
    // from an earlier one.
    Shapes Painted(Window& window)
    {
        TestSupport::RecordingDrawContext dc;
        window.Paint(dc);
        return dc.shapes;
    }
};

// Runs the four combinations of the two flags. Clicks and moves depend on the first flag and the
// wheel on the second, so blocking clicks alone still lets "wheel" through to the window behind.
TEST_F(Boxes, BlockingDecidesWhetherTheWindowBehindGetsTheMouse)
{
    struct Case {
        bool blockClicks;
        bool blockWheel;
        std::vector<std::string> behindReceives;
    };
    const Case cases[] = {
        {false, false, {"left down", "left up", "right down", "right up", "move", "wheel"}},
        {true, false, {"wheel"}},
        {false, true, {"left down", "left up", "right down", "right up", "move"}},
        {true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.blockClicks) + " " + std::to_string(c.blockWheel));
        Behind behind(&f.frame, &root);
        behind.SetBounds(10, 10, 100, 100);
        // Built after behind and over the same pixels, 10 to 109 both ways, so the box is in front
        // and is offered the event at 50,50 first. Both windows leave scope at the end of the
        // round, so the cases don't stack up.
        Box box(&f.frame, &root, "Panel", Box::kFilled, {}, Rect(10, 109, 10, 109));
        box.SetBoolProperty("Block Mouse Clicks", c.blockClicks);
        box.SetBoolProperty("Block Mouse Wheel", c.blockWheel);
        EXPECT_EQ(box.BlocksMouseClicks(), c.blockClicks) << "copied into the window's flag";
        const Point at(50, 50);
        for (const uint32_t kind : {Frame::kLeftDown, Frame::kLeftUp, Frame::kRightDown, Frame::kRightUp})
            EXPECT_TRUE(f.frame.HandleMouseEvent(kind, at, 0, 0, 0));
        // A move counts with the clicks here: it reaches the window behind exactly in the two
        // cases where clicks are not blocked.
        EXPECT_TRUE(f.frame.HandleMouseEvent(Frame::kMouseMove, at, Frame::kLeftButton, 0, 0));
        EXPECT_TRUE(f.frame.HandleMouseEvent(Frame::kMouseWheel, at, 0, 0, 120));
        EXPECT_EQ(behind.received, c.behindReceives);
    }
}

// Calls the double-click handlers directly and reads their result: false while clicks pass
// through, true once the blocking property is set.
TEST_F(Boxes, DoubleClicksGoThroughThePressHandlers)
{
    Box box(&f.frame, &root, "Panel");
    EXPECT_FALSE(box.OnLeftDoubleClick(Point(1, 1), 0));
    box.SetBoolProperty("Block Mouse Clicks", true);
    EXPECT_TRUE(box.OnLeftDoubleClick(Point(1, 1), 0));
    EXPECT_TRUE(box.OnRightDoubleClick(Point(1, 1), 0));
}

// Box and Line treat the alpha byte differently. With 0x80112233 the box takes 0x80, that is 128,
// as its own alpha, while the line stays at 255. With a palette entry both take the entry's alpha,
// 0x40.
TEST_F(Boxes, TheColourComesFromThePaletteEntryElseTheGivenColour)
{
    f.canvas.GetPalette()->SetColor("PanelColor", 0x40A0B0C0u);
    struct Case {
        const char* label;
        checked_value<unsigned int> color;
        std::optional<String> paletteName;
        uint32_t boxColor;
        uint8_t boxAlpha;
        uint32_t lineColor;
        uint8_t lineAlpha;
    };
    // Taken from a box built without a colour, so the last case compares with the default itself
    // and not with a number copied into the test.
    const uint32_t unchanged = Box(&f.frame, &root, "Plain").GetColor();
    const Case cases[] = {
        {"colour", 0x80112233u, std::nullopt, 0x80112233u, 128, 0x80112233u, 255},
        {"palette entry", 0x80112233u, String("PanelColor"), 0x40A0B0C0u, 0x40, 0x40A0B0C0u, 0x40},
        {"missing entry", 0x80112233u, String("panelColor"), 0x80112233u, 128, 0x80112233u, 255},
        {"nothing", {}, std::nullopt, unchanged, 255, unchanged, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Box box(&f.frame, &root, "Panel", Box::kFilled, c.color, {}, c.paletteName);
        EXPECT_EQ(box.GetColor(), c.boxColor);
        EXPECT_EQ(box.GetOwnAlpha(), c.boxAlpha);
        Line line(&f.frame, &root, "Rule", {}, c.color, c.paletteName);
        EXPECT_EQ(line.GetColor(), c.lineColor);
        EXPECT_EQ(line.GetOwnAlpha(), c.lineAlpha);
    }
}

// The entry is changed after the windows are built, and UpdatePaletteColors then starts at root
// and reaches its children. Colour and own alpha both follow: 0xC0102030 gives alpha 0xC0.
TEST_F(Boxes, APaletteChangeRereadsTheNamedEntry)
{
    f.canvas.GetPalette()->SetColor("PanelColor", 0x40A0B0C0u);
    Box box(&f.frame, &root, "Panel", Box::kFilled, {}, {}, String("PanelColor"));
    Line line(&f.frame, &root, "Rule", {}, {}, String("PanelColor"));
    // The counterexample: it has a colour but no palette name, so the update must leave it as it
    // is.
    Box unnamed(&f.frame, &root, "Other", Box::kFilled, 0xFF010203u);
    f.canvas.GetPalette()->SetColor("PanelColor", 0xC0102030u);
    Window::UpdatePaletteColors(&root);
    for (Window* window : std::vector<Window*>{&box, &line}) {
        SCOPED_TRACE(window->GetName().CString());
        EXPECT_EQ(window->GetColor(), 0xC0102030u);
        EXPECT_EQ(window->GetOwnAlpha(), 0xC0);
    }
    EXPECT_EQ(unnamed.GetColor(), 0xFF010203u);
}

TEST_F(Boxes, ConstructionSetsBoundsStateAndDesignerMode)
{
    Box placed(&f.frame, &root, "Placed", Box::kFilled, {}, Rect(5, 24, 6, 15));
    EXPECT_EQ(placed.GetBounds(), Rect(5, 24, 6, 15));
    // Without a rectangle both controls get 100 by 100 pixels at the parent's origin.
    Box unplaced(&f.frame, &root, "Unplaced");
    EXPECT_EQ(unplaced.GetBounds(), Rect(0, 99, 0, 99));
    EXPECT_TRUE(unplaced.IsEnabled());
    EXPECT_EQ(unplaced.GetTypeName(), String("Box"));
    EXPECT_EQ(unplaced.GetDesignerMode(), 4u);
    // The radius starts out unset, which is a different state from a radius of zero.
    EXPECT_EQ(unplaced.GetCornerRadius(), checked_value<unsigned int>());

    Line rule(&f.frame, &root, "Rule");
    EXPECT_EQ(rule.GetBounds(), Rect(0, 99, 0, 99));
    EXPECT_FALSE(rule.IsEnabled()) << "a line takes no input";
    EXPECT_EQ(rule.GetDesignerMode(), 4u);
    Line placedRule(&f.frame, &root, "Placed Rule", Rect(3, 52, 7, 7));
    EXPECT_EQ(placedRule.GetBounds(), Rect(3, 52, 7, 7));
}

// The box is placed at 10,10 but paints in its own coordinates, so 10 to 49 becomes 0,39 and 10 to
// 29 becomes 0,19. The alpha byte 0xC0 shows up as a192.
TEST_F(Boxes, PlainPaintingFollowsModeAndCornerRadius)
{
    struct Case {
        int mode;
        std::optional<unsigned int> radius;
        Shapes expected;
    };
    const Case cases[] = {
        {Box::kFilled, std::nullopt, {"rect fill 0,39 0,19 #c0102030 a192"}},
        {Box::kOutlined, std::nullopt, {"rect frame 0,39 0,19 #c0102030 a192"}},
        {Box::kFilled, 4u, {"round fill r4 0,39 0,19 #c0102030 a192"}},
        {Box::kOutlined, 3u, {"round frame r3 0,39 0,19 #c0102030 a192"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Box box(&f.frame, &root, "Panel", c.mode, 0xC0102030u, Rect(10, 49, 10, 29));
        // The property is left untouched when the case has no radius, because the unset value is
        // what selects the square shapes; a set one selects the round shapes and appears as r4 or
        // r3.
        if (c.radius)
            box.SetCheckedUIntProperty("Rounded Corner Radius", checked_value<unsigned int>(*c.radius));
        EXPECT_EQ(Painted(box), c.expected);
    }
}

TEST_F(Boxes, ARadiusChangeRepaintsTheBox)
{
    Box box(&f.frame, &root, "Panel", Box::kFilled, {}, Rect(10, 49, 10, 29));
    // Forgets what building the box marked dirty, so the list below comes from the radius change
    // alone. It must hold one rectangle, the box's full bounds in its parent's coordinates.
    f.ClearDirty();
    box.SetCheckedUIntProperty("Rounded Corner Radius", checked_value<unsigned int>(2u));
    EXPECT_EQ(f.frame.GetDirtyRects(), std::vector<Rect>{Rect(10, 49, 10, 29)});
}

// The end point is the last pixel inside the bounds, not one past it: a 10 by 20 window gives
// 9,19. A window one pixel high or wide gives a horizontal or vertical line.
TEST_F(Boxes, ALineRunsFromTheTopLeftToTheBottomRightPixel)
{
    struct Case {
        Rect bounds;
        Shapes expected;
    };
    const Case cases[] = {
        {Rect(0, 49, 5, 5), {"line 0,0 49,0 #ff405060 a255"}},
        {Rect(0, 0, 0, 29), {"line 0,0 0,29 #ff405060 a255"}},
        {Rect(0, 9, 0, 19), {"line 0,0 9,19 #ff405060 a255"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bounds.ToString().CString());
        Line line(&f.frame, &root, "Rule", c.bounds, 0xFF405060u);
        EXPECT_EQ(Painted(line), c.expected);
    }
    Line line(&f.frame, &root, "Faint", Rect(0, 49, 0, 0), 0x80405060u);
    // The colour keeps its 0x80 in the recorded text while the alpha beside it reads 100, so the
    // two are handed over separately.
    line.SetAlpha(100);
    EXPECT_EQ(Painted(line), Shapes{"line 0,0 49,0 #80405060 a100"}) << "the window's alpha, not the colour's";
}

TEST_F(Boxes, AdjustBrightnessRaisesEachChannelToItsExponent)
{
    // 128, 64 and 192 to the power 1.4 (-100), 0.6 (100) and 1 (0), scaled back to 255.
    struct Case {
        float brightness;
        uint32_t expected;
    };
    // The exponent is 1 minus brightness times 0.004. Channels are rounded, not cut off: 64 at
    // -100 comes to about 36.8 and is expected as 0x25, which is 37. The alpha byte 0x80 passes
    // through unchanged.
    const Case cases[] = {
        {-100.0f, 0x806125ABu},
        {100.0f, 0x80A96FD7u},
        {0.0f, 0x808040C0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness);
        EXPECT_EQ(Box::AdjustBrightness(0x808040C0u, c.brightness), checked_value<unsigned int>(c.expected));
    }
    // 0 and 255 are fixed points of the power function, so black and white survive either extreme,
    // and their alpha bytes 0xFF and 0x00 stay too. An unset colour stays unset.
    EXPECT_EQ(Box::AdjustBrightness(0xFF000000u, 100.0f), checked_value<unsigned int>(0xFF000000u));
    EXPECT_EQ(Box::AdjustBrightness(0x00FFFFFFu, -100.0f), checked_value<unsigned int>(0x00FFFFFFu));
    EXPECT_FALSE(Box::AdjustBrightness(checked_value<unsigned int>(), 50.0f).IsValid());
}

// Order matters in the expected list: the fill comes first, then the border from the outside in.
// Thickness 2 means two calls, the second one pixel further in on all sides, from 0,19 0,9 to 1,18
// 1,8.
TEST_F(Boxes, CustomDrawingGetsTheFillOnceAndTheBorderOncePerPixel)
{
    DrawnBox box(&f.frame, &root);
    box.SetCustomFillColor(0xFF808080u);
    box.SetCustomBorderColor(0xFF404040u);
    box.SetCustomBorderThickness(2);
    // The temporary context lives until the end of this statement, which covers the whole Paint.
    // Its own recording is ignored, as the callback fills box.calls.
    box.Paint(*std::make_unique<TestSupport::RecordingDrawContext>());
    EXPECT_EQ(box.calls, (std::vector<std::string>{"fill 0,19 0,9 #ff808080", "border 0,19 0,9 #ff404040",
                                                   "border 1,18 1,8 #ff404040"}));
    box.calls.clear();
    // The border colour set above is kept and adjusted at painting: grey 0x40 at -100 becomes
    // 0x25, as in the brightness test.
    box.SetBrightness(-100.0f);
    box.SetCustomFillColor({});
    box.Paint(*std::make_unique<TestSupport::RecordingDrawContext>());
    EXPECT_EQ(box.calls, (std::vector<std::string>{"border 0,19 0,9 #ff252525", "border 1,18 1,8 #ff252525"}))
        << "through AdjustBrightness; an unset fill is skipped";
}

TEST_F(Boxes, TheDrawingAreaIsLimitedToTheBox)
{
    DrawnBox box(&f.frame, &root);
    box.SetCustomFillColor(0xFF808080u);
    struct Case {
        Rect area;
        const char* expected;
    };
    // An overlapping area is cut to the box, so -5,40 becomes 0,19. One wholly outside turns into
    // an empty rectangle whose end lies one before its start, 30,29 and 12,11, and the callback
    // still receives it.
    const Case cases[] = {
        {Rect(2, 10, 3, 5), "fill 2,10 3,5 #ff808080"},
        {Rect(-5, 40, -2, 30), "fill 0,19 0,9 #ff808080"},
        {Rect(30, 40, 12, 20), "fill 30,29 12,11 #ff808080"},
    };
    for (const Case& c : cases) {
        box.calls.clear();
        box.SetDrawingArea(c.area);
        box.Paint(*std::make_unique<TestSupport::RecordingDrawContext>());
        EXPECT_EQ(box.calls, std::vector<std::string>{c.expected});
    }
}

// The same two steps run on both boxes. SetColorProperty reaches "Background Color" on the one
// with plain drawing switched off, while the ordinary box leaves the property unset.
TEST_F(Boxes, ADrawnBoxPassesItsColourToItsBackgroundProperty)
{
    DrawnBox box(&f.frame, &root);
    box.AddCheckedUIntProperty("Background Color", "Checked Color", checked_value<unsigned int>());
    box.SetColorProperty(0xFF336699u);
    EXPECT_EQ(box.GetCheckedUIntProperty("Background Color"), checked_value<unsigned int>(0xFF336699u));

    Box plain(&f.frame, &root, "Plain");
    plain.AddCheckedUIntProperty("Background Color", "Checked Color", checked_value<unsigned int>());
    plain.SetColorProperty(0xFF336699u);
    EXPECT_EQ(plain.GetCheckedUIntProperty("Background Color"), checked_value<unsigned int>());
}

}  // namespace
}  // namespace UI
