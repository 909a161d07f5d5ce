#include "controller/PersistentParam.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace Controller {

namespace PersistentParam_detail {

namespace {

// Two ranges are the same when both are empty or both ends are equal; float ends compare as the
// storages do (a NaN end always differs).
template <typename T>
bool SameRange(const value_range<T>& a, const value_range<T>& b)
{
    if (a.IsEmpty() && b.IsEmpty())
        return true;
    return !ParamStorage_detail::Differs(a.minimum, b.minimum) && !ParamStorage_detail::Differs(a.maximum, b.maximum);
}

}  // namespace

template <typename Base, typename T>
PersistentParamBase<Base, T>::PersistentParamBase() : Base(nullptr)
{
}

template <typename Base, typename T>
PersistentParamBase<Base, T>::~PersistentParamBase()
{
    // First, so that deleting the own parameter (which may be the backing) does not call back into
    // this half-destroyed object.
    destroyedConnection_.Disconnect();
    valueConnection_.Disconnect();
    rangeConnection_.Disconnect();
    gesture_.reset();
    backing_ = nullptr;
    own_.reset();
}

template <typename Base, typename T>
void PersistentParamBase<Base, T>::Disconnect()
{
    valueConnection_.Disconnect();
    rangeConnection_.Disconnect();
    destroyedConnection_.Disconnect();
}

template <typename Base, typename T>
std::unique_ptr<Base> PersistentParamBase<Base, T>::MakeOwnParam(Base* previous)
{
    if constexpr (std::is_same_v<T, float>) {
        if (!previous)
            return std::make_unique<FloatParamMemory>(0.0f, value_range<float>(0.0f, 1.0f), String(""));
        auto own =
            std::make_unique<FloatParamMemory>(previous->GetDefault(), previous->GetRange(), previous->GetUnits());
        own->SetValue(previous->GetValue());
        return own;
    } else if constexpr (std::is_same_v<T, bool>) {
        return std::make_unique<BoolParamMemory>(previous ? previous->GetDefault() : true);
    } else {
        if (!previous)
            return std::make_unique<EnumParamMemory>(0u, std::vector<String>{});
        const value_range<unsigned int> range = previous->GetRange();
        std::vector<String> names;
        // Counted in 64 bits so that a range ending at the largest value still ends.
        for (uint64_t value = range.minimum; !range.IsEmpty() && value <= range.maximum; ++value)
            names.push_back(previous->GetValueName(static_cast<unsigned int>(value)));
        auto own = std::make_unique<EnumParamMemory>(previous->GetDefault(), range, std::move(names));
        own->SetValue(previous->GetValue());
        return own;
    }
}

template <typename Base, typename T>
void PersistentParamBase<Base, T>::SetBackingParam(Base* backing)
{
    Base* const previous = backing_;
    Disconnect();

    // Set only by a fallback: whether the exchange changed the value this parameter shows.
    bool fallbackChangedValue = false;
    if (backing) {
        const bool valueChanged = previous && ParamStorage_detail::Differs(previous->GetValue(), backing->GetValue());
        bool rangeChanged = false;
        if constexpr (!std::is_same_v<T, bool>)
            rangeChanged = previous && !SameRange(previous->GetRange(), backing->GetRange());
        backing_ = backing;
        if (rangeChanged)
            this->SetRange(backing_->GetRange());
        if (valueChanged)
            EmitValue();
    } else {
        // A backing that was destroyed cannot be read any more: compare with what was last shown.
        const std::optional<T> before = previous ? std::optional<T>(previous->GetValue()) : shown_;
        if (!own_)
            own_ = MakeOwnParam(previous);
        if constexpr (std::is_same_v<T, bool>) {
            if (previous)
                own_->SetValue(previous->GetValue());
        }
        backing_ = own_.get();
        if constexpr (std::is_same_v<T, float>) {
            this->SetDefault(backing_->GetDefault());
            this->SetRange(backing_->GetRange());
        } else if constexpr (!std::is_same_v<T, bool>) {
            this->SetRange(backing_->GetRange());
            this->SetDefault(backing_->GetDefault());
        }
        fallbackChangedValue = before && ParamStorage_detail::Differs(*before, backing_->GetValue());
    }
    if constexpr (std::is_same_v<T, bool>)
        this->SetDefault(backing_->GetDefault());

    valueConnection_ = backing_->GetSignal().Connect(*this, [this](T&) { EmitValue(); });
    if constexpr (!std::is_same_v<T, bool>) {
        rangeConnection_ = backing_->GetRangeSignal().Connect(
            *this, [this](value_range<T>&) { this->SetRange(backing_->GetRange()); });
    }
    destroyedConnection_ = backing_->GetDestroyedSignal().Connect(*this, [this] {
        // Cleared first: the dying backing must not be read by the fallback.
        backing_ = nullptr;
        SetBackingParam(nullptr);
    });

    // Views would otherwise keep showing the value of a backing that is gone or was left.
    if (fallbackChangedValue)
        EmitValue();
    shown_ = ReadValue();
}

template <typename Base, typename T>
void PersistentParamBase<Base, T>::EmitValue()
{
    T value = ReadValue();
    shown_ = value;
    this->GetSignal().Emit(value);
}

template <typename Base, typename T>
boost::any PersistentParamBase<Base, T>::GetElementBinding() const
{
    return backing_ ? backing_->GetElementBinding() : boost::any();
}

template <typename Base, typename T>
T PersistentParamBase<Base, T>::GetDefault() const
{
    return backing_ ? backing_->GetDefault() : Base::GetDefault();
}

template <typename Base, typename T>
void PersistentParamBase<Base, T>::StoreValue(T value)
{
    // The backing clamps again and, being inside the gesture begun below, runs no hooks of its own.
    if (backing_)
        backing_->SetValue(std::move(value));
}

template <typename Base, typename T>
T PersistentParamBase<Base, T>::ReadValue() const
{
    return backing_ ? backing_->GetValue() : T();
}

template <typename Base, typename T>
void PersistentParamBase<Base, T>::OnBeginChange()
{
    if (backing_)
        gesture_ = backing_->BeginChange();
}

template <typename Base, typename T>
void PersistentParamBase<Base, T>::OnEndChange()
{
    gesture_.reset();
}

template class PersistentParamBase<FloatParam, float>;
template class PersistentParamBase<BoolParam, bool>;
template class PersistentParamBase<EnumParam, unsigned int>;

}  // namespace PersistentParam_detail

PersistentFloatParam::PersistentFloatParam(FloatParam* backing)
{
    SetRange(value_range<float>(1.0f, 0.0f));
    SetDefault(0.0f);
    SetBackingParam(backing);
}

value_range<float> PersistentFloatParam::GetRange() const
{
    return GetBackingParam() ? GetBackingParam()->GetRange() : FloatParam::GetRange();
}

String PersistentFloatParam::GetUnits() const
{
    return GetBackingParam() ? GetBackingParam()->GetUnits() : FloatParam::GetUnits();
}

bool PersistentFloatParam::MinimumIsMinusInfinity() const
{
    return GetBackingParam() ? GetBackingParam()->MinimumIsMinusInfinity() : FloatParam::MinimumIsMinusInfinity();
}

PersistentBoolParam::PersistentBoolParam(bool initial)
{
    SetOwnParam(std::make_unique<BoolParamMemory>(initial));
    SetRange(value_range<bool>(false, true));
    SetDefault(initial);
    SetBackingParam(nullptr);
}

PersistentBoolParam::PersistentBoolParam(BoolParam* backing)
{
    SetRange(backing ? backing->GetRange() : value_range<bool>(false, true));
    SetDefault(false);
    SetBackingParam(backing);
}

PersistentEnumParam::PersistentEnumParam(unsigned int initial, std::vector<String> valueNames)
{
    const auto range = value_range<unsigned int>::FromCount(static_cast<uint32_t>(valueNames.size()));
    SetOwnParam(std::make_unique<EnumParamMemory>(initial, std::move(valueNames)));
    SetRange(range);
    SetDefault(initial);
    SetBackingParam(nullptr);
}

PersistentEnumParam::PersistentEnumParam(EnumParam* backing)
{
    SetRange(value_range<unsigned int>(1u, 0u));
    SetDefault(0u);
    SetBackingParam(backing);
}

value_range<unsigned int> PersistentEnumParam::GetRange() const
{
    return GetBackingParam() ? GetBackingParam()->GetRange() : EnumParam::GetRange();
}

String PersistentEnumParam::GetValueName(unsigned int value) const
{
    return GetBackingParam() ? GetBackingParam()->GetValueName(value) : EnumParam::GetValueName(value);
}

}  // namespace Controller
