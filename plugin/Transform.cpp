#include "plugin/Transform.h"

#include <utility>

#include "plugin/DSPSet.h"
#include "plugin/Plugin.h"
#include "plugin/PluginFactoryImpl.h"

namespace DSP {

PelluxTransformConfig Transform::WithProductLists(PelluxTransformConfig config)
{
    config.automatableParamLists = PluginFactoryImpl::TransformConfig().automatableParamLists;
    return config;
}

Transform::Transform(Plugin& plugin, PelluxTransformConfig config)
    : PelluxTransform(plugin, WithProductLists(std::move(config))), plugin_(plugin)
{
    SetDSPSet(CreateDSPSet());
    Prepare(plugin_.GetSampleRate(), plugin_.GetChannelConfig());
    GetModuleDSPSet()->SetElementsProcessingFlag(true);
}

Transform::~Transform() = default;

std::unique_ptr<ModuleDSPSetBase> Transform::CreateDSPSet()
{
    return std::make_unique<DSPSet>(&plugin_.GetElementHost());
}

}  // namespace DSP
