#include "views/shell/PelluxModuleView.h"

#include <string>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "dsp/spectrum/SpectrumSettings.h"
#include "flex/Color.h"
#include "flex/Flex.h"
#include "flex/FlexEnums.h"
#include "flex/HasPropertiesBase.h"
#include "flex/Pane.h"
#include "flex/UIControlProperties.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/FreqScale.h"
#include "ui/core/FrameOverlays.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/OverlayWindow.h"
#include "ui/graphics/DrawContext.h"
#include "views/options/HistoryWindow.h"
#include "views/shell/EmbeddedView.h"

namespace UI {
namespace {

using Brisvel::Color;
namespace Spectrum = DSP::SmoothSpectrumCalculatorConstants;

constexpr Brisvel::View::Rect kPlaceholder{0.0f, 0.0f, 100.0f, 100.0f};
constexpr Color kPaneBorder = Color::FromRgb(42, 49, 56);
constexpr Color kPaneBackground = Color::FromRgb(19, 22, 26);
constexpr Color kFillOn{86.0f / 255.0f, 96.0f / 255.0f, 104.0f / 255.0f, 0.2f};
constexpr Color kFillOff{0.0f, 0.0f, 0.0f, 0.0f};

// Paints the page's bypass layer: one flat fill of the window's colour, no children.
class BypassOverlayWindow : public OverlayWindow {
public:
    using OverlayWindow::OverlayWindow;

    void PaintOverlay(DrawContext& dc) override
    {
        const Rect rect(0, GetWidth() - 1, 0, GetHeight() - 1);
        dc.FillRect(rect, DrawContext::kFill, GetColor() & 0x00FFFFFFu, GetEffectiveAlpha());
    }
};

std::shared_ptr<Brisvel::Pane> MakePane()
{
    auto pane = std::make_shared<Brisvel::Pane>(kPlaceholder);
    pane->Setup();
    pane->SetProperty(Brisvel::PaneProperties::BorderColor::kName, std::optional<Color>(kPaneBorder));
    pane->SetProperty(Brisvel::PaneProperties::BackgroundColor::kName, std::optional<Color>(kPaneBackground));
    return pane;
}

// Writes only an existing property of the same type, so a view that lacks it is left alone.
template <typename T>
void WriteProperty(const std::weak_ptr<Brisvel::View>& weak, const char* name, T value)
{
    const std::shared_ptr<Brisvel::View> view = weak.lock();
    auto* holder = dynamic_cast<Brisvel::HasPropertiesBase*>(view.get());
    if (holder == nullptr || !holder->GetPropertyHolder().GetTypedProperty<T>(String(name)))
        return;
    holder->GetPropertyHolder().SetTypedProperty(String(name), std::move(value));
}

int FreqScaleTypeOf(unsigned int setting)
{
    static constexpr int kTypes[] = {1, 3, 4, 5};
    return setting < std::size(kTypes) ? kTypes[setting] : 0;
}

}  // namespace

PelluxModuleView::PelluxModuleView(const Rect& frame) : Brisvel::View(frame)
{
    tracker_ = std::make_shared<Trackable>();
    headerPane_ = MakePane();
    contentPane_ = MakePane();
    overlayPane_ = std::make_shared<Brisvel::Pane>(kPlaceholder);
    overlayPane_->Setup();
    // The panes are placed by ApplyChildLayouts, not by the flex engine.
    SetFlexEnabled(false);
    Brisvel::Flex& header = headerPane_->GetFlex();
    header.SetAlignItems(Brisvel::FlexAlignment::Center);
    header.SetJustifyContent(Brisvel::JustifyContent::Center);
    header.SetFlexDirection(Brisvel::FlexDirection::Row);
    if (Window* window = overlayPane_->GetBackingWindow())
        window->Hide();
}

PelluxModuleView::~PelluxModuleView() = default;

void PelluxModuleView::Setup()
{
    // Children go in once a shared pointer owns the page; the overlay pane last, on top.
    if (!headerPane_->GetParent().expired())
        return;
    InsertChild(headerPane_);
    InsertChild(contentPane_);
    InsertChild(overlayPane_);
}

void PelluxModuleView::ApplyChildLayouts()
{
    const float width = GetFrame().width;
    const float height = GetFrame().height;
    headerPane_->ModifyFrame([&](Rect& r) { r = Rect{0.0f, 0.0f, width, kHeaderHeight}; });
    contentPane_->ModifyFrame([&](Rect& r) { r = Rect{0.0f, kHeaderHeight, width, height - kHeaderHeight}; });
    overlayPane_->ModifyFrame([&](Rect& r) { r = Rect{0.0f, 0.0f, width, height}; });
}

void PelluxModuleView::ShowOverlay(bool shown)
{
    if (Window* window = overlayPane_->GetBackingWindow())
        window->SetVisible(shown);
}

void PelluxModuleView::BindBypassOverlay(Controller::KeyValueCoding* module, Controller::KeyValueCoding* global)
{
    auto* bypass = Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(module, String("Bypass"));
    auto* globalBypass =
        Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(global, String("Global Bypass"));
    if (bypass == nullptr || globalBypass == nullptr)
        return;
    // The user's "Dim controls when bypassed"; without the setting the page dims as it always has.
    auto* dimming = Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(global, String(kDimmingSetting));
    auto follow = [this, bypass, globalBypass, dimming] {
        ShowOverlay((bypass->GetValue() || globalBypass->GetValue()) && (dimming == nullptr || dimming->GetValue()));
    };
    follow();
    for (Controller::BoolParam* param : {bypass, globalBypass, dimming})
        if (param != nullptr)
            param->GetSignal().Connect(*tracker_, [follow](bool&) { follow(); });
}

void PelluxModuleView::OnViewAttached()
{
    Window* backing = GetBackingWindow();
    Frame* frame = backing != nullptr ? backing->GetFrame() : nullptr;
    canvas_ = frame != nullptr ? FrameSurface::Of(frame)->GetCanvas() : nullptr;
    if (canvas_ != nullptr) {
        if (const std::shared_ptr<Brisvel::View> spectrum = spectrumView_.lock())
            BindSpectrumSettings(spectrum, canvas_, preSpectrum_, tracker_);
        if (overlayPane_->GetChildren().empty())
            CreateBypassOverlay();
        ConnectHistoryHooks();
    }
    historyHooksDone_ = true;
}

void PelluxModuleView::CreateBypassOverlay()
{
    Frame* holding = Quendle::GetHoldingFrame(*canvas_);
    auto* window = new BypassOverlayWindow(holding, nullptr, String(""));
    window->SetColorProperty(kOverlayColor);
    window->SetAlpha(204);
    window->SetOverlayZOrder(kOverlayOrder);
    if (FrameOverlays* overlays = FrameOverlays::Of(window->GetFrame()))
        overlays->SetOverlayZOrder(kOverlayOrder, window);
    std::shared_ptr<Quendle::View<BypassOverlayWindow>> view;
    try {
        view = std::make_shared<Quendle::View<BypassOverlayWindow>>(window, kPlaceholder);
    } catch (...) {
        delete window;
        throw;
    }
    view->Setup();
    Brisvel::Flex& flex = view->GetFlex();
    flex.SetPositionType(Brisvel::FlexPosition::Absolute);
    flex.SetPosition(Brisvel::FlexEdge::All, 0.0f);
    overlayPane_->InsertChild(view);
}

void PelluxModuleView::SetHistoryRecorder(HistoryWindow* recorder)
{
    historyRecorder_ = WindowRef(recorder);
}

HistoryWindow* PelluxModuleView::GetHistoryRecorder() const
{
    return static_cast<HistoryWindow*>(historyRecorder_.Get());
}

void PelluxModuleView::ConnectHistoryHooks()
{
    HistoryWindow* recorder = GetHistoryRecorder();
    if (recorder == nullptr)
        return;
    if (!historyHooksDone_) {
        // Tracked by the recorder: the connections end with it.
        ApplyToWindowTree(GetBackingWindow(), [recorder](Window* window) {
            window->GetUndoTextSignal().Connect(*recorder, [recorder](String& text) { recorder->PushState(text); });
            return Window::TraversalControl::Descend;
        });
        windowHooksConnected_ = true;
    }
    // The controls' callbacks live as long as the controls, which may outlive the recorder (the
    // editor lets its tool windows go before its views): each asks for the recorder again.
    // Installing replaces the callback, so a later attach adds nothing.
    const WindowRef held = historyRecorder_;
    VisitHierarchy(shared_from_this(), [held](const std::shared_ptr<Brisvel::View>& view) {
        if (auto* control = dynamic_cast<Brisvel::HasUIControlPropertiesBase*>(view.get()))
            control->SetInteractionFinishedWithDesc([held](std::string text) {
                if (auto* living = static_cast<HistoryWindow*>(held.Get()))
                    living->PushState(String(text.c_str()));
            });
    });
}

void PelluxModuleView::BindSpectrumSettings(const std::shared_ptr<Brisvel::View>& view, Canvas* canvas, bool pre,
                                            const std::shared_ptr<Trackable>& tracker)
{
    if (!view || canvas == nullptr || !tracker)
        return;
    auto enumParam = [canvas](const char* name) {
        return Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(
            canvas, String("dsp.%1.%2").Arg("Spectrum").Arg(name));
    };
    auto boolParam = [canvas](const char* name) {
        return Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(
            canvas, String("dsp.%1.%2").Arg("Spectrum").Arg(name));
    };
    Controller::EnumParam* type = enumParam("Spectrum Type");
    Controller::EnumParam* average = enumParam("Spectrum Average Window Size");
    Controller::EnumParam* holdTime = enumParam("Spectrum Peak Hold Time");
    Controller::EnumParam* window = enumParam("Spectrum Window Type");
    Controller::EnumParam* size = enumParam("Spectrum Window Size");
    auto* scale =
        Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(canvas, String("Global UI.FreqScaleType"));
    Controller::BoolParam* showHold = boolParam("Spectrum Show Peak Hold");
    Controller::BoolParam* fill = boolParam("Spectrum Fill");
    if (type == nullptr || average == nullptr || holdTime == nullptr || window == nullptr || size == nullptr ||
        scale == nullptr || showHold == nullptr || fill == nullptr)
        return;

    const std::weak_ptr<Brisvel::View> weak = view;
    auto bindEnum = [&tracker](Controller::EnumParam* param, auto adaptor) {
        param->GetSignal().Connect(*tracker, [adaptor](unsigned int& value) { adaptor(value); });
        adaptor(param->GetValue());
    };
    auto bindBool = [&tracker](Controller::BoolParam* param, auto adaptor) {
        param->GetSignal().Connect(*tracker, [adaptor](bool& value) { adaptor(value); });
        adaptor(param->GetValue());
    };
    bindEnum(type, [weak](unsigned int value) {
        if (weak.expired())
            return;
        WriteProperty(weak, "Spectrum Type", Spectrum::SpectrumTypeFromIntegral(value));
    });
    bindEnum(window, [weak](unsigned int value) {
        if (weak.expired())
            return;
        WriteProperty(weak, "FFT Window Type", Spectrum::FFTWindowFromIntegral(value));
    });
    bindBool(fill, [weak, pre](bool on) {
        WriteProperty(weak, pre ? "Pre Spectrum Fill" : "Post Spectrum Fill", on ? kFillOn : kFillOff);
    });
    bindEnum(average, [weak](unsigned int value) {
        if (weak.expired())
            return;
        WriteProperty(weak, "Average Time", Spectrum::AverageWindowSizeFromIntegral(value));
    });
    bindBool(showHold, [weak, pre](bool on) {
        WriteProperty(weak, pre ? "Show Pre Spectrum Peak Hold" : "Show Post Spectrum Peak Hold", on);
    });
    bindEnum(holdTime, [weak](unsigned int value) {
        // An index beyond the table names no time: the view keeps the one it has.
        if (value >= std::size(kPeakHoldTimes))
            return;
        WriteProperty(weak, "Peak Hold Time", kPeakHoldTimes[value]);
    });
    bindEnum(size, [weak](unsigned int value) {
        if (weak.expired())
            return;
        WriteProperty(weak, "FFT Size", Spectrum::FFTSizeFromIntegral(value));
    });
    bindEnum(scale, [weak](unsigned int value) {
        const std::shared_ptr<Brisvel::View> locked = weak.lock();
        auto* axis = dynamic_cast<HasFrequencyAxis*>(locked.get());
        FreqScale* freqScale = axis != nullptr ? axis->GetFrequencyAxis() : nullptr;
        if (freqScale != nullptr && freqScale->GetScaleType() != FreqScaleTypeOf(value))
            freqScale->SetScaleType(FreqScaleTypeOf(value));
    });
}

}  // namespace UI
