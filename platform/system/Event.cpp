#include "platform/system/Event.h"

#include <chrono>
#include <climits>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Win {
namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the futex word must be a plain 32-bit word");

uint32_t* Word(std::atomic<uint32_t>& state)
{
    return reinterpret_cast<uint32_t*>(&state);
}

}  // namespace

void Event::Set()
{
    state_.store(1, std::memory_order_release);
    syscall(SYS_futex, Word(state_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void Event::Reset()
{
    state_.store(0, std::memory_order_release);
}

bool Event::Wait(std::optional<uint32_t> timeoutMs) const
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs.value_or(0));
    while (!IsSet()) {
        timespec relative{};
        timespec* limit = nullptr;
        if (timeoutMs) {
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero())
                return false;
            const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            relative.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
            relative.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
            limit = &relative;
        }
        // Returns at once when the word is no longer 0; spurious returns just go round again.
        syscall(SYS_futex, Word(state_), FUTEX_WAIT_PRIVATE, 0, limit, nullptr, 0);
    }
    return true;
}

}  // namespace Win
