#pragma once

#include "controller/Trackable.h"

namespace DSP {
namespace Meter {

class MeterResultDelegateBase;

// One subscription to a meter's result stream, for as long as the sentry lives: made with
// std::make_shared and held by the subscriber, after it connected to the stream's signals. It may
// outlive the stream; it then does nothing.
class MeterSubscriberSentry {
public:
    // [ui-thread] Subscribes; a null delegate gives a sentry that does nothing.
    explicit MeterSubscriberSentry(MeterResultDelegateBase* delegate);
    // [ui-thread] Unsubscribes unless the delegate went first.
    ~MeterSubscriberSentry();
    MeterSubscriberSentry(const MeterSubscriberSentry&) = delete;
    MeterSubscriberSentry& operator=(const MeterSubscriberSentry&) = delete;

    // [ui-thread] The delegate is gone: nothing to unsubscribe from.
    void ForgetDelegate() { delegate_ = nullptr; }
    MeterResultDelegateBase* GetDelegate() const { return delegate_; }

private:
    Trackable trackable_;
    MeterResultDelegateBase* delegate_;
};

}  // namespace Meter
}  // namespace DSP
