#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "QxBase/Util/CriticalSection.h"
#include "QxBase/Util/String.h"
#include "platform/vmath/RealFFTSetup.h"

namespace Util {

// One prepared real FFT setup per order (2^order points, inverse scaled by 1/N) and one work
// buffer large enough for every setup made so far, shared by all of them. Setups are made on a
// configuring thread and then read on the processing thread without a lock; since the buffer is
// shared, at most one transform of a pool may run at a time.
//
// Publication: a setup appears in its slot only after the work buffer has been made large enough
// for it, so a reader that got a setup from Get and then reads GetWorkBuffer() always gets a
// buffer of at least that setup's WorkBufferSize(). A growing pool publishes a new, larger
// buffer rather than reallocating the old one; replaced buffers stay alive until the pool is
// destroyed, because a reader may still be using one.
class FFTPool {
public:
    using Setup = VMath::RealFFTSetup;
    static constexpr unsigned kOrderCount = 32;

    explicit FFTPool(const String& name);
    // [ui-thread] No transform of the pool may still be running.
    ~FFTPool();
    FFTPool(const FFTPool&) = delete;
    FFTPool& operator=(const FFTPool&) = delete;

    // [ui-thread] Makes the setup of the order if it is missing, and marks the order prepared
    // when the setup exists. Orders of 32 and above are ignored. A setup that cannot be made
    // (the stand-in makes orders 0 to Setup::kMaxOrder) leaves the order unmarked.
    void Prepare(unsigned order);

    // [any-thread] The setup of the order, or null for an order that has no setup and cannot get
    // one (32 and above, or above Setup::kMaxOrder). Lock-free and allocation-free once the setup
    // exists; a first use makes it under the pool's lock, which only a configuring thread may do.
    const Setup* Get(unsigned order);

    // [any-thread] The shared work buffer (null before the first setup), zero-filled when made.
    uint8_t* GetWorkBuffer() const;
    // [any-thread] Bytes of the buffer that GetWorkBuffer() answers at the same moment.
    size_t GetWorkBufferSize() const;

    // [any-thread] Bit n is set once order n was prepared; lets a holder skip a repeated Prepare
    // without a call or a lock.
    uint32_t GetPreparedMask() const { return preparedMask_.load(std::memory_order_acquire); }

    const String& GetName() const { return name_; }

private:
    struct WorkBuffer {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
    };

    const Setup* Make(unsigned order);
    bool MakeRoom(size_t size);

    String name_;
    std::unique_ptr<Atomic::CriticalSection> lock_;
    // Written once each, under lock_, after the buffer fits the setup; read lock-free.
    std::array<std::atomic<Setup*>, kOrderCount> setups_{};
    // Every buffer ever published, the current one last; guarded by lock_.
    std::vector<std::unique_ptr<WorkBuffer>> buffers_;
    std::atomic<const WorkBuffer*> current_{nullptr};
    std::atomic<uint32_t> preparedMask_{0};
};

}  // namespace Util
