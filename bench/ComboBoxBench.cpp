#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ComboBoxPopup.h"
#include "ui/core/FontDescription.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"

// A combo box of 200 items in a headless editor window: opening its list (size, placement on the
// monitor, the scroll view's layout; the list's native window exists after the first opening and
// is only moved), and one paint pass of the open list's frame, which shows 150 of its 4000 pixels
// and draws the names in font 0.
namespace {

constexpr int kItems = 200;

struct Editor {
    UI::Canvas canvas{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindow> host;
    UI::ComboBox* box = nullptr;

    Editor()
    {
        canvas.SetFocusIndicatorFactory(nullptr);
        canvas.CreateFont(0, UI::FontDescription("Arial", 13.0f));
        Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
        host.reset(UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Editor", nullptr, nullptr));
        UI::Native::HostWindowOptions options;
        options.popup = true;
        host->OpenAt(nullptr, nullptr, "Editor", UI::Rect(0, 399, 0, 299), true, options, false);
        box = new UI::ComboBox(host->GetFrame(), nullptr, "Mode");
        box->SetPosition(40, 40);
        std::vector<String> names;
        for (int i = 0; i < kItems; ++i)
            names.push_back(String("Preset number %1").Arg(i + 1));
        box->SetItemNames(names);
        box->SetSelection(100u);
    }
    ~Editor()
    {
        host.reset();
        Win::PumpMessages();
    }
};

void BM_ComboBoxOpenPopup(benchmark::State& state)
{
    Editor editor;
    editor.box->OpenPopup(UI::Point(5, 5), false);
    for (auto _ : state) {
        editor.box->OpenPopup(UI::Point(5, 5), false);
        benchmark::DoNotOptimize(editor.box->GetPopupHostWindow()->GetWindowRect());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ComboBoxOpenPopup)->Unit(benchmark::kMicrosecond);

void BM_ComboBoxPopupPaint(benchmark::State& state)
{
    Editor editor;
    editor.box->OpenPopup(UI::Point(5, 5), false);
    UI::ComboBoxPopup& popup = *editor.box->GetPopup();
    UI::Frame& frame = *editor.box->GetPopupHostWindow()->GetFrame();
    frame.Paint(true);
    for (auto _ : state) {
        popup.Invalidate();
        frame.Paint(true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ComboBoxPopupPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
