#include <benchmark/benchmark.h>

#include <memory>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "bench/EditorBenchSupport.h"
#include "ui/core/Geometry.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/skin/CorvelProperScrollBar.h"
#include "ui/palette/PelluxPalette.h"

// One paint of a Corvel scroll bar in the product palette: both buttons with their image arrows,
// the handle with its grip lines and the track on either side, into a memory context of the
// bar's size. A list of 40 items keeps a bar of about this size.
namespace {

// The editor in the product palette, with the archive open for the arrow images.
struct Editor : BenchSupport::HeadlessEditor {
    Editor()
    {
        Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName);
        canvas.SetPalette(std::make_shared<UI::PelluxPalette>());
    }
};

void BM_CorvelScrollBarPaint(benchmark::State& state)
{
    Editor editor;
    const bool vertical = state.range(0) != 0;
    UI::CorvelProperScrollBar bar(&editor.frame, nullptr, "Bar", vertical ? UI::kVertical : UI::kHorizontal);
    bar.SetBounds(0, 0, vertical ? 16 : 200, vertical ? 200 : 16);
    bar.SetRange(0, 540, 270, 180);
    if (!bar.GetArrowBits(false) || !bar.GetArrowBits(true)) {
        state.SkipWithError("the arrow images are not in the archive");
        return;
    }
    UI::OffscreenMemoryDrawContext dc("Bar");
    dc.Resize(UI::Size(bar.GetWidth(), bar.GetHeight()), 1);
    for (auto _ : state) {
        bar.Paint(dc);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CorvelScrollBarPaint)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
