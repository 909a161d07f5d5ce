#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/ParamTypes.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/core/Frame.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/palette/PelluxPalette.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"
#include "ui/styled/PelluxSlider.h"

// A full paint of 200 product slider groups into a memory frame at display scales 1 and 2: each
// group's track, fill bar, handle dot, parentheses image, readout, label and unit label, in the
// product palette and with the archive's images. Items are groups, so the time per item stands
// beside FramePaintBench's whole-frame pass over plain filled windows (its time / 500 per window).
namespace {

constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr int32_t kCellWidth = 60;
constexpr int32_t kCellHeight = 130;
constexpr int32_t kWidth = kColumns * kCellWidth;
constexpr int32_t kHeight = kRows * kCellHeight;

// The frame takes its display scale from a host window that is never opened, and paints into a
// memory context of its own, so that no presentation is timed.
struct SliderEditor {
    UI::Canvas canvas{"UI/Layouts"};
    UI::OffscreenMemoryDrawContext dc{"Bench DrawContext"};
    std::vector<std::unique_ptr<Controller::FloatParamMemory>> params;
    std::unique_ptr<UI::Native::HostWindowWindows> host;
    UI::Frame* frame = nullptr;
    UI::Window* root = nullptr;

    explicit SliderEditor(float scale)
    {
        Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName);
        canvas.SetFocusIndicatorFactory(nullptr);
        canvas.SetPalette(std::make_shared<UI::PelluxPalette>());
        canvas.CreateFont(UI::DEFAULTFONT_NORMAL, UI::FontDescription("Arial", 12.0f));
        frame = new UI::Frame(&canvas, UI::Point(0, 0), UI::Rect(0, kWidth - 1, 0, kHeight - 1));
        host.reset(static_cast<UI::Native::HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Bench", frame, nullptr)));
        host->SetDisplayScale(scale);
        frame->AttachHost(&dc, &dc);
        frame->SetPaintEnabled(true);
        root = new UI::Window(frame, nullptr, "Root");
        root->SetBounds(0, 0, kWidth, kHeight);
        for (int i = 0; i < kColumns * kRows; ++i) {
            params.push_back(std::make_unique<Controller::FloatParamMemory>(static_cast<float>(i % 101),
                                                                            value_range<float>(0.0f, 100.0f)));
            auto* group = new UI::PelluxSliderGroup(frame, root, "Band", "Band\nWidth", 1, params.back().get());
            group->SetBounds((i % kColumns) * kCellWidth + 8, (i / kColumns) * kCellHeight + 10, 24, 100);
            group->SetStringProperty(UI::PelluxSliderGroup::kSliderFillColor, "Band1Color");
            group->SetStringProperty(UI::PelluxSliderGroup::kUnits, "%");
            group->SetUIntProperty(UI::PelluxSliderGroup::kNumDecimalPlaces, 1);
        }
        frame->Paint(true);
    }
    ~SliderEditor() { frame->AttachHost(nullptr, nullptr); }
};

void BM_ProductSliderGroupsFullPaint(benchmark::State& state)
{
    SliderEditor editor(static_cast<float>(state.range(0)));
    const UI::Rect whole(0, kWidth - 1, 0, kHeight - 1);
    for (auto _ : state) {
        editor.frame->InvalidateRect(nullptr, whole, false);
        editor.frame->Paint(true);
        benchmark::ClobberMemory();
    }
    if (!editor.frame->GetDirtyRects().empty())
        state.SkipWithError("the pass left dirty rectangles");
    if (editor.dc.GetScale() != static_cast<float>(state.range(0)))
        state.SkipWithError("the frame did not paint at the scale");
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}
BENCHMARK(BM_ProductSliderGroupsFullPaint)->Arg(1)->Arg(2)->ArgName("scale")->Unit(benchmark::kMicrosecond);

}  // namespace
