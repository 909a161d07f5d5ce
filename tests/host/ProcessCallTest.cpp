#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/ProcessCall.h"
#include "tests/support/AllocationCounter.h"

namespace {

using Host::ProcessCall;
using Host::TransportRecord;

std::vector<uint8_t> Bytes(const Host::ArgumentBlock& block, size_t from, size_t to)
{
    return std::vector<uint8_t>(block.Bytes() + from, block.Bytes() + to);
}

TEST(ProcessCallTest, TheTransportRecordIsLaidOutAsTheLibraryReadsIt)
{
    TransportRecord transport;
    transport.SetTempo(120.0);
    transport.SetState(TransportRecord::kPlaying);
    transport.SetTimeSignature(3, 8);
    transport.SetSamplePosition(1024.0);
    const std::vector<uint8_t> head = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5E, 0x40,  // tempo 120.0
        0x02, 0x00, 0x00, 0x00,                          // running
        0x03, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,  // 3/8
        0x00, 0x00, 0x00, 0x00,                          // alignment
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90, 0x40,  // position 1024.0
        0x01, 0x00, 0x00, 0x00,                          // position valid
    };
    EXPECT_EQ(transport.Block().Size(), 136u);
    EXPECT_EQ(Bytes(transport.Block(), 0, head.size()), head);
    // Nothing else is claimed valid.
    EXPECT_EQ(Bytes(transport.Block(), head.size(), 136), std::vector<uint8_t>(136 - head.size(), 0));
}

TEST(ProcessCallTest, TheBlockCarriesFramesChannelsAndTheTransport)
{
    struct Case {
        uint32_t frames;
        size_t channels;
        int64_t position;
        std::vector<uint8_t> frameBytes;
    };
    const Case cases[] = {
        {300, 2, 1024, {0x2C, 0x01, 0x00, 0x00}},
        {8192, 1, 0, {0x00, 0x20, 0x00, 0x00}},
        // More channels than the block carries are cut, never written beyond its array.
        {1, 30, 5, {0x01, 0x00, 0x00, 0x00}},
    };
    std::vector<float> buffers(30);
    std::vector<float*> channels;
    for (float& buffer : buffers)
        channels.push_back(&buffer);

    ProcessCall call;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        {
            TestSupport::AllocationCounter counter;
            call.Load(c.frames, channels.data(), c.channels, c.position);
            EXPECT_EQ(counter.Count(), 0u);
        }
        const Host::ArgumentBlock& block = call.Block();
        EXPECT_EQ(block.Size(), 360u);
        EXPECT_EQ(Bytes(block, 0, 8), (std::vector<uint8_t>{c.frameBytes[0], c.frameBytes[1], c.frameBytes[2],
                                                            c.frameBytes[3], 0, 0, 0, 0}));
        auto* const* sent = reinterpret_cast<float* const*>(block.Get<uint64_t>(8));
        const size_t carried = std::min<size_t>(c.channels, ProcessCall::kMaxChannels);
        for (size_t i = 0; i < ProcessCall::kMaxChannels; ++i)
            EXPECT_EQ(sent[i], i < carried ? channels[i] : nullptr) << "channel " << i;
        EXPECT_EQ(block.Get<uint64_t>(16), reinterpret_cast<uintptr_t>(call.Transport().Block().Bytes()));
        EXPECT_EQ(call.Transport().Block().Get<double>(24), static_cast<double>(c.position));
        EXPECT_EQ(call.Transport().Block().Get<int32_t>(32), 1);
        // No auxiliary groups, no hook arguments, both flags false.
        EXPECT_EQ(Bytes(block, 24, 360), std::vector<uint8_t>(336, 0));
    }
}

}  // namespace
