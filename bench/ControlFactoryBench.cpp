#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "bench/EditorBenchSupport.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/styled/EditorTypes.h"
#include "ui/styled/ProductControlFactories.h"
#include "ui/styled/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/core/Window.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/palette/PelluxPalette.h"
#include "ui/proper/CorvelControlTypes.h"

// What building an editor's windows costs per control: 500 controls made by their type names
// through a factory that the editor's registries filled, each with the properties a layout
// stores for it assigned and their listeners run, as a layout load does. The reference loads the
// same entries with the same properties as plain "Window"s, which takes the factory and the
// layout reader but none of the controls' own construction.
namespace {

constexpr int kControls = 500;

struct Kind {
    const char* type;
    const char* properties;
};

// The family's and the product's controls as dialogs and panels use them.
const Kind kKinds[] = {
    {"Label", "<Property Name=\"Text\" Type=\"String\" Value=\"Width\" />"},
    {"Check Box", "<Property Name=\"Label\" Type=\"String\" Value=\"Link\" />"},
    {"Combo Box", "<Property Name=\"Label Text\" Type=\"String\" Value=\"Mode\" />"},
    {"Push Button", "<Property Name=\"Caption Text\" Type=\"String\" Value=\"Reset\" />"},
    {"Slider (Horizontal)", "<Property Name=\"Label\" Type=\"String\" Value=\"Width\" />"},
    {"Corvel Scrub Text", "<Property Name=\"Units\" Type=\"String\" Value=\"Hz\" />"},
    {"Divider", ""},
    {"PelluxPushButon",
     "<Property Name=\"Caption Text\" Type=\"String\" Value=\"Apply\" />"
     "<Property Name=\"Button Edge Radius\" Type=\"UInt\" Value=\"12\" />"},
    {"PelluxCheckBox", "<Property Name=\"Label\" Type=\"String\" Value=\"Show Peak Hold\" />"},
    {"PelluxComboBox",
     "<Property Name=\"Corner Radius\" Type=\"UInt\" Value=\"0\" />"
     "<Property Name=\"Button Offset\" Type=\"Point\" Value=\"-10,2\" />"},
    {"PelluxComboButton", "<Property Name=\"Label Text\" Type=\"String\" Value=\"Scale\" />"},
};

std::string LayoutText(bool plain)
{
    std::string text = "<?xml version=\"1.0\" standalone=\"yes\" ?>\r\n<QxCanvasLayout-1>\r\n";
    for (int i = 0; i < kControls; ++i) {
        const Kind& kind = kKinds[i % std::size(kKinds)];
        text += "<NewChild Name=\"C" + std::to_string(i) + "\" Type=\"" + (plain ? "Window" : kind.type) + "\" X=\"" +
                std::to_string(i % 10 * 40) + "\" Y=\"" + std::to_string(i / 10 * 12) +
                "\" Width=\"38\" Height=\"20\">" + kind.properties + "</NewChild>\r\n";
    }
    return text + "</QxCanvasLayout-1>\r\n";
}

// An editor's canvas filled as the main window fills it, and the two layouts in a folder.
struct Editor : BenchSupport::HeadlessEditor {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "qx-control-factory-bench";

    Editor()
    {
        Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName);
        UI::RegisterEditorTypes();
        UI::InstallProductCreatorsIntoCanvas(&canvas);
        canvas.SetPalette(std::make_shared<UI::PelluxPalette>());
        canvas.InstallDefaultFonts();
        UI::RegisterCorvelControlTypes(canvas.GetWindowFactory());
        UI::RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
        UI::RegisterProductWindowTypes(canvas.GetWindowFactory());
        std::filesystem::create_directories(folder / "UI/Layout");
        std::ofstream(folder / "UI/Layout/Controls.layout", std::ios::binary) << LayoutText(false);
        std::ofstream(folder / "UI/Layout/Plain.layout", std::ios::binary) << LayoutText(true);
    }
    ~Editor()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void Load(benchmark::State& state, const char* path)
{
    Editor editor;
    const FilePath base(String(editor.folder.string()));
    for (auto _ : state) {
        state.PauseTiming();
        auto root = std::make_unique<UI::Window>(&editor.frame, nullptr, "Root");
        root->SetBounds(0, 0, 400, 600);
        // Each pass is an editor's opening, which what the layouts make is counted over.
        editor.canvas.ResetLayoutBudget();
        state.ResumeTiming();
        if (!UI::LoadCanvasLayout(base, path, &editor.frame, root->GetDesignInterface()) ||
            root->GetChildren().size() < static_cast<std::size_t>(kControls)) {
            state.SkipWithError("the layout made too few windows");
            return;
        }
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kControls);
    state.counters["per control"] =
        benchmark::Counter(kControls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CreateControlsByTypeName(benchmark::State& state)
{
    Load(state, "UI/Layout/Controls.layout");
}
BENCHMARK(BM_CreateControlsByTypeName)->Unit(benchmark::kMillisecond);

void BM_PlainWindowsReference(benchmark::State& state)
{
    Load(state, "UI/Layout/Plain.layout");
}
BENCHMARK(BM_PlainWindowsReference)->Unit(benchmark::kMillisecond);

}  // namespace
