#include "plugin/PluginFactoryImpl.h"

#include <memory>
#include <utility>

#include "QxBase/Language/Translator.h"
#include "QxBase/Util/ResourceArchive.h"
#include "flex/PropertyTypeRegistry.h"
#include "plugin/Plugin.h"
#include "plugin/PluginModule.h"
#include "plugin/Transform.h"
#include "ui/canvas/Canvas.h"
#include "ui/styled/EditorTypes.h"
#include "ui/styled/ProductControlFactories.h"
#include "views/main/ComponentMainWindow.h"
#include "views/main/MainWindow.h"
#include "views/meters/ThresholdMeter.h"

PluginFactoryImpl* PluginFactoryImpl::GetInstance()
{
    // A static that is initialised once even under concurrent first calls; an exception from the
    // build leaves it uninitialised, so the next call builds again. Destroyed when the library
    // unloads.
    static const std::shared_ptr<PluginFactoryImpl> instance = [] {
        auto factory = std::make_shared<PluginFactoryImpl>();
        factory->definition_.SetTranslator(std::make_shared<Language::Translator>());
        // A missing archive is no error here: later reads simply find nothing.
        Util::ResourceArchive::Instance().Open(PluginModule::Handle(), Util::ResourceArchive::kEmbeddedName);
        return factory;
    }();
    return instance.get();
}

DSP::PelluxTransformConfig PluginFactoryImpl::TransformConfig()
{
    DSP::PelluxTransformConfig config;
    config.delayWindowMs = kDelayWindowMs;
    config.automatableParamLists = {kGlobalParamList, kImagerParamList};
    return config;
}

DSP::TransformBase* PluginFactoryImpl::CreateTransform(Plugin& plugin)
{
    // The transform puts the product's lists in itself; the factory only gives the delay window.
    DSP::PelluxTransformConfig config;
    config.delayWindowMs = kDelayWindowMs;
    return new DSP::Transform(plugin, std::move(config));
}

Context::PelluxContextBase::Settings PluginFactoryImpl::ContextSettings(const PluginDefinition& definition)
{
    Context::PelluxContextBase::Settings settings;
    settings.edition = 0;
    settings.instanceName = String("");
    settings.helpLocation.reset();
    // A limit the definition leaves open is the default size itself.
    const int32_t height = definition.GetDefaultEditorHeight();
    settings.height = {static_cast<float>(height), static_cast<float>(definition.GetMinEditorHeight().value_or(height)),
                       static_cast<float>(definition.GetMaxEditorHeight().value_or(height))};
    const int32_t width = definition.GetDefaultEditorWidth();
    settings.width = {static_cast<float>(width), static_cast<float>(definition.GetMinEditorWidth().value_or(width)),
                      static_cast<float>(definition.GetMaxEditorWidth().value_or(width))};
    settings.updateService.baseAddress = definition.GetUpdateServiceAddress();
    settings.updateService.serviceKey = definition.GetUpdateServiceKey();
    return settings;
}

Context::ContextBase* PluginFactoryImpl::CreateContext(std::shared_ptr<UI::CanvasUICodeToken> token)
{
    return new Context::PelluxContextBase(std::move(token), nullptr, ContextSettings(definition_));
}

void PluginFactoryImpl::PrepareCanvas(UI::Canvas* canvas)
{
    PrepareEditorCore(canvas);
    if (canvas == nullptr)
        return;
    // The main window's registries, for a caller that reads the factory before a main window is
    // built: each keeps a name taken before, so the main window's own run changes nothing.
    UI::ComponentMainWindow::RegisterControlTypes(canvas->GetWindowFactory());
}

void PluginFactoryImpl::PrepareEditorCore(UI::Canvas* canvas)
{
    // Every layer's process-wide types, before the first window of the editor is built; each
    // registration keeps what it entered before, so a later editor changes nothing.
    UI::RegisterEditorTypes();
    Brisvel::RegisterFlexTypes();
    UI::RegisterMeterTypes();
    UI::InstallProductCreatorsIntoCanvas(canvas);
}

UI::MainPluginWindow* PluginFactoryImpl::CreateMainWindow(UI::Canvas& canvas, Win::HWND parent,
                                                          std::pair<int32_t, int32_t> position, Plugin& plugin,
                                                          const std::shared_ptr<UI::MainPluginWindowNativeState>& state)
{
    // The main window registers the control types itself before it loads a layout: once per
    // opening.
    PrepareEditorCore(&canvas);
    return new UI::MainWindow(canvas, parent, position.first, position.second, &plugin, state);
}
