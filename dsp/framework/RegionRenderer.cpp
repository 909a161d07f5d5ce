#include "dsp/framework/RegionRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "dsp/layouts/MultichannelBuffer.h"
#include "dsp/layouts/MultichannelBufferView.h"
#include "dsp/framework/DataTail.h"
#include "dsp/framework/ElementImpl.h"
#include "dsp/framework/ReadaheadCache.h"
#include "dsp/framework/RunningHanns.h"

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

// Hands what the render produced back to the source: drops the first `delay` samples (the
// element's and the filters' latency), writes only what falls inside the range, and fades the
// range's edges from the dry source into the processed signal where asked.
class RangeWriter {
public:
    struct Edges {
        uint64_t fade = 0;
        bool fadeIn = false;
        bool fadeOut = false;
        float* const* start = nullptr;  // the first `fade` source samples of the range
        float* const* end = nullptr;    // the last `fade`
    };

    RangeWriter(RegionRenderSource& source, unsigned channels, uint64_t start, uint64_t length, uint64_t delay,
                bool writes, Edges edges)
        : source_(source), channels_(channels), start_(start), length_(length), toDrop_(delay), writes_(writes),
          edges_(edges), pointers_(channels, nullptr)
    {
    }

    // [any-thread, the offline render's] n samples of every channel, faded in place; false when
    // the source refuses them.
    bool Push(float* const* out, unsigned n)
    {
        const auto dropped = static_cast<unsigned>(std::min<uint64_t>(toDrop_, n));
        toDrop_ -= dropped;
        const auto count = static_cast<unsigned>(std::min<uint64_t>(n - dropped, length_ - written_));
        if (!writes_ || count == 0) {
            written_ += count;
            return true;
        }
        const uint64_t fade = edges_.fade;
        for (unsigned c = 0; c < channels_; ++c) {
            float* samples = out[c] + dropped;
            for (unsigned j = 0; j < count; ++j) {
                const uint64_t w = written_ + j;
                if (edges_.fadeIn && w < fade) {
                    const float dry = RegionRenderer::FadeInDryWeight(w, fade);
                    samples[j] = dry * edges_.start[c][w] + (1.0f - dry) * samples[j];
                } else if (edges_.fadeOut && w >= length_ - fade) {
                    const uint64_t k = w - (length_ - fade);
                    const float dry = 1.0f - RegionRenderer::FadeInDryWeight(k, fade);
                    samples[j] = dry * edges_.end[c][k] + (1.0f - dry) * samples[j];
                }
            }
            pointers_[c] = samples;
        }
        if (!source_.Write(start_ + written_, count, pointers_.data()))
            return false;
        written_ += count;
        return true;
    }

private:
    RegionRenderSource& source_;
    const unsigned channels_;
    const uint64_t start_;
    const uint64_t length_;
    uint64_t toDrop_;
    const bool writes_;
    const Edges edges_;
    std::vector<float*> pointers_;
    uint64_t written_ = 0;
};

// The band-limited rectangle: the dry input and the processed block are each split in three, and
// the processed middle band replaces the dry one; the dry bands wait for the element's latency so
// that all three line up.
class BandStage {
public:
    BandStage(std::unique_ptr<RegionBandSplit> dry, std::unique_ptr<RegionBandSplit> processed, unsigned channels,
              unsigned blockFrames, unsigned latency)
        : drySplit_(std::move(dry)), processedSplit_(std::move(processed)), channels_(channels), latency_(latency)
    {
        for (int b = 0; b < 3; ++b) {
            dryBands_[b].Configure(static_cast<int>(channels), static_cast<int>(blockFrames),
                                   static_cast<int>(latency));
            processedBands_[b].Configure(static_cast<int>(channels), static_cast<int>(blockFrames), 0);
            dryPointers_[b] = &dryBands_[b];
            processedPointers_[b] = &processedBands_[b];
        }
    }

    unsigned GetDelay() const { return drySplit_->GetLatency(); }

    // [any-thread, the offline render's] Before the element processes the block.
    void SplitDry(float* const* block, unsigned frames)
    {
        drySplit_->SplitInto(block, frames, dryPointers_, latency_);
        for (DataTail& band : dryBands_)
            band.Commit(static_cast<int>(frames));
    }

    // [any-thread, the offline render's] After: the block becomes dry low + processed middle + dry
    // top band, late by the split's latency.
    void Combine(float* const* block, unsigned frames)
    {
        processedSplit_->SplitInto(block, frames, processedPointers_, 0);
        float* const* low = dryBands_[0].ChannelPointers(0);
        float* const* top = dryBands_[2].ChannelPointers(0);
        float* const* middle = processedBands_[1].ChannelPointers(0);
        for (unsigned c = 0; c < channels_; ++c) {
            for (unsigned j = 0; j < frames; ++j)
                block[c][j] = low[c][j] + middle[c][j] + top[c][j];
        }
        for (int b = 0; b < 3; ++b) {
            dryBands_[b].Consume(static_cast<int>(frames));
            processedBands_[b].Consume(static_cast<int>(frames));
        }
    }

private:
    std::unique_ptr<RegionBandSplit> drySplit_;
    std::unique_ptr<RegionBandSplit> processedSplit_;
    const unsigned channels_;
    const unsigned latency_;
    // Each keeps the element's latency as history: read from 0 it gives the band that late.
    DataTail dryBands_[3];
    DataTail processedBands_[3];
    DataTail* dryPointers_[3] = {};
    DataTail* processedPointers_[3] = {};
};

// The polygon: the dry input (delayed by the element's latency) and the processed block go
// through two filterbanks, each bin becomes dry + (processed - dry) x weight, and the mixed
// frames are synthesised. The weight of a bin is the share of its band that the region covers at
// the frame's time, smoothed over time by a running Hann window of c quarter hops either side,
// which fades the region's time edges; the scan looks c quarter hops ahead to centre the window.
// Both streams start with silence that makes the element's latency a whole number of hops, so
// the frames fall on the same source samples whatever that latency is.
class MaskStage {
public:
    MaskStage(std::unique_ptr<RegionFilterbank> dry, std::unique_ptr<RegionFilterbank> processed, const Region& region,
              int sampleRate, unsigned channels, unsigned blockFrames, unsigned latency, uint64_t start,
              uint64_t fadeQuarterHops)
        : dryBank_(std::move(dry)), processedBank_(std::move(processed)), channels_(channels),
          frameSize_(processedBank_->GetFrameSize()), hop_(processedBank_->GetHop()), bins_(frameSize_ / 2 + 1),
          stride_(processedBank_->FrameStride()), lead_((hop_ - latency % hop_) % hop_),
          capacity_(blockFrames + hop_ + lead_), sampleRate_(static_cast<double>(sampleRate)),
          start_(static_cast<double>(start)), latency_(latency), quarterHops_(static_cast<double>(fadeQuarterHops)),
          edges_(Region::BuildEdgeTable(region))
    {
        dryDelay_.Configure(static_cast<int>(channels), static_cast<int>(blockFrames), static_cast<int>(latency));
        const size_t frameFloats = static_cast<size_t>(capacity_ / hop_ + 1) * stride_;
        for (unsigned c = 0; c < channels; ++c) {
            dryQueue_.emplace_back(capacity_, 0.0f);
            processedQueue_.emplace_back(capacity_, 0.0f);
            output_.emplace_back(capacity_, 0.0f);
            dryFrames_.emplace_back(frameFloats, 0.0f);
            processedFrames_.emplace_back(frameFloats, 0.0f);
        }
        for (unsigned c = 0; c < channels; ++c) {
            dryQueuePointers_.push_back(dryQueue_[c].data());
            processedQueuePointers_.push_back(processedQueue_[c].data());
            outputPointers_.push_back(output_[c].data());
            dryFramePointers_.push_back(dryFrames_[c].data());
            processedFramePointers_.push_back(processedFrames_[c].data());
        }
        for (unsigned k = 0; k < bins_; ++k) {
            lowerEdges_.push_back(processedBank_->GetBinLowerEdge(k));
            upperEdges_.push_back(processedBank_->GetBinUpperEdge(k));
        }
        cover_.assign(bins_, 0.0f);
        weights_.assign(bins_, 0.0f);
        queued_ = lead_;
        smoother_.Setup(bins_, static_cast<unsigned>(fadeQuarterHops), 0.0f);
    }

    unsigned GetDelay() const { return processedBank_->GetLatency() + lead_; }

    // [any-thread, the offline render's] Before the element processes the block.
    void TakeDry(float* const* block, unsigned frames) { dryDelay_.Append(block, static_cast<int>(frames)); }

    // [any-thread, the offline render's] After: queues the aligned pair and hands every whole hop
    // of mixed output to the writer.
    bool TakeProcessed(float* const* block, unsigned frames, RangeWriter& writer)
    {
        float* const* dry = dryDelay_.ChannelPointers(0);
        for (unsigned c = 0; c < channels_; ++c) {
            std::copy_n(dry[c], frames, dryQueue_[c].data() + queued_);
            std::copy_n(block[c], frames, processedQueue_[c].data() + queued_);
        }
        dryDelay_.Consume(static_cast<int>(frames));
        queued_ += frames;
        return Run(writer);
    }

    // [any-thread, the offline render's] The last samples, completed to a hop with silence.
    bool Flush(RangeWriter& writer)
    {
        if (queued_ % hop_ == 0)
            return true;
        const unsigned padded = (queued_ / hop_ + 1) * hop_;
        for (unsigned c = 0; c < channels_; ++c) {
            std::fill(dryQueue_[c].begin() + queued_, dryQueue_[c].begin() + padded, 0.0f);
            std::fill(processedQueue_[c].begin() + queued_, processedQueue_[c].begin() + padded, 0.0f);
        }
        queued_ = padded;
        return Run(writer);
    }

private:
    bool Run(RangeWriter& writer)
    {
        const unsigned n = queued_ / hop_ * hop_;
        if (n == 0)
            return true;
        dryBank_->Analyze(dryQueuePointers_.data(), n, dryFramePointers_.data());
        processedBank_->Analyze(processedQueuePointers_.data(), n, processedFramePointers_.data());
        for (unsigned j = 0; j < n / hop_; ++j) {
            UpdateWeights(position_ + static_cast<uint64_t>(j) * hop_);
            for (unsigned c = 0; c < channels_; ++c) {
                const float* x = dryFrames_[c].data() + static_cast<size_t>(j) * stride_;
                float* y = processedFrames_[c].data() + static_cast<size_t>(j) * stride_;
                for (unsigned k = 0; k < bins_; ++k) {
                    const float w = weights_[k];
                    y[2 * k] = x[2 * k] + (y[2 * k] - x[2 * k]) * w;
                    y[2 * k + 1] = x[2 * k + 1] + (y[2 * k + 1] - x[2 * k + 1]) * w;
                }
            }
        }
        processedBank_->Synthesize(processedFramePointers_.data(), n, outputPointers_.data());
        position_ += n;
        queued_ -= n;
        for (unsigned c = 0; c < channels_; ++c) {
            std::copy_n(dryQueue_[c].begin() + n, queued_, dryQueue_[c].begin());
            std::copy_n(processedQueue_[c].begin() + n, queued_, processedQueue_[c].begin());
        }
        return writer.Push(outputPointers_.data(), n);
    }

    // Four scans a hop, at t(k) = hop position - N / 2 - latency + (c + k + 0.5) x hop / 4 in
    // source samples (the leading silence counted with the latency); the weights after the fourth
    // are the frame's.
    void UpdateWeights(uint64_t hopPosition)
    {
        const double base = start_ + static_cast<double>(hopPosition) - static_cast<double>(latency_ + lead_) -
                            0.5 * static_cast<double>(frameSize_);
        for (int k = 0; k < 4; ++k) {
            const double x = base + (quarterHops_ + k + 0.5) * static_cast<double>(hop_) / 4.0;
            Region::ScanIntervals(x, edges_, intervals_);
            Cover();
            for (unsigned bin = 0; bin < bins_; ++bin)
                weights_[bin] = smoother_[bin].Mean(cover_[bin]);
        }
    }

    // The share of every bin's band that the intervals cover.
    void Cover()
    {
        std::fill(cover_.begin(), cover_.end(), 0.0f);
        const double binsPerHz = static_cast<double>(frameSize_) / sampleRate_;
        for (const Region::Interval& interval : intervals_) {
            const auto bin = [&](double hz) {
                return static_cast<unsigned>(std::clamp(std::floor(hz * binsPerHz + 0.5), 0.0, bins_ - 1.0));
            };
            for (unsigned k = bin(interval.low); k <= bin(interval.high); ++k) {
                const double width = upperEdges_[k] - lowerEdges_[k];
                const double covered =
                    std::min<double>(interval.high, upperEdges_[k]) - std::max<double>(interval.low, lowerEdges_[k]);
                if (width > 0.0 && covered > 0.0)
                    cover_[k] = static_cast<float>(std::min(1.0, cover_[k] + covered / width));
            }
        }
    }

    std::unique_ptr<RegionFilterbank> dryBank_;
    std::unique_ptr<RegionFilterbank> processedBank_;
    const unsigned channels_;
    const unsigned frameSize_;
    const unsigned hop_;
    const unsigned bins_;
    const unsigned stride_;
    const unsigned lead_;
    const unsigned capacity_;
    const double sampleRate_;
    const double start_;
    const unsigned latency_;
    const double quarterHops_;
    Region::EdgeTable edges_;
    std::vector<Region::Interval> intervals_;
    // The dry input, late by the element's latency, so that it meets the processed block.
    DataTail dryDelay_;
    // Samples not yet a whole hop, and the stream position of the first.
    std::vector<std::vector<float>> dryQueue_, processedQueue_, output_, dryFrames_, processedFrames_;
    std::vector<float*> dryQueuePointers_, processedQueuePointers_, outputPointers_, dryFramePointers_,
        processedFramePointers_;
    unsigned queued_ = 0;
    uint64_t position_ = 0;
    std::vector<float> lowerEdges_, upperEdges_, cover_, weights_;
    RunningHanns<float> smoother_;
};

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
    const RegionRenderMode mode = ChooseMode(region, rate, modifies);
    const RegionSplitterFactory* splitters = element.GetHost()->GetRegionSplitters();

    if (!IsModeAvailable(mode, splitters))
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
    // An edge is read in one call, whose count is 32 bits wide; the filters count in 32 bits.
    if (fade > UINT32_MAX || latency > UINT32_MAX / 2)
        return false;

    const float crossfadeSeconds = region.ComputeCrossfadeLength(rate);
    const int integerRate = static_cast<int>(std::lround(std::clamp(rate, 1.0f, 1.0e9f)));
    std::unique_ptr<BandStage> band;
    std::unique_ptr<MaskStage> mask;
    uint64_t filterDelay = 0;
    if (mode == RegionRenderMode::Band) {
        source.SetMessage(String("Initializing crossover"));
        const auto size = static_cast<unsigned>(TransformSize(crossfadeSeconds, rate));
        const Region::FrequencyRange frequencies = region.GetFrequencyRange();
        auto dry = splitters->MakeBandSplit(channels, integerRate, blockFrames, size, frequencies.min, frequencies.max);
        auto processed =
            splitters->MakeBandSplit(channels, integerRate, blockFrames, size, frequencies.min, frequencies.max);
        if (dry == nullptr || processed == nullptr)
            return false;
        band = std::make_unique<BandStage>(std::move(dry), std::move(processed), channels, blockFrames,
                                           static_cast<unsigned>(latency));
        filterDelay = band->GetDelay();
    } else if (mode == RegionRenderMode::Mask) {
        source.SetMessage(String("Initializing crossover"));
        const auto size = static_cast<unsigned>(TransformSize(crossfadeSeconds, rate));
        const unsigned hop = size / 8;
        auto dry = splitters->MakeFilterbank(channels, integerRate, size, hop);
        auto processed = splitters->MakeFilterbank(channels, integerRate, size, hop);
        if (dry == nullptr || processed == nullptr)
            return false;
        // As the padded range reaches: the region's own fade, however the source clips the range.
        const uint64_t quarterHops = RoundToSamples(4.0 * static_cast<double>(FadeSamples(region, rate)) / hop) + 2;
        mask = std::make_unique<MaskStage>(std::move(dry), std::move(processed), region, integerRate, channels,
                                           blockFrames, static_cast<unsigned>(latency), start, quarterHops);
        filterDelay = mask->GetDelay();
    }

    // The filterbank's smoothed mask fades the polygon's edges by itself.
    const Region::TimeRange time = region.GetTimeRange();
    const uint64_t edgeFade = mode == RegionRenderMode::Mask ? 0 : fade;
    MultichannelBuffer startEdge(channels, static_cast<uint32_t>(edgeFade));
    MultichannelBuffer endEdge(channels, static_cast<uint32_t>(edgeFade));
    if (edgeFade > 0) {
        if (!source.Read(start, static_cast<unsigned>(edgeFade), startEdge.GetChannelPointers()) ||
            !source.Read(start + length - edgeFade, static_cast<unsigned>(edgeFade), endEdge.GetChannelPointers()))
            return false;
    }
    RangeWriter::Edges edges;
    edges.fade = edgeFade;
    edges.fadeIn = edgeFade > 0 && time.first != 0;
    edges.fadeOut = edgeFade > 0 && time.last + 1 < sourceLength;
    edges.start = startEdge.GetChannelPointers();
    edges.end = endEdge.GetChannelPointers();
    RangeWriter writer(source, channels, start, length, latency + filterDelay, modifies, edges);

    source.SetMessage(String("Running %1%2").Arg(element.GetName()).Arg(label));

    MultichannelBuffer block(channels, blockFrames);
    MultichannelBuffer sideData(channels, blockFrames);
    ReadaheadCache cache(source, channels, static_cast<unsigned>(std::min(sourceLength, kReadaheadFrames)),
                         sourceLength);
    const uint64_t total = length + filterDelay + latency;
    const uint64_t blocks = (total + blockFrames - 1) / blockFrames;
    const bool wholeBlocks = element.DoGetPreferredBlockSize() != 0;
    const bool hasSideData = source.HasSideData();
    float* const* pointers = block.GetChannelPointers();
    uint64_t read = 0;
    uint64_t done = 0;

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
        if (band)
            band->SplitDry(pointers, frames);
        if (mask)
            mask->TakeDry(pointers, frames);

        element.streamStart_ = {0, i == 0};
        element.streamEnd_ = read + valid >= length ? StreamMarker{static_cast<int>(valid), true} : StreamMarker{};
        element.renderPosition_ = {1, true, start + read, true, 0.0f, false, true};
        if (hasSideData) {
            sideData.SetFrames(frames);
            sideData.UpdateChannelPointers();
            for (unsigned c = 0; c < sideData.GetNumChannels(); ++c)
                std::fill_n(sideData.GetChannelPointers()[c], frames, 0.0f);
            source.GetSideData(sideData, start + read, frames);
            // A source that swapped in more channels than a view can hold has no side data to give.
            if (sideData.GetNumChannels() > MultichannelBufferView<float>::kMaxChannels)
                return false;
            element.ProcessBufferView(MultichannelBufferView<float>(sideData).Truncated(frames));
        }
        element.Process(frames, pointers);
        read += valid;
        done += frames;

        if (band)
            band->Combine(pointers, frames);
        const bool pushed = mask ? mask->TakeProcessed(pointers, frames, writer) : writer.Push(pointers, frames);
        if (!pushed)
            return false;
    }
    if (mask && !mask->Flush(writer))
        return false;
    source.SetProgress(progressEnd, static_cast<unsigned>(blocks));
    return !source.IsCancelled();
}

}  // namespace DSP
