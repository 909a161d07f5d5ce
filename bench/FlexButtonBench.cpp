/*
 * Builds, styles, lays out and paints a full set of buttons in each timed iteration, with the host
 * window and style sheet made once beforehand. The property types are registered first, the sheet
 * is parsed against them, and each button then takes the sheet and its class name before joining
 * the root view. The root is attached to the host's frame for layout and painting, and detached
 * again with the clock stopped.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <yoga/Yoga.h>
#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"
#include "flex/Button.h"
#include "flex/Flex.h"
#include "flex/FlexEnums.h"
#include "flex/PropertyTypeRegistry.h"
#include "flex/View.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/CanvasPropertyTypes.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/Window.h"
#include "ui/graphics/DrawContext.h"
#include "ui/platform/HostWindowWindows.h"

// A hundred flex buttons made, given a style sheet class that sets every button property with a
// text form ("Border Width", "Text Image Spacing", "Padding", "Justify"), put in a wrapping row
// of a headless host's frame, laid out and painted once. The time is per button; no peer gives a
// fair ratio.
namespace {

using Rect = Brisvel::View::Rect;

constexpr int kButtons = 100;

std::shared_ptr<Util::StyleSheet> ButtonSheet(Util::PropertySerializer& serializer)
{
    // The JSON names its types, "Enum: JustifyContent" among them, and is read through this
    // serializer, so the registrations come first.
    UI::AddCanvasTypes(serializer);
    Brisvel::RegisterFlexTypes();
    Brisvel::RegisterPropertyTypesWithCanvas(serializer);
    auto sheet = std::make_shared<Util::StyleSheet>();
    sheet->AddPropertiesFromJSONString(R"({ "Classes": [
        { "ClassName": "tool", "Properties": [
            { "PropertyName": "Border Width", "PropertyType": "Float", "Value": "1" },
            { "PropertyName": "Text Image Spacing", "PropertyType": "Float", "Value": "4" },
            { "PropertyName": "Padding", "PropertyType": "Float", "Value": "6" },
            { "PropertyName": "Justify", "PropertyType": "Enum: JustifyContent", "Value": "FlexStart" } ] } ] })",
                                       &serializer);
    return sheet;
}

void BM_Build100StyledButtonsLayoutAndPaint(benchmark::State& state)
{
    Win::SetMonitors({{Win::RECT{0, 0, 4000, 3000}, Win::RECT{0, 0, 4000, 3000}}});
    Util::PropertySerializer serializer;
    const std::shared_ptr<Util::StyleSheet> sheet = ButtonSheet(serializer);
    UI::Canvas canvas{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindow> host(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Main", nullptr, nullptr));
    UI::Native::HostWindowOptions options;
    options.popup = true;
    host->GetFrame()->SetBackground(0xFF101418u, true);
    host->GetFrame()->SetPaintEnabled(true);
    // Rect edges are inclusive and run left, right, top, bottom: 0 to 999 and 0 to 399 make 1000 x
    // 400, the size of the root view below.
    host->OpenAt(nullptr, nullptr, "Bench", UI::Rect(0, 999, 0, 399), true, options, false);

    for (auto _ : state) {
        auto root = std::make_shared<Brisvel::View>(Rect{0.0f, 0.0f, 1000.0f, 400.0f});
        root->Setup();
        root->GetFlex().SetFlexDirection(Brisvel::FlexDirection::Row);
        // Eleven buttons of 90 fit across 1000, so without wrapping the hundred would run off the
        // frame; wrapped, they take ten rows of 30, which is 300 of the 400 available.
        YGNodeStyleSetFlexWrap(root->GetYogaNode(), YGWrapWrap);
        std::vector<std::shared_ptr<Brisvel::Button>> buttons;
        buttons.reserve(kButtons);
        for (int i = 0; i < kButtons; ++i) {
            auto button = Brisvel::Button::Create(Rect{});
            Util::PropertyHolder& holder = button->GetPropertyHolder();
            holder.SetStyleSheet(sheet);
            holder.SetClassList(Util::PropertyHolder::kClassPropertyName, String("tool"));
            button->SetProperty("Text", std::optional<String>(String("Mono")));
            button->GetFlex().SetWidth(90.0f);
            button->GetFlex().SetHeight(30.0f);
            root->InsertChild(button);
            buttons.push_back(std::move(button));
        }
        UI::Window::SetParent(root->GetBackingWindow(), nullptr, host->GetFrame());
        root->Layout();
        UI::Frame& frame = *host->GetFrame();
        frame.InvalidateRect(nullptr, root->GetBackingWindow()->GetFrameRect(), false);
        frame.Paint(true);
        benchmark::DoNotOptimize(frame.GetDrawContext()->GetDIBSection()->pixels[0]);
        state.PauseTiming();
        // Guards the measurement: 6 is the sheet's Padding value, so any other number means that
        // unstyled buttons were being timed. The check runs with the clock stopped, as does the
        // teardown.
        if (YGNodeStyleGetPadding(buttons.front()->GetPrimitive()->GetYogaNode(), YGEdgeAll).value != 6.0f)
            state.SkipWithError("the style sheet's padding did not reach the primitive");
        // The root leaves the frame before its views are released, so the frame does not keep a
        // child that is about to go.
        UI::Window::SetParent(root->GetBackingWindow(), nullptr, nullptr);
        buttons.clear();
        root.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kButtons);
    // The window goes before the pump runs, so that messages its destruction leaves behind can be
    // handled here.
    host.reset();
    Win::PumpMessages();
}
BENCHMARK(BM_Build100StyledButtonsLayoutAndPaint)->Unit(benchmark::kMillisecond);

}  // namespace
