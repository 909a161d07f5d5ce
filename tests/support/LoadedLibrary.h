#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/StateChunkAccess.h"
#include "protocol/HostProtocol.h"

namespace PluginTest {

// The shared library of this build, loaded once per test program as a host loads it; null (with
// a test failure) when it cannot be loaded.
inline const Host::PluginLibrary* LoadedLibrary()
{
    static const std::unique_ptr<Host::PluginLibrary> library = [] {
        std::string error;
        auto loaded = Host::PluginLibrary::Load(QX_PLUGIN_LIBRARY, error);
        if (!loaded)
            ADD_FAILURE() << error;
        return loaded;
    }();
    return library.get();
}

// Selector 17 on an instance of the library: the rate, then the layout (1, stereo, by default).
inline int32_t SetFormat(const Host::PluginInstance& instance, uint32_t threadIndex, float sampleRate,
                         int32_t layout = HostProtocol::kChannelStereo)
{
    Host::ArgumentBlock format(sizeof(HostProtocol::SampleRateAndLayoutBlock));
    format.Put<float>(offsetof(HostProtocol::SampleRateAndLayoutBlock, sampleRate), sampleRate);
    format.Put<int32_t>(offsetof(HostProtocol::SampleRateAndLayoutBlock, channelConfig), layout);
    return instance.Call(HostProtocol::Selector::SetSampleRateAndLayout, threadIndex, format.Data());
}

// An instance of the loaded library made as a host makes one and prepared for 48 kHz stereo; null
// (with a test failure) when that fails.
inline std::unique_ptr<Host::PluginInstance> MakeLibraryInstance(Host::HostSide& host)
{
    const Host::PluginLibrary* library = LoadedLibrary();
    if (library == nullptr)
        return nullptr;
    auto instance = std::make_unique<Host::PluginInstance>(*library, host);
    // Started (selector 5) as hosts start it: the instance context sets up its controllers then.
    Host::ArgumentBlock start(16);
    if (instance->CreateResult() != 0 || SetFormat(*instance, HostProtocol::kUIThread, 48000.0f) != 0 ||
        instance->Call(HostProtocol::Selector::Initialize, HostProtocol::kUIThread, start.Data()) != 0) {
        ADD_FAILURE() << "the library's instance could not be made";
        return nullptr;
    }
    return instance;
}

// The instance's state chunk (selector 32) as a host saves it with a session; a failed call fails
// the test.
inline std::vector<uint8_t> StateChunkOf(const Host::PluginInstance& instance)
{
    std::vector<uint8_t> chunk;
    bool failed = true;
    EXPECT_EQ(Host::StateChunkAccess(instance).Get(chunk, failed), 0);
    EXPECT_FALSE(failed);
    return chunk;
}

}  // namespace PluginTest
