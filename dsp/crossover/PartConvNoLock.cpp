/*
 * Convolves by overlap-add in the frequency domain, with short transforms for the start of a
 * kernel and longer ones for its tail. Plan lays out the partitions and sizes the buffers,
 * SetImpulseResponses fills the kernel spectra, and Process passes samples through a circular
 * history into accumulators that the output is read from. At the end of each B block Process
 * shifts the accumulators first and calls RunLevels second, so the later partitions' results land
 * at the start of the next block. The input, output, level and ring positions tie these steps
 * together, and Plan and Reset zero them as one set.
 */
#include "dsp/crossover/PartConvNoLock.h"

#include <algorithm>
#include <bit>

#include "QxBase/Util/FFTPool.h"
#include "dsp/framework/ElementHost.h"
#include "dsp/framework/PooledBuffer.h"
#include "platform/vmath/Complex.h"
#include "platform/vmath/VMath.h"

namespace DSP {
namespace {

// The largest transform is 2M points.
constexpr uint32_t kMaxOrder = static_cast<uint32_t>(VMath::RealFFTSetup::kMaxOrder) - 1;

// Pooled scratch is only float-aligned; this many spare floats let it start on the 16-byte
// boundary that the transforms' aligned path wants.
constexpr uint32_t kAlignmentSlack = 3;

// Rounds up, by at most 12 bytes for a float-aligned pointer: 0x1004 becomes 0x1010, which uses up
// all three slack floats.
float* AlignTo16(float* p)
{
    const auto address = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<float*>((address + 15) & ~uintptr_t{15});
}

// An exact log2 only for a power of two: 512 gives 9. Partition sizes start at B and only double,
// so they qualify.
unsigned OrderOf(uint32_t size)
{
    return static_cast<unsigned>(std::countr_zero(size));
}

// A spectrum of 2 * size points: size + 1 interleaved bins.
size_t SpectrumFloats(uint32_t size)
{
    return 2 * static_cast<size_t>(size) + 2;
}

// One slot of the spectra ring, padded to whole 16-byte units so that every slot suits the
// transforms' aligned path.
size_t RingSlotFloats(uint32_t maxSize)
{
    // With M = 16 a spectrum takes 34 floats and a slot 36, so consecutive slots stay 144 bytes
    // apart.
    return (SpectrumFloats(maxSize) + 3) & ~size_t{3};
}

// The time and spectrum buffers of one call: borrowed from the host's memory pool for the call
// (2M and 2M + 2 floats), or the convolver's own (2R and 2R + 2) without a host.
class CallScratch {
public:
    // The two pointers are valid only while this object lives, and in the standalone case only
    // until the own vectors are resized. Standalone buffers hold 2R floats rather than 2M, which
    // suffices because no planned partition is larger than R.
    CallScratch(ElementHost* host, uint32_t maxSize, std::vector<float>& ownTime, std::vector<float>& ownSpectrum)
        : timeBlock_(host, host != nullptr ? TimeFloats(maxSize) : 0),
          spectrumBlock_(host, host != nullptr ? SpectrumCount(maxSize) : 0)
    {
        time = host != nullptr ? AlignTo16(timeBlock_.GetData()) : ownTime.data();
        spectrum = host != nullptr ? AlignTo16(spectrumBlock_.GetData()) : ownSpectrum.data();
    }

    // The host memory both blocks take, the pooled buffer's own alignment unit included.
    static uint32_t PoolBytes(uint32_t maxSize)
    {
        return (TimeFloats(maxSize) + SpectrumCount(maxSize) + 2) * static_cast<uint32_t>(sizeof(float));
    }

    float* time = nullptr;
    float* spectrum = nullptr;

private:
    static uint32_t TimeFloats(uint32_t maxSize) { return 2 * maxSize + kAlignmentSlack; }
    static uint32_t SpectrumCount(uint32_t maxSize)
    {
        return static_cast<uint32_t>(SpectrumFloats(maxSize)) + kAlignmentSlack;
    }

    PooledFloatBuffer timeBlock_;
    PooledFloatBuffer spectrumBlock_;
};

}  // namespace

PartConvNoLock::PartConvNoLock(uint32_t initialLength, uint32_t inputCount, uint32_t kernelCount, uint32_t minimumOrder,
                               uint32_t maximumOrder, ElementHost* host, bool useHostFFTPool)
    : host_(host), inputCount_(inputCount), kernelCount_(kernelCount)
{
    // The minimum is limited first because std::clamp needs its lower bound not to exceed its
    // upper one. A minimum of 9 with a maximum of 7 ends as 9 and 9.
    minOrder_ = std::min(minimumOrder, kMaxOrder);
    maxOrder_ = std::clamp(maximumOrder, minOrder_, kMaxOrder);
    Allocate(initialLength, useHostFFTPool);
}

PartConvNoLock::PartConvNoLock(uint32_t initialLength, uint32_t inputCount, uint32_t minimumOrder,
                               uint32_t maximumOrder)
    : PartConvNoLock(initialLength, inputCount, 1, minimumOrder, maximumOrder, nullptr, false)
{
}

PartConvNoLock::~PartConvNoLock() = default;

void PartConvNoLock::Allocate(uint32_t initialLength, bool useHostFFTPool)
{
    blockSize_ = 1u << minOrder_;
    maxSize_ = 1u << maxOrder_;
    useHostFFTPool_ = useHostFFTPool && host_ != nullptr;
    if (!useHostFFTPool_ && !localPool_)
        localPool_ = std::make_shared<Util::FFTPool>("PartConvNoLockLocalFFTPool");

    // Only the outer counts are set here for histories, ring and kernel spectra; Plan gives them
    // their lengths. The accumulators and the product depend on M alone, so they get their final
    // size now.
    histories_.assign(inputCount_, {});
    accumulators_.assign(static_cast<size_t>(inputCount_) * kernelCount_, std::vector<float>(2 * maxSize_, 0.0f));
    spectraRing_.assign(inputCount_, {});
    kernelSpectra_.assign(kernelCount_, {});
    product_.assign(SpectrumFloats(maxSize_), 0.0f);
    frequencyAccumulators_.assign(static_cast<size_t>(inputCount_) * kernelCount_,
                                  std::vector<float>(SpectrumFloats(maxSize_), 0.0f));
    if (host_ != nullptr)
        host_->ReserveProcessingMemory(CallScratch::PoolBytes(maxSize_));

    // A partition of size S needs a transform of 2S points, hence orders one above the partition
    // orders. A null set-up is stored too, so that the index stays order - minimum order - 1, and
    // it turns ready_ off for good until the next Allocate.
    setups_.clear();
    ready_ = true;
    for (uint32_t order = minOrder_ + 1; order <= maxOrder_ + 1; ++order) {
        const VMath::RealFFTSetup* setup = nullptr;
        if (useHostFFTPool_) {
            host_->PrepareFFT(order);
            setup = host_->GetFFT(order);
        } else {
            localPool_->Prepare(order);
            setup = localPool_->Get(order);
        }
        setups_.push_back(setup);
        ready_ = ready_ && setup != nullptr;
    }

    // Sized for the initial length first, so that installing kernels of that length later finds
    // all the memory it needs.
    Plan(initialLength);
    // Assigning fewer elements keeps a vector's capacity, so this smaller plan gives no memory
    // back. It also makes the planned length 1, so the call below installs the unit impulses
    // without planning again.
    Plan(1);
    const float unit = 1.0f;
    const std::vector<const float*> units(kernelCount_, &unit);
    SetImpulseResponses(1, units.data(), useHostFFTPool);
    Reset();
}

void PartConvNoLock::Plan(uint32_t length)
{
    plannedLength_ = length;
    partitionSizes_.clear();
    partitionStarts_.clear();
    levelSizes_.clear();
    uniformCount_ = 0;

    partitionSizes_.push_back(blockSize_);
    partitionStarts_.push_back(0);
    // Kept in 64 bits because the last step can pass the 32-bit range for very long kernels; a
    // wrapped value would stay below length and the loop would run on.
    uint64_t covered = blockSize_;
    uint32_t size = blockSize_;
    // With B = 4, M = 16 and length 60 the sizes are 4, 4, 8, 16, 16, 16 at starts 0, 4, 8, 16,
    // 32, 48. The levels become 4, 8, 16 and the uniform count 3. Each partition that opens a
    // level starts at its own size, so its output is first due just as an input segment of that
    // size completes.
    while (covered < length) {
        partitionStarts_.push_back(static_cast<uint32_t>(covered));
        partitionSizes_.push_back(size);
        covered += size;
        if (size == maxSize_) {
            ++uniformCount_;
        } else {
            levelSizes_.push_back(size);
            size *= 2;
        }
    }
    if (uniformCount_ > 0)
        levelSizes_.push_back(maxSize_);
    levelPositions_.assign(levelSizes_.size(), 0);
    // Every level size and B divide this length, since all are powers of two, so neither a segment
    // nor a chunk ever straddles the end of the history.
    historySize_ = levelSizes_.empty() ? blockSize_ : levelSizes_.back();

    spectrumOffsets_.clear();
    size_t total = 0;
    for (uint32_t partition : partitionSizes_) {
        spectrumOffsets_.push_back(total);
        total += SpectrumFloats(partition);
    }
    for (auto& spectra : kernelSpectra_)
        spectra.assign(total, 0.0f);
    for (auto& history : histories_)
        history.assign(historySize_, 0.0f);
    const size_t slots = static_cast<size_t>(uniformCount_) * RingSlotFloats(maxSize_);
    for (auto& ring : spectraRing_)
        ring.assign(slots, 0.0f);
    segmentTable_.assign(uniformCount_, nullptr);
    partitionTable_.assign(uniformCount_, nullptr);
    if (host_ == nullptr) {
        time_.assign(2 * static_cast<size_t>(historySize_), 0.0f);
        spectrum_.assign(SpectrumFloats(historySize_), 0.0f);
    }
    for (auto& accumulator : accumulators_)
        std::fill(accumulator.begin(), accumulator.end(), 0.0f);
    // The frequency accumulators keep their old contents; with the flag down Process does not
    // flush them and ConvolveWholeBlock overwrites them instead of adding.
    uniformPending_ = false;
    inputPosition_ = 0;
    outputPosition_ = 0;
    ringIndex_ = 0;
}

void PartConvNoLock::SetImpulseResponses(uint32_t length, const float* const* kernels, bool useHostFFTPool)
{
    if (length != plannedLength_)
        Plan(length);

    const bool hostPool = useHostFFTPool && host_ != nullptr;
    std::unique_ptr<Util::FFTPool> temporary;
    if (!hostPool) {
        temporary = std::make_unique<Util::FFTPool>("TempPartConvFFTPool");
        for (uint32_t size : partitionSizes_)
            temporary->Prepare(OrderOf(2 * size));
    }
    // Must come after Plan, which may reallocate the standalone buffers this takes its pointers
    // from.
    CallScratch scratch(host_, maxSize_, time_, spectrum_);
    uint8_t* work = hostPool ? host_->GetWorkBuffer() : temporary->GetWorkBuffer();

    for (size_t p = 0; p < partitionSizes_.size(); ++p) {
        const uint32_t size = partitionSizes_[p];
        const uint32_t start = partitionStarts_[p];
        const unsigned order = OrderOf(2 * size);
        const VMath::RealFFTSetup* setup = hostPool ? host_->GetFFT(order) : temporary->Get(order);
        // The last partition may be only partly filled: length 60 with a start of 48 and size 16
        // takes 12 samples. The comparison keeps the unsigned difference from wrapping when length
        // is 0, where the one partition becomes silent.
        const uint32_t taken = length > start ? std::min(size, length - start) : 0;
        for (uint32_t k = 0; k < kernelCount_; ++k) {
            float* spectrum = kernelSpectra_[k].data() + spectrumOffsets_[p];
            const float* kernel = kernels != nullptr ? kernels[k] : nullptr;
            if (setup == nullptr || kernel == nullptr || taken == 0) {
                VMath::Zero32f(spectrum, static_cast<int>(SpectrumFloats(size)));
                continue;
            }
            VMath::Copy32f(kernel + start, scratch.time, static_cast<int>(taken));
            // The upper half must be zero: a segment and a partition of S samples each convolve to
            // 2S - 1, which fits in 2S points without wrapping round onto the start.
            VMath::Zero32f(scratch.time + taken, static_cast<int>(2 * size - taken));
            setup->ForwardToCCS(scratch.time, spectrum, work);
        }
    }
}

// Leaves the plan and the kernel spectra alone, so processing can go on at once with the same
// kernels.
void PartConvNoLock::Reset()
{
    for (auto& history : histories_)
        std::fill(history.begin(), history.end(), 0.0f);
    for (auto& accumulator : accumulators_)
        std::fill(accumulator.begin(), accumulator.end(), 0.0f);
    for (auto& ring : spectraRing_)
        std::fill(ring.begin(), ring.end(), 0.0f);
    for (auto& sum : frequencyAccumulators_)
        std::fill(sum.begin(), sum.end(), 0.0f);
    uniformPending_ = false;
    std::fill(levelPositions_.begin(), levelPositions_.end(), 0u);
    inputPosition_ = 0;
    outputPosition_ = 0;
    ringIndex_ = 0;
}

// Size must be a power of two from B to M; nothing checks it. With B = 64, size 64 gives index 0,
// the 128-point transform, and 256 gives index 2.
const VMath::RealFFTSetup* PartConvNoLock::SetupFor(uint32_t size) const
{
    return setups_[OrderOf(size) - minOrder_];
}

uint8_t* PartConvNoLock::ProcessingWorkBuffer() const
{
    return useHostFFTPool_ ? host_->GetWorkBuffer() : localPool_->GetWorkBuffer();
}

// Stored input by input, unlike the outputs argument of Process, which is indexed by kernel first:
// with 3 kernels, input 1 and kernel 2 are at element 5.
float* PartConvNoLock::Accumulator(uint32_t input, uint32_t kernel)
{
    return accumulators_[static_cast<size_t>(input) * kernelCount_ + kernel].data();
}

const float* PartConvNoLock::KernelSpectrum(uint32_t kernel, size_t partition) const
{
    return kernelSpectra_[kernel].data() + spectrumOffsets_[partition];
}

float* PartConvNoLock::FrequencyAccumulator(uint32_t input, uint32_t kernel)
{
    return frequencyAccumulators_[static_cast<size_t>(input) * kernelCount_ + kernel].data();
}

float* PartConvNoLock::RingSlot(uint32_t input, uint32_t slot)
{
    return spectraRing_[input].data() + static_cast<size_t>(slot) * RingSlotFloats(maxSize_);
}

void PartConvNoLock::ConvolveSegment(uint32_t input, size_t partition, uint32_t size, uint32_t offset, float* time,
                                     float* spectrum, uint8_t* work)
{
    const VMath::RealFFTSetup* setup = SetupFor(size);
    setup->ForwardToCCS(time, spectrum, work);
    // The result has 2 * size - 1 samples; past the accumulator's end (the first partition late
    // in a block when B = M) only its zero tail would land.
    const int count = static_cast<int>(std::min(2 * size, 2 * maxSize_ - offset));
    // The segment's spectrum is computed once and reused for each kernel. The inverse overwrites
    // time, so callers must refill it before the next input.
    for (uint32_t k = 0; k < kernelCount_; ++k) {
        VMath::MulCCS32f(spectrum, KernelSpectrum(k, partition), product_.data(), static_cast<int>(size + 1));
        setup->InverseFromCCS(product_.data(), time, work);
        VMath::Add32fInPlace(time, Accumulator(input, k) + offset, count);
    }
}

void PartConvNoLock::ConvolveUniform(uint32_t input, size_t level, float* time, uint8_t* work, bool segmentInRing)
{
    const VMath::RealFFTSetup* setup = SetupFor(maxSize_);
    const uint32_t count = uniformCount_;
    if (!segmentInRing)
        setup->ForwardToCCS(time, RingSlot(input, ringIndex_), work);
    // The oldest segment meets the last partition, the newest (slot ringIndex_) the first
    // uniform one.
    for (uint32_t m = 0; m < count; ++m)
        segmentTable_[m] = RingSlot(input, (ringIndex_ + m + 1) % count);
    // With a count of 3 and ringIndex_ 1, the table holds slots 2, 0, 1, and they meet partitions
    // level + 3, level + 2, level + 1. Delay of segment and start of partition add up the same way
    // in each pair, so one sum and one inverse transform serve them all.
    for (uint32_t k = 0; k < kernelCount_; ++k) {
        for (uint32_t m = 0; m < count; ++m)
            partitionTable_[m] = KernelSpectrum(k, level + count - m);
        VMath::SumOfProductsCCS32f(segmentTable_.data(), partitionTable_.data(), static_cast<int>(count),
                                   FrequencyAccumulator(input, k), static_cast<int>(maxSize_ + 1));
    }
}

void PartConvNoLock::FlushUniform(float* time, uint8_t* work)
{
    const VMath::RealFFTSetup* setup = SetupFor(maxSize_);
    for (uint32_t i = 0; i < inputCount_; ++i) {
        for (uint32_t k = 0; k < kernelCount_; ++k) {
            setup->InverseFromCCS(FrequencyAccumulator(i, k), time, work);
            VMath::Add32fInPlace(time, Accumulator(i, k), static_cast<int>(2 * maxSize_));
        }
    }
    // The sums stay in memory after being added; the lowered flag is what keeps them from being
    // added a second time.
    uniformPending_ = false;
}

void PartConvNoLock::ConvolveWholeBlock(uint32_t input, float* time, uint8_t* work)
{
    const VMath::RealFFTSetup* setup = SetupFor(maxSize_);
    const float* segment = RingSlot(input, ringIndex_);
    setup->ForwardToCCS(time, RingSlot(input, ringIndex_), work);
    const int bins = static_cast<int>(maxSize_ + 1);
    for (uint32_t k = 0; k < kernelCount_; ++k) {
        float* sum = FrequencyAccumulator(input, k);
        // Without pending sums the accumulator holds stale data, so the product has to replace it
        // rather than be added.
        if (uniformPending_)
            VMath::AddProductCCS32f(segment, KernelSpectrum(k, 0), sum, bins);
        else
            VMath::MulCCS32f(segment, KernelSpectrum(k, 0), sum, bins);
        setup->InverseFromCCS(sum, time, work);
        VMath::Add32fInPlace(time, Accumulator(input, k), static_cast<int>(2 * maxSize_));
    }
}

void PartConvNoLock::RunLevels(float* time, float* spectrum, uint8_t* work, bool wholeBlock)
{
    for (size_t level = 0; level < levelSizes_.size(); ++level) {
        const uint32_t size = levelSizes_[level];
        uint32_t& position = levelPositions_[level];
        // The first test keeps the unsigned subtraction from wrapping. With B = 4 and levels 4, 8,
        // 16, input position 4 runs only the first level, 8 runs the first two and 16 runs all
        // three.
        if (inputPosition_ <= position || inputPosition_ - position < size)
            continue;
        const bool uniform = size == maxSize_;
        for (uint32_t i = 0; i < inputCount_; ++i) {
            // For a whole block the spectrum is already in the ring, and time holds the result of
            // an inverse transform by now.
            if (!(uniform && wholeBlock)) {
                VMath::Copy32f(histories_[i].data() + position, time, static_cast<int>(size));
                VMath::Zero32f(time + size, static_cast<int>(size));
            }
            if (uniform)
                ConvolveUniform(i, level, time, work, wholeBlock);
            else
                ConvolveSegment(i, level + 1, size, 0, time, spectrum, work);
        }
        if (uniform) {
            // Advances once for all inputs, after the loop, because they share the index. The slot
            // it reaches holds the oldest segment, which the next one replaces.
            ringIndex_ = (ringIndex_ + 1) % uniformCount_;
            uniformPending_ = true;
            // Only with B = M can the next block's first partition take the sums along.
            if (blockSize_ != maxSize_)
                FlushUniform(time, work);
        }
        position += size;
        if (position >= historySize_)
            position -= historySize_;
    }
}

void PartConvNoLock::Process(uint32_t n, const float* const* inputs, float* const* const* outputs)
{
    if (n == 0)
        return;
    if (!ready_) {
        // Without its transforms the convolver can only be the unit impulse it starts as.
        for (uint32_t k = 0; k < kernelCount_; ++k)
            for (uint32_t i = 0; i < inputCount_; ++i)
                if (outputs[k][i] != inputs[i])
                    VMath::Copy32f(inputs[i], outputs[k][i], static_cast<int>(n));
        return;
    }
    CallScratch scratch(host_, maxSize_, time_, spectrum_);
    uint8_t* work = ProcessingWorkBuffer();
    // The ring has no slots without uniform partitions, so a kernel that fits in one partition
    // takes the ordinary path even when B = M.
    const bool blocksAreSegments = blockSize_ == maxSize_ && uniformCount_ > 0;
    uint32_t done = 0;
    while (done < n) {
        // A chunk never crosses a boundary of the B grid, where the later partitions run.
        const uint32_t chunk = std::min(n - done, blockSize_ - outputPosition_);
        const bool wholeBlock = blocksAreSegments && chunk == blockSize_;
        // The pending uniform sums are due from the first sample of this block on.
        if (uniformPending_ && !wholeBlock)
            FlushUniform(scratch.time, work);
        // All inputs are stored before the loop below writes any output, and that loop reads the
        // history instead of the inputs, so writing over an input array cannot spoil samples still
        // needed.
        for (uint32_t i = 0; i < inputCount_; ++i)
            VMath::Copy32f(inputs[i] + done, histories_[i].data() + inputPosition_, static_cast<int>(chunk));
        for (uint32_t i = 0; i < inputCount_; ++i) {
            VMath::Copy32f(histories_[i].data() + inputPosition_, scratch.time, static_cast<int>(chunk));
            // A short chunk still costs a full 2B-point transform. Its result is added at
            // outputPosition_, so the chunks of one block together give the same sum as the whole
            // block would.
            VMath::Zero32f(scratch.time + chunk, static_cast<int>(2 * blockSize_ - chunk));
            if (wholeBlock)
                ConvolveWholeBlock(i, scratch.time, work);
            else
                ConvolveSegment(i, 0, blockSize_, outputPosition_, scratch.time, scratch.spectrum, work);
            for (uint32_t k = 0; k < kernelCount_; ++k)
                VMath::Copy32f(Accumulator(i, k) + outputPosition_, outputs[k][i] + done, static_cast<int>(chunk));
        }
        // Cleared only after the loop, since ConvolveWholeBlock reads the flag for each input.
        uniformPending_ = uniformPending_ && !wholeBlock;
        outputPosition_ += chunk;
        inputPosition_ += chunk;
        if (outputPosition_ == blockSize_) {
            // Drops the B samples already delivered, so that element 0 is the next block's first
            // output, and clears the B floats that open up at the end. RunLevels adds at offset 0
            // and would be B samples early if it ran before this shift.
            for (auto& accumulator : accumulators_) {
                VMath::Move32f(accumulator.data() + blockSize_, accumulator.data(),
                               static_cast<int>(2 * maxSize_ - blockSize_));
                VMath::Zero32f(accumulator.data() + 2 * maxSize_ - blockSize_, static_cast<int>(blockSize_));
            }
            outputPosition_ = 0;
            if (partitionSizes_.size() > 1)
                RunLevels(scratch.time, scratch.spectrum, work, wholeBlock);
        }
        // Wraps only after RunLevels, which has to see the position at the full history length to
        // recognise the last segment as complete; a level's own position wraps inside RunLevels.
        if (inputPosition_ == historySize_)
            inputPosition_ = 0;
        done += chunk;
    }
}

}  // namespace DSP
