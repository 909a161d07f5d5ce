#include "dsp/framework/RegionRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "dsp/chain/Layouts/MultichannelBuffer.h"
#include "dsp/framework/ElementImpl.h"
#include "dsp/framework/ReadaheadCache.h"

namespace DSP {

namespace {

// The largest read the cache makes at once.
constexpr uint64_t kReadaheadFrames = 65536;

uint64_t RoundToSamples(double value)
{
    if (!(value > 0.0))
        return 0;
    // Far beyond any recording; keeps the conversion defined.
    return static_cast<uint64_t>(std::llround(std::min(value, 4.0e18)));
}

Region::TimeRange Clip(uint64_t first, uint64_t lastPlusOne, uint64_t sourceLength)
{
    const uint64_t end = std::min(sourceLength, lastPlusOne);
    if (end == 0 || first >= end)
        return {};
    return {first, end - 1};
}

}  // namespace

RegionRenderMode RegionRenderer::ChooseMode(const Region& region, float sampleRate, bool modifiesAudio)
{
    if (!modifiesAudio)
        return RegionRenderMode::Plain;
    if (!region.IsSingleRectangle())
        return RegionRenderMode::Mask;
    if (!region.CoversAllFrequencies(sampleRate))
        return RegionRenderMode::Band;
    return RegionRenderMode::Plain;
}

uint64_t RegionRenderer::FadeSamples(const Region& region, float sampleRate)
{
    const uint64_t fade = RoundToSamples(static_cast<double>(region.GetFadeMs()) * 0.001 * sampleRate);
    return std::min(fade, region.GetLength() / 2);
}

uint64_t RegionRenderer::TransformSize(float seconds, float sampleRate)
{
    const double wanted = static_cast<double>(seconds) * 0.7 * sampleRate;
    uint64_t size = 8;
    while (static_cast<double>(size) < wanted && size < (uint64_t{1} << 40))
        size *= 2;
    return size;
}

Region::TimeRange RegionRenderer::PaddedRange(const Region& region, float sampleRate, uint64_t sourceLength)
{
    const Region::TimeRange time = region.GetTimeRange();
    if (time.IsEmpty())
        return {};
    const uint64_t m = FadeSamples(region, sampleRate);
    uint64_t reach = 0;
    if (region.IsSingleRectangle()) {
        reach = m / 2;
    } else {
        const uint64_t hop = TransformSize(region.ComputeCrossfadeLength(sampleRate), sampleRate) / 8;
        const uint64_t quarters = RoundToSamples(4.0 * static_cast<double>(m) / static_cast<double>(hop));
        reach = hop * (quarters + 2) / 4;
    }
    const uint64_t first = time.first > reach ? time.first - reach : 0;
    return Clip(first, time.last + 1 + reach, sourceLength);
}

float RegionRenderer::FadeInDryWeight(uint64_t k, uint64_t fadeSamples)
{
    const double phase = (static_cast<double>(k) + 0.5) * std::numbers::pi / static_cast<double>(fadeSamples);
    return static_cast<float>(0.5 + 0.5 * std::cos(phase));
}

bool RegionRenderer::Render(RegionRenderSource& source, const Region& region, double progressStart, double progressEnd,
                            const String& label)
{
    ElementImpl& element = element_;
    const float rate = element.GetSampleRate();
    const bool modifies = element.ModifiesAudio();
    const uint64_t sourceLength = source.GetLength();

    if (!IsModeAvailable(ChooseMode(region, rate, modifies)))
        return false;

    Region::TimeRange range;
    if (modifies) {
        element.GetRegionRange(range, region, sourceLength);
    } else {
        const Region::TimeRange time = region.GetTimeRange();
        range = time.IsEmpty() ? time : Clip(time.first, time.last + 1, sourceLength);
    }
    const uint64_t start = range.first;
    const uint64_t length = range.Length();
    const uint64_t latency = element.GetLatency(kDSPSide);
    const unsigned blockFrames = std::max(element.GetMaxBlockSize(), 1u);
    const unsigned channels = element.GetNumChannels();

    // Both fades fit the range, also when the region runs past the source's end.
    const uint64_t fade = modifies ? std::min(FadeSamples(region, rate), length / 2) : 0;
    const Region::TimeRange time = region.GetTimeRange();
    const bool fadeIn = fade > 0 && time.first != 0;
    const bool fadeOut = fade > 0 && time.last + 1 < sourceLength;
    // An edge is read in one call, whose count is 32 bits wide.
    if (fade > UINT32_MAX)
        return false;

    MultichannelBuffer block(channels, blockFrames);
    MultichannelBuffer startEdge(channels, static_cast<uint32_t>(fade));
    MultichannelBuffer endEdge(channels, static_cast<uint32_t>(fade));
    std::vector<float*> writePointers(channels, nullptr);
    if (fade > 0) {
        if (!source.Read(start, static_cast<unsigned>(fade), startEdge.GetChannelPointers()) ||
            !source.Read(start + length - fade, static_cast<unsigned>(fade), endEdge.GetChannelPointers()))
            return false;
    }

    source.SetMessage(String("Running %1%2").Arg(element.GetName()).Arg(label));

    ReadaheadCache cache(source, channels, static_cast<unsigned>(std::min(sourceLength, kReadaheadFrames)),
                         sourceLength);
    const uint64_t total = length + latency;
    const uint64_t blocks = (total + blockFrames - 1) / blockFrames;
    const bool wholeBlocks = element.DoGetPreferredBlockSize() != 0;
    float* const* pointers = block.GetChannelPointers();
    uint64_t read = 0;
    uint64_t done = 0;
    uint64_t written = 0;
    uint64_t toDrop = latency;

    for (uint64_t i = 0; i < blocks; ++i) {
        const double fraction =
            progressEnd >= progressStart
                ? progressStart + (static_cast<double>(i) / static_cast<double>(blocks)) * (progressEnd - progressStart)
                : progressStart;
        source.SetProgress(fraction, static_cast<unsigned>(blocks));
        if (source.IsCancelled())
            return false;

        const auto valid = static_cast<unsigned>(std::min<uint64_t>(blockFrames, length - read));
        for (unsigned c = 0; c < channels; ++c)
            std::fill_n(pointers[c], blockFrames, 0.0f);
        if (!cache.Read(start + read, valid, pointers))
            return false;
        const unsigned frames =
            wholeBlocks ? blockFrames : static_cast<unsigned>(std::clamp<uint64_t>(total - done, valid, blockFrames));
        element.streamStart_ = {0, i == 0};
        element.streamEnd_ = read + valid >= length ? StreamMarker{static_cast<int>(valid), true} : StreamMarker{};
        element.renderPosition_ = {1, true, start + read, true, 0.0f, false, true};
        element.Process(frames, pointers);
        read += valid;
        done += frames;

        const auto dropped = static_cast<unsigned>(std::min<uint64_t>(toDrop, frames));
        toDrop -= dropped;
        const auto count = static_cast<unsigned>(std::min<uint64_t>(frames - dropped, length - written));
        if (!modifies || count == 0) {
            written += count;
            continue;
        }
        for (unsigned c = 0; c < channels; ++c) {
            float* out = pointers[c] + dropped;
            for (unsigned j = 0; j < count; ++j) {
                const uint64_t w = written + j;
                if (fadeIn && w < fade) {
                    const float dry = FadeInDryWeight(w, fade);
                    out[j] = dry * startEdge.GetChannelPointers()[c][w] + (1.0f - dry) * out[j];
                } else if (fadeOut && w >= length - fade) {
                    const uint64_t k = w - (length - fade);
                    const float dry = 1.0f - FadeInDryWeight(k, fade);
                    out[j] = dry * endEdge.GetChannelPointers()[c][k] + (1.0f - dry) * out[j];
                }
            }
            writePointers[c] = out;
        }
        if (!source.Write(start + written, count, writePointers.data()))
            return false;
        written += count;
    }
    source.SetProgress(progressEnd, static_cast<unsigned>(blocks));
    return !source.IsCancelled();
}

}  // namespace DSP
