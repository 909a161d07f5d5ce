#pragma once

#include <vector>

#include "dsp/chain/ElementChain.h"
#include "dsp/layouts/ChannelConfig.h"

namespace DSP {

// Runs one block through a chain: every source node works on its own copy of the block, a node
// with one successor hands its buffer on, a node with several copies it to each, a buffer that
// meets one already held by the successor is added into it, and the sum of the end nodes' buffers
// becomes the block. The buffers come from a pool filled by Prepare, so a block never allocates.
class ElementChainProcessor {
public:
    struct PooledBuffer {
        // One vector per channel, each of the largest block's length.
        std::vector<std::vector<float>> samples;
        // Into `samples`; what a node is handed and its elements process.
        std::vector<float*> channelPointers;
        bool inUse = false;
    };

    // The pool holds branch limit + 2 buffers once prepared; it is empty until then.
    ElementChainProcessor(unsigned maxBlockSize, int branchLimit);
    virtual ~ElementChainProcessor();
    ElementChainProcessor(const ElementChainProcessor&) = delete;
    ElementChainProcessor& operator=(const ElementChainProcessor&) = delete;

    // [ui-thread, while not processed] Sizes the pool for the layout's channels.
    void Prepare(ChannelConfig config);

    // [processing-thread] In place on the block's first GetNumChannels() channels. When the pool
    // runs out the block is abandoned and passes through as it came in. Blocks longer than the
    // largest block run in pieces of that length. Never blocks, never allocates.
    void RunChain(ElementChain& chain, unsigned frames, float* const* channels);

    // [processing-thread] The first buffer not in use, in pool order; null when all are.
    PooledBuffer* FindFreeBuffer();
    // [processing-thread] Frees the pool buffer whose pointer array this is and zeroes the
    // given channels for `frames`.
    void ReleaseBuffer(unsigned frames, float* const* channelPointers);

    unsigned GetMaxBlockSize() const { return maxBlockSize_; }
    int GetBranchLimit() const { return branchLimit_; }
    unsigned GetNumChannels() const { return channels_; }
    const std::vector<PooledBuffer>& GetPool() const { return pool_; }

private:
    // One piece of at most the largest block. False when the pool ran out.
    bool RunPiece(ElementChain& chain, unsigned frames, float* const* channels);
    // Hands `node`'s buffer to `successor`, by copy when `copy` is set; false when no buffer
    // was free for the copy.
    bool Route(ElementChain::Node& node, ElementChain::Node& successor, unsigned frames, bool copy);
    void ReleaseAll(ElementChain& chain);
    // [processing-thread] The node's elements in turn, on `channels`.
    static void RunNode(ElementChain::Node& node, unsigned frames, float* const* channels);
    // One piece through a chain whose nodes form a single path, in the block's own channels.
    void RunSerialPath(ElementChain& chain, unsigned frames, float* const* channels);

    const unsigned maxBlockSize_;
    const int branchLimit_;
    unsigned channels_ = 0;
    std::vector<PooledBuffer> pool_;
    // The block's channel pointers moved on to the current piece.
    std::vector<float*> pieceChannels_;
};

}  // namespace DSP
