#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dsp/chain/ElementChainManager.h"
#include "tests/support/TestElementHost.h"

namespace DSPTest {

inline std::vector<String> ToStrings(const std::vector<std::string>& names)
{
    std::vector<String> result;
    for (const std::string& name : names)
        result.emplace_back(std::string(name));
    return result;
}

// The chain-order record of the names, written here independently of the chain manager: each a
// little-endian length and its bytes; an empty chain is the one byte DB.
inline std::vector<uint8_t> ChainOrderRecord(const std::vector<std::string>& names)
{
    if (names.empty())
        return {0xDB};
    std::vector<uint8_t> bytes;
    for (const std::string& name : names) {
        const auto length = static_cast<uint32_t>(name.size());
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(length >> (8 * i)));
        bytes.insert(bytes.end(), name.begin(), name.end());
    }
    return bytes;
}

constexpr DSP::ChannelConfig kChainStereo = 1;

// A module element for chain tests: y = x * scale * "Gain" + offset, with parameters of every
// kind (one kept in the registry rather than in the saved state), two bytes of state of its own
// and a count of its resets.
class ChainTestModule : public DSP::ElementDispatcher {
public:
    static constexpr uint8_t kDefaultState[2] = {5, 6};

    ChainTestModule(DSP::ElementHost* host, const char* name, float scale = 1.0f, float offset = 0.0f,
                    unsigned latency = 0)
        : DSP::ElementDispatcher(host, name, 44100.0f, kChainStereo), scale_(scale), offset_(offset), latency_(latency)
    {
        AddFloatParam(0, "Gain", {0.0f, 10.0f}, 1.0f, &gain_);
        AddBoolParam(1, "On", true, &on_);
        AddEnumParam(2, "Mode", {0u, 3u}, 1u, nullptr, &mode_);
        AddFloatParam(3, "Kept", {0.0f, 10.0f}, 2.0f, &kept_).SetAttribute(1);
        FinishParamRegistration();
        state.assign(std::begin(kDefaultState), std::end(kDefaultState));
    }

    void Reset() override
    {
        ++resets;
        DSP::ElementDispatcher::Reset();
    }
    bool HasExtraBytes() override { return true; }
    unsigned GetExtraBytesSize() override { return static_cast<unsigned>(state.size()); }
    unsigned GetDefaultExtraBytesSize() override { return 2; }
    void WriteDefaultExtraBytes(std::span<uint8_t> buffer) override
    {
        if (buffer.size() == 2)
            std::copy(std::begin(kDefaultState), std::end(kDefaultState), buffer.begin());
    }
    void WriteExtraBytes(std::span<uint8_t> buffer) override
    {
        if (buffer.size() == state.size())
            std::copy(state.begin(), state.end(), buffer.begin());
    }
    void ReadExtraBytes(std::span<const uint8_t> buffer) override { state.assign(buffer.begin(), buffer.end()); }

    int resets = 0;
    std::vector<uint8_t> state;

protected:
    unsigned DoGetLatency(int) override { return latency_; }
    unsigned DoGetMaxLatency() override { return 2 * latency_; }
    void ProcessInPlace(unsigned frames, float* const* channels) override
    {
        for (unsigned c = 0; c < GetNumChannels(); ++c) {
            for (unsigned i = 0; i < frames; ++i)
                channels[c][i] = channels[c][i] * scale_ * gain_ + offset_;
        }
    }

private:
    const float scale_;
    const float offset_;
    const unsigned latency_;
    float gain_ = 0.0f;
    bool on_ = false;
    unsigned mode_ = 0;
    float kept_ = 0.0f;
};

// The names of a chain's nodes in processing order.
inline std::vector<std::string> OrderOf(const DSP::ElementChain& chain)
{
    std::vector<std::string> names;
    for (const auto node : chain.GetProcessingOrder())
        names.emplace_back(chain.GetNode(node).name.CString());
    return names;
}

// Every edge as "from>to", in the graph's edge order.
inline std::vector<std::string> EdgesOf(const DSP::ElementChain& chain)
{
    const auto& graph = chain.GetGraph();
    std::vector<std::string> edges;
    for (const auto edge : boost::make_iterator_range(boost::edges(graph)))
        edges.push_back(std::string(graph[boost::source(edge, graph)].name.CString()) + ">" +
                        graph[boost::target(edge, graph)].name.CString());
    return edges;
}

// The first element of every node in processing order.
inline std::vector<DSP::Element*> FirstElementsOf(const DSP::ElementChain& chain)
{
    std::vector<DSP::Element*> elements;
    for (const auto node : chain.GetProcessingOrder()) {
        const auto& held = chain.GetNode(node).elements;
        elements.push_back(held.empty() ? nullptr : held.front().get());
    }
    return elements;
}

}  // namespace DSPTest
