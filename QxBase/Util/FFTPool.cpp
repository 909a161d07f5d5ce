#include "QxBase/Util/FFTPool.h"

#include <new>

namespace Util {

FFTPool::FFTPool(const String& name)
    : name_(name), lock_(std::make_unique<Atomic::CriticalSection>(String("%1 Critical Section").Arg(name)))
{
}

FFTPool::~FFTPool()
{
    for (auto& slot : setups_)
        delete slot.load(std::memory_order_acquire);
}

void FFTPool::Prepare(unsigned order)
{
    if (order >= kOrderCount)
        return;
    const Setup* setup = setups_[order].load(std::memory_order_acquire);
    if (setup == nullptr)
        setup = Make(order);
    if (setup != nullptr)
        preparedMask_.fetch_or(1u << order, std::memory_order_acq_rel);
}

const FFTPool::Setup* FFTPool::Get(unsigned order)
{
    if (order >= kOrderCount)
        return nullptr;
    if (const Setup* setup = setups_[order].load(std::memory_order_acquire))
        return setup;
    return Make(order);
}

uint8_t* FFTPool::GetWorkBuffer() const
{
    const WorkBuffer* buffer = current_.load(std::memory_order_acquire);
    return buffer != nullptr ? buffer->bytes.get() : nullptr;
}

size_t FFTPool::GetWorkBufferSize() const
{
    const WorkBuffer* buffer = current_.load(std::memory_order_acquire);
    return buffer != nullptr ? buffer->size : 0;
}

const FFTPool::Setup* FFTPool::Make(unsigned order)
{
    // Known to fail without planning; answered before the lock so that such a Get never waits.
    if (order > static_cast<unsigned>(Setup::kMaxOrder))
        return nullptr;

    Atomic::CriticalSection::ScopedLock lock(*lock_);
    // Another thread may have made it while this one waited.
    if (const Setup* setup = setups_[order].load(std::memory_order_acquire))
        return setup;

    std::unique_ptr<Setup> made = Setup::Create(static_cast<int>(order), VMath::kFFTDivInverseByN, VMath::kAlgHintFast);
    if (!made || !MakeRoom(static_cast<size_t>(made->WorkBufferSize())))
        return nullptr;
    Setup* setup = made.release();
    // Release: whoever sees the setup also sees the buffer that fits it.
    setups_[order].store(setup, std::memory_order_release);
    return setup;
}

bool FFTPool::MakeRoom(size_t size)
{
    const WorkBuffer* current = current_.load(std::memory_order_relaxed);
    if (current != nullptr && current->size >= size)
        return true;

    auto buffer = std::unique_ptr<WorkBuffer>(new (std::nothrow) WorkBuffer);
    if (!buffer)
        return false;
    buffer->bytes.reset(new (std::nothrow) uint8_t[size]());
    if (!buffer->bytes)
        return false;
    buffer->size = size;
    try {
        buffers_.push_back(std::move(buffer));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The replaced buffer stays in buffers_: a transform running now may still be using it.
    current_.store(buffers_.back().get(), std::memory_order_release);
    return true;
}

}  // namespace Util
