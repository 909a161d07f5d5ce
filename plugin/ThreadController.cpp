#include "plugin/ThreadController.h"

#include "plugin/HostProtocol.h"

ThreadController::ThreadController(const String& name)
    : name_(name),
      processingLock_(std::make_shared<Atomic::CriticalSection>(String("%1 Processing CritSec").Arg(name))),
      uiLock_(std::make_shared<Atomic::CriticalSection>(String("%1 UI CritSec").Arg(name)))
{
}

Atomic::CriticalSection* ThreadController::LockOfThread(uint32_t threadIndex) const
{
    if (threadIndex == HostProtocol::kProcessingThread)
        return processingLock_.get();
    if (threadIndex == HostProtocol::kUIThread)
        return uiLock_.get();
    return nullptr;
}

Atomic::CriticalSection& ThreadController::LockOfAnyThread(uint32_t threadIndex) const
{
    return threadIndex == HostProtocol::kUIThread ? *uiLock_ : *processingLock_;
}
