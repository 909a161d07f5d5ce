/*
 * Builds the typed parameters on top of a storage and gives each kind its range, default and
 * display text. The base constructors only pass the storage down, while the in-memory kinds create
 * their own storage and then set range and default. Neither step runs the clamping filter, so an
 * initial value outside the range stays until the next SetValue.
 */
#include "controller/ParamTypes.h"

#include <cmath>
#include <utility>

namespace Controller {

BoolParam::BoolParam(std::unique_ptr<ParamStorage<bool>> storage) : DefaultParam(std::move(storage))
{
    SetRange(value_range<bool>(false, true));
}

// The range is still the empty one (minimum 1, maximum 0) here, so a derived class must call
// SetRange before any SetValue: setting 0.5 now would store 1.
FloatParam::FloatParam(std::unique_ptr<ParamStorage<float>> storage) : DefaultParam(std::move(storage))
{
}

String FloatParam::GetUnits() const
{
    return String("");
}

bool FloatParam::MinimumIsMinusInfinity() const
{
    return false;
}

float FloatParam::ValueForNaN() const
{
    const float current = GetValue();
    // The default steps in only when the held value is NaN too, for example one the storage
    // started with.
    return std::isnan(current) ? GetDefault() : current;
}

EnumParam::EnumParam(std::unique_ptr<ParamStorage<unsigned int>> storage) : DefaultParam(std::move(storage))
{
}

String EnumParam::GetValueName(unsigned int value) const
{
    return String::Number(static_cast<uint32_t>(value));
}

StringParam::StringParam(std::unique_ptr<ParamStorage<String>> storage) : DefaultParam(std::move(storage))
{
}

BoolParamMemory::BoolParamMemory(bool initial) : BoolParam(std::make_unique<ParamMemoryStorage<bool>>(initial))
{
    SetRange(value_range<bool>(false, true));
    SetDefault(initial);
}

FloatParamMemory::FloatParamMemory(float initial, value_range<float> range, const String& units)
    : FloatParam(std::make_unique<ParamMemoryStorage<float>>(initial)), units_(units)
{
    SetRange(range);
    SetDefault(initial);
}

String FloatParamMemory::GetUnits() const
{
    return units_;
}

EnumParamMemory::EnumParamMemory(unsigned int initial, value_range<unsigned int> range)
    : EnumParam(std::make_unique<ParamMemoryStorage<unsigned int>>(initial))
{
    SetRange(range);
    SetDefault(initial);
}

EnumParamMemory::EnumParamMemory(unsigned int initial, std::vector<String> names)
    : EnumParam(std::make_unique<ParamMemoryStorage<unsigned int>>(initial)), names_(std::move(names))
{
    // Counts names_, because the argument has already been moved from.
    SetRange(value_range<unsigned int>::FromCount(static_cast<uint32_t>(names_.size())));
    SetDefault(initial);
}

EnumParamMemory::EnumParamMemory(unsigned int initial, value_range<unsigned int> range, std::vector<String> names)
    : EnumParam(std::make_unique<ParamMemoryStorage<unsigned int>>(initial))
{
    // A list that doesn't match the range is dropped whole, and every value then has an empty
    // name.
    if (names.size() == range.Count())
        names_ = std::move(names);
    SetRange(range);
    SetDefault(initial);
}

String EnumParamMemory::GetValueName(unsigned int value) const
{
    const value_range<unsigned int> range = GetRange();
    // Checking the minimum first keeps the unsigned subtraction below from wrapping.
    if (value < range.minimum || range.maximum < value || names_.empty())
        return String();
    // Names count from the range's minimum: with range 2 to 4, value 3 reads names_[1].
    const unsigned int index = value - range.minimum;
    // SetRange can widen the range later without touching names_, so the index is checked as well.
    return index < names_.size() ? names_[index] : String();
}

}  // namespace Controller
