/*
 * Subscribes on construction and unsubscribes on destruction, unless the delegate's destroyed
 * signal has cleared delegate_ in between.
 */
#include "dsp/meter/MeterSubscriberSentry.h"

#include "dsp/meter/MeterResultDelegate.h"

namespace DSP {
namespace Meter {

MeterSubscriberSentry::MeterSubscriberSentry(MeterResultDelegateBase* delegate) : delegate_(delegate)
{
    if (delegate_ == nullptr)
        return;
    delegate_->Subscribe();
    // Without this, a delegate destroyed first would leave the destructor calling Unsubscribe
    // through a dangling pointer.
    delegate_->GetDestroyedSignal().Connect(trackable_, [this] { ForgetDelegate(); });
}

MeterSubscriberSentry::~MeterSubscriberSentry()
{
    if (delegate_ != nullptr)
        delegate_->Unsubscribe();
}

}  // namespace Meter
}  // namespace DSP
