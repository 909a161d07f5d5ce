#include "dsp/framework/ElementDispatcherParam.h"

namespace DSP {

ElementDispatcherParamEnum::ElementDispatcherParamEnum(const String& name, ElementImpl* element,
                                                       DispatchInfo<unsigned int>* record,
                                                       value_range<unsigned int> range, unsigned int defaultValue,
                                                       const ElementParamInfo& info, const char* const* valueNames)
    : param_(name, element, record, range, defaultValue, info)
{
    if (valueNames == nullptr)
        return;
    const uint32_t count = range.Count();
    names_.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        names_.emplace_back(valueNames[i]);
}

String ElementDispatcherParamEnum::GetValueName(unsigned int value) const
{
    const value_range<unsigned int> range = param_.GetRange();
    if (value < range.minimum || range.maximum < value || names_.empty())
        return String();
    const unsigned int index = value - range.minimum;
    return index < names_.size() ? names_[index] : String();
}

}  // namespace DSP
