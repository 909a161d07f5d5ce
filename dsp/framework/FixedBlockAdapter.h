#pragma once

#include <cstdint>
#include <vector>

namespace DSP {

// Feeds an element whole blocks of a fixed size out of host blocks of any size, through FIFOs that
// are reserved beforehand so that no block allocates; the output is delayed by the block size
// minus one frame. With block size 0 it passes host blocks through unchanged.
class FixedBlockAdapter {
public:
    // [ui-thread] Pass-through, no capacity yet.
    FixedBlockAdapter(unsigned inputChannels, unsigned outputChannels);

    // [ui-thread] Grows the FIFOs so that host blocks up to `largestHostBlock` frames in fixed
    // blocks up to `blockSizeCapacity` frames never allocate; does nothing unless one of them grows.
    void Configure(unsigned largestHostBlock, unsigned blockSizeCapacity);
    // [under the processing lock] The new size takes effect at the next Reset.
    void SetBlockSize(unsigned blockSize) { blockSize_ = blockSize; }
    // [under the processing lock] Marks the adapter as holding state that a Reset must clear.
    void MarkDirty() { clean_ = false; }
    // [under the processing lock] Only when dirty: empties the input and refills the output with
    // the block size's delay of zeros.
    void Reset();

    unsigned GetBlockSize() const { return blockSize_; }
    unsigned GetLargestHostBlock() const { return largestHostBlock_; }
    unsigned GetBlockSizeCapacity() const { return blockSizeCapacity_; }
    unsigned GetNumInputChannels() const { return static_cast<unsigned>(inputFifos_.size()); }
    unsigned GetNumOutputChannels() const { return static_cast<unsigned>(outputFifos_.size()); }
    // Frames of delay the adapter adds to the element's output.
    unsigned GetLatency() const { return blockSize_ > 0 ? blockSize_ - 1 : 0; }
    bool IsClean() const { return clean_; }

private:
    unsigned blockSize_ = 0;
    unsigned largestHostBlock_ = 0;
    unsigned blockSizeCapacity_ = 0;
    bool clean_ = true;
    std::vector<std::vector<float>> inputFifos_;
    std::vector<std::vector<float>> outputFifos_;
    std::vector<std::vector<float>> sideOutputFifos_;
    unsigned outputReadIndex_ = 0;
    unsigned consumedFrames_ = 0;
};

}  // namespace DSP
