/*
 * Styles a row of panes through a style sheet, shows it in a flex window and compares single
 * pixels with colours worked out from the layout arithmetic. StyledRow builds the views, while
 * CellsFor and ProbesFor turn a root size into the expected rectangles and points. Both tests run
 * the same probes at three root sizes, one through the headless presenter and the other by reading
 * the window back from an X server; whether there is a display decides which of them is skipped.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller/StyleSheet.h"
#include "flex/Color.h"
#include "flex/Flex.h"
#include "flex/FlexEnums.h"
#include "flex/FlexWindow.h"
#include "flex/Pane.h"
#include "flex/PropertyTypeRegistry.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/flex/FlexHostPicture.h"
#include "tests/flex/ViewTestSupport.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupport.h"
#include "ui/platform/HostWindowWindows.h"

// A flex window whose root pane holds a row of bordered, rounded panes. The style sheet gives the
// row its justification and each cell its border width (the two with a text form); the colours and
// radii are set by code. The presented pixels show the fills, the borders on the inside of each
// cell and the cut corners where the layout puts the cells.
namespace {

using Rect = Brisvel::View::Rect;
using Size = Brisvel::Window::Size;
using Brisvel::Color;

// Differs from the row's fill, so that a probe can tell the root pane from the area that the
// maximum size leaves uncovered.
constexpr uint32_t kFrameBackground = 0xFF000000u;
constexpr uint32_t kRowFill = 0xFF283038u;
// borderWidth sets nothing on a pane. It is the width the classes are expected to give, used only
// to place the probes, so it has to match the values in the style sheet below.
struct CellStyle {
    const char* classes;
    float borderWidth;
    uint32_t fill;
    uint32_t border;
};
// Cells 0 and 2 carry two classes that both set BorderWidth; the 4 of "thick" has to win over the
// 2 of "cell".
constexpr CellStyle kCells[] = {
    {"cell thick", 4.0f, 0xFFC04030u, 0xFFF0D040u},
    {"cell", 2.0f, 0xFF30A050u, 0xFFE0E0E0u},
    {"cell thick", 4.0f, 0xFF3060C0u, 0xFF40E0F0u},
};
// Three cells and two paddings take 260, less than the smallest root width of 300, so the gaps
// never fall below 20.
constexpr float kCellWidth = 80.0f;
constexpr float kPadding = 10.0f;
constexpr float kRadius = 8.0f;

Color ColorOf(uint32_t argb)
{
    // Takes one byte and scales it to 0 to 1, so 0xFF becomes 1.0. Alpha sits in the top byte but
    // comes last in Color, hence the order of shifts 16, 8, 0, 24.
    const auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; };
    return Color{channel(16), channel(8), channel(0), channel(24)};
}

// The root pane and its three cells, styled through the canvas's style sheet.
struct StyledRow {
    explicit StyledRow(UI::Canvas& canvas)
    {
        // Both registrations come before the sheet is read, because its JSON names property types
        // such as "Enum: JustifyContent" that have to be known by then.
        Brisvel::RegisterFlexTypes();
        Brisvel::RegisterPropertyTypesWithCanvas(canvas.GetPropertyTypeRegistry());
        const char* json = R"({ "Classes": [
            { "ClassName": "row", "Properties": [
                { "PropertyName": "justify-content", "PropertyType": "Enum: JustifyContent", "Value": "SpaceBetween" } ] },
            { "ClassName": "cell", "Properties": [
                { "PropertyName": "BorderWidth", "PropertyType": "Float", "Value": "2" } ] },
            { "ClassName": "thick", "Properties": [
                { "PropertyName": "BorderWidth", "PropertyType": "Float", "Value": "4" } ] } ] })";
        // EXPECT rather than ASSERT, since a constructor cannot use the fatal form; a failure is
        // recorded and the construction goes on.
        EXPECT_TRUE(canvas.GetStyleSheet()->AddPropertiesFromJSONString(json, &canvas.GetPropertyTypeRegistry()));
        // Has to be set before the first Style call, which hands this pointer to the pane.
        sheet = canvas.GetStyleSheet();

        root = FlexTestSupport::MakeView<Brisvel::Pane>(Rect{});
        root->SetProperty("BackgroundColor", std::optional<Color>(ColorOf(kRowFill)));
        root->SetProperty("CornerRadius", Brisvel::CornerRadii{0.0f});
        root->GetFlex().SetPadding(Brisvel::FlexEdge::All, kPadding);
        Style(*root, "row");
        for (const CellStyle& style : kCells) {
            auto cell = FlexTestSupport::MakeView<Brisvel::Pane>(Rect{});
            // Only the width is fixed. The height is left to the layout, which stretches the cell
            // between the top and bottom padding.
            cell->GetFlex().SetWidth(kCellWidth);
            cell->SetProperty("BackgroundColor", std::optional<Color>(ColorOf(style.fill)));
            cell->SetProperty("BorderColor", std::optional<Color>(ColorOf(style.border)));
            cell->SetProperty("CornerRadius", Brisvel::CornerRadii{kRadius});
            Style(*cell, style.classes);
            root->InsertChild(cell);
            cells.push_back(cell);
        }
    }

    void Style(Brisvel::Pane& pane, const char* classes) const
    {
        Util::PropertyHolder& holder = pane.GetPropertyHolder();
        // The sheet goes in before the class list, so that the class names have something to be
        // looked up in.
        holder.SetStyleSheet(sheet);
        EXPECT_TRUE(holder.SetClassList(Util::PropertyHolder::kClassPropertyName, String(classes)));
    }

    std::shared_ptr<Util::StyleSheet> sheet;
    std::shared_ptr<Brisvel::Pane> root;
    std::vector<std::shared_ptr<Brisvel::Pane>> cells;
};

// Where the row puts its cells in a root of that size: spread between the paddings, full height.
std::vector<UI::Rect> CellsFor(Size root)
{
    const int32_t width = static_cast<int32_t>(kCellWidth);
    // What remains after paddings and cells is split over the two gaps. For a width of 320 that is
    // (320 - 20 - 240) / 2 = 30, which puts the cells at 10 to 89, 120 to 199 and 230 to 309.
    const int32_t gap = static_cast<int32_t>(root.width - 2 * kPadding - 3 * kCellWidth) / 2;
    const int32_t top = static_cast<int32_t>(kPadding);
    // The last row inside the cell, as the ends are inclusive: a height of 200 gives 189.
    const int32_t bottom = static_cast<int32_t>(root.height - kPadding) - 1;
    std::vector<UI::Rect> cells;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t left = static_cast<int32_t>(kPadding) + i * (width + gap);
        cells.emplace_back(left, left + width - 1, top, bottom);
    }
    return cells;
}

// One probe of the picture: a point and the colour the layout and the pane drawing put there.
struct Probe {
    std::string what;
    int32_t x;
    int32_t y;
    uint32_t colour;
};

// Works purely from the root size and the constants, without looking at the views, so a wrong
// layout cannot move the probes along with it.
std::vector<Probe> ProbesFor(Size root)
{
    const std::vector<UI::Rect> cells = CellsFor(root);
    std::vector<Probe> probes;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const UI::Rect& c = cells[i];
        const int32_t b = static_cast<int32_t>(kCells[i].borderWidth);
        const int32_t midX = (c.x1 + c.x2) / 2;
        const int32_t midY = (c.y1 + c.y2) / 2;
        const std::string cell = "cell " + std::to_string(i) + " ";
        probes.push_back({cell + "centre", midX, midY, kCells[i].fill});
        // The probes on both sides of each border edge fix its width and its place inside the
        // cell. Cell 0 of a 320 wide root starts at 10 with a border of 4, so 10 and 13 show the
        // border and 14 the fill; at the right, 86 is border and 85 fill.
        probes.push_back({cell + "left border, outer pixel", c.x1, midY, kCells[i].border});
        probes.push_back({cell + "left border, inner pixel", c.x1 + b - 1, midY, kCells[i].border});
        probes.push_back({cell + "fill inside the left border", c.x1 + b, midY, kCells[i].fill});
        probes.push_back({cell + "right border", c.x2 - b + 1, midY, kCells[i].border});
        probes.push_back({cell + "fill inside the right border", c.x2 - b, midY, kCells[i].fill});
        probes.push_back({cell + "top border", midX, c.y1 + b - 1, kCells[i].border});
        probes.push_back({cell + "bottom border", midX, c.y2, kCells[i].border});
        // With a radius of 8 the corner pixel lies about 10.6 from the centre of the arc, outside
        // the rounding, so the row's fill shows through.
        probes.push_back({cell + "top-left corner cut", c.x1, c.y1, kRowFill});
        probes.push_back({cell + "bottom-right corner cut", c.x2, c.y2, kRowFill});
        // One pixel outside the cell, where a border drawn beyond or across the edge would show.
        probes.push_back({cell + "left of it", c.x1 - 1, midY, kRowFill});
    }
    probes.push_back({"the padding", 5, 5, kRowFill});
    // Row 50 crosses the cells at any height within the limits, as even the smallest root of 100
    // gives cells from 10 to 89.
    probes.push_back({"between cells 0 and 1", (cells[0].x2 + cells[1].x1) / 2, 50, kRowFill});
    return probes;
}

// The window's limits in both tests: a root between 300 x 100 and 560 x 300.
void Limit(Brisvel::Window& window)
{
    // Of the sizes used below, 320 x 200 and 500 x 260 pass unchanged, while 700 x 400 and 800 x
    // 400 are both cut to 560 x 300.
    window.SetMinimumSize(Size{300, 100});
    window.SetMaximumSize(Size{560, 300});
}

class PanePicture : public FlexTestSupport::FlexHostPicture {
protected:
    void ExpectRow(Size root)
    {
        // The frames are compared before the pixels: if they match and a probe fails, the fault
        // lies in the painting and not in the layout.
        const std::vector<UI::Rect> cells = CellsFor(root);
        for (std::size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ(row_.cells[i]->GetBackingWindow()->GetFrameRect(), cells[i]) << "cell " << i;
        for (const Probe& probe : ProbesFor(root))
            EXPECT_EQ(Presented(probe.x, probe.y), probe.colour) << probe.what << " at " << probe.x << ", " << probe.y;
    }

    // canvas_ belongs to the base fixture, which is complete before this member is built and is
    // destroyed after it.
    StyledRow row_{*canvas_};
};

TEST_F(PanePicture, AResizedHostLaysTheStyledRowOutAgainWithinTheLimits)
{
    if (Win::GetDisplayBackend() != nullptr)
        GTEST_SKIP() << "the headless presenter writes no image under an X display; X11PanePicture shows it there";
    // The sheet's values came in with the classes.
    EXPECT_EQ(row_.cells[0]->GetPropertyHolder().GetFloatProperty("BorderWidth"), 4.0f);
    EXPECT_EQ(row_.cells[1]->GetPropertyHolder().GetFloatProperty("BorderWidth"), 2.0f);
    EXPECT_EQ(row_.root->GetPropertyHolder().GetTypedProperty<Brisvel::JustifyContent>("justify-content"),
              Brisvel::JustifyContent::SpaceBetween);

    UI::Native::HostWindowOptions options;
    // A popup has no title bar or borders, so the client area is the whole 320 x 200.
    options.popup = true;
    window_ = Brisvel::Window::Create({0, 0, 320, 200}, canvas_, host_, options);
    window_->GetFrame()->SetBackground(kFrameBackground, true);
    Limit(*window_);
    window_->SetRootView(row_.root);
    Present();
    ExpectRow({320, 200});
    Write("pane_row_320x200.png");

    // Only the host is told of the new size. Nothing here calls the layout, so the resize has to
    // reach the panes by itself before the paint.
    host_->SetBounds(0, 0, 500, 260);
    Present();
    EXPECT_EQ(row_.root->GetFrame(), (Rect{0, 0, 500, 260}));
    ExpectRow({500, 260});
    Write("pane_row_500x260.png");

    // Beyond the maximum the row keeps to 560 x 300; the rest is the frame's background.
    host_->SetBounds(0, 0, 700, 400);
    Present();
    EXPECT_EQ(row_.root->GetFrame(), (Rect{0, 0, 560, 300}));
    ExpectRow({560, 300});
    // The first point lies to the right of the row and the second below it, both inside the 700 x
    // 400 client area.
    EXPECT_EQ(Presented(600, 150), kFrameBackground);
    EXPECT_EQ(Presented(280, 350), kFrameBackground);
    Write("pane_row_700x400.png");

    // A class change by the style sheet's path reaches the next paint.
    ASSERT_TRUE(row_.cells[1]->GetPropertyHolder().SetClassList(Util::PropertyHolder::kClassPropertyName,
                                                                String("cell thick")));
    Present();
    const UI::Rect middle = CellsFor({560, 300})[1];
    // The middle cell starts at 240, so this is x = 243, the fourth pixel of the border. With the
    // former width of 2 it would show the fill.
    EXPECT_EQ(Presented(middle.x1 + 3, 150), kCells[1].border);
}

// Under an X server: the host's client resizes the window it gave the editor; the frame and the
// root pane follow, and the server shows the row laid out again.
TEST(X11PanePicture, TheHostResizingItsWindowReachesTheFrameAndTheRootPaneFollows)
{
    if (Win::GetDisplayBackend() == nullptr)
        GTEST_SKIP() << "no X display";
    Win::ResetInputState();
    TestSupport::X11Parent parent;
    ASSERT_TRUE(parent.Open(320, 200));
    auto canvas = std::make_shared<UI::Canvas>("UI/Layouts");
    std::shared_ptr<UI::Native::HostWindow> host(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Main", nullptr, nullptr));
    StyledRow row(*canvas);
    {
        // The inner block ends the flex window's life before the host is released below it.
        const std::shared_ptr<Brisvel::Window> window =
            Brisvel::Window::Create({0, 0, 320, 200}, canvas, host, {}, parent.Handle());
        window->GetFrame()->SetBackground(kFrameBackground, true);
        Limit(*window);
        window->SetRootView(row.root);
        // The editor's own X window, not the parent. The test resizes the parent and reads the
        // result back from this one.
        const X11Client::WindowId x = Win::X11WindowOf(host->GetNativeHandle());
        ASSERT_NE(x, 0u);

        const auto expectShown = [&](Size root) {
            // The server receives the picture asynchronously, so the probes have to wait until the
            // repaint has settled.
            host->RequestUpdate();
            TestSupport::SettleX11(2);
            for (const Probe& probe : ProbesFor(root)) {
                // Pixels read from the server carry no alpha, so the top byte of the expected
                // colour is masked off.
                EXPECT_EQ(X11Client::PixelAt(x, probe.x, probe.y), probe.colour & 0xFFFFFFu)
                    << probe.what << " at " << probe.x << ", " << probe.y;
            }
        };
        TestSupport::SettleX11();
        expectShown({320, 200});

        X11Client::ResizeWindow(parent.Id(), 500, 260);
        TestSupport::SettleX11(2);
        X11Client::Attributes attributes;
        // Fatal, because the attributes mean nothing if the query failed.
        ASSERT_TRUE(X11Client::Query(x, attributes));
        EXPECT_EQ(attributes.width, 500);
        // The new width has to arrive at each stage: the X window above, the frame here, and the
        // root pane next.
        EXPECT_EQ(window->GetFrame()->GetWidth(), 500);
        EXPECT_EQ(row.root->GetFrame(), (Rect{0, 0, 500, 260}));
        expectShown({500, 260});

        X11Client::ResizeWindow(parent.Id(), 800, 400);
        TestSupport::SettleX11(2);
        EXPECT_EQ(row.root->GetFrame(), (Rect{0, 0, 560, 300}));
        expectShown({560, 300});
        // x = 700 is beyond the row's 560 but inside the 800 wide window, so the frame's
        // background has to be there.
        EXPECT_EQ(X11Client::PixelAt(x, 700, 200), kFrameBackground & 0xFFFFFFu);
    }
    // The host window goes before its parent.
    host.reset();
}

}  // namespace
