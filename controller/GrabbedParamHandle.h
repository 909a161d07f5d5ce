#pragma once

#include "controller/Trackable.h"

namespace Controller {

template <typename T>
class Param;

// The token of one edit gesture, made by Param<T>::BeginChange and always held by shared
// ownership. Releasing the last reference ends the gesture (the parameter's end hook, then its
// changing flag is cleared) exactly once; when the parameter was destroyed first, nothing is
// touched. Gesture flags are not counted: of two tokens on one parameter the first one released
// ends the gesture.
template <typename T>
class GrabbedParamHandle {
public:
    explicit GrabbedParamHandle(Param<T>* param) : param_(param) {}
    GrabbedParamHandle(const GrabbedParamHandle&) = delete;
    GrabbedParamHandle& operator=(const GrabbedParamHandle&) = delete;

    // [ui-thread]
    ~GrabbedParamHandle()
    {
        if (active_)
            param_->EndChangeFromHandle();
    }

    // [ui-thread] False once the parameter is gone (or never was).
    bool IsActive() const { return active_; }
    Param<T>* GetParam() const { return active_ ? param_ : nullptr; }

private:
    friend class Param<T>;

    // Tracks the connection to the parameter's destroyed signal; it dies with the token.
    Trackable tracker_;
    Param<T>* param_;
    bool active_ = true;
};

}  // namespace Controller
