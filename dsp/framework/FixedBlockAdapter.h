#pragma once

#include <cstdint>
#include <vector>

namespace DSP {

// Where a stream starts or ends within a block: an offset in frames and whether it is there.
struct StreamMarker {
    int offset = 0;
    bool present = false;

    bool operator==(const StreamMarker&) const = default;
};

// The two markers as one block sees them: the frame at which the stream starts and after how
// many frames it ends (counted from the start when the start is present).
struct BlockTiming {
    StreamMarker start;
    StreamMarker end;

    bool operator==(const BlockTiming&) const = default;
};

// Feeds an element whole blocks of a fixed size out of host blocks of any size, through FIFOs that
// are reserved beforehand so that no block allocates; the output is delayed by the block size
// minus one frame. With block size 0 it passes host blocks through unchanged.
//
// One host block is one BeginBlock, NextBlock until it answers 0, then EndBlock. The element
// processes in place where NextBlock points: inside the input FIFOs, and into the side-output
// FIFOs when the host gave separate outputs.
class FixedBlockAdapter {
public:
    // [ui-thread] Pass-through, no capacity yet.
    FixedBlockAdapter(unsigned inputChannels, unsigned outputChannels);

    // [ui-thread] Grows the FIFOs so that host blocks up to `largestHostBlock` frames in fixed
    // blocks up to `blockSizeCapacity` frames never allocate; does nothing unless one of them grows.
    void Configure(unsigned largestHostBlock, unsigned blockSizeCapacity);
    // [any-thread, under the processing lock] The new size takes effect at the next Reset.
    void SetBlockSize(unsigned blockSize) { blockSize_ = blockSize; }
    // [any-thread, under the processing lock] Marks the adapter as holding state that a Reset must clear.
    void MarkDirty() { clean_ = false; }
    // [any-thread, under the processing lock] Only when dirty: outside a block it empties the input and
    // refills the output with the block size's delay of zeros; inside one it only silences the
    // output waiting to be delivered.
    void Reset();

    // [processing-thread] Starts a host block of `frames` frames. `inputs` holds one pointer per
    // input channel, `outputs` one per output channel or is null when the element works in place
    // (the processed signal then goes back into `inputs`). A null channel pointer is read as
    // silence and never written; a two-channel set whose second pointer is null is fed as mono.
    // Frames beyond the largest host block of Configure are the caller's to cut off: they would
    // grow the FIFOs.
    void BeginBlock(unsigned frames, float* const* inputs, float* const* outputs, StreamMarker streamStart,
                    StreamMarker streamEnd)
    {
        inBlock_ = true;
        hostInputs_ = inputs;
        hostOutputs_ = outputs;
        blockFrames_ = frames;
        consumedFrames_ = 0;
        inputChannels_ = CountChannels(GetNumInputChannels(), inputs);
        outputChannels_ = outputs != nullptr ? CountChannels(GetNumOutputChannels(), outputs) : 0;
        if (blockSize_ == 0) {
            streamStart_ = streamStart;
            streamEnd_ = streamEnd;
            return;
        }
        BeginFixedBlock(frames, inputs, streamStart, streamEnd);
    }
    // [processing-thread] The next block for the element: fills one pointer per input channel
    // into `inputs` and, with separate outputs, one per output channel into `sideOutputs`, sets
    // the block's timing and answers its frames; 0 when the host block has no further block
    // (pointers null, timing (0, present) twice). Pass-through: the whole host block, once.
    // Pass-through, the path of most elements in every block, is inline.
    unsigned NextBlock(float** inputs, float** sideOutputs, BlockTiming& timing)
    {
        if (blockSize_ != 0 || !inBlock_)
            return NextFixedBlock(inputs, sideOutputs, timing);
        if (consumedFrames_ >= blockFrames_)
            return NoBlock(inputs, sideOutputs, timing);
        for (unsigned c = 0; c < GetNumInputChannels(); ++c)
            inputs[c] = c < inputChannels_ && hostInputs_ != nullptr ? hostInputs_[c] : nullptr;
        if (sideOutputs != nullptr) {
            for (unsigned c = 0; c < GetNumOutputChannels(); ++c)
                sideOutputs[c] = c < outputChannels_ ? hostOutputs_[c] : nullptr;
        }
        timing = {streamStart_, streamEnd_};
        consumedFrames_ = blockFrames_;
        return blockFrames_;
    }
    // [processing-thread] Delivers the host block's frames (the processed signal N - 1 frames
    // late) when `modifies`, keeps the rest for the next block and ends the block. Not needed in
    // pass-through.
    void EndBlock(bool modifies);
    // [processing-thread] Pass-through only: what BeginBlock, NextBlock and ClearBlock leave
    // behind for a host block that the element processes whole from the caller's own arrays.
    void PassWhole(StreamMarker streamStart, StreamMarker streamEnd)
    {
        streamStart_ = streamStart;
        streamEnd_ = streamEnd;
    }
    // [processing-thread] Forgets the block's pointers; the FIFOs keep their content.
    void ClearBlock()
    {
        inBlock_ = false;
        hostInputs_ = nullptr;
        hostOutputs_ = nullptr;
        blockFrames_ = 0;
        consumedFrames_ = 0;
    }

    unsigned GetBlockSize() const { return blockSize_; }
    unsigned GetLargestHostBlock() const { return largestHostBlock_; }
    unsigned GetBlockSizeCapacity() const { return blockSizeCapacity_; }
    unsigned GetNumInputChannels() const { return static_cast<unsigned>(inputFifos_.size()); }
    unsigned GetNumOutputChannels() const { return static_cast<unsigned>(outputFifos_.size()); }
    // Frames of delay the adapter adds to the element's output.
    unsigned GetLatency() const { return blockSize_ > 0 ? blockSize_ - 1 : 0; }
    bool IsClean() const { return clean_; }
    bool IsInBlock() const { return inBlock_; }
    // Input frames waiting for a whole block.
    unsigned GetBufferedFrames() const;
    StreamMarker GetStreamStart() const { return streamStart_; }
    StreamMarker GetStreamEnd() const { return streamEnd_; }

private:
    static unsigned CountChannels(unsigned fifos, float* const* pointers)
    {
        if (fifos == 2 && (pointers == nullptr || pointers[1] == nullptr))
            return 1;
        return fifos;
    }
    unsigned Delivered() const;
    void BeginFixedBlock(unsigned frames, float* const* inputs, StreamMarker streamStart, StreamMarker streamEnd);
    unsigned NextFixedBlock(float** inputs, float** sideOutputs, BlockTiming& timing);
    // No further block: every pointer null, the timing (0, present) twice.
    unsigned NoBlock(float** inputs, float** sideOutputs, BlockTiming& timing) const;

    unsigned blockSize_ = 0;
    unsigned largestHostBlock_ = 0;
    unsigned blockSizeCapacity_ = 0;
    bool clean_ = true;
    std::vector<std::vector<float>> inputFifos_;
    std::vector<std::vector<float>> outputFifos_;
    std::vector<std::vector<float>> sideOutputFifos_;
    unsigned outputReadIndex_ = 0;
    bool inBlock_ = false;
    float* const* hostInputs_ = nullptr;
    float* const* hostOutputs_ = nullptr;
    unsigned inputChannels_ = 0;
    unsigned outputChannels_ = 0;
    StreamMarker streamStart_;
    StreamMarker streamEnd_;
    unsigned blockFrames_ = 0;
    unsigned consumedFrames_ = 0;
};

}  // namespace DSP
