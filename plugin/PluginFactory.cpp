#include "plugin/PluginFactory.h"

#include "plugin/Plugin.h"

Plugin* PluginFactory::CreatePlugin(HostProtocol::HostCallback callback, void* hostHandle, const String& hostText,
                                    const HostProtocol::HostInfoBlock& hostInfo, float sampleRate,
                                    int32_t channelConfig, uint32_t, bool trackAllocations)
{
    return new Plugin(callback, hostHandle, hostText, hostInfo, sampleRate, channelConfig, trackAllocations);
}
