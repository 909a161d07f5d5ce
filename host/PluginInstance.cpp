/*
 * Ties the life of a plug-in instance to a C++ object. The constructor sends the create block and
 * keeps the pointer the library writes back, Call passes that pointer with each selector, and the
 * destructor gives it up. The library is held by reference and has to outlive the object.
 */
#include "host/PluginInstance.h"

#include <cstddef>

#include "QxBase/Util/ThreadRoles.h"
#include "host/HostSide.h"
#include "host/PluginLibrary.h"
#include "protocol/HostProtocol.h"

namespace Host {

// The block stores the addresses of `host` and `instanceOut`, not copies, so both must still exist
// when it is used.
ArgumentBlock MakeCreateBlock(const CreateSettings& settings, HostSide& host, void** instanceOut)
{
    using HostProtocol::CreateBlock;
    using HostProtocol::HostInfoBlock;
    ArgumentBlock block(sizeof(CreateBlock));
    // Left out, the field keeps the block's zero fill and reads as a null callback; the handle is
    // passed all the same.
    if (!settings.withoutCallback)
        block.Put<uint64_t>(offsetof(CreateBlock, hostCallback), reinterpret_cast<uintptr_t>(&HostSide::Callback));
    // Has to be the HostSide itself, because Callback casts the handle straight back to one.
    block.PutPointer(offsetof(CreateBlock, hostHandle), &host);
    block.PutText(offsetof(CreateBlock, hostText), sizeof CreateBlock::hostText, settings.hostText);
    constexpr size_t kHostInfo = offsetof(CreateBlock, hostInfo);
    // Offsets inside the nested host info are added to where it starts in the create block.
    block.PutText(kHostInfo + offsetof(HostInfoBlock, optionText), sizeof HostInfoBlock::optionText,
                  settings.optionText);
    block.Put<int32_t>(kHostInfo + offsetof(HostInfoBlock, formatKind), settings.formatKind);
    block.PutPointer(offsetof(CreateBlock, instanceOut), instanceOut);
    block.Put<float>(offsetof(CreateBlock, sampleRate), settings.sampleRate);
    block.Put<int32_t>(offsetof(CreateBlock, channelConfig), settings.channelConfig);
    block.Put<uint32_t>(offsetof(CreateBlock, trackAllocations), settings.trackAllocations ? 1 : 0);
    return block;
}

PluginInstance::PluginInstance(const PluginLibrary& library, HostSide& host, const CreateSettings& settings)
    : library_(library)
{
    ArgumentBlock block = MakeCreateBlock(settings, host, &instance_);
    createResult_ = library_.Call(HostProtocol::Selector::Create, Util::kUIThread, nullptr, block.Data());
    // Drops anything written despite a failure, so the destructor never destroys an instance that
    // was not created.
    if (createResult_ != 0)
        instance_ = nullptr;
}

PluginInstance::~PluginInstance()
{
    if (instance_ != nullptr)
        library_.Call(HostProtocol::Selector::Destroy, Util::kUIThread, instance_, nullptr);
}

int32_t PluginInstance::Call(uint32_t selector, uint32_t threadIndex, void* args) const
{
    return library_.Call(selector, threadIndex, instance_, args);
}

}  // namespace Host
