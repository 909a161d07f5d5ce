#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/StudioTransformBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "host/HostSide.h"
#include "plugin/Plugin.h"
#include "protocol/HostProtocol.h"
#include "tests/support/MapDSPSet.h"

namespace PluginTest {

// An element that notes its zero-frame calls and answers a latency a test sets.
class ProbeElement : public DSP::ElementDispatcher {
public:
    ProbeElement(DSP::ElementHost* host, const String& name) : DSP::ElementDispatcher(host, name, 48000.0f, 2) {}

    void Process(unsigned frames, float* const* channels) override
    {
        if (frames == 0)
            ++zeroFrameCalls;
        else
            DSP::ElementDispatcher::Process(frames, channels);
    }

    unsigned latency = 0;
    unsigned tail = 0;
    int zeroFrameCalls = 0;

protected:
    unsigned DoGetLatency(int) override { return latency; }
    unsigned DoGetTailLength(int) override { return tail; }
};

// One map for both sides: the instance reads the processing one in blocks and the shared one on
// the UI side.
class ProbeSet : public DSPTest::MapDSPSet {
public:
    // A rate set as `refusedRate` fails as a set that cannot be built for it would.
    void Prepare(float sampleRate, DSP::ChannelConfig) override
    {
        ++prepares;
        if (sampleRate == refusedRate)
            throw std::runtime_error("cannot prepare for this rate");
    }
    void ServiceMainContext() override { ++mainServices; }
    void Refresh() override { ++refreshes; }
    void ServiceProcessingContext() override { ++processingServices; }

    float refusedRate = 0.0f;
    int prepares = 0;
    int mainServices = 0;
    int refreshes = 0;
    int processingServices = 0;
};

// What the transform saw of one sub-block, kept in fixed storage so that a block allocates
// nothing.
struct SubBlock {
    unsigned frames = 0;
    float* firstChannel = nullptr;
    std::optional<int64_t> samplePosition;
    std::optional<double> samplesToNextBeat;
    uint32_t groupCount = 0;
    std::array<uint32_t, HostProtocol::kMaxAuxiliaryGroups> groupChannelCounts{};
    std::array<float*, 2> firstGroupChannels{};
};

class ProbeTransform : public DSP::StudioTransformBase {
public:
    explicit ProbeTransform(Plugin& plugin) : DSP::StudioTransformBase(plugin, 400, {}), plugin_(plugin) {}

    ProbeElement& Add(const char* name, unsigned latency = 0)
    {
        auto element = std::make_shared<ProbeElement>(&plugin_, name);
        element->latency = latency;
        set.elements[name] = element;
        return *element;
    }

    DSP::DSPSetBase& GetDSPSet() override { return set; }
    bool CountsLatencyOf(int side, const String& name) override
    {
        return inactive.count({side, std::string(name.CString())}) == 0;
    }
    bool StudioQueryA() override { return false; }
    void StudioHook() override {}
    void Process(unsigned frames, float* const* channels) override
    {
        if (subBlockCount >= subBlocks.size())
            return;
        SubBlock& seen = subBlocks[subBlockCount++];
        seen.frames = frames;
        seen.firstChannel = channels[0];
        seen.samplePosition = plugin_.GetSamplePosition();
        seen.samplesToNextBeat = plugin_.GetSamplesToNextBeat();
        const AuxiliaryGroups& groups = plugin_.GetAuxiliaryGroups();
        seen.groupCount = groups.count;
        if (groups.channelCounts != nullptr)
            seen.groupChannelCounts = *groups.channelCounts;
        if (groups.channels != nullptr && groups.count > 0)
            seen.firstGroupChannels = {(*groups.channels)[0][0], (*groups.channels)[0][1]};
    }
    std::unique_ptr<DSP::TransformCompanion> CreateCompanion() override { return nullptr; }
    std::unique_ptr<DSP::TransformIdleWorker> CreateIdleWorker() override { return nullptr; }
    void OnStateRequest(int32_t word, void* data) override
    {
        ++stateRequests;
        DSP::StudioTransformBase::OnStateRequest(word, data);
    }
    void OnStateApplied() override { ++statesApplied; }
    void OnBeforeReconfigure() override { ++beforeReconfigures; }
    void OnAfterReconfigure() override { ++afterReconfigures; }

    ProbeSet set;
    // (side, element name) pairs whose latency does not count.
    std::set<std::pair<int, std::string>> inactive;
    std::array<SubBlock, 8> subBlocks{};
    size_t subBlockCount = 0;
    int beforeReconfigures = 0;
    int afterReconfigures = 0;
    int stateRequests = 0;
    int statesApplied = 0;

private:
    Plugin& plugin_;
};

// The instance with its state chunk observed: a re-preparation must take the state before the
// rebuild and give the same bytes back after it.
class ObservedPlugin : public Plugin {
public:
    ObservedPlugin(Host::HostSide& host, float sampleRate)
        : Plugin(&Host::HostSide::Callback, &host, "", Info(), sampleRate, 2, false)
    {
    }

    bool GetStateChunk(std::vector<uint8_t>& chunk) override
    {
        ++statesTaken;
        chunk = state;
        return !state.empty();
    }
    bool SetStateChunk(uint32_t size, const uint8_t* data, uint32_t version) override
    {
        restored.emplace_back(data, data + size);
        restoredVersions.push_back(static_cast<int32_t>(version));
        return true;
    }
    using Plugin::GetStateChunk;
    using Plugin::SetStateChunk;

    std::vector<uint8_t> state = {7, 8, 9};
    int statesTaken = 0;
    std::vector<std::vector<uint8_t>> restored;
    std::vector<int32_t> restoredVersions;

private:
    static HostProtocol::HostInfoBlock Info()
    {
        HostProtocol::HostInfoBlock info{};
        info.formatKind = HostProtocol::kFormatVST3;
        return info;
    }
};

// The latencies the host was told, in order, as (thread index, samples).
inline std::vector<std::pair<int32_t, uint32_t>> LatencyReports(const Host::HostSide& host)
{
    std::vector<std::pair<int32_t, uint32_t>> reports;
    for (const Host::HostSide::Call& call : host.CallsOf(HostProtocol::kHostSetLatency)) {
        uint32_t samples = 0;
        if (call.data.size() >= sizeof samples)
            std::memcpy(&samples, call.data.data(), sizeof samples);
        reports.emplace_back(call.threadIndex, samples);
    }
    return reports;
}

}  // namespace PluginTest
