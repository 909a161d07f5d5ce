#pragma once

#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Param.h"
#include "controller/ParamStorage.h"
#include "controller/ValueRange.h"

// The concrete parameter classes the rest of the system names, and their in-memory variants.
namespace Controller {

class BoolParam : public DefaultParam<bool, RangeParam<bool, Param<bool>>> {
public:
    // The range is always [false, true].
    explicit BoolParam(std::unique_ptr<ParamStorage<bool>> storage);
};

class FloatParam : public DefaultParam<float, RangeParam<float, Param<float>>> {
public:
    // No range is set: it stays empty until the owner gives one.
    explicit FloatParam(std::unique_ptr<ParamStorage<float>> storage);

    // [ui-thread] The unit text shown after the number ("dB"); empty in the base.
    virtual String GetUnits() const;
    // [ui-thread] True when views show the bottom of the range as "-Inf".
    virtual bool MinimumIsMinusInfinity() const;

protected:
    // A NaN set keeps the current value; a current NaN (a stored one) gives way to the default.
    float ValueForNaN() const override;
};

class EnumParam : public DefaultParam<unsigned int, RangeParam<unsigned int, Param<unsigned int>>> {
public:
    // No range is set: it stays empty until the owner gives one.
    explicit EnumParam(std::unique_ptr<ParamStorage<unsigned int>> storage);

    // [ui-thread] The base names a value by its decimal text.
    virtual String GetValueName(unsigned int value) const;
};

class StringParam : public DefaultParam<String, Param<String>> {
public:
    explicit StringParam(std::unique_ptr<ParamStorage<String>> storage);
};

class BoolParamMemory : public BoolParam {
public:
    // The initial value is also the default.
    explicit BoolParamMemory(bool initial);
};

class FloatParamMemory : public FloatParam {
public:
    // The initial value is also the default; it is not clamped to the range.
    FloatParamMemory(float initial, value_range<float> range, const String& units = String(""));

    String GetUnits() const override;

private:
    String units_;
};

class EnumParamMemory : public EnumParam {
public:
    // Each makes the initial value the default and leaves it unclamped.
    EnumParamMemory(unsigned int initial, value_range<unsigned int> range);
    // The range covers the names: [0, count - 1], or the empty {1, 0} without names.
    EnumParamMemory(unsigned int initial, std::vector<String> names);
    // The names are kept only when there is one per value of the range.
    EnumParamMemory(unsigned int initial, value_range<unsigned int> range, std::vector<String> names);

    // [ui-thread] The name of a value inside the range, counted from the range's minimum; a null
    // text outside the range or beyond the names.
    String GetValueName(unsigned int value) const override;

    const std::vector<String>& GetValueNames() const { return names_; }

private:
    std::vector<String> names_;
};

}  // namespace Controller
