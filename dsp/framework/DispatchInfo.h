#pragma once

#include <atomic>
#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/function.hpp>

#include "controller/Signal.h"
#include "controller/ValueRange.h"
#include "dsp/framework/DSPCommand.h"
#include "dsp/framework/ParamChangeFlags.h"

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

    // [any-thread, under the processing lock] Applies the value to the DSP
    // copy; never stays pending, never allocates.
    bool ExecuteLocked() override;

private:
    DispatchInfo<T>* info_;
    T value_;
    DSP::ParamChangeFlags flags_;
};

// What a parameter's dispatch pass needs of its record, whatever the value type.
class DispatchInfoBase {
public:
    virtual ~DispatchInfoBase() = default;

    // [ui-thread] Copies a DSP-side change into the UI copy unless commands are in flight; true
    // when it copied.
    virtual bool PullFromDSP() = 0;
    // [ui-thread] Announces what the last pull copied: the value signal, then the host.
    virtual void PublishToUI() = 0;
    // [any-thread, the constructor's, before processing starts] Runs the DSP change callback and the set
    // listeners once with the DSP value as registered.
    virtual void ApplyInitialValue() = 0;
};

// The two copies of one element parameter: the UI copy that the editor and the host see, and the
// DSP copy, a member of the element that its processing reads. A UI-side change is clamped, stored
// as the UI copy, carried to the DSP copy by a command in the element's mailbox, announced on the
// value signal and reported to the host. A DSP-side change is written at once and reaches the UI
// copy only when the UI thread pulls it.
//
// A record is pinned for the element's life: posted commands point at it, and a copy would carry
// a count of commands that would never count it off.
template <typename T>
class DispatchInfo final : public DispatchInfoBase {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, bool> || std::is_same_v<T, unsigned int>);

public:
    // Runs with the new value of one side and the flags of the change.
    using ChangeCallback = boost::function<void(T, DSP::ParamChangeFlags)>;
    using SetListener = boost::function<void(unsigned int, T, DSP::ParamChangeFlags)>;
    using HostNotifier = boost::function<void(T)>;

    // The UI copy starts as the DSP variable holds it. Either callback may be empty: without a UI
    // delivery override a UI-side change is posted as a command.
    DispatchInfo(T* dspVariable, value_range<T> range, DSP::DSPCommandMailbox* mailbox, ChangeCallback onDSPChange = {},
                 ChangeCallback uiDelivery = {})
        : dspVariable_(dspVariable), uiCopy_(*dspVariable), range_(range), onDSPChange_(std::move(onDSPChange)),
          uiDelivery_(std::move(uiDelivery)), mailbox_(mailbox), valueSignal_(std::make_shared<Signal<T>>())
    {
    }
    DispatchInfo(const DispatchInfo&) = delete;
    DispatchInfo& operator=(const DispatchInfo&) = delete;

    // [any-thread, the side's; the DSP side also under the processing lock]
    // True when the addressed copy changed. The value is clamped to the range and shown to the set
    // listeners (also when it equals the current one) before the change test. A float NaN is
    // refused before anything runs: it never compares equal, so it would count as a change at
    // every set and reach the processing code. An empty listener raises boost::bad_function_call.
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

        for (const SetListener& listener : listeners_)
            listener(side, value, flags);

        if (side != DSP::kDSPSide) {
            if (value == uiCopy_)
                return false;
            uiCopy_ = value;
            if (uiDelivery_)
                uiDelivery_(value, flags);
            else
                PostToDSP(value, flags);
            valueSignal_->Emit(uiCopy_);
            if (hostNotifier_ && flags.hostOrigin != 1)
                hostNotifier_(uiCopy_);
            return true;
        }
        if (value == GetDSPValue())
            return false;
        std::atomic_ref<T>(*dspVariable_).store(value, std::memory_order_relaxed);
        lastDSPFlags_.store(flags, std::memory_order_relaxed);
        if (onDSPChange_)
            onDSPChange_(value, flags);
        return true;
    }

    // [ui-thread] Stores the UI copy as given (callers pass values in range) and posts a command
    // for the DSP copy: the one allocation of a UI-side change.
    void PostToDSP(T value, DSP::ParamChangeFlags flags)
    {
        uiCopy_ = value;
        pendingUpdates_.fetch_add(1);
        // A refused command never runs its locked step, which would have counted it off.
        if (!mailbox_->PostCommand(new DispatcherCommand<T>(this, value, flags)))
            pendingUpdates_.fetch_sub(1);
    }

    bool PullFromDSP() override
    {
        // While commands are in flight the UI copy is the newer one.
        if (pendingUpdates_.load() != 0)
            return false;
        const T dspValue = GetDSPValue();
        if (Same(dspValue, uiCopy_))
            return false;
        uiCopy_ = dspValue;
        changedOnDSP_ = true;
        return true;
    }

    void PublishToUI() override
    {
        if (!changedOnDSP_)
            return;
        changedOnDSP_ = false;
        valueSignal_->Emit(uiCopy_);
        if (hostNotifier_ && lastDSPFlags_.load(std::memory_order_relaxed).hostOrigin != 1)
            hostNotifier_(uiCopy_);
    }

    void ApplyInitialValue() override
    {
        const DSP::ParamChangeFlags initial{0, 0};
        if (onDSPChange_)
            onDSPChange_(GetDSPValue(), initial);
        // A listener may move the variable; each one sees it as it is then.
        for (const SetListener& listener : listeners_)
            listener(DSP::kDSPSide, GetDSPValue(), initial);
    }

    // [ui-thread] Shows a value that the element carries to its processing by other means: no
    // clamp, no command, no flags. A NaN is refused as in Set.
    void UpdateUIValue(T value)
    {
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(value))
                return;
        }
        if (value == uiCopy_)
            return;
        uiCopy_ = value;
        valueSignal_->Emit(uiCopy_);
        if (hostNotifier_)
            hostNotifier_(uiCopy_);
    }

    // [processing-thread, under the processing lock] Clamps and writes the DSP copy, nothing else:
    // no listener, callback, flags or signal.
    void WriteDSPValueDirect(T value)
    {
        if (range_.minimum > value)
            value = range_.minimum;
        else if (range_.maximum < value)
            value = range_.maximum;
        std::atomic_ref<T>(*dspVariable_).store(value, std::memory_order_relaxed);
    }

    // [any-thread, set by the UI, cleared by processing] For a command of the element's own that carries
    // this parameter: while raised, pulls leave the UI copy alone.
    void AddPendingUpdate() { pendingUpdates_.fetch_add(1); }
    void RemovePendingUpdate() { pendingUpdates_.fetch_sub(1); }

    // [ui-thread] Listeners run at the start of every set, on either side, in the order added.
    void AddSetListener(SetListener listener) { listeners_.push_back(std::move(listener)); }
    // [ui-thread, during registration]
    void SetHostNotifier(HostNotifier notifier) { hostNotifier_ = std::move(notifier); }

    // [ui-thread]
    T GetUIValue() const { return uiCopy_; }
    // [any-thread] The processing thread writes it only through this record, so a read from the
    // UI side sees either the old or the new value.
    T GetDSPValue() const { return std::atomic_ref<T>(*dspVariable_).load(std::memory_order_relaxed); }
    int GetPendingUpdates() const { return pendingUpdates_.load(); }
    DSP::ParamChangeFlags GetLastDSPFlags() const { return lastDSPFlags_.load(std::memory_order_relaxed); }
    value_range<T> GetRange() const { return range_; }
    bool IsChangedOnDSP() const { return changedOnDSP_; }

    // Fires with the UI copy whenever it changes.
    const std::shared_ptr<Signal<T>>& GetValueSignal() const { return valueSignal_; }

private:
    friend class DispatcherCommand<T>;

    // Two NaNs are one value here, or a NaN written by the element itself would be pulled and
    // announced at every pass.
    static bool Same(T a, T b)
    {
        if constexpr (std::is_floating_point_v<T>)
            return a == b || (std::isnan(a) && std::isnan(b));
        else
            return a == b;
    }

    std::atomic<int> pendingUpdates_{0};
    T* dspVariable_;
    // Written by a DSP-side set (host automation on the processing thread among them), read by
    // the UI thread's publish pass.
    std::atomic<DSP::ParamChangeFlags> lastDSPFlags_{DSP::ParamChangeFlags::ForSide(DSP::kDSPSide)};
    T uiCopy_;
    value_range<T> range_;
    ChangeCallback onDSPChange_;
    ChangeCallback uiDelivery_;
    std::vector<SetListener> listeners_;
    HostNotifier hostNotifier_;
    DSP::DSPCommandMailbox* mailbox_;
    std::shared_ptr<Signal<T>> valueSignal_;
    bool changedOnDSP_ = false;
};

template <typename T>
bool DispatcherCommand<T>::ExecuteLocked()
{
    info_->Set(DSP::kDSPSide, value_, flags_);
    // After the write, so that a UI-side pull that sees no command in flight also sees the value.
    info_->pendingUpdates_.fetch_sub(1);
    return false;
}
