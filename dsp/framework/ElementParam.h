#pragma once

#include <map>
#include <memory>
#include <type_traits>
#include <utility>

#include <boost/variant.hpp>

#include "QxBase/Util/String.h"
#include "dsp/framework/ElementParamImplBase.h"

namespace DSP {

// A handle to one element parameter: a plain value that shares the parameter's implementation
// (owned by the element's registry), so that tables of handles can outlive a lookup. An empty
// handle has no implementation and answers zeros and a default description.
template <typename T>
class ElementParam {
public:
    ElementParam() = default;
    explicit ElementParam(std::shared_ptr<ElementParamImplBase<T>> impl) : impl_(std::move(impl)) {}
    virtual ~ElementParam() = default;
    ElementParam(const ElementParam&) = default;
    ElementParam& operator=(const ElementParam&) = default;

    bool IsEmpty() const { return !impl_; }
    ElementParamImplBase<T>* GetImpl() const { return impl_.get(); }
    const std::shared_ptr<ElementParamImplBase<T>>& GetSharedImpl() const { return impl_; }

    // The implementation's record, or this handle type's own default record when empty.
    const ElementParamInfo& GetInfo() const { return impl_ ? *impl_->GetInfo() : DefaultInfo(); }

    // What an empty handle answers: T's zero for values and default, the empty range {1, 0}
    // ({true, false} for bool); a set goes nowhere.
    T GetValue(unsigned int side) const { return impl_ ? impl_->GetValue(side) : T(); }
    void SetValue(unsigned int side, const T& value, ParamChangeFlags flags) const
    {
        if (impl_)
            impl_->SetValue(side, value, flags);
    }
    T GetDefault() const { return impl_ ? impl_->GetDefault() : T(); }
    value_range<T> GetRange() const
    {
        if (impl_)
            return impl_->GetRange();
        if constexpr (std::is_same_v<T, bool>)
            return value_range<bool>(true, false);
        else
            return value_range<T>(T(1), T(0));
    }

    // Made once, on first use, and kept until the program ends.
    static const ElementParamInfo& DefaultInfo()
    {
        static const ElementParamInfo info;
        return info;
    }

private:
    std::shared_ptr<ElementParamImplBase<T>> impl_;
};

// An enumeration parameter's handle: the unsigned handle plus the table that names its values
// (in practice the same object). Copies share both.
class ElementParamEnum : public ElementParam<unsigned int> {
public:
    ElementParamEnum() = default;
    explicit ElementParamEnum(std::shared_ptr<ElementParamEnumImplBase> impl)
        : ElementParam<unsigned int>(impl), names_(std::move(impl))
    {
    }

    const std::shared_ptr<ElementParamEnumImplBase>& GetValueNames() const { return names_; }
    // A null text without a name table.
    String GetValueName(unsigned int value) const { return names_ ? names_->GetValueName(value) : String(); }

    // The enumeration handle's own default record, apart from the unsigned handle's.
    const ElementParamInfo& GetInfo() const { return !IsEmpty() ? *GetImpl()->GetInfo() : DefaultInfo(); }
    static const ElementParamInfo& DefaultInfo()
    {
        static const ElementParamInfo info;
        return info;
    }

private:
    std::shared_ptr<ElementParamEnumImplBase> names_;
};

// One of an element's parameters; the alternative's index tells the type (0 float, 1 bool,
// 2 enumeration). Default-constructed it is an empty float handle.
using ElementParamVariant = boost::variant<ElementParam<float>, ElementParam<bool>, ElementParamEnum>;

// An element's parameters by name, ordered by the bytes of the names.
using ElementParamMap = std::map<String, ElementParamVariant>;

}  // namespace DSP
