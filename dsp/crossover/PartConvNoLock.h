#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vmath/RealFFTSetup.h"

namespace Util {
class FFTPool;
}

namespace DSP {

class ElementHost;

// Zero-latency partitioned FFT convolution of every input channel with every kernel. The kernel
// is cut into partitions B, B, 2B, 4B, ..., M, M, ..., M (B = 2^minimum order, M = 2^maximum
// order): the first is convolved with each chunk of input as it arrives, each later one when the
// input segment of its own size completes, which is exactly when its contribution starts to be
// due, so output sample t depends on input samples up to t. The partitions of size M share one
// transform of each segment (a frequency-domain delay line). With B = M a whole block is itself
// the next such segment, so its first partition and the uniform sums share one forward and one
// inverse transform: calls of whole blocks of B are the cheapest way to run it.
//
// With an element host, transforms come from the host's FFT pool (when asked for) and each
// block's scratch from the host's memory pool; standalone, from a pool and buffers of its own.
// Process, Reset and SetImpulseResponses of the planned length allocate nothing and lock nothing.
class PartConvNoLock {
public:
    // [ui-thread] inputs I, kernels K; output (k, i) is input i convolved with kernel k. Orders
    // are clamped so that 0 <= minimum <= maximum and the largest transform (2M points) can be
    // made. Plans for initialLength, then installs unit impulses: until SetImpulseResponses every
    // output is its input.
    PartConvNoLock(uint32_t initialLength, uint32_t inputCount, uint32_t kernelCount, uint32_t minimumOrder,
                   uint32_t maximumOrder, ElementHost* host, bool useHostFFTPool);
    // [ui-thread] Standalone, one kernel.
    PartConvNoLock(uint32_t initialLength, uint32_t inputCount, uint32_t minimumOrder, uint32_t maximumOrder);
    ~PartConvNoLock();
    PartConvNoLock(const PartConvNoLock&) = delete;
    PartConvNoLock& operator=(const PartConvNoLock&) = delete;

    // [ui-thread] Sizes everything for kernels of initialLength (a later plan of at most that
    // length re-uses the memory), prepares the transforms (in the host's FFT pool when there is
    // a host and useHostFFTPool is set, else in the local pool) and reserves the host memory that
    // Process takes; then unit impulses and Reset.
    void Allocate(uint32_t initialLength, bool useHostFFTPool);
    // [owner's thread] Partitions for kernels of `length` samples; clears kernels and state.
    // Allocates when the plan needs more memory than the largest one so far.
    void Plan(uint32_t length);
    // [processing-thread] kernels holds K pointers to `length` samples each (a null pointer is a
    // silent kernel). A length other than the planned one plans anew first (that clears the
    // state, and allocates when the plan needs more memory than any before). Transforms come from the host's FFT pool when there is a host and
    // useHostFFTPool is set (only orders prepared by Allocate are used), otherwise from a
    // temporary pool made for this call (that allocates). The audio state is kept.
    void SetImpulseResponses(uint32_t length, const float* const* kernels, bool useHostFFTPool);
    // [processing-thread] Silence: histories, accumulators and positions to zero.
    void Reset();
    // [processing-thread] n samples (any n) of I inputs into K arrays of I outputs. An output
    // array may be the input array itself: each chunk is taken in before any of its output is
    // written.
    void Process(uint32_t n, const float* const* inputs, float* const* const* outputs);

    uint32_t GetPlannedLength() const { return plannedLength_; }
    uint32_t GetBlockSize() const { return blockSize_; }
    uint32_t GetMaxPartitionSize() const { return maxSize_; }
    const std::vector<uint32_t>& GetPartitionSizes() const { return partitionSizes_; }
    // Level k runs partition k + 1; the last level, when its size is M, runs all uniform ones.
    const std::vector<uint32_t>& GetLevelSizes() const { return levelSizes_; }
    uint32_t GetUniformCount() const { return uniformCount_; }

private:
    // A transform of 2 * size points and the pool work buffer it runs with.
    struct Transform {
        const VMath::RealFFTSetup* setup = nullptr;
        uint8_t* work = nullptr;
    };

    const VMath::RealFFTSetup* SetupFor(uint32_t size) const;
    uint8_t* ProcessingWorkBuffer() const;
    float* Accumulator(uint32_t input, uint32_t kernel);
    const float* KernelSpectrum(uint32_t kernel, size_t partition) const;
    float* FrequencyAccumulator(uint32_t input, uint32_t kernel);
    float* RingSlot(uint32_t input, uint32_t slot);
    // Convolves segment (held in time[0, size), the rest zero) of input with partition of every
    // kernel and adds the results into the accumulators at offset.
    void ConvolveSegment(uint32_t input, size_t partition, uint32_t size, uint32_t offset, float* time, float* spectrum,
                         uint8_t* work);
    // The uniform partitions against the last U segment spectra, newest first, into the
    // frequency accumulators. The newest segment is transformed from time unless the block's
    // first partition already put its spectrum into the ring.
    void ConvolveUniform(uint32_t input, size_t level, float* time, uint8_t* work, bool segmentInRing);
    // Adds the frequency accumulators of every input and kernel into the output accumulators.
    void FlushUniform(float* time, uint8_t* work);
    // The first partition of one whole B block when B = M: the block is the uniform level's next
    // segment, so its spectrum goes straight into the ring, and the uniform sums still pending
    // from the previous block share its inverse transform.
    void ConvolveWholeBlock(uint32_t input, float* time, uint8_t* work);
    // Runs every level whose segment completed with the samples just taken in.
    void RunLevels(float* time, float* spectrum, uint8_t* work, bool wholeBlock);

    ElementHost* host_ = nullptr;
    bool useHostFFTPool_ = false;
    std::shared_ptr<Util::FFTPool> localPool_;
    uint32_t inputCount_ = 0;
    uint32_t kernelCount_ = 0;
    uint32_t minOrder_ = 0;
    uint32_t maxOrder_ = 0;
    uint32_t blockSize_ = 1;
    uint32_t maxSize_ = 1;
    bool ready_ = false;
    // Set-ups of 2B .. 2M points, by order - minimum order - 1, from the pool Process uses.
    std::vector<const VMath::RealFFTSetup*> setups_;

    uint32_t plannedLength_ = 0;
    std::vector<uint32_t> partitionSizes_;
    std::vector<uint32_t> partitionStarts_;
    std::vector<size_t> spectrumOffsets_;
    std::vector<uint32_t> levelSizes_;
    std::vector<uint32_t> levelPositions_;
    uint32_t uniformCount_ = 0;
    uint32_t historySize_ = 1;  // R: the largest level, B with none

    std::vector<std::vector<float>> kernelSpectra_;
    std::vector<std::vector<float>> histories_;
    uint32_t inputPosition_ = 0;
    // Per (input, kernel), 2M floats; element 0 is the output due at the start of the current B
    // block.
    std::vector<std::vector<float>> accumulators_;
    uint32_t outputPosition_ = 0;
    // Per input, U slots; slot stride padded so every slot suits the aligned transforms.
    std::vector<std::vector<float>> spectraRing_;
    uint32_t ringIndex_ = 0;
    // The segment and partition spectra that meet in one uniform sum, sized by Plan.
    std::vector<const float*> segmentTable_;
    std::vector<const float*> partitionTable_;
    // The product of one segment and one partition before its inverse transform.
    std::vector<float> product_;
    // Per (input, kernel), 2M + 2 floats: the uniform partitions' sum of products. With B = M it
    // waits for the next block's first partition, whose output starts where its own does, and
    // both go through one inverse transform.
    std::vector<std::vector<float>> frequencyAccumulators_;
    bool uniformPending_ = false;
    // Standalone scratch (with a host, each call borrows the host's memory pool instead).
    std::vector<float> time_;
    std::vector<float> spectrum_;
};

}  // namespace DSP
