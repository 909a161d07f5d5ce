#pragma once

#include <cstdint>
#include <string>

#include "host/ArgumentBlock.h"
#include "protocol/HostProtocol.h"

namespace Host {

class HostSide;
class PluginLibrary;

// How the host creates an instance (selector 1).
struct CreateSettings {
    std::string hostText;
    std::string optionText;
    int32_t formatKind = HostProtocol::kFormatVST3;
    float sampleRate = 48000.0f;
    int32_t channelConfig = HostProtocol::kChannelStereo;
    bool trackAllocations = false;
    // A host that hands over no callback.
    bool withoutCallback = false;
};

// The create block of selector 1 for the host; the instance pointer goes to `instanceOut`.
ArgumentBlock MakeCreateBlock(const CreateSettings& settings, HostSide& host, void** instanceOut);

// One plug-in instance as a host holds it: created by selector 1, destroyed by selector 7 when
// this goes away.
class PluginInstance {
public:
    PluginInstance(const PluginLibrary& library, HostSide& host, const CreateSettings& settings = {});
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    // The result of the create call; the instance exists only when it was 0.
    int32_t CreateResult() const { return createResult_; }
    void* Get() const { return instance_; }

    // [any-thread, the index's] One call on this instance.
    int32_t Call(uint32_t selector, uint32_t threadIndex, void* args) const;
    int32_t Call(HostProtocol::Selector selector, uint32_t threadIndex, void* args) const
    {
        return Call(HostProtocol::ToNumber(selector), threadIndex, args);
    }

private:
    const PluginLibrary& library_;
    void* instance_ = nullptr;
    int32_t createResult_;
};

}  // namespace Host
