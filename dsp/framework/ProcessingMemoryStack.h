#pragma once

#include <cstdint>
#include <vector>

#include "QxBase/Util/String.h"

namespace DSP {

// The host's scratch stack: one buffer reserved while the host initializes, then pushed and
// popped by element processing without allocating. A request that does not fit is served from
// the heap and given back to it, so the stack never fails. No lock: only the processing thread
// uses it once it is reserved.
class ProcessingMemoryStack {
public:
    explicit ProcessingMemoryStack(const String& name) : name_(name) {}
    ProcessingMemoryStack(const ProcessingMemoryStack&) = delete;
    ProcessingMemoryStack& operator=(const ProcessingMemoryStack&) = delete;

    // [ui-thread, while nothing is pushed] Grows to at least `bytes` (new bytes zero); never
    // shrinks. The caller decides whether reserving is allowed now.
    void Reserve(uint32_t bytes);
    // [processing-thread] Never null; no rounding, no alignment.
    void* Allocate(uint32_t bytes);
    // [processing-thread] A mismatched free can only lower the used count, never corrupt memory.
    void Free(void* block, uint32_t bytes);

    uint32_t GetUsed() const { return used_; }
    size_t GetSize() const { return buffer_.size(); }
    const String& GetName() const { return name_; }

private:
    bool Owns(const void* block) const;

    String name_;
    std::vector<uint8_t> buffer_;
    uint32_t used_ = 0;
};

}  // namespace DSP
