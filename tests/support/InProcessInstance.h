#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/HostSide.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"

namespace PluginTest {

// The product's instance linked into the test program, built as the create selector builds it
// (format kind 11), with its real transform; the host records what the instance tells it.
inline std::unique_ptr<Plugin> MakeInstance(Host::HostSide& host, float sampleRate = 48000.0f,
                                            int32_t layout = HostProtocol::kChannelStereo)
{
    HostProtocol::HostInfoBlock info{};
    info.formatKind = HostProtocol::kFormatVST3;
    return std::make_unique<Plugin>(&Host::HostSide::Callback, &host, "", info, sampleRate, layout, false);
}

// Selector 32 on the UI thread, as a host calls it, for an instance linked into the test program.
inline HostProtocol::StateBlock CallState(Plugin& plugin, uint32_t operation, std::vector<uint8_t>* chunk = nullptr,
                                          uint32_t version = 0, float tolerance = 0.0f)
{
    HostProtocol::StateBlock block{};
    block.operation = operation;
    if (chunk != nullptr) {
        block.size = static_cast<uint32_t>(chunk->size());
        block.data = reinterpret_cast<uint64_t>(chunk->data());
    }
    block.extra = version;
    block.tolerance = tolerance;
    EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::StateChunk),
                                    HostProtocol::kUIThread, &plugin, &block),
              0);
    return block;
}

// The instance's current state chunk, asked for its size first as hosts do.
inline std::vector<uint8_t> SaveState(Plugin& plugin)
{
    std::vector<uint8_t> chunk(CallState(plugin, 0).size);
    EXPECT_GT(chunk.size(), 4u);
    EXPECT_EQ(CallState(plugin, 2, &chunk).failed, 0);
    return chunk;
}

}  // namespace PluginTest
