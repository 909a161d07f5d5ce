#include "plugin/Transform.h"

#include <utility>

#include "QxBase/Util/CriticalSection.h"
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
    {
        // As every re-preparation: processing before UI. No other thread knows the instance yet,
        // but the elements built here take the processing lock, and the set's own mutex must
        // rank after it on every path.
        ThreadController& threads = plugin_.GetThreadController();
        const Atomic::CriticalSection::ScopedLock processing(*threads.GetProcessingLock());
        const Atomic::CriticalSection::ScopedLock ui(*threads.GetUILock());
        Prepare(plugin_.GetSampleRate(), plugin_.GetChannelConfig());
    }
    GetModuleDSPSet()->SetElementsProcessingFlag(true);
}

Transform::~Transform() = default;

std::unique_ptr<ModuleDSPSetBase> Transform::CreateDSPSet()
{
    return std::make_unique<DSPSet>(&plugin_.GetElementHost());
}

}  // namespace DSP
