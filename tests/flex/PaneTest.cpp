/*
 * Checks how a Pane draws, registers its properties, asks for repaints, dims when disabled and
 * handles input. Drawing tests go through DrawnPane, which draws into a small bitmap through
 * RecordingContext and keeps both the shape calls and the pixels, so geometry and result are
 * checked separately. Repaint and alpha tests host a view tree in a PaintedFrame and read its
 * dirty rectangles, which a full paint has to empty before the change under test. Wheel and tool
 * tip tests send mouse events through the frame in HostedPanes, so their results depend on where
 * the windows lie and which is on top.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"
#include "flex/ControlMixins.h"
#include "flex/EventListeners.h"
#include "flex/Pane.h"
#include "flex/PropertyTypeRegistry.h"
#include "flex/SkiaDrawContext.h"
#include "tests/flex/ViewTestSupport.h"
#include "tests/support/HostedFrame.h"
#include "ui/canvas/CanvasPropertyTypes.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

namespace {

using Brisvel::Color;
using Brisvel::CornerRadii;
using Brisvel::Pane;
using FlexTestSupport::MakeView;
using FlexTestSupport::Rect;
using UI::Frame;
using UI::Point;

// The two colours are opaque and differ in red, green and blue, so a pixel read back tells fill,
// border and untouched bitmap (0) apart.
constexpr uint32_t kFill = 0xFF3060C0u;
constexpr uint32_t kBorder = 0xFFE0A020u;

// Turns 0xAARRGGBB into a float colour whose fields are filled in the order red, green, blue,
// alpha. kFill becomes 0x30 / 255, 0x60 / 255, 0xC0 / 255 and alpha 1. Colours are compared for
// equality, so a test builds the expected value with the same function as the one it sets.
Color ColorOf(uint32_t argb)
{
    const auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; };
    return Color{channel(16), channel(8), channel(0), channel(24)};
}

// Flattens either form of the radii into a list that can be compared. The length keeps the forms
// apart: a single radius gives one element, four radii give four, clockwise from the upper left.
std::vector<float> RadiiOf(const CornerRadii& radii)
{
    if (const float* one = std::get_if<float>(&radii.radii))
        return {*one};
    const auto& four = std::get<CornerRadii::Four>(radii.radii);
    return {four.upperLeft, four.upperRight, four.lowerRight, four.lowerLeft};
}

// One shape call as the context saw it, with the drawing state at that moment.
struct Shape {
    std::string what;
    Rect rect;
    // Empty for the plain rectangle calls, which carry no radii.
    std::vector<float> radii;
    // The fill colour for a fill, the stroke colour for a stroke.
    Color color;
    // Copied for fills as well, where it has no bearing on the shape.
    float strokeWidth = 0.0f;
    bool antiAlias = false;
};

// The product's context over a memory bitmap, writing down every shape call before drawing it.
class RecordingContext : public Quendle::DrawContext {
public:
    explicit RecordingContext(UI::DrawContext& classic) : Quendle::DrawContext(classic) {}

    void FillRect(const Rect& rect) override
    {
        Record("fill rect", rect, {}, fillColor);
        Quendle::DrawContext::FillRect(rect);
    }
    void FillRoundedRect(const Rect& rect, const CornerRadii& radii) override
    {
        Record("fill rounded", rect, RadiiOf(radii), fillColor);
        Quendle::DrawContext::FillRoundedRect(rect, radii);
    }
    void StrokeRect(const Rect& rect) override
    {
        Record("stroke rect", rect, {}, strokeColor);
        Quendle::DrawContext::StrokeRect(rect);
    }
    void StrokeRoundedRect(const Rect& rect, const CornerRadii& radii) override
    {
        Record("stroke rounded", rect, RadiiOf(radii), strokeColor);
        Quendle::DrawContext::StrokeRoundedRect(rect, radii);
    }

    std::vector<Shape> shapes;

private:
    // Copies the drawing state by value, because the caller may set it anew for its next shape.
    // The entry for a fill therefore keeps its own values when a border is stroked after it.
    void Record(const char* what, const Rect& rect, std::vector<float> radii, const Color& color)
    {
        shapes.push_back(Shape{what, rect, std::move(radii), color, strokeWidth, antiAlias});
    }
};

// A 40 x 20 pane drawn into a cleared bitmap of its size, as the backing window starts a paint.
struct DrawnPane {
    // The bitmap has the pane's size, so pane and pixel coordinates agree: (39, 19) is the last
    // pixel of both. Clearing makes untouched pixels read as 0, which the tests take to mean that
    // nothing was drawn there.
    DrawnPane()
    {
        classic.Resize(UI::Size{40, 20}, 1.0f);
        classic.Clear();
    }
    // Uses a new context for each call, so the list holds the shapes of the latest draw alone. The
    // bitmap is not cleared in between: pixels of an earlier draw stay under the new ones.
    void Draw()
    {
        RecordingContext context(classic);
        // The backing window's starting state: no anti-aliasing.
        context.antiAlias = false;
        pane->Draw(pane->GetBounds(), context);
        shapes = context.shapes;
    }
    // The stride counts pixels, not bytes, since it indexes the pixel array directly. Nothing
    // checks the range, so x has to be within 0 to 39 and y within 0 to 19.
    uint32_t Pixel(int x, int y) const
    {
        const auto section = classic.GetDIBSection();
        return section->pixels[y * section->stride + x];
    }

    std::shared_ptr<Pane> pane = MakeView<Pane>(Rect{0, 0, 40, 20});
    UI::MemoryDrawContext classic{"pane test"};
    std::vector<Shape> shapes;
};

// The limit is min(40, 20) / 2 = 10, so 100 is drawn as 10 and 4 stays 4. With four radii the
// limit applies corner by corner: 30 drops to 10 while its neighbours keep their values. It is an
// upper limit only, so -3 goes through unchanged.
TEST(PaneDrawing, TheFillKeepsItsRadiiToHalfTheShorterSide)
{
    struct Case {
        const char* what;
        CornerRadii radii;
        std::vector<float> drawn;
    };
    const Case cases[] = {
        {"one radius beyond the limit", CornerRadii{100.0f}, {10.0f}},
        {"one radius within it", CornerRadii{4.0f}, {4.0f}},
        {"four radii, each held alone",
         CornerRadii{CornerRadii::Four{2.0f, 30.0f, 10.0f, -3.0f}},
         {2.0f, 10.0f, 10.0f, -3.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new pane and bitmap per case, so that no radius or colour carries over from the case
        // before.
        DrawnPane drawn;
        // The colour is wrapped in std::optional because that is the type the property is
        // registered with.
        ASSERT_TRUE(drawn.pane->SetProperty("BackgroundColor", std::optional<Color>(ColorOf(kFill))));
        ASSERT_TRUE(drawn.pane->SetProperty("CornerRadius", c.radii));
        drawn.Draw();
        // One shape, although the border width defaults to 1: without a border colour no stroke is
        // made.
        ASSERT_EQ(drawn.shapes.size(), 1u);
        const Shape& fill = drawn.shapes[0];
        EXPECT_EQ(fill.what, "fill rounded");
        EXPECT_EQ(fill.rect, (Rect{0, 0, 40, 20}));
        EXPECT_EQ(fill.radii, c.drawn);
        EXPECT_EQ(fill.color, ColorOf(kFill));
        // Draw() starts the context with anti-aliasing off, so a true value here was set by the
        // pane itself.
        EXPECT_TRUE(fill.antiAlias);
    }
}

// A stroke is centred on its outline, so the rectangle is moved in by half the border width to
// keep the whole line inside the bounds. With a width of 4 that is 2 on each side: 40 x 20 at (0,
// 0) becomes 36 x 16 at (2, 2). The radius shrinks by the same 2 and may go below zero.
TEST(PaneDrawing, TheBorderIsStrokedInsideTheBoundsWithRadiiWithoutALowerBound)
{
    DrawnPane drawn;
    ASSERT_TRUE(drawn.pane->SetProperty("BorderColor", std::optional<Color>(ColorOf(kBorder))));
    ASSERT_TRUE(drawn.pane->SetProperty("BorderWidth", 4.0f));
    ASSERT_TRUE(drawn.pane->SetProperty("CornerRadius", CornerRadii{1.0f}));
    drawn.Draw();
    ASSERT_EQ(drawn.shapes.size(), 1u);
    const Shape& stroke = drawn.shapes[0];
    EXPECT_EQ(stroke.what, "stroke rounded");
    EXPECT_EQ(stroke.rect, (Rect{2, 2, 36, 16}));
    EXPECT_EQ(stroke.radii, std::vector<float>{-1.0f}) << "1 - 4 / 2";
    EXPECT_EQ(stroke.strokeWidth, 4.0f);
    EXPECT_EQ(stroke.color, ColorOf(kBorder));
    EXPECT_TRUE(stroke.antiAlias);

    // Four pixels of border along every edge, square corners, nothing inside.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {3, 10}, {39, 19}, {20, 3}, {36, 16}}) {
        // The border covers columns 0 to 3 and 36 to 39 and rows 0 to 3 and 16 to 19. The points
        // are its outer corners and its innermost pixels, so a stroke one pixel too thin would
        // miss some of them.
        EXPECT_EQ(drawn.Pixel(x, y), kBorder) << x << ", " << y;
    }
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{4, 10}, {20, 10}, {35, 15}}) {
        // Columns 4 and 35 and row 15 are the first pixels past the border. They read 0 because
        // this pane has no background colour.
        EXPECT_EQ(drawn.Pixel(x, y), 0u) << x << ", " << y;
    }

    // The stroke's radii are limited by the inner rectangle: (16 / 2) at most.
    ASSERT_TRUE(drawn.pane->SetProperty("CornerRadius", CornerRadii{50.0f}));
    drawn.Draw();
    ASSERT_EQ(drawn.shapes.size(), 1u);
    EXPECT_EQ(drawn.shapes[0].radii, std::vector<float>{8.0f});
}

TEST(PaneDrawing, EachColourDrawsItsOwnPartAlone)
{
    struct Case {
        const char* what;
        bool background;
        bool border;
        std::vector<std::string> drawn;
    };
    const Case cases[] = {
        {"only a border colour", false, true, {"stroke rounded"}},
        {"only a background colour", true, false, {"fill rounded"}},
        {"both: the fill first", true, true, {"fill rounded", "stroke rounded"}},
        {"neither", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawnPane drawn;
        if (c.background) {
            ASSERT_TRUE(drawn.pane->SetProperty("BackgroundColor", std::optional<Color>(ColorOf(kFill))));
        }
        if (c.border) {
            ASSERT_TRUE(drawn.pane->SetProperty("BorderColor", std::optional<Color>(ColorOf(kBorder))));
        }
        drawn.Draw();
        std::vector<std::string> kinds;
        for (const Shape& shape : drawn.shapes)
            kinds.push_back(shape.what);
        // The order counts as well as the kinds: were the fill to come second, it would cover the
        // border.
        EXPECT_EQ(kinds, c.drawn);
        // The centre is out of reach of the border, so the fill alone decides it.
        EXPECT_EQ(drawn.Pixel(20, 10), c.background ? kFill : 0u);
        // Column 0 lies under the default border of width 1, halfway down and away from the
        // rounded corners. The border wins there when it is drawn, then the fill, then the cleared
        // bitmap.
        EXPECT_EQ(drawn.Pixel(0, 10), c.border ? kBorder : c.background ? kFill : 0u);
    }
}

// Sorts by the order number stored with each property, so the result does not depend on how the
// holder iterates. The sort works on pointers into the holder, and the names are copied out before
// returning, so later changes to the holder do not affect the list.
std::vector<std::string> NamesInOrderOfAdding(const Util::PropertyHolder& holder)
{
    std::vector<const Util::PropertyHolder::Property*> properties;
    for (const Util::PropertyHolder::Property& property : holder.GetProperties())
        properties.push_back(&property);
    std::sort(properties.begin(), properties.end(),
              [](const auto* a, const auto* b) { return a->second.order < b->second.order; });
    std::vector<std::string> names;
    for (const auto* property : properties)
        names.push_back(property->first.Bytes());
    return names;
}

// Pins the order of registration as well as the names, types and defaults. Adding, removing or
// moving a property in one of the lists that make up a pane changes the count or the positions
// checked here.
TEST(PaneProperties, ThePaneListComesLastInReverseWithItsDefaults)
{
    auto pane = MakeView<Pane>(Rect{0, 0, 40, 20});
    const Util::PropertyHolder& holder = pane->GetPropertyHolder();
    const std::vector<std::string> names = NamesInOrderOfAdding(holder);
    // The sum is 31. The first three groups fill indices 0 to 25, so FlexEnabled is at 1 + 19 + 6
    // = 26 and the four pane properties take 27 to 30.
    ASSERT_EQ(names.size(), 1u + 19u + 6u + 1u + 4u);
    EXPECT_EQ(names[26], "FlexEnabled");
    EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
              (std::vector<std::string>{"BackgroundColor", "BorderColor", "CornerRadius", "BorderWidth"}));
    EXPECT_EQ(holder.FindProperty("BorderWidth")->second.typeName.value, String("Float"));
    EXPECT_EQ(holder.FindProperty("CornerRadius")->second.typeName.value, String("Float4Dim"));
    EXPECT_EQ(holder.FindProperty("BorderColor")->second.typeName.value, String("Optional: Brisvel::Color"));
    EXPECT_EQ(holder.FindProperty("BackgroundColor")->second.typeName.value, String("Optional: Brisvel::Color"));
    EXPECT_EQ(holder.GetFloatProperty("BorderWidth"), 1.0f);
    EXPECT_EQ(RadiiOf(pane->GetCornerRadius()), std::vector<float>{1.0f});
    // The expected value is a filled outer optional around an empty inner one: the property exists
    // with this type, but holds no colour. A plain std::nullopt would not make that distinction.
    EXPECT_EQ(holder.GetTypedProperty<std::optional<Color>>("BorderColor"), std::make_optional(std::optional<Color>()));
    EXPECT_EQ(holder.GetTypedProperty<std::optional<Color>>("BackgroundColor"),
              std::make_optional(std::optional<Color>()));
    EXPECT_TRUE(pane->GetBackingWindow()->BlocksMouseClicks());

    // The shell pane has to register the same names in the same order.
    auto shell = MakeView<Brisvel::Private::ShellPane>(Rect{0, 0, 40, 20});
    EXPECT_EQ(NamesInOrderOfAdding(shell->GetPropertyHolder()), names);
}

// A pane over a holder that has style classes when it registers, the way a pane over a styled
// classic window's holder does.
class BorrowingPane : public Brisvel::View,
                      public Brisvel::HasPropertiesBase,
                      public Brisvel::HasProperties<BorrowingPane, Brisvel::PaneProperties::List> {
public:
    // Registers the pane's property list during construction, when the classes set on the holder
    // beforehand are already in place. The holder is borrowed, so it is declared before the pane
    // in the test and destroyed after it.
    explicit BorrowingPane(Util::PropertyHolder* holder) : View(Rect{}), HasPropertiesBase(holder)
    {
        RegisterDefinitions<Brisvel::HasProperties<BorrowingPane, Brisvel::PaneProperties::List>>(*this);
    }
};

TEST(PaneProperties, AStyleClassAtRegistrationGivesTheBorderWidthTheLaterClassWinning)
{
    Util::PropertySerializer serializer;
    // The types are registered before the sheet is read, since the sheet names its property types
    // as text and is parsed with this serializer.
    UI::AddCanvasTypes(serializer);
    Brisvel::RegisterFlexTypes();
    Brisvel::RegisterPropertyTypesWithCanvas(serializer);
    auto sheet = std::make_shared<Util::StyleSheet>();
    ASSERT_TRUE(sheet->AddPropertiesFromJSONString(R"({ "Classes": [
        { "ClassName": "thin", "Properties": [
            { "PropertyName": "BorderWidth", "PropertyType": "Float", "Value": "0.5" } ] },
        { "ClassName": "thick", "Properties": [
            { "PropertyName": "BorderWidth", "PropertyType": "Float", "Value": "6" } ] } ] })",
                                                   &serializer));
    struct Case {
        const char* classes;
        float width;
    };
    // Without a class the default of 1 stays. The order in the class list decides, not the order
    // in the sheet: "thick thin" gives 0.5 although the sheet defines thick last.
    for (const Case& c : {Case{"", 1.0f}, Case{"thin", 0.5f}, Case{"thin thick", 6.0f}, Case{"thick thin", 0.5f}}) {
        SCOPED_TRACE(c.classes);
        // Sheet and class list go onto the holder before the pane is made, because this test is
        // about what registration finds there.
        Util::PropertyHolder holder;
        holder.SetStyleSheet(sheet);
        ASSERT_TRUE(holder.SetClassList(Util::PropertyHolder::kClassPropertyName, String(c.classes)));
        BorrowingPane pane(&holder);
        EXPECT_EQ(holder.GetFloatProperty("BorderWidth"), c.width);
    }
}

// The cases run on one pane and add up, and each sets a value that differs from the default. After
// the last one the pane has a border of width 3, a radius of 5 and both colours.
TEST(PaneProperties, EveryPanePropertyChangeRepaintsTheWholeBackingWindow)
{
    FlexTestSupport::PaintedFrame painted;
    auto root = MakeView<Pane>(Rect{0, 0, 200, 100});
    // With flex off, the root leaves the pane at the frame given here, on which the expected
    // rectangle depends.
    root->SetFlexEnabled(false);
    auto pane = MakeView<Pane>(Rect{20, 30, 40, 20});
    root->InsertChild(pane);
    painted.Host(*root);

    struct Case {
        const char* name;
        std::function<bool(Pane&)> set;
    };
    const Case cases[] = {
        {"BorderWidth", [](Pane& p) { return p.SetProperty("BorderWidth", 3.0f); }},
        {"CornerRadius", [](Pane& p) { return p.SetProperty("CornerRadius", CornerRadii{5.0f}); }},
        {"BorderColor", [](Pane& p) { return p.SetProperty("BorderColor", std::optional<Color>(ColorOf(kBorder))); }},
        {"BackgroundColor",
         [](Pane& p) { return p.SetProperty("BackgroundColor", std::optional<Color>(ColorOf(kFill))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the dirty list, so the rectangle found below can only come from the one change
        // in this case.
        painted.PaintAll();
        ASSERT_TRUE(painted.frame.GetDirtyRects().empty());
        ASSERT_TRUE(c.set(*pane));
        // UI::Rect takes left, right, top, bottom with the last pixel included: 20 + 40 - 1 = 59
        // and 30 + 20 - 1 = 49.
        EXPECT_EQ(painted.frame.GetDirtyRects(), std::vector<UI::Rect>{UI::Rect(20, 59, 30, 49)});
    }
    // The paint shows the last state: filled, bordered.
    painted.Paint();
    const auto section = painted.dc.GetDIBSection();
    // Frame coordinates: (40, 40) is the pane's centre, its own (20, 10), and (20, 40) below is on
    // its left edge.
    EXPECT_EQ(section->pixels[40 * section->stride + 40], kFill);
    EXPECT_EQ(section->pixels[40 * section->stride + 20], kBorder);
}

// A pane that is also a control, as a flex button's frame is.
class ControlPane : public Pane, public Brisvel::UIControl {
public:
    using Pane::Pane;
};

// The window's enabled flag and its alpha are followed separately. Each call brings the flag to
// the requested value, while the alpha changes only when the control's own state does, which saves
// a repaint on a repeated call.
TEST(PaneControl, DisablingTwiceKeepsAlpha135AndSkipsTheSecondAlphaStep)
{
    FlexTestSupport::PaintedFrame painted;
    auto root = MakeView<Pane>(Rect{0, 0, 200, 100});
    root->SetFlexEnabled(false);
    auto control = MakeView<ControlPane>(Rect{20, 30, 40, 20});
    auto inner = MakeView<Pane>(Rect{5, 5, 10, 10});
    control->InsertChild(inner);
    root->InsertChild(control);
    painted.Host(*root);
    UI::Window* const window = control->GetBackingWindow();
    painted.PaintAll();

    control->SetEnabled(false);
    EXPECT_FALSE(window->IsEnabled());
    EXPECT_EQ(window->GetOwnAlpha(), 135);
    EXPECT_EQ(window->GetEffectiveAlpha(), 135);
    // The inner pane keeps its own alpha of 255. Its effective value takes in the parent's: 255 *
    // 135 / 255 = 135.
    EXPECT_EQ(inner->GetBackingWindow()->GetEffectiveAlpha(), 135) << "a flex view's alpha reaches its inner views";
    EXPECT_EQ(inner->GetBackingWindow()->GetOwnAlpha(), 255);
    // One rectangle is enough, since the inner pane lies within the control.
    EXPECT_EQ(painted.frame.GetDirtyRects(), std::vector<UI::Rect>{UI::Rect(20, 59, 30, 49)});

    painted.PaintAll();
    control->SetEnabled(false);
    EXPECT_FALSE(window->IsEnabled());
    EXPECT_EQ(window->GetOwnAlpha(), 135);
    EXPECT_TRUE(painted.frame.GetDirtyRects().empty()) << "no alpha step, so nothing to repaint";

    // Enabled behind the control's back, the window is disabled again, the alpha left as it is.
    window->SetEnabled(true);
    control->SetEnabled(false);
    EXPECT_FALSE(window->IsEnabled());
    EXPECT_EQ(window->GetOwnAlpha(), 135);

    control->SetEnabled(true);
    EXPECT_TRUE(window->IsEnabled());
    EXPECT_EQ(window->GetOwnAlpha(), 255);
    EXPECT_EQ(window->GetEffectiveAlpha(), 255);
    EXPECT_EQ(inner->GetBackingWindow()->GetEffectiveAlpha(), 255);
}

// Points are in the pane's own coordinates: its frame starts at (20, 30), yet (0, 0) hits. The
// right and bottom edges count too, so x runs from 0 to 40 and y from 0 to 20, both ends included.
TEST(PaneInput, TheHitTestTakesTheBoundsWithTheirEdges)
{
    auto pane = MakeView<Pane>(Rect{20, 30, 40, 20});
    struct Case {
        Brisvel::Point point;
        bool hit;
    };
    const Case cases[] = {
        {{0, 0}, true},       {{40, 20}, true},     {{40, 0}, true},       {{0, 20}, true},   {{17.5f, 9}, true},
        {{-0.5f, 10}, false}, {{40.5f, 10}, false}, {{20, -0.01f}, false}, {{20, 21}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
        EXPECT_EQ(pane->HitTest(c.point), c.hit);
    }
}

// A scrollable view that writes down what reaches it.
class ScrollingView : public Brisvel::View, public Brisvel::ScrollListener {
public:
    using View::View;
    void OnScroll(Brisvel::ScrollCompositeEvent& event) override { heard.push_back(event.deltaY); }
    std::vector<float> heard;
};

// A headless host window whose frame holds the view tree, as the flex window installs it.
class HostedPanes : public testing::Test {
protected:
    // Runs before the members are destroyed, so the fixture lets go of the view tree while the
    // frame still exists.
    ~HostedPanes() override { root.reset(); }

    // Attaches the view's window to the frame and makes it the root. A second call replaces the
    // view held here, so a test that still needs the earlier one keeps its own pointer. Flex goes
    // off so that child views stay at their given frames.
    void Host(const std::shared_ptr<Brisvel::View>& view)
    {
        root = view;
        root->SetFlexEnabled(false);
        UI::Window::SetParent(root->GetBackingWindow(), nullptr, hosted.frame);
        hosted.frame->SetRootWindow(root->GetBackingWindow());
    }
    // Sends a vertical wheel step and returns the frame's answer on whether the event was handled.
    bool Wheel(Point at, float dy) { return hosted.frame->HandleMouseEvent(Frame::kMouseWheel, at, 0, 0.0f, dy); }

    TestSupport::HostedFrame hosted;
    std::shared_ptr<Brisvel::View> root;
};

// The panes do not scroll themselves but hand the event up. In frame coordinates the outer pane
// covers (20, 20) to (220, 170) and the inner one (30, 30) to (130, 90), so (50, 50) is over both
// and (200, 150) over the outer one alone. Both deltas must arrive unchanged.
TEST_F(HostedPanes, AWheelOverANestedPaneReachesTheScrollableAncestor)
{
    auto scroller = MakeView<ScrollingView>(Rect{0, 0, 400, 300});
    Host(scroller);
    auto outer = MakeView<Pane>(Rect{20, 20, 200, 150});
    outer->SetFlexEnabled(false);
    auto inner = MakeView<Pane>(Rect{10, 10, 100, 60});
    outer->InsertChild(inner);
    scroller->InsertChild(outer);

    EXPECT_TRUE(Wheel(Point(50, 50), -120.0f)) << "over the inner pane";
    EXPECT_TRUE(Wheel(Point(200, 150), 240.0f)) << "over the outer pane only";
    EXPECT_EQ(scroller->heard, (std::vector<float>{-120.0f, 240.0f}));

    // With no scrollable ancestor the event goes nowhere.
    auto alone = MakeView<Pane>(Rect{0, 0, 400, 300});
    Host(alone);
    auto child = MakeView<Pane>(Rect{10, 10, 100, 60});
    alone->InsertChild(child);
    Brisvel::ScrollCompositeEvent event;
    event.deltaY = 120.0f;
    // Called directly, to show that the walk up ends quietly at the root. The count of 2 shows
    // that the earlier scroller, no longer hosted, hears nothing more.
    child->OnScroll(event);
    EXPECT_EQ(scroller->heard.size(), 2u);
}

// A control view with a tool tip, inside a pane.
class TippedView : public Brisvel::View, public Brisvel::UIControl {
public:
    using View::View;
};

// A pane hides the tips of the windows behind it and shows none for itself, even though "pane tip"
// is set on its window. A view inside it still gets its own tip. The pane covers (50, 50) to (250,
// 150) and its child (60, 60) to (120, 90).
TEST_F(HostedPanes, WindowsBehindAPaneShowNoTipWhileItsChildViewsDo)
{
    // The tip window the canvas shows tips in.
    UI::Frame* const tipFrame = hosted.canvas.GetToolTipHostWindow();
    auto* const tip = new UI::Window(tipFrame, nullptr, "tip");
    // The property has to exist before a tip is shown, as the text is read back from it below.
    tip->AddStringProperty("Text", "String", String(""));
    hosted.canvas.SetToolTipWindow(tip);
    tip->SetBounds(0, 0, 80, 20);

    Host(MakeView<Brisvel::View>(Rect{0, 0, 400, 300}));
    root->GetBackingWindow()->SetStringProperty("ToolTip", "root tip");
    // A classic window under the pane, and one beside it.
    auto* const under = new UI::Window(nullptr, root->GetBackingWindow(), "under");
    under->SetBounds(0, 0, 300, 200);
    under->SetStringProperty("ToolTip", "under tip");
    auto pane = MakeView<Pane>(Rect{50, 50, 200, 100});
    pane->SetFlexEnabled(false);
    pane->GetBackingWindow()->SetStringProperty("ToolTip", "pane tip");
    auto child = MakeView<TippedView>(Rect{10, 10, 60, 30});
    child->SetToolTip("child tip");
    pane->InsertChild(child);
    root->InsertChild(pane);
    // The last child is the topmost. The cases mean something only if the pane really lies above
    // the classic window.
    ASSERT_EQ(root->GetBackingWindow()->GetChildren().back(), pane->GetBackingWindow()) << "over the classic window";

    struct Case {
        const char* what;
        Point at;
        UI::Window* shownFor;
        const char* text;
    };
    const Case cases[] = {
        {"over the pane's child view", Point(70, 70), child->GetBackingWindow(), "child tip"},
        {"over the pane and the window under it", Point(200, 120), nullptr, nullptr},
        {"over the pane beyond that window", Point(240, 140), nullptr, nullptr},
        {"over the window outside the pane", Point(20, 20), under, "under tip"},
        {"over the root alone", Point(350, 250), root->GetBackingWindow(), "root tip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hosted.canvas.CancelToolTip();
        // Starts each case from a default state, so the window found in shownFor comes from this
        // pointer position and not from the previous one. The tip window is then installed again.
        hosted.canvas.GetToolTipState() = UI::ToolTipState{};
        hosted.canvas.SetToolTipWindow(tip);
        hosted.PointerAt(*root->GetBackingWindow(), c.at);
        hosted.frame->HandleMouseEvent(Frame::kMouseMove, c.at, 0, 0, 0);
        hosted.Rest(800);
        EXPECT_EQ(hosted.canvas.GetToolTipState().shownFor, c.shownFor);
        // Where no tip is expected there is no text to compare, and shownFor being null settles
        // the case.
        if (c.text != nullptr) {
            EXPECT_EQ(tip->GetStringProperty("Text"), String(c.text));
        }
        hosted.Rest(2000);
    }
}

}  // namespace
