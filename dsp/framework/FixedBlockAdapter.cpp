#include "dsp/framework/FixedBlockAdapter.h"

#include <cstddef>

namespace DSP {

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
    for (auto& fifo : inputFifos_)
        fifo.clear();
    for (auto& fifo : outputFifos_)
        fifo.assign(GetLatency(), 0.0f);
    outputReadIndex_ = 0;
    consumedFrames_ = 0;
}

}  // namespace DSP
