#include "dsp/framework/ProcessingMemoryStack.h"

#include <functional>
#include <new>

namespace DSP {

void ProcessingMemoryStack::Reserve(uint32_t bytes)
{
    if (buffer_.size() < bytes)
        buffer_.resize(bytes, 0);
}

void* ProcessingMemoryStack::Allocate(uint32_t bytes)
{
    if (used_ > buffer_.size())
        used_ = 0;
    // A block of 0 bytes could sit just past the buffer's end, where Free would take it for a
    // heap block; it comes from the heap, like everything that does not fit.
    if (bytes == 0)
        return ::operator new(1);
    if (static_cast<uint64_t>(used_) + bytes > buffer_.size())
        return ::operator new(bytes);
    void* block = buffer_.data() + used_;
    used_ += bytes;
    return block;
}

void ProcessingMemoryStack::Free(void* block, uint32_t bytes)
{
    if (!Owns(block)) {
        ::operator delete(block);
        return;
    }
    if (used_ > buffer_.size())
        used_ = 0;
    else if (bytes <= used_)
        used_ -= bytes;
}

bool ProcessingMemoryStack::Owns(const void* block) const
{
    if (buffer_.empty() || block == nullptr)
        return false;
    const std::less_equal<const void*> notAfter;
    const std::less<const void*> before;
    return notAfter(buffer_.data(), block) && before(block, buffer_.data() + buffer_.size());
}

}  // namespace DSP
