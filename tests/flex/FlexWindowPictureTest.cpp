#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "flex/Color.h"
#include "flex/DrawContext.h"
#include "flex/Flex.h"
#include "flex/FlexEnums.h"
#include "flex/FlexWindow.h"
#include "flex/SkiaDrawContext.h"
#include "flex/View.h"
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

namespace {

using Rect = Brisvel::View::Rect;
using Size = Brisvel::Window::Size;

constexpr uint32_t kBackground = 0xFF202428u;
constexpr uint32_t kColors[] = {0xFFD04030u, 0xFF40A050u, 0xFF3060C0u};

// A view that fills its bounds with one colour.
class FilledView : public Brisvel::View {
public:
    explicit FilledView(uint32_t argb) : Brisvel::View(Rect{}), color_(ColorOf(argb)) {}
    void Draw(const Rect& bounds, Brisvel::DrawContext& context) override
    {
        static_cast<Quendle::DrawContext&>(context).fillColor = color_;
        context.FillRect(bounds);
    }

private:
    static Brisvel::Color ColorOf(uint32_t argb)
    {
        const auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; };
        return Brisvel::Color{channel(16), channel(8), channel(0), channel(24)};
    }

    Brisvel::Color color_;
};

// A root view that lays three filled views out in a row: 10 points of padding round them, each
// the same share of the width, so what the frame presents shows where the layout put them.
struct Row {
    Row()
    {
        root = FlexTestSupport::MakeView(Rect{});
        Brisvel::Flex& flex = root->GetFlex();
        flex.SetFlexDirection(Brisvel::FlexDirection::Row);
        flex.SetPadding(Brisvel::FlexEdge::All, 10);
        for (const uint32_t color : kColors) {
            auto cell = FlexTestSupport::MakeView<FilledView>(color);
            cell->GetFlex().SetFlexGrow(1);
            root->InsertChild(cell);
            cells.push_back(cell);
        }
    }

    std::shared_ptr<Brisvel::View> root;
    std::vector<std::shared_ptr<Brisvel::View>> cells;
};

// Where the row puts its cells for a root of that size: the inner width shared three ways.
std::vector<UI::Rect> CellsFor(Size root)
{
    const int32_t width = static_cast<int32_t>(root.width - 20) / 3;
    const int32_t height = static_cast<int32_t>(root.height - 20);
    std::vector<UI::Rect> cells;
    for (int32_t i = 0; i < 3; ++i)
        cells.emplace_back(10 + i * width, 10 + (i + 1) * width - 1, 10, 10 + height - 1);
    return cells;
}

// The window's limits in both tests: a root between 200 x 100 and 620 x 320.
void Limit(Brisvel::Window& window)
{
    window.SetMinimumSize(Size{200, 100});
    window.SetMaximumSize(Size{620, 320});
}

class FlexWindowPicture : public FlexTestSupport::FlexHostPicture {
protected:
    void ExpectCells(Size root)
    {
        const std::vector<UI::Rect> cells = CellsFor(root);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            SCOPED_TRACE("cell " + std::to_string(i));
            const UI::Rect& cell = cells[i];
            EXPECT_EQ(row_.cells[i]->GetBackingWindow()->GetFrameRect(), cell);
            EXPECT_EQ(Presented(cell.x1, cell.y1), kColors[i]);
            EXPECT_EQ(Presented(cell.x2, cell.y2), kColors[i]);
            EXPECT_EQ(Presented((cell.x1 + cell.x2) / 2, (cell.y1 + cell.y2) / 2), kColors[i]);
        }
        // The padding round the row, and below it.
        EXPECT_EQ(Presented(5, 5), kBackground);
        EXPECT_EQ(Presented(cells[0].x1, cells[0].y2 + 1), kBackground);
        EXPECT_EQ(Presented(cells[2].x2 + 1, cells[2].y1), kBackground);
    }

    Row row_;
};

TEST_F(FlexWindowPicture, AResizedHostLaysTheRowOutAgainWithinTheLimitsBeforeItPaints)
{
    UI::Native::HostWindowOptions options;
    options.popup = true;
    window_ = Brisvel::Window::Create({0, 0, 320, 200}, canvas_, host_, options);
    window_->GetFrame()->SetBackground(kBackground, true);
    Limit(*window_);
    window_->SetRootView(row_.root);
    Present();
    ExpectCells({320, 200});
    Write("flex_window_320x200.png");

    // Larger than the maximum: the row keeps to 620 x 320, the rest is the frame's background.
    host_->SetBounds(0, 0, 700, 400);
    EXPECT_EQ(row_.root->GetFrame(), (Rect{0, 0, 620, 320}));
    Present();
    ExpectCells({620, 320});
    EXPECT_EQ(Presented(660, 200), kBackground);
    EXPECT_EQ(Presented(300, 360), kBackground);
    Write("flex_window_700x400.png");

    // Narrower than the minimum: the row keeps its 200 points, clipped by the client area.
    host_->SetBounds(0, 0, 170, 90);
    Present();
    EXPECT_EQ(row_.root->GetFrame(), (Rect{0, 0, 200, 100}));
    EXPECT_EQ(row_.cells[2]->GetBackingWindow()->GetFrameRect(), CellsFor({200, 100})[2]);
    EXPECT_EQ(Presented(169, 50), kColors[2]);
}

// Under an X server: the host's client resizes the window it gave the editor, and the editor's
// frame and root view follow; read back from the server.
TEST(X11FlexWindow, TheHostResizingItsWindowReachesTheFrameAndTheRootViewFollows)
{
    if (Win::GetDisplayBackend() == nullptr)
        GTEST_SKIP() << "no X display";
    Win::ResetInputState();
    TestSupport::X11Parent parent;
    ASSERT_TRUE(parent.Open(320, 200));
    auto canvas = std::make_shared<UI::Canvas>("UI/Layouts");
    std::shared_ptr<UI::Native::HostWindow> host(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Main", nullptr, nullptr));
    Row row;
    {
        const std::shared_ptr<Brisvel::Window> window =
            Brisvel::Window::Create({0, 0, 320, 200}, canvas, host, {}, parent.Handle());
        window->GetFrame()->SetBackground(kBackground, true);
        Limit(*window);
        window->SetRootView(row.root);
        std::vector<int32_t> widths;
        Trackable tracker;
        window->GetFrame()->GetResizedSignal().Connect(
            tracker, [&widths, &window] { widths.push_back(window->GetFrame()->GetWidth()); });
        const X11Client::WindowId x = Win::X11WindowOf(host->GetNativeHandle());
        ASSERT_NE(x, 0u);

        const auto expectShown = [&](Size root) {
            host->RequestUpdate();
            TestSupport::SettleX11(2);
            const std::vector<UI::Rect> cells = CellsFor(root);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                SCOPED_TRACE("cell " + std::to_string(i));
                const UI::Rect& cell = cells[i];
                EXPECT_EQ(X11Client::PixelAt(x, cell.x1, cell.y1), kColors[i] & 0xFFFFFFu);
                EXPECT_EQ(X11Client::PixelAt(x, cell.x2, cell.y2), kColors[i] & 0xFFFFFFu);
            }
            EXPECT_EQ(X11Client::PixelAt(x, 5, 5), kBackground & 0xFFFFFFu);
        };
        TestSupport::SettleX11();
        expectShown({320, 200});

        X11Client::ResizeWindow(parent.Id(), 500, 260);
        TestSupport::SettleX11(2);
        EXPECT_EQ(widths, std::vector<int32_t>{500});
        X11Client::Attributes attributes;
        ASSERT_TRUE(X11Client::Query(x, attributes));
        EXPECT_EQ(attributes.width, 500);
        EXPECT_EQ(attributes.height, 260);
        EXPECT_EQ(row.root->GetFrame(), (Rect{0, 0, 500, 260}));
        expectShown({500, 260});

        // Beyond the maximum the row stays at it.
        X11Client::ResizeWindow(parent.Id(), 800, 400);
        TestSupport::SettleX11(2);
        EXPECT_EQ(row.root->GetFrame(), (Rect{0, 0, 620, 320}));
        expectShown({620, 320});
        EXPECT_EQ(X11Client::PixelAt(x, 700, 200), kBackground & 0xFFFFFFu);
    }
    // The host window goes before its parent.
    host.reset();
}

}  // namespace
