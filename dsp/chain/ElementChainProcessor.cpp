#include "dsp/chain/ElementChainProcessor.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "dsp/framework/Element.h"
#include "platform/vmath/VMath.h"

namespace DSP {

ElementChainProcessor::ElementChainProcessor(unsigned maxBlockSize, int branchLimit)
    : maxBlockSize_(maxBlockSize), branchLimit_(branchLimit)
{
}

ElementChainProcessor::~ElementChainProcessor() = default;

void ElementChainProcessor::Prepare(ChannelConfig config)
{
    channels_ = GetChannelCount(config);
    pool_.resize(static_cast<std::size_t>(std::max(0, branchLimit_ + 2)));
    for (PooledBuffer& buffer : pool_) {
        buffer.samples.resize(channels_);
        for (std::vector<float>& channel : buffer.samples)
            channel.resize(maxBlockSize_);
        buffer.channelPointers.resize(channels_);
        for (unsigned c = 0; c < channels_; ++c)
            buffer.channelPointers[c] = buffer.samples[c].data();
        buffer.inUse = false;
    }
    pieceChannels_.assign(channels_, nullptr);
}

ElementChainProcessor::PooledBuffer* ElementChainProcessor::FindFreeBuffer()
{
    for (PooledBuffer& buffer : pool_) {
        if (!buffer.inUse)
            return &buffer;
    }
    return nullptr;
}

void ElementChainProcessor::ReleaseBuffer(unsigned frames, float* const* channelPointers)
{
    for (PooledBuffer& buffer : pool_) {
        if (buffer.channelPointers.data() == channelPointers)
            buffer.inUse = false;
    }
    if (frames == 0 || channelPointers == nullptr)
        return;
    for (unsigned c = 0; c < channels_; ++c)
        VMath::Zero32f(channelPointers[c], static_cast<int>(frames));
}

void ElementChainProcessor::ReleaseAll(ElementChain& chain)
{
    for (PooledBuffer& buffer : pool_)
        buffer.inUse = false;
    ElementChain::Graph& graph = chain.GetGraph();
    for (const ElementChain::NodeRef node : boost::make_iterator_range(boost::vertices(graph)))
        graph[node].currentBuffer = nullptr;
}

void ElementChainProcessor::RunChain(ElementChain& chain, unsigned frames, float* const* channels)
{
    if (frames <= maxBlockSize_) {
        RunPiece(chain, frames, channels);
        return;
    }
    // The pool buffers hold one largest block, so a longer block is cut instead of overrunning
    // them; the element framework already hands the chain pieces of that size.
    if (maxBlockSize_ == 0)
        return;
    for (unsigned c = 0; c < channels_; ++c)
        pieceChannels_[c] = channels[c];
    for (unsigned done = 0; done < frames;) {
        const unsigned piece = std::min(maxBlockSize_, frames - done);
        RunPiece(chain, piece, pieceChannels_.data());
        done += piece;
        for (unsigned c = 0; c < channels_; ++c)
            pieceChannels_[c] += piece;
    }
}

bool ElementChainProcessor::Route(ElementChain::Node& node, ElementChain::Node& successor, unsigned frames, bool copy)
{
    if (successor.currentBuffer != nullptr) {
        if (frames != 0) {
            for (unsigned c = 0; c < channels_; ++c)
                VMath::Add32fInPlace(node.currentBuffer[c], successor.currentBuffer[c], static_cast<int>(frames));
        }
        return true;
    }
    if (!copy) {
        successor.currentBuffer = node.currentBuffer;
        return true;
    }
    PooledBuffer* buffer = FindFreeBuffer();
    if (buffer == nullptr)
        return false;
    if (frames != 0) {
        for (unsigned c = 0; c < channels_; ++c)
            VMath::Copy32f(node.currentBuffer[c], buffer->channelPointers[c], static_cast<int>(frames));
    }
    buffer->inUse = true;
    successor.currentBuffer = buffer->channelPointers.data();
    return true;
}

void ElementChainProcessor::RunNode(ElementChain::Node& node, unsigned frames, float* const* channels)
{
    for (const std::shared_ptr<Element>& held : node.elements) {
        // Copied (a reference count, no allocation) so that the element outlives its call even
        // if the node's list is the last owner.
        const std::shared_ptr<Element> element = held;
        if (element != nullptr)
            element->Process(frames, channels);
    }
}

void ElementChainProcessor::RunSerialPath(ElementChain& chain, unsigned frames, float* const* channels)
{
    ElementChain::Graph& graph = chain.GetGraph();
    for (const ElementChain::NodeRef ref : chain.GetProcessingOrder())
        RunNode(graph[ref], frames, channels);
    // What adding the one end's buffer onto silence gives: the same samples, but a negative zero
    // turns positive (0 + -0 is +0), and a NaN stays a NaN as the addition leaves it. Four lanes
    // at a time; each lane's addition is the scalar one.
    using Lanes = float __attribute__((vector_size(16)));
    constexpr unsigned kLanes = sizeof(Lanes) / sizeof(float);
    for (unsigned c = 0; c < channels_; ++c) {
        float* samples = channels[c];
        unsigned i = 0;
        for (; frames - i >= kLanes; i += kLanes) {
            Lanes lanes;
            std::memcpy(&lanes, samples + i, sizeof lanes);
            lanes = Lanes{} + lanes;
            std::memcpy(samples + i, &lanes, sizeof lanes);
        }
        for (; i < frames; ++i)
            samples[i] = 0.0f + samples[i];
    }
}

bool ElementChainProcessor::RunPiece(ElementChain& chain, unsigned frames, float* const* channels)
{
    ElementChain::Graph& graph = chain.GetGraph();
    if (chain.GetNumNodes() == 0) {
        ReleaseAll(chain);
        return true;
    }
    // A single path would copy the block into one buffer, hand that buffer from node to node and
    // add it onto the zeroed block: it runs on the block itself instead. Only a prepared processor
    // does, so that an unprepared one still passes the block through dry, and only on channels that
    // are all there.
    if (chain.IsSerialPath() && !pool_.empty() &&
        std::none_of(channels, channels + channels_, [](const float* channel) { return channel == nullptr; })) {
        RunSerialPath(chain, frames, channels);
        return true;
    }

    for (const ElementChain::NodeRef ref : chain.GetProcessingOrder()) {
        ElementChain::Node& node = graph[ref];
        if (node.currentBuffer == nullptr) {
            // Nothing was routed here: a source, which works on its own copy of the block.
            PooledBuffer* buffer = FindFreeBuffer();
            if (buffer == nullptr) {
                ReleaseAll(chain);
                return false;
            }
            if (frames != 0) {
                for (unsigned c = 0; c < channels_; ++c)
                    VMath::Copy32f(channels[c], buffer->channelPointers[c], static_cast<int>(frames));
            }
            buffer->inUse = true;
            node.currentBuffer = buffer->channelPointers.data();
        }

        RunNode(node, frames, node.currentBuffer);

        const auto successors = boost::out_degree(ref, graph);
        if (successors == 0)
            continue;  // an end node keeps its buffer for the sum
        if (successors == 1) {
            ElementChain::Node& successor = graph[boost::target(*boost::out_edges(ref, graph).first, graph)];
            const bool handedOn = successor.currentBuffer == nullptr;
            Route(node, successor, frames, false);
            if (!handedOn)
                ReleaseBuffer(frames, node.currentBuffer);
            node.currentBuffer = nullptr;
            continue;
        }
        for (const auto edge : boost::make_iterator_range(boost::out_edges(ref, graph))) {
            if (!Route(node, graph[boost::target(edge, graph)], frames, true)) {
                ReleaseAll(chain);
                return false;
            }
        }
        ReleaseBuffer(frames, node.currentBuffer);
        node.currentBuffer = nullptr;
    }

    if (frames != 0) {
        for (unsigned c = 0; c < channels_; ++c)
            VMath::Zero32f(channels[c], static_cast<int>(frames));
        for (const PooledBuffer& buffer : pool_) {
            if (!buffer.inUse)
                continue;
            for (unsigned c = 0; c < channels_; ++c)
                VMath::Add32fInPlace(buffer.channelPointers[c], channels[c], static_cast<int>(frames));
        }
    }
    ReleaseAll(chain);
    return true;
}

}  // namespace DSP
