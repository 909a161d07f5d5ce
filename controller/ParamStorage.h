#pragma once

#include <cmath>
#include <type_traits>
#include <utility>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"

namespace Controller {

// Where a parameter's value lives. A storage emits its signal when it took a value that differs
// from the one it held; what counts as different is the storage's business.
template <typename T>
class ParamStorage {
public:
    ParamStorage() = default;
    ParamStorage(const ParamStorage&) = delete;
    ParamStorage& operator=(const ParamStorage&) = delete;
    virtual ~ParamStorage() = default;

    // [ui-thread]
    virtual void Set(T value) = 0;
    // [ui-thread]
    virtual T Get() const = 0;

    Signal<T&>& GetSignal() { return signal_; }

private:
    Signal<T&> signal_;
};

namespace ParamStorage_detail {

// A float NaN differs from everything (itself included); +0 and -0 are the same value.
template <typename T>
bool Differs(const T& stored, const T& value)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::isunordered(stored, value) || stored != value;
    else
        return !(stored == value);
}

}  // namespace ParamStorage_detail

// Keeps the value in memory; nothing is written anywhere.
template <typename T>
class ParamMemoryStorage : public ParamStorage<T> {
public:
    explicit ParamMemoryStorage(T initial) : value_(std::move(initial)) {}

    // [ui-thread] Emits with a reference to the stored value only when the value differs.
    void Set(T value) override
    {
        if (!ParamStorage_detail::Differs(value_, value))
            return;
        value_ = std::move(value);
        this->GetSignal().Emit(value_);
    }
    T Get() const override { return value_; }

protected:
    T& StoredValue() { return value_; }

private:
    T value_;
};

}  // namespace Controller
