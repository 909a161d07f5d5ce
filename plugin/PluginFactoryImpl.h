#pragma once

#include "context/PelluxContextBase.h"
#include "dsp/chain/PelluxTransformConfig.h"
#include "plugin/PluginDefinitionImpl.h"
#include "plugin/PluginFactory.h"

// This product's factory. One per process, built on first use and kept until the library is
// unloaded; read-only afterwards, so any thread may use it without a lock.
class PluginFactoryImpl final : public PluginFactory {
public:
    // Archive members with the product's host-automatable parameters, in the order the transform
    // reads them.
    static constexpr const char* kGlobalParamList = "DSP/AutomatableParamList_Global.txt";
    static constexpr const char* kImagerParamList = "DSP/AutomatableParamList_Imager_Free.txt";
    static constexpr uint32_t kDelayWindowMs = 400;

    // [any-thread] The process-wide factory. The first call builds it (definition, an empty
    // translator, the opened archive) exactly once however many threads make it at the same
    // time; a failed build leaves it absent, so the next call tries again. Never deleted by
    // callers.
    static PluginFactoryImpl* GetInstance();

    const PluginDefinition& GetDefinition() const override { return definition_; }

    // [ui-thread] The product transform for the instance, prepared for its current format.
    DSP::TransformBase* CreateTransform(Plugin& plugin) override;

    // [ui-thread] The product's context: its editor size and limits are the definition's.
    Context::ContextBase* CreateContext(std::shared_ptr<UI::CanvasUICodeToken> token) override;
    // [ui-thread] Runs the editor core's, the flex views' and the meters' registrations (the only
    // place the product runs them), then the canvas's focus indicators, scroll bars and combo-box
    // lists become the product's, and its window factory knows the family's, the layout widgets',
    // the product's and the module controls' type names.
    void PrepareCanvas(UI::Canvas* canvas) override;
    // [ui-thread] The product's main window (UI::MainWindow), on a canvas prepared as PrepareCanvas
    // prepares it; the control types are the main window's own registration.
    UI::MainPluginWindow* CreateMainWindow(UI::Canvas& canvas, Win::HWND parent, std::pair<int32_t, int32_t> position,
                                           Plugin& plugin,
                                           const std::shared_ptr<UI::MainPluginWindowNativeState>& state) override;

    // [any-thread] What the product's context is made with, read from the definition each time:
    // the full edition, an empty instance name, the help manager's own location.
    static Context::PelluxContextBase::Settings ContextSettings(const PluginDefinition& definition);

    // [any-thread] The set-up of the product transform: a 400 ms delay window and the two
    // automatable-parameter lists, global first.
    static DSP::PelluxTransformConfig TransformConfig();

    // Public for the singleton's shared pointer only; everyone else uses GetInstance().
    PluginFactoryImpl() = default;

private:
    // [ui-thread] PrepareCanvas without the main window's control types.
    static void PrepareEditorCore(UI::Canvas* canvas);

    PluginDefinitionImpl definition_;
};
