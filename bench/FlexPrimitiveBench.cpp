/*
 * Times two separate things: a label handled on its own, with no window, and a button painted
 * through a hosted frame. The label cases prepare one label, then repeat either its measure or its
 * draw into a context that discards the output. The button case builds window, views and button
 * once, paints once on construction, and then repeats a repaint of the button's area.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "flex/DrawContext.h"
#include "flex/Flex.h"
#include "flex/FlexEnums.h"
#include "flex/PrimitiveButton.h"
#include "flex/PrimitiveLabel.h"
#include "flex/View.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/HostWindowWindows.h"

// The flex primitives' costs: a label's measure (a font made, the text's advance) and its draw
// with EllipsizeCenter into a frame half the text's width (one measure per character kept), at 20
// and 200 characters; and one primitive button with an image and a text painted whole by a
// headless host's frame at display scales 1 and 2. No peer gives a fair ratio: the times stand
// alone.
namespace {

using Rect = Brisvel::View::Rect;

// The phrase is 46 characters long and is repeated until there is enough, then cut: 20 characters
// come from one copy, "Stereo width and mid", and 200 from five copies, 230 characters cut back.
// Zero gives an empty string.
std::string TextOf(int characters)
{
    const std::string words = "Stereo width and mid side balance of the band ";
    std::string text;
    while (static_cast<int>(text.size()) < characters)
        text += words;
    text.resize(static_cast<size_t>(characters));
    return text;
}

// A context that takes the label's text and draws nothing: the truncation is what is measured.
class DiscardingContext : public Brisvel::DrawContext {
public:
    void Clear() override {}
    void FillRect(const Rect&) override {}
    void FillRoundedRect(const Rect&, const Brisvel::CornerRadii&) override {}
    void FillLinearGradient(const Rect&, Brisvel::Point, Brisvel::Point, const std::vector<Brisvel::Color>&) override {}
    void FillOval(const Rect&) override {}
    void StrokeRect(const Rect&) override {}
    void StrokeRoundedRect(const Rect&, const Brisvel::CornerRadii&) override {}
    void StrokeOval(const Rect&) override {}
    void DrawPoint(Brisvel::Point) override {}
    void DrawLine(Brisvel::Point, Brisvel::Point) override {}
    void DrawLines(const std::vector<Brisvel::LineSegment>&) override {}
    void DrawImage(const Brisvel::Image&, const Rect&, const Rect&) override {}
    void DrawImage(const Brisvel::Image&, const Rect&, Brisvel::Point) override {}
    void DrawImage(const Brisvel::Image&, Brisvel::Point) override {}
    void DrawText(const Brisvel::FontSpec&, const std::string&, Brisvel::Point, int) override {}
    void DrawText(const Brisvel::Typeface&, const std::string& text, Brisvel::Point, int) override
    {
        // Without a use of the text the compiler would be free to drop work whose result nobody
        // reads.
        benchmark::DoNotOptimize(text.data());
    }
    // Reports a default size whatever the text, so nothing drawn through this context can take
    // real widths from it.
    Brisvel::TextSize MeasureText(const Brisvel::Typeface&, const std::string&) override { return {}; }
    cairo_t* GetCanvas() override { return nullptr; }
};

void BM_LabelMeasure(benchmark::State& state)
{
    const auto label = Brisvel::Primitive::Label::Create(Rect{0, 0, 100, 20});
    label->SetText(String(TextOf(static_cast<int>(state.range(0))).c_str()));
    for (auto _ : state)
        benchmark::DoNotOptimize(label->IntrinsicSize());
}
BENCHMARK(BM_LabelMeasure)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_LabelEllipsizeCenterDraw(benchmark::State& state)
{
    const auto label = Brisvel::Primitive::Label::Create(Rect{0, 0, 100, 20});
    label->SetText(String(TextOf(static_cast<int>(state.range(0))).c_str()));
    // Measured while the label is still whole, then used as the frame width, so the text is about
    // twice as wide as its room and truncation has work to do at both lengths.
    const float half = label->IntrinsicSize().width / 2.0f;
    label->ModifyFrame([half](Rect& frame) { frame.width = half; });
    label->GetTextRecord().truncation = Brisvel::TextTruncationMode::EllipsizeCenter;
    DiscardingContext context;
    for (auto _ : state)
        label->Draw(label->GetBounds(), context);
}
BENCHMARK(BM_LabelEllipsizeCenterDraw)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

// A 12 x 12 glyph beside "Mono", the button 110 x 40 in a 160 x 60 frame.
struct HostedButton {
    explicit HostedButton(float scale)
    {
        Win::SetMonitors({{Win::RECT{0, 0, 4000, 3000}, Win::RECT{0, 0, 4000, 3000}}});
        UI::Native::HostWindowOptions options;
        options.popup = true;
        host.reset(UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Main", nullptr, nullptr));
        host->GetFrame()->SetBackground(0xFF101418u, true);
        host->GetFrame()->SetPaintEnabled(true);
        // The frame is 160 x 60 logical units; at scale 2 the inclusive edges are 319 and 119.
        const auto side = [scale](int logical) { return static_cast<int32_t>(static_cast<float>(logical) * scale); };
        host->OpenAt(nullptr, nullptr, "Bench", UI::Rect(0, side(160) - 1, 0, side(60) - 1), true, options, false);
        static_cast<UI::Native::HostWindowWindows&>(*host).SetDisplayScale(scale);

        Brisvel::Image glyph;
        // One bitmap per display scale, keyed by the scale: 12 x 12 pixels for 1 and 24 x 24 for
        // 2. Both stand for the same nominal 12 x 12, so the glyph keeps its logical size and each
        // benchmarked scale has an exact match.
        for (const int s : {1, 2}) {
            auto bits = UI::DIBits::Create(UI::Size{12 * s, 12 * s}, 0xFFE04040u);
            glyph.bitmaps.emplace(static_cast<float>(s), bits);
        }
        glyph.nominalWidth = 12.0f;
        glyph.nominalHeight = 12.0f;
        // Padding of 10 on all sides leaves 140 x 40 inside the 160 x 60 root, so the 110 x 40
        // button fits and its height fills the room exactly.
        root->GetFlex().SetPadding(Brisvel::FlexEdge::All, 10.0f);
        button->GetFlex().SetWidth(110.0f);
        button->GetFlex().SetHeight(40.0f);
        button->GetImpl().text = String("Mono");
        button->SetBorderColor(Brisvel::Color{0.9f, 0.9f, 0.9f, 1.0f}, Brisvel::Primitive::Button::Normal,
                               Brisvel::Primitive::Button::Inactive);
        button->SetImage(glyph, Brisvel::Primitive::Button::Normal, Brisvel::Primitive::Button::Inactive);
        root->InsertChild(button);
        UI::Window::SetParent(root->GetBackingWindow(), nullptr, host->GetFrame());
        Paint();
    }
    ~HostedButton()
    {
        // The button handle goes before the root that has the button as a child, and both before
        // the window; the pump runs once the window is gone.
        button.reset();
        root.reset();
        host.reset();
        Win::PumpMessages();
    }
    // Only the button's area: one button draw with its label and image.
    void Paint() const
    {
        UI::Frame& frame = *host->GetFrame();
        frame.InvalidateRect(nullptr, button->GetBackingWindow()->GetFrameRect(), false);
        frame.Paint(true);
    }

    // Comes before host, which is made with its address and so has to die first.
    UI::Canvas canvas{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindow> host;
    std::shared_ptr<Brisvel::View> root = [] {
        auto view = std::make_shared<Brisvel::View>(Rect{0.0f, 0.0f, 160.0f, 60.0f});
        view->Setup();
        return view;
    }();
    // Created with an empty rectangle; the width and height come from the flex settings in the
    // constructor.
    std::shared_ptr<Brisvel::Primitive::Button> button = Brisvel::Primitive::Button::Create(Rect{});
};

void BM_PrimitiveButtonFramePaint(benchmark::State& state)
{
    HostedButton hosted(static_cast<float>(state.range(0)));
    for (auto _ : state) {
        hosted.Paint();
        benchmark::DoNotOptimize(hosted.host->GetFrame()->GetDrawContext()->GetDIBSection()->pixels[0]);
    }
}
BENCHMARK(BM_PrimitiveButtonFramePaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
