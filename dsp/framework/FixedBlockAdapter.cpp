#include "dsp/framework/FixedBlockAdapter.h"

#include <algorithm>
#include <cstddef>

namespace DSP {

namespace {

// No block can hand out a pointer into a FIFO that later grows: every resize below stays within
// what Configure reserved, so it never reallocates.
void AppendSilence(std::vector<float>& fifo, size_t frames)
{
    fifo.resize(fifo.size() + frames, 0.0f);
}

}  // namespace

FixedBlockAdapter::FixedBlockAdapter(unsigned inputChannels, unsigned outputChannels)
    : inputFifos_(inputChannels), outputFifos_(outputChannels), sideOutputFifos_(outputChannels)
{
}

void FixedBlockAdapter::Configure(unsigned largestHostBlock, unsigned blockSizeCapacity)
{
    if (largestHostBlock <= largestHostBlock_ && blockSizeCapacity <= blockSizeCapacity_)
        return;
    if (largestHostBlock > largestHostBlock_)
        largestHostBlock_ = largestHostBlock;
    if (blockSizeCapacity > blockSizeCapacity_)
        blockSizeCapacity_ = blockSizeCapacity;
    if (blockSizeCapacity_ == 0)
        return;
    const size_t window = static_cast<size_t>(largestHostBlock_) + blockSizeCapacity_ - 1;
    for (auto& fifo : inputFifos_)
        fifo.reserve(window);
    for (auto& fifo : outputFifos_)
        fifo.reserve(blockSizeCapacity_ - 1);
    for (auto& fifo : sideOutputFifos_)
        fifo.reserve(blockSizeCapacity_ - 1 + window - window % blockSizeCapacity_);
}

void FixedBlockAdapter::Reset()
{
    if (clean_)
        return;
    clean_ = true;
    if (inBlock_) {
        // The pointers handed out for this block stay valid: only what waits to be delivered
        // turns silent.
        for (auto& fifo : outputFifos_)
            std::fill(fifo.begin(), fifo.end(), 0.0f);
        return;
    }
    for (auto& fifo : inputFifos_)
        fifo.clear();
    for (auto& fifo : outputFifos_)
        fifo.assign(GetLatency(), 0.0f);
    for (auto& fifo : sideOutputFifos_)
        fifo.clear();
    outputReadIndex_ = 0;
    consumedFrames_ = 0;
}

unsigned FixedBlockAdapter::Delivered() const
{
    // In place the processed signal comes out of the input FIFOs, so only channels that are both
    // input and output can be delivered.
    return hostOutputs_ != nullptr ? outputChannels_ : std::min(inputChannels_, GetNumOutputChannels());
}

unsigned FixedBlockAdapter::GetBufferedFrames() const
{
    return inputFifos_.empty() ? 0u : static_cast<unsigned>(inputFifos_[0].size()) - consumedFrames_;
}

void FixedBlockAdapter::BeginFixedBlock(unsigned frames, float* const* inputs, StreamMarker streamStart,
                                        StreamMarker streamEnd)
{
    clean_ = false;
    const unsigned buffered = GetBufferedFrames();
    // Every FIFO takes the block, silence where the host gave no channel, so that all of them
    // stay the same length whatever the host passes next time.
    for (unsigned c = 0; c < GetNumInputChannels(); ++c) {
        std::vector<float>& fifo = inputFifos_[c];
        const float* source = c < inputChannels_ && inputs != nullptr ? inputs[c] : nullptr;
        if (source != nullptr)
            fifo.insert(fifo.end(), source, source + frames);
        else
            AppendSilence(fifo, frames);
    }
    streamStart_ = streamStart;
    if (streamStart_.present)
        streamStart_.offset += static_cast<int>(buffered);
    streamEnd_ = streamEnd;
}

unsigned FixedBlockAdapter::NoBlock(float** inputs, float** sideOutputs, BlockTiming& timing) const
{
    for (unsigned c = 0; c < GetNumInputChannels(); ++c)
        inputs[c] = nullptr;
    if (sideOutputs != nullptr) {
        for (unsigned c = 0; c < GetNumOutputChannels(); ++c)
            sideOutputs[c] = nullptr;
    }
    timing = {{0, true}, {0, true}};
    return 0u;
}

unsigned FixedBlockAdapter::NextFixedBlock(float** inputs, float** sideOutputs, BlockTiming& timing)
{
    if (!inBlock_ || blockSize_ == 0)
        return NoBlock(inputs, sideOutputs, timing);

    const unsigned n = blockSize_;
    if (GetBufferedFrames() < n)
        return NoBlock(inputs, sideOutputs, timing);
    for (unsigned c = 0; c < GetNumInputChannels(); ++c)
        inputs[c] = c < inputChannels_ ? inputFifos_[c].data() + consumedFrames_ : nullptr;
    if (hostOutputs_ != nullptr) {
        for (unsigned c = 0; c < GetNumOutputChannels(); ++c) {
            std::vector<float>& fifo = sideOutputFifos_[c];
            AppendSilence(fifo, n);
            if (sideOutputs != nullptr)
                sideOutputs[c] = c < outputChannels_ ? fifo.data() + fifo.size() - n : nullptr;
        }
    } else if (sideOutputs != nullptr) {
        std::fill(sideOutputs, sideOutputs + GetNumOutputChannels(), nullptr);
    }

    const int consumed = static_cast<int>(consumedFrames_);
    const int size = static_cast<int>(n);
    timing.start = streamStart_;
    if (streamStart_.present) {
        // Only the block that holds the start says so; earlier and later ones do not.
        const int d = streamStart_.offset - consumed;
        timing.start = d >= 0 && d < size ? StreamMarker{d, true} : StreamMarker{0, false};
    }
    timing.end = streamEnd_;
    if (streamEnd_.present) {
        const int d = streamEnd_.offset - consumed + (streamStart_.present ? streamStart_.offset : 0);
        timing.end = {d > 0 && d <= size ? d : 0, d <= size};
    }
    consumedFrames_ += n;
    return n;
}

void FixedBlockAdapter::EndBlock(bool modifies)
{
    if (!inBlock_ || blockSize_ == 0) {
        ClearBlock();
        return;
    }
    const unsigned frames = blockFrames_;
    const unsigned consumed = consumedFrames_;
    float* const* destination = hostOutputs_ != nullptr ? hostOutputs_ : hostInputs_;
    const unsigned delivered = destination != nullptr ? Delivered() : 0;

    // 1. What waited from earlier blocks comes first.
    const unsigned fifoLength = outputFifos_.empty() ? 0u : static_cast<unsigned>(outputFifos_[0].size());
    const unsigned waiting = fifoLength - std::min(outputReadIndex_, fifoLength);
    const unsigned early = std::min(frames, waiting);
    if (modifies) {
        for (unsigned c = 0; c < delivered; ++c) {
            if (destination[c] != nullptr)
                std::copy_n(outputFifos_[c].data() + outputReadIndex_, early, destination[c]);
        }
    }
    outputReadIndex_ += early;
    if (outputReadIndex_ >= fifoLength) {
        for (auto& fifo : outputFifos_)
            fifo.clear();
        outputReadIndex_ = 0;
    }

    // 2. Then this block's processed frames; what the host block has no room for waits.
    const unsigned rest = frames - early;
    const unsigned now = std::min(rest, consumed);
    const bool separate = hostOutputs_ != nullptr;
    for (unsigned c = 0; c < GetNumOutputChannels(); ++c) {
        const float* processed = separate                    ? sideOutputFifos_[c].data()
                                 : c < GetNumInputChannels() ? inputFifos_[c].data()
                                                             : nullptr;
        if (modifies && c < delivered && destination[c] != nullptr) {
            if (processed != nullptr)
                std::copy_n(processed, now, destination[c] + early);
            // Only when the block size changed without a reset can the FIFOs fall short.
            std::fill(destination[c] + early + now, destination[c] + frames, 0.0f);
        }
        // Most host blocks shorter than the block size complete no block: nothing waits anew.
        if (consumed == now)
            continue;
        std::vector<float>& out = outputFifos_[c];
        if (processed != nullptr)
            out.insert(out.end(), processed + now, processed + consumed);
        else
            AppendSilence(out, consumed - now);
    }
    for (auto& fifo : sideOutputFifos_)
        fifo.clear();

    // 3. Unconsumed input moves to the front.
    if (consumed > 0) {
        for (auto& fifo : inputFifos_)
            fifo.erase(fifo.begin(), fifo.begin() + std::min<size_t>(consumed, fifo.size()));
    }

    // 4. The markers count from the next block's start.
    for (StreamMarker* marker : {&streamStart_, &streamEnd_}) {
        if (marker->present)
            marker->offset = std::max(marker->offset - static_cast<int>(consumed), 0);
    }
    ClearBlock();
}

}  // namespace DSP
