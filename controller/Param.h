#pragma once

#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <boost/function.hpp>

#include "QxBase/Util/ScopedFlag.h"
#include "QxBase/Util/String.h"
#include "controller/GrabbedParamHandle.h"
#include "controller/ParamStorage.h"
#include "controller/Signal.h"
#include "controller/ValueRange.h"
#include "controller/ValueReporter.h"

namespace Controller {

// A value reporter that can be set. Every change goes through SetValue, which runs, in this order:
// the begin hook (outermost call only), the value filters, the store into the storage, the
// storage's and then this parameter's value-changed signal (only when the stored value changed),
// the end hook (outermost call only). A gesture (BeginChange) spans many sets with one begin and
// one end hook. No locks: a parameter lives on one thread, as a rule the host's UI thread.
template <typename T>
class Param : public ValueReporter<T> {
public:
    // Takes a value by reference and may change it; the result is not used.
    using ValueFilter = boost::function<bool(T&)>;

    // The storage is owned and may be null (a class built without one answers ReadValue itself).
    explicit Param(std::unique_ptr<ParamStorage<T>> storage) : ValueReporter<T>("Param"), storage_(std::move(storage))
    {
        if (storage_) {
            // The parameter fires exactly when its storage does, with the value as stored.
            storage_->GetSignal().Connect(*this, [this](T& value) { valueChanged_.Emit(value); });
        }
    }
    ~Param() override
    {
        // Filters go first, then the storage (which may write its value out as it goes).
        filters_.clear();
        storage_.reset();
    }

    Signal<T&>& GetSignal() override { return valueChanged_; }
    T GetValue() const override { return ReadValue(); }

    // [ui-thread] The DSP element parameter this parameter stands for; empty when none.
    virtual boost::any GetElementBinding() const { return boost::any(); }

    // [ui-thread] See the class comment for the order of the steps. A filter without a callable
    // raises boost::bad_function_call; an outermost set still runs its end hook then.
    void SetValue(T value)
    {
        const bool outermost = !changing_;
        if (outermost) {
            changing_ = true;
            OnBeginChange();
        }
        try {
            T filtered = std::move(value);
            for (std::size_t i = 0; i < filters_.size(); ++i)
                filters_[i](filtered);
            StoreValue(std::move(filtered));
        } catch (...) {
            if (outermost)
                EndChange();
            throw;
        }
        if (outermost)
            EndChange();
    }

    // [ui-thread] Starts an edit gesture: sets the changing flag and runs the begin hook; the end
    // hook runs when the last reference to the returned token goes.
    std::shared_ptr<GrabbedParamHandle<T>> BeginChange()
    {
        auto handle = std::make_shared<GrabbedParamHandle<T>>(this);
        changing_ = true;
        OnBeginChange();
        GrabbedParamHandle<T>* const token = handle.get();
        this->GetDestroyedSignal().Connect(token->tracker_, [token] { token->active_ = false; });
        return handle;
    }

    // [ui-thread] True from the begin hook to the end hook of a gesture or outermost set.
    bool IsChanging() const { return changing_; }

    ParamStorage<T>* GetStorage() const { return storage_.get(); }

    // [ui-thread] Appended after the filters already installed.
    void AddValueFilter(ValueFilter filter) { filters_.push_back(std::move(filter)); }

protected:
    // [ui-thread] Hands the value to the storage; without one it goes nowhere.
    virtual void StoreValue(T value)
    {
        if (storage_)
            storage_->Set(std::move(value));
    }
    // [ui-thread] A parameter without a storage that does not answer this itself reads a
    // value-initialised T rather than dereferencing nothing.
    virtual T ReadValue() const { return storage_ ? storage_->Get() : T(); }
    virtual void OnBeginChange() {}
    virtual void OnEndChange() {}

private:
    friend class GrabbedParamHandle<T>;

    void EndChange()
    {
        // The flag is cleared even when the hook throws, so later sets still get their hooks.
        const Util::ScopedFlag clear(changing_, true, false);
        OnEndChange();
    }
    void EndChangeFromHandle() { EndChange(); }

    Signal<T&> valueChanged_;
    bool changing_ = false;
    std::unique_ptr<ParamStorage<T>> storage_;
    std::vector<ValueFilter> filters_;
};

namespace Param_detail {

template <typename T>
constexpr value_range<T> InitialRange()
{
    // Empty on purpose: a parameter has no usable range until its owner sets one.
    if constexpr (std::is_same_v<T, bool>)
        return value_range<bool>(true, false);
    else
        return value_range<T>(T(1), T(0));
}

}  // namespace Param_detail

// A parameter with a range. Its one filter clamps every new value to GetRange(), read virtually, so
// a class that answers its range from another parameter clamps to that one. Setting a range never
// re-clamps the stored value.
template <typename T, typename Base>
class RangeParam : public Base {
public:
    explicit RangeParam(std::unique_ptr<ParamStorage<T>> storage) : Base(std::move(storage))
    {
        this->AddValueFilter([this](T& value) { return ClampToRange(value); });
    }

    // [ui-thread] Stores the range as given (no order check) and fires on every call.
    virtual void SetRange(value_range<T> range)
    {
        range_ = range;
        rangeChanged_.Emit(range_);
    }
    virtual value_range<T> GetRange() const { return range_; }

    Signal<value_range<T>&>& GetRangeSignal() { return rangeChanged_; }

    // True when the value was inside the range. A float NaN is not a value: it is replaced by the
    // current value (or the default when that is a NaN too), so it never reaches the storage and
    // never reports a change.
    bool ClampToRange(T& value)
    {
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(value)) {
                value = ValueForNaN();
                return false;
            }
        }
        const value_range<T> range = GetRange();
        const bool inside = !(value < range.minimum) && !(range.maximum < value);
        if (value < range.minimum)
            value = range.minimum;
        else if (range.maximum < value)
            value = range.maximum;
        return inside;
    }

protected:
    // [ui-thread] What a NaN set stores instead.
    virtual T ValueForNaN() const { return this->GetValue(); }

private:
    Signal<value_range<T>&> rangeChanged_;
    value_range<T> range_ = Param_detail::InitialRange<T>();
};

// A parameter with a default value. The default is plain state: setting it never touches the
// value, and ResetToDefault is an ordinary SetValue (hooks, clamp, store, signal).
template <typename T, typename Base>
class DefaultParam : public Base {
public:
    explicit DefaultParam(std::unique_ptr<ParamStorage<T>> storage) : Base(std::move(storage)) {}

    // [ui-thread] Fires on every call, also when the default is unchanged.
    virtual void SetDefault(T value)
    {
        default_ = value;
        hasDefault_ = true;
        defaultChanged_.Emit(std::move(value));
    }
    // [ui-thread] The stored default, set or not.
    virtual T GetDefault() const { return default_; }
    // [ui-thread]
    virtual void ResetToDefault() { this->SetValue(GetDefault()); }

    bool HasDefault() const { return hasDefault_; }
    Signal<T>& GetDefaultSignal() { return defaultChanged_; }

private:
    Signal<T> defaultChanged_;
    T default_ = T();
    bool hasDefault_ = false;
};

}  // namespace Controller
