#pragma once

#include "QxBase/Util/String.h"
#include "controller/ValueRange.h"
#include "dsp/framework/ElementParamInfo.h"
#include "dsp/framework/ParamChangeFlags.h"

namespace DSP {

class Element;

// One element parameter as callers see it: either side's value, its description, its gestures.
template <typename T>
class ElementParamImplBase {
public:
    virtual ~ElementParamImplBase() = default;

    // [any-thread, the side's]
    virtual T GetValue(unsigned int side) const = 0;
    virtual void SetValue(unsigned int side, const T& value, ParamChangeFlags flags) = 0;
    virtual value_range<T> GetRange() const = 0;
    virtual T GetDefault() const = 0;
    // Never null.
    virtual const ElementParamInfo* GetInfo() const = 0;
    // [ui-thread]
    virtual void BeginGesture() = 0;
    virtual void EndGesture() = 0;
    virtual Element* GetElement() const = 0;
    virtual String GetName() const = 0;
};

// An enumeration parameter also names its values.
class ElementParamEnumImplBase : public ElementParamImplBase<unsigned int> {
public:
    // [ui-thread] A null text for a value without a name.
    virtual String GetValueName(unsigned int value) const = 0;
};

}  // namespace DSP
