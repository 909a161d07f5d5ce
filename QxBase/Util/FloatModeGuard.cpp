#include "QxBase/Util/FloatModeGuard.h"

#include <atomic>

#include <xmmintrin.h>

namespace Util {
namespace {
// Whether denormals-are-zero may be set. Processors without the bit would fault on it; every
// processor this library runs on has it, so the first guard allows it and it stays allowed.
std::atomic<bool> g_denormalsAreZeroAllowed{false};
}  // namespace

FloatModeGuard::FloatModeGuard() noexcept : saved_(_mm_getcsr())
{
    if (!g_denormalsAreZeroAllowed.load(std::memory_order_relaxed)) {
        g_denormalsAreZeroAllowed.store(true, std::memory_order_relaxed);
    }
    uint32_t mode = saved_ | kFlushToZero | kUnderflowMask | kDenormalMask;
    if (g_denormalsAreZeroAllowed.load(std::memory_order_relaxed))
        mode |= kDenormalsAreZero;
    _mm_setcsr(mode);
}

FloatModeGuard::~FloatModeGuard()
{
    _mm_setcsr(saved_);
}

}  // namespace Util
