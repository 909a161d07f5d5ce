#pragma once

#include <atomic>
#include <cmath>
#include <memory>
#include <type_traits>

#include <boost/function.hpp>

#include "controller/Signal.h"
#include "controller/ValueRange.h"
#include "dsp/framework/DSPCommand.h"
#include "dsp/framework/ElementParamInfo.h"

template <typename T>
class DispatchInfo;

// Carries one UI-side value to the DSP copy under the processing lock.
template <typename T>
class DispatcherCommand : public DSP::DSPCommand {
public:
    DispatcherCommand(DispatchInfo<T>* info, T value, DSP::ParamChangeFlags flags)
        : info_(info), value_(value), flags_(flags)
    {
    }

    // [processing-thread or ui-thread, under the processing lock] Never stays pending.
    bool ExecuteLocked() override;

private:
    DispatchInfo<T>* info_;
    T value_;
    DSP::ParamChangeFlags flags_;
};

// The two copies of one element parameter: the UI copy that the editor and the host see, and the
// DSP copy, a member of the element that its processing reads. A UI-side change is clamped, stored
// as the UI copy, announced, and carried to the DSP copy by a command in the element's mailbox.
template <typename T>
class DispatchInfo {
public:
    // The UI copy starts as the DSP variable holds it.
    DispatchInfo(T* dspVariable, value_range<T> range, DSP::DSPCommandMailbox* mailbox)
        : dspVariable_(dspVariable), uiCopy_(*dspVariable), range_(range), mailbox_(mailbox),
          valueSignal_(std::make_shared<Signal<T>>())
    {
    }
    DispatchInfo(const DispatchInfo&) = delete;
    DispatchInfo& operator=(const DispatchInfo&) = delete;

    // [ui-thread for side 1; under the processing lock for side 0] True when the addressed copy
    // changed. A float NaN is refused on both sides: it would count as a change at every set and
    // reach the processing code.
    bool Set(unsigned int side, T value, DSP::ParamChangeFlags flags)
    {
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(value))
                return false;
        }
        if (range_.minimum > value)
            value = range_.minimum;
        else if (range_.maximum < value)
            value = range_.maximum;

        if (side != DSP::kDSPSide) {
            if (value == uiCopy_)
                return false;
            uiCopy_ = value;
            PostToDSP(value, flags);
            valueSignal_->Emit(uiCopy_);
            if (hostNotifier_ && flags.hostOrigin != 1)
                hostNotifier_(uiCopy_);
            return true;
        }
        if (value == *dspVariable_)
            return false;
        *dspVariable_ = value;
        lastDSPFlags_ = flags;
        return true;
    }

    // [ui-thread] Stores the UI copy as given and posts it.
    void PostToDSP(T value, DSP::ParamChangeFlags flags)
    {
        uiCopy_ = value;
        pendingUpdates_.fetch_add(1);
        // A refused command never runs its locked step, which would have counted it off.
        if (!mailbox_->PostCommand(new DispatcherCommand<T>(this, value, flags)))
            pendingUpdates_.fetch_sub(1);
    }

    // [ui-thread]
    T GetUIValue() const { return uiCopy_; }
    // [processing-thread; ui-thread while the host is idle]
    T GetDSPValue() const { return *dspVariable_; }
    int GetPendingUpdates() const { return pendingUpdates_.load(); }
    DSP::ParamChangeFlags GetLastDSPFlags() const { return lastDSPFlags_; }
    value_range<T> GetRange() const { return range_; }

    // Fires with the UI copy whenever it changes.
    const std::shared_ptr<Signal<T>>& GetValueSignal() const { return valueSignal_; }
    void SetHostNotifier(boost::function<void(T)> notifier) { hostNotifier_ = std::move(notifier); }

private:
    friend class DispatcherCommand<T>;

    std::atomic<int> pendingUpdates_{0};
    T* dspVariable_;
    DSP::ParamChangeFlags lastDSPFlags_{0, 0};
    T uiCopy_;
    value_range<T> range_;
    boost::function<void(T)> hostNotifier_;
    DSP::DSPCommandMailbox* mailbox_;
    std::shared_ptr<Signal<T>> valueSignal_;
};

template <typename T>
bool DispatcherCommand<T>::ExecuteLocked()
{
    info_->Set(DSP::kDSPSide, value_, flags_);
    info_->pendingUpdates_.fetch_sub(1);
    return false;
}
