/*
 * Keeps one buffer per stream index with its name, and hands the buffers out as views by name.
 */
#include "dsp/meter/DataStreamResult.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace DSP {
namespace Meter {

uint32_t DataStreamResult::GetSize() const
{
    // Two stereo buffers of 1024 frames give 2 x 2 x 1024 = 4096.
    uint32_t size = 0;
    for (const auto& [index, buffer] : buffers)
        size += buffer.GetNumChannels() * buffer.GetNumFrames();
    return size;
}

void DataStreamResult::Setup(std::map<int, String> names, const std::map<int, int>& channelCounts)
{
    streamNames = std::move(names);
    for (const auto& [index, channels] : channelCounts) {
        // A negative channel count becomes 0; the cast to unsigned would otherwise make it huge.
        if (buffers.find(index) == buffers.end())
            buffers.emplace(index, MultichannelBuffer(static_cast<uint32_t>(std::max(channels, 0)), kBlockFrames));
    }
}

std::map<String, MultichannelBufferView<float>> DataStreamResult::StreamViews()
{
    std::map<String, MultichannelBufferView<float>> views;
    for (auto& [index, buffer] : buffers) {
        const auto name = streamNames.find(index);
        if (name == streamNames.end())
            throw std::out_of_range("invalid map<K, T> key");
        // emplace keeps an existing entry, so of two streams with one name the lower index
        // appears.
        views.emplace(name->second, MultichannelBufferView<float>(buffer));
    }
    return views;
}

}  // namespace Meter
}  // namespace DSP
