#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <boost/any.hpp>

#include "QxBase/Util/String.h"
#include "controller/GrabbedParamHandle.h"
#include "controller/ParamTypes.h"
#include "controller/Signal.h"
#include "controller/ValueRange.h"

namespace Controller {

namespace PersistentParam_detail {

// What the three persistent parameters share: a parameter with a stable identity whose value,
// range, default and gestures are those of a backing parameter that can be exchanged at any time.
// Every change of the backing is announced again through this parameter's own signals, so views
// and key paths bind once and keep working while the parameter behind them is replaced or
// destroyed. Without a backing (none given, or the given one destroyed) it falls back to a memory
// parameter of its own, made on first need and kept for later fallbacks.
//
// The range and default kept in this object are only copies used to fire its range-changed and
// default-changed signals; reads go to the backing (the bool kind answers its own range).
template <typename Base, typename T>
class PersistentParamBase : public Base {
public:
    PersistentParamBase(const PersistentParamBase&) = delete;
    PersistentParamBase& operator=(const PersistentParamBase&) = delete;
    ~PersistentParamBase() override;

    // [ui-thread] Follows the given parameter, or falls back to the own one for null. Reports a
    // value change whenever the value this parameter shows changes by the exchange, and a range
    // change when the new backing's range differs from the previous one's.
    void SetBackingParam(Base* backing);

    // [ui-thread] Never null after construction (the own parameter when nothing else is given).
    Base* GetBackingParam() const { return backing_; }
    // [ui-thread] Null until the first fallback needed it.
    Base* GetOwnParam() const { return own_.get(); }

    boost::any GetElementBinding() const override;
    T GetDefault() const override;

protected:
    PersistentParamBase();
    // For the kinds that start on an own parameter made from their own initial value.
    void SetOwnParam(std::unique_ptr<Base> own) { own_ = std::move(own); }

    void StoreValue(T value) override;
    T ReadValue() const override;
    void OnBeginChange() override;
    void OnEndChange() override;

private:
    // The own parameter as a fallback after previous (none when there was none or it is gone).
    static std::unique_ptr<Base> MakeOwnParam(Base* previous);
    void EmitValue();
    void Disconnect();

    std::unique_ptr<Base> own_;
    Base* backing_ = nullptr;
    std::shared_ptr<GrabbedParamHandle<T>> gesture_;
    Connection valueConnection_;
    Connection rangeConnection_;
    Connection destroyedConnection_;
    // The value last shown to those who listen, so that a fallback after the backing died (when
    // the backing can no longer be read) still knows whether the shown value changed.
    std::optional<T> shown_;
};

}  // namespace PersistentParam_detail

// [ui-thread] A float parameter that follows a backing float parameter (see PersistentParamBase).
class PersistentFloatParam : public PersistentParam_detail::PersistentParamBase<FloatParam, float> {
public:
    // Without a backing it reads 0.0 in [0.0, 1.0] from its own parameter.
    explicit PersistentFloatParam(FloatParam* backing = nullptr);

    value_range<float> GetRange() const override;
    String GetUnits() const override;
    bool MinimumIsMinusInfinity() const override;
};

// [ui-thread] A bool parameter that follows a backing bool parameter; its range is its own.
class PersistentBoolParam : public PersistentParam_detail::PersistentParamBase<BoolParam, bool> {
public:
    // Starts on an own parameter holding the value.
    explicit PersistentBoolParam(bool initial);
    // Takes the backing's range; null starts on an own parameter holding true.
    explicit PersistentBoolParam(BoolParam* backing);
};

// [ui-thread] An enumeration parameter that follows a backing enumeration parameter.
class PersistentEnumParam : public PersistentParam_detail::PersistentParamBase<EnumParam, unsigned int> {
public:
    // Starts on an own parameter with the value, the names and the range of their indices.
    PersistentEnumParam(unsigned int initial, std::vector<String> valueNames);
    // Null starts on an own parameter holding 0 without names.
    explicit PersistentEnumParam(EnumParam* backing);

    value_range<unsigned int> GetRange() const override;
    String GetValueName(unsigned int value) const override;
};

}  // namespace Controller
