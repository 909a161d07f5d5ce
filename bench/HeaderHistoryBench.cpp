#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "bench/PairedRatios.h"
#include "controller/HistoryDelegate.h"
#include "controller/ParamTypes.h"
#include "flex/FlexWindow.h"
#include "flex/Pane.h"
#include "ui/controllers/HistoryStateController.h"
#include "platform/win/Window.h"
#include "tests/support/HistoryDepthElement.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/ListBox.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/OverlayWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "views/options/HistoryWindow.h"
#include "views/shell/PelluxHistoryWindow.h"
#include "views/shell/PelluxModuleView.h"
#include "views/shell/ShellControlsShared.h"

// The history window refilling its two lists and its slot buttons with 50, 100 and 500 entries
// (the three history depths), and one stored entry at full depth, which drops the oldest and
// refills: it must stay well inside one 16.7 ms frame. The toolbar's layout hook at the
// component header's width. The family's window's own refill at 500 entries beside a plain fill
// of the same list box, apart and in turn. The bypass overlay's paint over a 720 x 340 page.
namespace {

// An instance whose state is one number.
class NumberInstance : public Util::HistoryDelegate {
public:
    uint32_t GetStateSize() override { return sizeof(value); }
    uint32_t GetStateSizeWithoutHostDefault() override { return sizeof(value); }
    uint32_t GetStateVersion() override { return 1; }
    void GetState(uint32_t size, uint8_t* buffer) override { std::memcpy(buffer, &value, size); }
    bool SetState(uint32_t size, const uint8_t* data, uint32_t) override
    {
        std::memcpy(&value, data, size);
        return true;
    }
    void GetStateWithoutHostDefault(uint32_t size, uint8_t* buffer) override { GetState(size, buffer); }
    void NotifyHistoryActivity() override {}
    int32_t value = 0;
};

struct Editor {
    Editor()
    {
        Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName);
        canvas->InstallDefaultFonts();
        host.reset(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Main", nullptr, nullptr));
    }
    std::shared_ptr<UI::Canvas> canvas = std::make_shared<UI::Canvas>("UI/Layouts");
    std::unique_ptr<UI::Native::HostWindow> host;
};

unsigned int DepthChoice(int64_t entries)
{
    return entries <= 50 ? 0 : entries <= 100 ? 1 : 2;
}

// A history window over an instance whose state is one number, with as many entries as asked for,
// at the depth that keeps them all.
template <class Window, class Adaptor>
struct HistoryOf {
    template <class Make>
    HistoryOf(int64_t entries, Make make)
        : depth(DepthChoice(entries)), adaptor(&depth.element), window(make(instance, adaptor))
    {
        for (int64_t i = 1; i < entries; ++i) {
            instance.value = static_cast<int32_t>(i);
            window->PushState(String("Width"));
        }
    }
    ~HistoryOf() { delete window; }

    NumberInstance instance;
    TestSupport::HistoryDepthElement depth;
    Adaptor adaptor;
    Window* window;
};

// The product's window.
struct History : HistoryOf<UI::PelluxHistoryWindow, UI::PelluxHistoryAdaptor> {
    History(Editor& editor, int64_t entries)
        : HistoryOf(entries, [&editor](NumberInstance& number, UI::PelluxHistoryAdaptor& depthAdaptor) {
              return new UI::PelluxHistoryWindow(editor.host->GetFrame(), &number, &depthAdaptor, nullptr,
                                                 {true, nullptr, 1u});
          })
    {
    }
};

void FillHistoryList(benchmark::State& state)
{
    Editor editor;
    History history(editor, state.range(0));
    for (auto _ : state) {
        history.window->FillHistoryList();
        history.window->UpdateSnapshotButtons();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FillHistoryList)->Arg(50)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

// The family's window refilling its list with 500 entries (the largest finite depth), beside a
// plain loop doing the same work on the same list box: the 500 rows are there already, so each
// row's text is compared with its entry's and kept, every row deselected, the current row
// selected and the list invalidated once.
struct BaseHistory : HistoryOf<UI::HistoryWindow, UI::HistoryAdaptorImpl> {
    explicit BaseHistory(Editor& editor)
        : HistoryOf(500, [&editor](NumberInstance& number, UI::HistoryAdaptorImpl& depthAdaptor) {
              auto* made = new UI::HistoryWindow(editor.host->GetFrame(), &number, &depthAdaptor);
              made->SetBounds(0, 0, 370, 460);
              made->GetController().SetHistoryDepth(depthAdaptor.GetHistoryDepth());
              made->RebuildList();
              return made;
          })
    {
    }
};

void BaseFillHistoryList(benchmark::State& state)
{
    Editor editor;
    BaseHistory history(editor);
    if (history.window->GetHistoryList()->GetItemCount() != 500)
        std::abort();
    for (auto _ : state)
        history.window->FillHistoryList();
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BaseFillHistoryList)->Unit(benchmark::kMicrosecond);

void FillPlainly(UI::HistoryWindow& window)
{
    UI::ListBox& list = *window.GetHistoryList();
    const auto& entries = window.GetController().GetEntries();
    for (uint32_t row = 0; row < entries.size(); ++row) {
        UI::ListBoxItem* item = list.GetItem(row);
        if (!(item->GetText() == entries[row].name))
            item->SetText(entries[row].name);
        item->SetSelected(false);
    }
    list.SelectItem(static_cast<uint32_t>(entries.size() - 1), false);
    list.InvalidateWhole();
}

void PlainListFill(benchmark::State& state)
{
    Editor editor;
    BaseHistory history(editor);
    for (auto _ : state)
        FillPlainly(*history.window);
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(PlainListFill)->Unit(benchmark::kMicrosecond);

// The two above in turn, 40 fills of each per iteration on windows of their own, so that both
// meet the same machine: apart, each on the machine of its own seconds, their ratio drifts with
// the load. "ratio" is the median of the pairs' ratios (the refill over the plain fill), the
// figure to quote, with the least and the largest; the time is the refill's.
void RefillAgainstPlainFill(benchmark::State& state)
{
    constexpr int kFills = 40;
    Editor editor;
    BaseHistory refilled(editor);
    BaseHistory plain(editor);
    if (refilled.window->GetHistoryList()->GetItemCount() != 500 ||
        plain.window->GetHistoryList()->GetItemCount() != 500)
        std::abort();
    refilled.window->FillHistoryList();
    FillPlainly(*plain.window);
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFills; ++i)
            FillPlainly(*plain.window);
        const auto middle = std::chrono::steady_clock::now();
        for (int i = 0; i < kFills; ++i)
            refilled.window->FillHistoryList();
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(seconds / kFills);
        ratios.push_back(seconds / std::chrono::duration<double>(middle - start).count());
    }
    BenchSupport::ReportPairedRatios(state, ratios, "ratio");
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(RefillAgainstPlainFill)->Unit(benchmark::kMicrosecond)->Iterations(201)->UseManualTime();

void PushStateAtFullDepth(benchmark::State& state)
{
    Editor editor;
    History history(editor, 500);
    for (auto _ : state)
        history.window->PushState(String("Width"));
}
BENCHMARK(PushStateAtFullDepth)->Unit(benchmark::kMicrosecond);

void ToolbarLayout(benchmark::State& state)
{
    Editor editor;
    auto* toolbar = new UI::ShellControlsShared(editor.host->GetFrame(), nullptr, String(""), nullptr);
    toolbar->LoadLayout(String("HeaderControls_Component"));
    toolbar->SetBounds(0, 0, 1090, 50);
    for (auto _ : state)
        toolbar->Layout();
    delete toolbar;
}
BENCHMARK(ToolbarLayout);

class Page : public UI::PelluxModuleView {
public:
    using UI::PelluxModuleView::PelluxModuleView;
    int32_t GetModuleType() const override { return 2; }
};

// The overlay window's own paint, as the frame's overlay pass calls it, over a page of the size
// of the editor's module area.
void BypassOverlayPaint(benchmark::State& state)
{
    Editor editor;
    UI::Native::HostWindowOptions options;
    options.popup = true;
    std::shared_ptr<UI::Native::HostWindow> host(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(editor.canvas.get(), "Page", nullptr, nullptr));
    auto window =
        Brisvel::Window::Create(Brisvel::Window::Rect{0.0f, 0.0f, 720.0f, 340.0f}, editor.canvas, host, options);
    auto page = std::make_shared<Page>(Brisvel::View::Rect{0.0f, 0.0f, 720.0f, 340.0f});
    page->Setup();
    window->SetRootView(page);
    host->RequestUpdate();
    Win::PumpMessages();
    auto* overlay = dynamic_cast<UI::OverlayWindow*>(page->GetOverlayPane()->GetChildren().at(0)->GetBackingWindow());
    if (overlay == nullptr || overlay->GetWidth() != 720 || overlay->GetHeight() != 340)
        std::abort();
    UI::OffscreenMemoryDrawContext dc{"Bench"};
    dc.Resize(UI::Size(720, 340), 1.0f);
    for (auto _ : state) {
        overlay->PaintOverlay(dc);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 720 * 340);
    window.reset();
    page.reset();
    host.reset();
    Win::PumpMessages();
}
BENCHMARK(BypassOverlayPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
