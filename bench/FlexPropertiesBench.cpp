#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/CountedAllocations.h"
#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"
#include "flex/Flex.h"
#include "flex/FlexContainerProperties.h"
#include "flex/FlexItemProperties.h"
#include "flex/FlexItemView.h"
#include "flex/FlexView.h"
#include "flex/HasPropertiesBase.h"
#include "flex/LayoutContainer.h"
#include "flex/Pane.h"
#include "flex/PropertyTypeRegistry.h"
#include "flex/View.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/CanvasPropertyTypes.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/graphics/MemoryDrawContext.h"

// The flex property system's two costs: building views with all their properties, and one style
// write through a property.
//
// BM_Build100FlexViews: 100 flex views (19 item and 6 container properties each), as the product
// makes them: each with its own holder, so registration finds no style sheet yet.
// BM_Register100StyledViews: the same 25 properties registered into 100 holders that have a
// style sheet and three style classes, so that every property is looked up class by class (the
// sheet defines "flex-grow" and "justify-content"); this is the registration of a view that
// borrows a styled classic window's holder.
// BM_PropertyPathWrite: Flex::SetWidth on a flex item: the property write, its change signal,
// the handler and the Yoga style write; BM_DirectWrite is the same setter on a plain view.
// BM_Build100StyledPanes: 100 panes (31 properties each) made as the product makes them, then
// given the sheet and their classes, which looks every property up class by class and applies the
// sheet's pane and flex values through their handlers. BM_Register100StyledPanes: the same 31
// properties registered into 100 holders that have the sheet and the classes already.
// BM_PanePropertyWrite: "BorderWidth" written on a pane in a frame: the property write, its change
// signal and the repaint handler's invalidation of the backing window.
namespace {

using Brisvel::View;
using Rect = View::Rect;

constexpr int kViews = 100;

void Report(benchmark::State& state, uint64_t before, int perIteration)
{
    state.SetItemsProcessed(state.iterations() * perIteration);
    state.counters["allocs/view"] = static_cast<double>(allocations.load() - before) /
                                    std::max<double>(1.0, static_cast<double>(state.iterations() * perIteration));
}

void BM_Build100FlexViews(benchmark::State& state)
{
    std::vector<std::shared_ptr<Brisvel::FlexView>> views;
    views.reserve(kViews);
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        {
            Counting scope;
            for (int i = 0; i < kViews; ++i) {
                views.push_back(std::make_shared<Brisvel::FlexView>(Rect{}));
                views.back()->Setup();
            }
        }
        state.PauseTiming();
        views.clear();
        state.ResumeTiming();
    }
    Report(state, before, kViews);
}
BENCHMARK(BM_Build100FlexViews)->Unit(benchmark::kMicrosecond);

// Registration alone: every view gets a holder of its own with the sheet and the classes set
// beforehand (outside the timing), then the views are made over them. The named property must
// end up with the sheet's value.
template <typename V>
void RegisterStyled(benchmark::State& state, const std::shared_ptr<Util::StyleSheet>& sheet, const char* classes,
                    const char* checkedName, float checkedValue)
{
    std::vector<std::unique_ptr<Util::PropertyHolder>> holders;
    std::vector<std::shared_ptr<V>> views;
    views.reserve(kViews);
    uint64_t counted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        views.clear();
        holders.clear();
        for (int i = 0; i < kViews; ++i) {
            holders.push_back(std::make_unique<Util::PropertyHolder>());
            holders.back()->SetStyleSheet(sheet);
            holders.back()->SetClassList(Util::PropertyHolder::kClassPropertyName, String(classes));
        }
        const uint64_t before = allocations.load();
        state.ResumeTiming();
        {
            Counting scope;
            for (int i = 0; i < kViews; ++i)
                views.push_back(std::make_shared<V>(holders[static_cast<std::size_t>(i)].get()));
        }
        counted += allocations.load() - before;
    }
    if (views.back()->GetPropertyHolder().GetFloatProperty(checkedName) != checkedValue)
        state.SkipWithError("the style sheet's value did not reach the property");
    state.SetItemsProcessed(state.iterations() * kViews);
    state.counters["allocs/view"] =
        static_cast<double>(counted) / std::max<double>(1.0, static_cast<double>(state.iterations() * kViews));
    views.clear();
    holders.clear();
}

// A view with both flex levels over a borrowed holder, registered the way FlexView registers.
class StyledFlexView : public View,
                       public Brisvel::HasPropertiesBase,
                       public Brisvel::HasFlexItemProperties<StyledFlexView>,
                       public Brisvel::HasFlexContainerProperties<StyledFlexView> {
public:
    explicit StyledFlexView(Util::PropertyHolder* holder) : View(Rect{}), HasPropertiesBase(holder)
    {
        RegisterDefinitions<Brisvel::HasFlexItemProperties<StyledFlexView>>(
            static_cast<Brisvel::HasFlexItemProperties<StyledFlexView>&>(*this));
        RegisterDefinitions<Brisvel::HasFlexContainerProperties<StyledFlexView>>(
            static_cast<Brisvel::HasFlexContainerProperties<StyledFlexView>&>(*this));
    }
};

void BM_Register100StyledViews(benchmark::State& state)
{
    Util::PropertySerializer serializer;
    UI::AddCanvasTypes(serializer);
    Brisvel::RegisterFlexTypes();
    Brisvel::RegisterPropertyTypesWithCanvas(serializer);
    auto sheet = std::make_shared<Util::StyleSheet>();
    sheet->AddPropertiesFromJSONString(R"({ "Classes": [
        { "ClassName": "panel", "Properties": [
            { "PropertyName": "flex-grow", "PropertyType": "Float", "Value": "1" } ] },
        { "ClassName": "row", "Properties": [
            { "PropertyName": "justify-content", "PropertyType": "Enum: JustifyContent", "Value": "Center" } ] },
        { "ClassName": "plain", "Properties": [
            { "PropertyName": "Other", "PropertyType": "Float", "Value": "2" } ] } ] })",
                                       &serializer);
    RegisterStyled<StyledFlexView>(state, sheet, "panel row plain", "flex-grow", 1.0f);
}
BENCHMARK(BM_Register100StyledViews)->Unit(benchmark::kMicrosecond);

// Every write flips between two widths, so each has a property change and a Yoga change to make.
template <typename V>
void WriteWidth(benchmark::State& state)
{
    auto root = std::make_shared<View>(Rect{0, 0, 400, 100});
    root->Setup();
    auto view = std::make_shared<V>(Rect{});
    view->Setup();
    root->InsertChild(view);
    root->Layout();
    bool flip = false;
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        Counting scope;
        flip = !flip;
        view->GetFlex().SetWidth(flip ? 120.0f : 100.0f);
    }
    Report(state, before, 1);
}

void BM_PropertyPathWrite(benchmark::State& state)
{
    WriteWidth<Brisvel::FlexItemView>(state);
}
BENCHMARK(BM_PropertyPathWrite);

void BM_DirectWrite(benchmark::State& state)
{
    WriteWidth<View>(state);
}
BENCHMARK(BM_DirectWrite);

// Classes that set pane and flex properties (the ones with a text form), and one that sets none.
std::shared_ptr<Util::StyleSheet> PaneSheet(Util::PropertySerializer& serializer)
{
    UI::AddCanvasTypes(serializer);
    Brisvel::RegisterFlexTypes();
    Brisvel::RegisterPropertyTypesWithCanvas(serializer);
    auto sheet = std::make_shared<Util::StyleSheet>();
    sheet->AddPropertiesFromJSONString(R"({ "Classes": [
        { "ClassName": "panel", "Properties": [
            { "PropertyName": "BorderWidth", "PropertyType": "Float", "Value": "2" },
            { "PropertyName": "flex-grow", "PropertyType": "Float", "Value": "1" } ] },
        { "ClassName": "row", "Properties": [
            { "PropertyName": "justify-content", "PropertyType": "Enum: JustifyContent", "Value": "Center" },
            { "PropertyName": "FlexEnabled", "PropertyType": "Bool", "Value": "true" } ] },
        { "ClassName": "plain", "Properties": [
            { "PropertyName": "Other", "PropertyType": "Float", "Value": "2" } ] } ] })",
                                       &serializer);
    return sheet;
}

constexpr const char* kPaneClasses = "panel row plain";

void BM_Build100StyledPanes(benchmark::State& state)
{
    Util::PropertySerializer serializer;
    const std::shared_ptr<Util::StyleSheet> sheet = PaneSheet(serializer);
    std::vector<std::shared_ptr<Brisvel::Pane>> panes;
    panes.reserve(kViews);
    uint64_t counted = 0;
    for (auto _ : state) {
        const uint64_t before = allocations.load();
        {
            Counting scope;
            for (int i = 0; i < kViews; ++i) {
                panes.push_back(std::make_shared<Brisvel::Pane>(Rect{}));
                panes.back()->Setup();
                Util::PropertyHolder& holder = panes.back()->GetPropertyHolder();
                holder.SetStyleSheet(sheet);
                holder.SetClassList(Util::PropertyHolder::kClassPropertyName, String(kPaneClasses));
            }
        }
        counted += allocations.load() - before;
        state.PauseTiming();
        panes.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kViews);
    state.counters["allocs/view"] =
        static_cast<double>(counted) / std::max<double>(1.0, static_cast<double>(state.iterations() * kViews));
}
BENCHMARK(BM_Build100StyledPanes)->Unit(benchmark::kMicrosecond);

// A pane's four property levels over a borrowed holder, registered the way Pane registers them:
// the two flex levels, then the container's switch and the pane's own.
class StyledPane : public StyledFlexView,
                   public Brisvel::HasProperties<StyledPane, Brisvel::LayoutContainerProperties::List>,
                   public Brisvel::HasProperties<StyledPane, Brisvel::PaneProperties::List> {
public:
    explicit StyledPane(Util::PropertyHolder* holder) : StyledFlexView(holder)
    {
        RegisterDefinitions<Brisvel::HasProperties<StyledPane, Brisvel::LayoutContainerProperties::List>>(*this);
        RegisterDefinitions<Brisvel::HasProperties<StyledPane, Brisvel::PaneProperties::List>>(*this);
    }
    void ApplyProperty(const Brisvel::LayoutContainerProperties::FlexEnabled&) {}
    template <typename Tag>
    requires std::is_base_of_v<Brisvel::PropertyDefinition<Tag, typename Tag::Type>, Tag>
    void ApplyProperty(const Tag&) { Brisvel::RepaintViewHandler (*this)(); }
};

void BM_Register100StyledPanes(benchmark::State& state)
{
    Util::PropertySerializer serializer;
    const std::shared_ptr<Util::StyleSheet> sheet = PaneSheet(serializer);
    RegisterStyled<StyledPane>(state, sheet, kPaneClasses, "BorderWidth", 2.0f);
}
BENCHMARK(BM_Register100StyledPanes)->Unit(benchmark::kMicrosecond);

void BM_PanePropertyWrite(benchmark::State& state)
{
    UI::Canvas canvas{"UI/Layouts"};
    UI::OffscreenMemoryDrawContext dc{"Pane bench context"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 399, 0, 99)};
    frame.AttachHost(&dc, &dc);
    auto root = std::make_shared<View>(Rect{0, 0, 400, 100});
    root->Setup();
    auto pane = std::make_shared<Brisvel::Pane>(Rect{10, 10, 100, 50});
    pane->Setup();
    root->InsertChild(pane);
    UI::Window::SetParent(root->GetBackingWindow(), nullptr, &frame);
    root->Layout();
    bool flip = false;
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        Counting scope;
        flip = !flip;
        pane->SetProperty("BorderWidth", flip ? 3.0f : 2.0f);
    }
    Report(state, before, 1);
    if (frame.GetDirtyRects().empty())
        state.SkipWithError("the write did not repaint the pane");
    UI::Window::SetParent(root->GetBackingWindow(), nullptr, nullptr);
}
BENCHMARK(BM_PanePropertyWrite);

}  // namespace
