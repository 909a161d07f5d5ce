#pragma once

#include <cstdint>

#include "platform/vmath/RealFFTSetup.h"

namespace DSP {

// The host's stack of scratch memory for one block: pushed and popped on the processing thread,
// in reverse order of allocation.
class ProcessingMemoryPool {
public:
    virtual ~ProcessingMemoryPool() = default;

    // [ui-thread, while the host initializes] Grows the stack to at least `bytes`; elsewhere it
    // changes nothing.
    virtual void ReserveProcessingMemory(uint32_t bytes) = 0;
    // [processing-thread] Never null: what does not fit comes from the heap.
    virtual void* AllocateProcessingMemory(uint32_t bytes) = 0;
    // [processing-thread] Gives back a block with the byte count it was taken with.
    virtual void FreeProcessingMemory(void* block, uint32_t bytes) = 0;
    // [processing-thread]
    virtual uint32_t GetUsedProcessingMemory() = 0;
};

// The host's FFT setups, shared by all its elements.
class ProcessingFFTPool {
public:
    virtual ~ProcessingFFTPool() = default;

    // [ui-thread] Makes sure the setup of the order exists; orders of 32 and above are ignored.
    virtual void PrepareFFT(unsigned order) = 0;
    // [any-thread] Null for orders of 32 and above.
    virtual const VMath::RealFFTSetup* GetFFT(unsigned order) = 0;
    // [processing-thread] Shared by all setups; null before the first one exists.
    virtual uint8_t* GetWorkBuffer() = 0;
};

}  // namespace DSP
