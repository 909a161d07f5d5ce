/*
 * Ties the lifetime of the host parameter lists to the instance's transform and brackets the
 * host's value selectors. The core holds only a bare pointer to the lists, so each change of them
 * goes through SetHostParameters.
 */
#include "plugin/PluginParameters.h"

#include "QxBase/Util/CriticalSection.h"
#include "plugin/Plugin.h"
#include "plugin/PluginDefinition.h"
#include "plugin/ThreadController.h"

PluginParameters::PluginParameters(Plugin& plugin) : plugin_(plugin)
{
}

void PluginParameters::Make()
{
    Clear();
    if (DSP::TransformBase* transform = plugin_.GetTransform())
        parameters_ = std::make_unique<HostParameters>(*transform, plugin_.Definition().GetTranslator(),
                                                       static_cast<HostParameters::Instance*>(this));
    // Without a transform, Clear has left the pointer null, and null is what the core gets.
    plugin_.SetHostParameters(parameters_.get());
}

void PluginParameters::Clear()
{
    // The core must lose its pointer before the lists it points to are destroyed.
    plugin_.SetHostParameters(nullptr);
    parameters_.reset();
}

void PluginParameters::BeginValueSelector(uint32_t threadIndex)
{
    if (threadIndex == HostProtocol::kProcessingThread)
        parameterCallThread_.store(std::this_thread::get_id());
    else
        plugin_.SettleProcessingChanges();
}

void PluginParameters::EndValueSelector(uint32_t threadIndex)
{
    // A default id equals no running thread's, so IsParameterCallThread is false everywhere again.
    if (threadIndex == HostProtocol::kProcessingThread)
        parameterCallThread_.store(std::thread::id());
}

void PluginParameters::SetInterceptor(HostParameters::SetInterceptor interceptor)
{
    // Selector 11 reads it on either thread, each under its own section: both are held for the
    // swap, processing first as everywhere. The previous one goes outside them.
    ThreadController& threads = plugin_.GetThreadController();
    {
        const Atomic::CriticalSection::ScopedLock processing(*threads.GetProcessingLock());
        const Atomic::CriticalSection::ScopedLock ui(*threads.GetUILock());
        interceptor_.swap(interceptor);
    }
}

void PluginParameters::AfterHostSet(uint32_t threadIndex, bool changed)
{
    if (changed && threadIndex == HostProtocol::kProcessingThread)
        plugin_.RequestDeferredRefresh();
    // Runs on either thread index, even when the set changed nothing.
    plugin_.FlushPendingLatency(threadIndex);
}
