/*
 * Creates a plug-in instance through the library's numbered calls, forwards further calls to it,
 * and destroys it at the end. The constructor packs the settings into an argument block at fixed
 * offsets.
 */
#include "platform/host/PluginInstance.h"

#include "QxBase/Util/ThreadRoles.h"
#include "platform/host/HostSide.h"
#include "platform/host/PluginLibrary.h"

namespace Host {

ArgumentBlock MakeCreateBlock(const CreateSettings& settings, HostSide& host, void** instanceOut)
{
    ArgumentBlock block(3120);
    if (!settings.withoutCallback)
        block.Put<uint64_t>(0, reinterpret_cast<uintptr_t>(&HostSide::Callback));
    // The plug-in hands this address back to HostSide::Callback, so the host must outlive the
    // instance.
    block.PutPointer(8, &host);
    block.PutText(16, 2048, settings.hostText);
    block.PutText(2064, 1024, settings.optionText);
    block.Put<int32_t>(2064 + 1024, settings.formatKind);
    // At 3096 because the format kind ends at 3092 and the pointer needs a multiple of eight.
    block.PutPointer(3096, instanceOut);
    block.Put<float>(3104, settings.sampleRate);
    block.Put<int32_t>(3108, settings.channelConfig);
    block.Put<uint32_t>(3116, settings.trackAllocations ? 1 : 0);
    return block;
}

PluginInstance::PluginInstance(const PluginLibrary& library, HostSide& host, const CreateSettings& settings)
    : library_(library)
{
    ArgumentBlock block = MakeCreateBlock(settings, host, &instance_);
    createResult_ = library_.Call(1, Util::kUIThread, nullptr, block.Data());
    // Clears whatever a failed create wrote, so the destructor does not try to destroy it.
    if (createResult_ != 0)
        instance_ = nullptr;
}

PluginInstance::~PluginInstance()
{
    if (instance_ != nullptr)
        library_.Call(7, Util::kUIThread, instance_, nullptr);
}

int32_t PluginInstance::Call(uint32_t selector, uint32_t threadIndex, void* args) const
{
    return library_.Call(selector, threadIndex, instance_, args);
}

}  // namespace Host
