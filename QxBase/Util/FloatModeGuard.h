#pragma once

#include <cstdint>

namespace Util {

// Treats denormal floats as zero for the length of a scope on the calling thread (flush to zero,
// denormals are zero, underflow and denormal exceptions masked) and puts the caller's SSE control
// word back when the scope ends, an exception included. The host's own setting is never changed
// outside such a scope. Guards nest, each restoring what it found.
class FloatModeGuard {
public:
    // [any-thread] Affects only the calling thread.
    FloatModeGuard() noexcept;
    ~FloatModeGuard();

    FloatModeGuard(const FloatModeGuard&) = delete;
    FloatModeGuard& operator=(const FloatModeGuard&) = delete;

    // The control word as it was when the guard was made.
    uint32_t SavedControlWord() const noexcept { return saved_; }

    // MXCSR bits (x86 architecture values).
    static constexpr uint32_t kFlushToZero = 0x8000;
    static constexpr uint32_t kUnderflowMask = 0x0800;
    static constexpr uint32_t kDenormalMask = 0x0100;
    static constexpr uint32_t kDenormalsAreZero = 0x0040;

private:
    uint32_t saved_;
};

}  // namespace Util
