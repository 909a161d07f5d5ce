#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "flex/DrawContext.h"
#include "flex/EventListeners.h"
#include "flex/Flex.h"
#include "flex/Image.h"
#include "flex/SkiaDrawContext.h"
#include "flex/Typeface.h"
#include "flex/View.h"
#include "platform/win/Window.h"
#include "tests/flex/ViewTestSupport.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"

namespace {

using Brisvel::FlexEdge;
using Brisvel::View;
using FlexTestSupport::MakeView;
using FlexTestSupport::Rect;

constexpr uint32_t kBackground = 0xFF101418u;
constexpr uint32_t kHeader = 0xFF2040A0u;
constexpr uint32_t kPanel = 0xFF206020u;
constexpr uint32_t kKnob = 0xFFC08020u;
constexpr uint32_t kRim = 0xFFE0E0E0u;
constexpr uint32_t kWell = 0xFF803080u;

Brisvel::Color ColorOf(uint32_t argb)
{
    const auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; };
    return Brisvel::Color{channel(16), channel(8), channel(0), channel(24)};
}

// A view that fills its bounds and hears presses, so a click shows which view the frame found.
class FilledView : public View, public Brisvel::MouseListener {
public:
    FilledView(uint32_t color, const Rect& frame = {}) : View(frame), color_(ColorOf(color)) {}
    void Draw(const Rect& bounds, Brisvel::DrawContext& context) override
    {
        auto& quendle = static_cast<Quendle::DrawContext&>(context);
        quendle.fillColor = color_;
        context.FillRect(bounds);
    }
    bool HitTest(Brisvel::Point point) override
    {
        const Rect& b = GetBounds();
        return point.x >= b.x && point.y >= b.y && point.x <= b.x + b.width && point.y <= b.y + b.height;
    }
    void OnMouseDown(Brisvel::MouseCompositeEvent& event) override { heard.push_back(event); }
    void OnMouseUp(Brisvel::MouseCompositeEvent& event) override { heard.push_back(event); }

    std::vector<Brisvel::MouseCompositeEvent> heard;

private:
    Brisvel::Color color_;
};

// A header that fills itself and writes a caption in the default stroke colour, white.
class CaptionView : public FilledView {
public:
    using FilledView::FilledView;
    void Draw(const Rect& bounds, Brisvel::DrawContext& context) override
    {
        FilledView::Draw(bounds, context);
        context.DrawText(Brisvel::Typeface(Brisvel::GenericFontFamily::SansSerif, 16.0f), "Flex width", {8.0f, 21.0f},
                         0);
    }
};

// A nine-patch well: a rim two units wide that keeps its width whatever the size, in both scale
// variants.
class WellView : public View {
public:
    WellView() : View(Rect{})
    {
        for (const int scale : {1, 2}) {
            const int side = 6 * scale;
            auto bits = UI::DIBits::Create(UI::Size{side, side}, 0u);
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    const bool rim = x < 2 * scale || y < 2 * scale || x >= side - 2 * scale || y >= side - 2 * scale;
                    bits->pixels[y * side + x] = rim ? kRim : kWell;
                }
            }
            bits->hasAlpha = true;
            image_.bitmaps.emplace(static_cast<float>(scale), bits);
        }
        image_.nominalWidth = 6.0f;
        image_.nominalHeight = 6.0f;
        image_.centerInsets = Brisvel::Image::CenterInsets{2, 2, 2, 2};
    }
    void Draw(const Rect& bounds, Brisvel::DrawContext& context) override
    {
        context.DrawImage(image_, Rect{0.0f, 0.0f, 6.0f, 6.0f}, bounds);
    }

private:
    Brisvel::Image image_;
};

// The editor of the pictures: a column of a header and a body; in the body a panel holding a knob
// and a nine-patch well beside it. Every size comes from the flex layout.
struct Editor {
    Editor()
    {
        Brisvel::Flex& column = root->GetFlex();
        column.SetFlexDirection(Brisvel::FlexDirection::Column);
        column.SetPadding(FlexEdge::All, 4.0f);
        header->GetFlex().SetHeight(30.0f);
        body->GetFlex().SetFlexGrow(1.0f);
        panel->GetFlex().SetWidth(80.0f);
        knob->GetFlex().SetFlexGrow(1.0f);
        knob->GetFlex().SetMargin(FlexEdge::All, 10.0f);
        well->GetFlex().SetFlexGrow(1.0f);
        well->GetFlex().SetMargin(FlexEdge::Left, 4.0f);
        root->InsertChild(header);
        root->InsertChild(body);
        body->InsertChild(panel);
        panel->InsertChild(knob);
        body->InsertChild(well);
    }
    // The root's backing window joins the frame as a top-level window, as the hosting window will
    // put it there; it keeps the root view's size. Joining repaints only the place it left.
    void HostIn(UI::Frame& frame) const
    {
        UI::Window::SetParent(root->GetBackingWindow(), nullptr, &frame);
        root->Invalidate();
    }
    // Where a view is in the frame, from its backing window.
    static UI::Point At(const View& view, int dx, int dy)
    {
        const UI::Point p = view.GetBackingWindow()->GetFramePosition();
        return UI::Point(p.x + dx, p.y + dy);
    }

    std::shared_ptr<View> root = MakeView<View>(Rect{0.0f, 0.0f, 240.0f, 140.0f});
    std::shared_ptr<CaptionView> header = MakeView<CaptionView>(kHeader);
    std::shared_ptr<View> body = MakeView<View>(Rect{});
    std::shared_ptr<FilledView> panel = MakeView<FilledView>(kPanel);
    std::shared_ptr<FilledView> knob = MakeView<FilledView>(kKnob);
    std::shared_ptr<WellView> well = MakeView<WellView>();
};

// The logical points whose colours tell the layout, with what each must show.
struct Probe {
    const char* what;
    int x;
    int y;
    uint32_t color;
};

std::vector<Probe> ProbesAt(int width)
{
    // The well ends where the root's padding starts: width - 4.
    const int wellRight = width - 5;
    return {
        {"background in the padding", 1, 1, kBackground},
        {"header", width - 10, 30, kHeader},
        {"panel around the knob", 6, 40, kPanel},
        {"knob", 40, 80, kKnob},
        {"the well's corner rim", 88, 34, kRim},
        {"the well's left rim", 89, 80, kRim},
        {"the well's stretched middle", 90, 80, kWell},
        {"the well's right rim", wellRight, 80, kRim},
        {"the well's stretched middle on the right", wellRight - 2, 80, kWell},
        {"background right of the root", width + 2, 60, kBackground},
    };
}

class FlexPicture : public ::testing::Test {
protected:
    ~FlexPicture() override
    {
        editor_.reset();
        host_.reset();
        Win::PumpMessages();
        Win::ResetInputState();
    }

    void Open(float scale)
    {
        Win::ResetInputState();
        scale_ = scale;
        const auto side = [scale](int logical) { return static_cast<int32_t>(static_cast<float>(logical) * scale); };
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, UI::Rect(0, side(260) - 1, 0, side(150) - 1), 1,
                                                 kBackground);
        host_->SetDisplayScale(scale);
        editor_ = std::make_unique<Editor>();
        editor_->HostIn(*host_->GetFrame());
        Win::PumpMessages();
    }
    uint32_t Presented(int x, int y) const
    {
        const UI::Native::DIBSection* image = host_->GetPresentedImage();
        const auto px = static_cast<int32_t>(static_cast<float>(x) * scale_);
        const auto py = static_cast<int32_t>(static_cast<float>(y) * scale_);
        return image->pixels[py * image->stride + px] | 0xFF000000u;
    }
    // The pixels of the logical rectangle that differ from its fill: the caption's strokes.
    int CaptionPixels(int x, int y, int width, int height) const
    {
        int count = 0;
        for (int py = y; py < y + height; ++py)
            for (int px = x; px < x + width; ++px)
                count += Presented(px, py) != kHeader ? 1 : 0;
        return count;
    }
    void Write(const std::string& name) const
    {
        const std::filesystem::path png = TestSupport::PictureFolder() / name;
        ASSERT_EQ(host_->WritePresentedImage(String(png.string())), std::nullopt);
        std::cout << "picture: " << png.string() << "\n";
    }
    void ExpectProbes(int width) const
    {
        for (const Probe& probe : ProbesAt(width)) {
            SCOPED_TRACE(probe.what);
            EXPECT_EQ(Presented(probe.x, probe.y), probe.color) << std::hex << Presented(probe.x, probe.y);
        }
    }
    void RunThroughThePicture(const std::string& suffix);

    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/FlexPicture", registry_};
    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    std::unique_ptr<Editor> editor_;
    float scale_ = 1.0f;
};

void FlexPicture::RunThroughThePicture(const std::string& suffix)
{
    Editor& e = *editor_;
    EXPECT_EQ(e.knob->GetBackingWindow()->GetFrameRect(), UI::Rect(14, 73, 44, 125)) << "laid out before the paint";
    ExpectProbes(240);
    EXPECT_GT(CaptionPixels(8, 6, 80, 20), 40) << "the caption is drawn";
    EXPECT_EQ(CaptionPixels(150, 6, 80, 20), 0) << "and only where it stands";
    Write("flex-views" + suffix + ".png");

    // The root shrinks: the tree lays out again before the next paint shows it.
    e.root->ModifyFrame([](Rect& frame) { frame.width = 200.0f; });
    Win::PumpMessages();
    EXPECT_EQ(e.well->GetFrame(), (Rect{84.0f, 0.0f, 108.0f, 102.0f}));
    ExpectProbes(200);
    Write("flex-views-narrow" + suffix + ".png");

    // A click with Shift held reaches the innermost view under it, in frame coordinates.
    Win::SetKeyDown(Win::VK_SHIFT, true);
    // Posted in the window's pixels: the frame's point at the display scale.
    const UI::Point at = Editor::At(*e.knob, 26, 36);
    const UI::Point click(static_cast<int32_t>(static_cast<float>(at.x) * scale_),
                          static_cast<int32_t>(static_cast<float>(at.y) * scale_));
    Win::PostMessageW(host_->GetNativeHandle(), Win::WM_LBUTTONDOWN, Win::MK_LBUTTON | Win::MK_SHIFT,
                      Win::MAKELPARAM(click.x, click.y));
    Win::PostMessageW(host_->GetNativeHandle(), Win::WM_LBUTTONUP, Win::MK_SHIFT, Win::MAKELPARAM(click.x, click.y));
    Win::PumpMessages();
    ASSERT_EQ(e.knob->heard.size(), 2u);
    EXPECT_TRUE(e.panel->heard.empty()) << "the panel behind the knob hears nothing";
    const Brisvel::MouseCompositeEvent& press = e.knob->heard[0];
    EXPECT_EQ(press.location, (Brisvel::Point{40.0f, 80.0f}));
    EXPECT_EQ(press.clickCount, 1);
    EXPECT_EQ(press.buttons, Brisvel::MouseEvent::kLeftButtonDown);
    EXPECT_EQ(press.modifiers, Brisvel::ModifierEvent::kShift);
    EXPECT_EQ(e.knob->heard[1].clickCount, 0) << "the release";
}

TEST_F(FlexPicture, ANestedTreeDrawsThroughTheFrameAndTakesPostedClicks)
{
    Open(1.0f);
    RunThroughThePicture("");
}

TEST_F(FlexPicture, AtDisplayScaleTwoTheTreeDrawsSharpAndTheNinePatchUsesItsDoubleVariant)
{
    Open(2.0f);
    ASSERT_EQ(host_->GetPresentedImage()->width, 520);
    RunThroughThePicture("@2x");
    // The rim is four device pixels of the 2x variant, not a blurred stretch of the 1x one.
    const UI::Native::DIBSection* image = host_->GetPresentedImage();
    const auto device = [image](int x, int y) { return image->pixels[y * image->stride + x] | 0xFF000000u; };
    EXPECT_EQ(device(88 * 2 + 3, 160), kRim);
    EXPECT_EQ(device(88 * 2 + 4, 160), kWell);
}

// The same editor inside an X11 parent; a second X client clicks, and the pixels are read back
// from the server.
class X11FlexPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!parent_.Open(300, 200))
            GTEST_SKIP() << "no X display";
        Win::ResetInputState();
        host_.reset(static_cast<UI::Native::HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Main", nullptr, nullptr)));
        host_->GetFrame()->SetBackground(kBackground, true);
        host_->GetFrame()->SetPaintEnabled(true);
        editor_ = std::make_unique<Editor>();
        editor_->HostIn(*host_->GetFrame());
        host_->OpenAt(parent_.Handle(), nullptr, "Editor", UI::Rect(0, 259, 0, 149), true,
                      UI::Native::HostWindowOptions(), false);
        x_ = Win::X11WindowOf(host_->GetNativeHandle());
        ASSERT_NE(x_, 0u);
        TestSupport::SettleX11(2);
    }
    void TearDown() override
    {
        editor_.reset();
        host_.reset();
        Win::PumpMessages();
    }
    uint32_t Pixel(int x, int y) const { return 0xFF000000u | X11Client::PixelAt(x_, x, y); }

    TestSupport::X11Parent parent_;
    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    std::unique_ptr<Editor> editor_;
    X11Client::WindowId x_ = 0;
};

TEST_F(X11FlexPicture, TheTreeShowsOnTheServerAndASecondClientsClickReachesTheView)
{
    for (const Probe& probe : ProbesAt(240)) {
        SCOPED_TRACE(probe.what);
        EXPECT_EQ(Pixel(probe.x, probe.y), probe.color) << std::hex << Pixel(probe.x, probe.y);
    }
    X11Client::SendButton(x_, true, 1, 40, 80, 0, 0);
    X11Client::SendButton(x_, false, 1, 40, 80, 0, 0);
    TestSupport::SettleX11(2);
    ASSERT_EQ(editor_->knob->heard.size(), 2u);
    EXPECT_EQ(editor_->knob->heard[0].location, (Brisvel::Point{40.0f, 80.0f}));
    EXPECT_EQ(editor_->knob->heard[0].clickCount, 1);
    EXPECT_TRUE(editor_->panel->heard.empty());
}

}  // namespace
