#pragma once

#include <cstdint>
#include <new>

#include "dsp/framework/ProcessingPools.h"

namespace DSP {

namespace pooled_buffer_detail {

// count entries of T for one block, from the host's scratch stack (or the heap without a pool).
// One spare alignment unit is requested so that the data can be moved up to alignment.
template <typename T, uintptr_t Alignment>
class PooledArray {
public:
    // [processing-thread]
    PooledArray(ProcessingMemoryPool* pool, unsigned count) : pool_(pool), count_(count)
    {
        if (count == 0)
            return;
        if (pool == nullptr) {
            // A block that cannot be had leaves the buffer null rather than throwing into the
            // processing loop.
            raw_ = new (std::nothrow) T[count];
            data_ = static_cast<T*>(raw_);
            return;
        }
        raw_ = pool->AllocateProcessingMemory(Bytes());
        const uintptr_t address = reinterpret_cast<uintptr_t>(raw_);
        const uintptr_t slack = address % Alignment;
        data_ = reinterpret_cast<T*>(slack == 0 ? address : address + (Alignment - slack));
    }
    ~PooledArray()
    {
        if (raw_ == nullptr)
            return;
        if (pool_ == nullptr)
            delete[] static_cast<T*>(raw_);
        else
            pool_->FreeProcessingMemory(raw_, Bytes());
    }
    PooledArray(const PooledArray&) = delete;
    PooledArray& operator=(const PooledArray&) = delete;

    T* GetData() const { return data_; }
    unsigned GetCount() const { return count_; }

private:
    uint32_t Bytes() const { return count_ * static_cast<uint32_t>(sizeof(T)) + static_cast<uint32_t>(Alignment); }

    ProcessingMemoryPool* pool_;
    void* raw_ = nullptr;
    T* data_ = nullptr;
    unsigned count_;
};

}  // namespace pooled_buffer_detail

// One block's float scratch buffer, aligned to 4 bytes.
class PooledFloatBuffer : public pooled_buffer_detail::PooledArray<float, 4> {
public:
    using PooledArray::PooledArray;
};

// One block's double scratch buffer, aligned to 16 bytes (two doubles per vector register).
class PooledDoubleBuffer : public pooled_buffer_detail::PooledArray<double, 16> {
public:
    using PooledArray::PooledArray;
};

// One block's array of channel pointers, aligned to 8 bytes.
class PooledPointerArray : public pooled_buffer_detail::PooledArray<float*, 8> {
public:
    using PooledArray::PooledArray;
};

}  // namespace DSP
