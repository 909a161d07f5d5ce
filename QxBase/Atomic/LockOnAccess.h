#pragma once

#include <utility>

#include "QxBase/Util/CriticalSection.h"

namespace Atomic {

// An object that may be used only while its lock is held; reach it through a LockOnAccessHandle.
// With a null lock nothing is locked. The lock is not owned and must outlive the instance.
template <typename T>
class LockOnAccessInstance {
public:
    // The object is made in place from the arguments after the lock.
    template <typename... Args>
    explicit LockOnAccessInstance(CriticalSection* lock, Args&&... args)
        : object_(std::forward<Args>(args)...), lock_(lock)
    {
    }
    virtual ~LockOnAccessInstance() = default;
    LockOnAccessInstance(const LockOnAccessInstance&) = delete;
    LockOnAccessInstance& operator=(const LockOnAccessInstance&) = delete;

    CriticalSection* GetLock() const { return lock_; }

private:
    template <typename>
    friend class LockOnAccessHandle;

    T object_;
    CriticalSection* lock_;
};

// Holds the instance's lock from construction to destruction and gives access to its object
// meanwhile. [any-thread]; the lock is recursive, so a holder may make a second handle.
template <typename T>
class LockOnAccessHandle {
public:
    explicit LockOnAccessHandle(LockOnAccessInstance<T>& instance) : instance_(instance)
    {
        if (instance_.lock_ != nullptr)
            instance_.lock_->Enter();
    }
    virtual ~LockOnAccessHandle()
    {
        if (instance_.lock_ != nullptr)
            instance_.lock_->Leave();
    }
    LockOnAccessHandle(const LockOnAccessHandle&) = delete;
    LockOnAccessHandle& operator=(const LockOnAccessHandle&) = delete;

    T& Get() { return instance_.object_; }
    T& operator*() { return instance_.object_; }
    T* operator->() { return &instance_.object_; }

private:
    LockOnAccessInstance<T>& instance_;
};

}  // namespace Atomic
