#pragma once

#include <cstdint>
#include <memory>

#include "QxBase/Util/FFTPool.h"

namespace DSP {

// One real-input transform with a work buffer of its own, for a processor that runs its
// transforms while other users of the same pool may run theirs (the pool's shared buffer allows
// only one at a time). The transform comes from the pool: forward unscaled, inverse divided by
// 2^order. Sized on the UI thread; the transform and buffer are then used on the processing
// thread without allocating.
class RealFFTSetup {
public:
    explicit RealFFTSetup(std::shared_ptr<Util::FFTPool> pool);
    ~RealFFTSetup();
    RealFFTSetup(const RealFFTSetup&) = delete;
    RealFFTSetup& operator=(const RealFFTSetup&) = delete;

    // [ui-thread] Prepares the transform of the smallest order k >= 1 with 2^k >= n (a size that
    // is not a power of two gets the next one) and a work buffer for it. The same n as stored
    // does nothing. Answers false, leaving the holder without a transform but with n stored,
    // when the pool cannot make that order or the buffer cannot be had.
    bool SetSize(uint32_t n);
    // [ui-thread] Gives back the work buffer and drops the transform; the holder is then empty
    // (size 0), so a later SetSize prepares afresh.
    void Free();

    uint32_t GetSize() const { return size_; }
    // 0 while there is no transform.
    int GetOrder() const { return setup_ ? setup_->Order() : 0; }
    const Util::FFTPool::Setup* GetSetup() const { return setup_; }
    uint8_t* GetWorkBuffer() const { return workBuffer_; }

    static int OrderFor(uint32_t n);

private:
    std::shared_ptr<Util::FFTPool> pool_;
    uint32_t size_ = 0;
    const Util::FFTPool::Setup* setup_ = nullptr;
    uint8_t* workBuffer_ = nullptr;
};

}  // namespace DSP
