#include "dsp/framework/RealFFTSetup.h"

#include <utility>

#include "platform/vmath/VMath.h"

namespace DSP {

RealFFTSetup::RealFFTSetup(std::shared_ptr<Util::FFTPool> pool) : pool_(std::move(pool))
{
}

RealFFTSetup::~RealFFTSetup()
{
    Free();
}

int RealFFTSetup::OrderFor(uint32_t n)
{
    int order = 1;
    while (order < 32 && (uint64_t{1} << order) < n)
        ++order;
    return order;
}

bool RealFFTSetup::SetSize(uint32_t n)
{
    if (n == size_)
        return setup_ != nullptr || n == 0;
    Free();
    size_ = n;
    const Util::FFTPool::Setup* setup = pool_ ? pool_->Get(static_cast<unsigned>(OrderFor(n))) : nullptr;
    if (setup == nullptr)
        return false;
    const int bytes = setup->WorkBufferSize();
    // The platform allocator hands out floats; a work buffer is bytes, rounded up to whole floats.
    uint8_t* buffer = bytes > 0 ? reinterpret_cast<uint8_t*>(VMath::Malloc32f((bytes + 3) / 4)) : nullptr;
    if (bytes > 0 && buffer == nullptr)
        return false;
    setup_ = setup;
    workBuffer_ = buffer;
    return true;
}

void RealFFTSetup::Free()
{
    VMath::Free(workBuffer_);
    workBuffer_ = nullptr;
    setup_ = nullptr;
    size_ = 0;
}

}  // namespace DSP
