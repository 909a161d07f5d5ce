/*
 * Creates both locks up front and picks one by thread index. The two lookups differ only for other
 * indices: for 2, LockOfThread gives null while LockOfAnyThread gives the processing lock.
 */
#include "plugin/ThreadController.h"

#include "QxBase/Util/ThreadRoles.h"

ThreadController::ThreadController(const String& name)
    : name_(name),
      processingLock_(std::make_shared<Atomic::CriticalSection>(String("%1 Processing CritSec").Arg(name))),
      uiLock_(std::make_shared<Atomic::CriticalSection>(String("%1 UI CritSec").Arg(name)))
{
}

Atomic::CriticalSection* ThreadController::LockOfThread(uint32_t threadIndex) const
{
    if (threadIndex == Util::kProcessingThread)
        return processingLock_.get();
    if (threadIndex == Util::kUIThread)
        return uiLock_.get();
    return nullptr;
}

Atomic::CriticalSection& ThreadController::LockOfAnyThread(uint32_t threadIndex) const
{
    return threadIndex == Util::kUIThread ? *uiLock_ : *processingLock_;
}
