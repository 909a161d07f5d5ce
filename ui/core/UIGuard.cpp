/*
 * Counts overlapping uses atomically, so that only the steps from 0 to 1 and from 1 to 0 notify
 * the guard.
 */
#include "ui/core/UIGuard.h"

namespace UI {

void BeginGuardUse(const std::shared_ptr<UIGuard>& guard)
{
    if (guard && guard->useCount_.fetch_add(1, std::memory_order_acq_rel) == 0)
        guard->OnFirstUse();
}

void EndGuardUse(const std::shared_ptr<UIGuard>& guard)
{
    if (guard && guard->useCount_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        guard->OnLastUse();
}

}  // namespace UI
