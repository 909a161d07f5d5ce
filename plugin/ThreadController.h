#pragma once

#include <cstdint>
#include <memory>

#include "QxBase/Util/CriticalSection.h"
#include "QxBase/Util/String.h"

// The two critical sections of one plug-in instance: one for calls on the host's processing
// thread (index 0), one for calls on its UI thread (index 1). They are independent, so a block
// and a UI call run at the same time; both are recursive for their owner. The processing section
// is also the element host's processing lock, which elements enter to process, reset, flush and
// render. Held by shared pointer because the editor token keeps the UI lock beyond the controller
// and the element host shares the processing one.
class ThreadController {
public:
    explicit ThreadController(const String& name);
    ThreadController(const ThreadController&) = delete;
    ThreadController& operator=(const ThreadController&) = delete;

    // [any-thread] The processing lock for 0, the UI lock for 1; null for any other index (the
    // entry never asks for one).
    Atomic::CriticalSection* LockOfThread(uint32_t threadIndex) const;
    // [any-thread] For the selectors that accept every index: the UI lock for 1, else the
    // processing lock.
    Atomic::CriticalSection& LockOfAnyThread(uint32_t threadIndex) const;

    const std::shared_ptr<Atomic::CriticalSection>& GetProcessingLock() const { return processingLock_; }
    const std::shared_ptr<Atomic::CriticalSection>& GetUILock() const { return uiLock_; }
    const String& GetName() const { return name_; }

private:
    String name_;
    std::shared_ptr<Atomic::CriticalSection> processingLock_;
    std::shared_ptr<Atomic::CriticalSection> uiLock_;
};
