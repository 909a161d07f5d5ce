#include "plugin/PluginFactoryImpl.h"

#include <memory>
#include <utility>

#include "QxBase/Language/Translator.h"
#include "QxBase/Util/ResourceArchive.h"
#include "plugin/PluginModule.h"
#include "plugin/Transform.h"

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
