#include "dsp/framework/ElementParamVisitor.h"

#include "dsp/framework/ElementImpl.h"

namespace DSP {

void HumanReadableParamVisitor::VisitFloat(const String& name, ElementParam<float>& param)
{
    if (param.GetInfo().kind != 0)
        return;
    const float value = param.GetValue(kUISide);
    if (!(value == param.GetDefault()))
        floats_[name] = value;
}

void HumanReadableParamVisitor::VisitBool(const String& name, ElementParam<bool>& param)
{
    if (param.GetInfo().kind != 0)
        return;
    const bool value = param.GetValue(kUISide);
    if (value != param.GetDefault())
        bools_[name] = value;
}

void HumanReadableParamVisitor::VisitEnum(const String& name, ElementParamEnum& param)
{
    if (param.GetInfo().kind != 0)
        return;
    const unsigned int value = param.GetValue(kUISide);
    if (value != param.GetDefault())
        texts_[name] = param.GetValueName(value);
}

// ElementImpl's parameter visiting lives with the visitors it drives.

void ElementImpl::VisitParams(ParamVisitor& visitor)
{
    for (auto& [name, param] : GetParams()) {
        switch (param.which()) {
        case 0:
            visitor.VisitFloat(name, boost::get<ElementParam<float>>(param));
            break;
        case 1:
            visitor.VisitBool(name, boost::get<ElementParam<bool>>(param));
            break;
        default:
            visitor.VisitEnum(name, boost::get<ElementParamEnum>(param));
            break;
        }
    }
}

void ElementImpl::GetChangedParams(std::map<String, float>& floats, std::map<String, bool>& bools,
                                   std::map<String, String>& texts)
{
    HumanReadableParamVisitor visitor(floats, bools, texts);
    VisitParams(visitor);
}

}  // namespace DSP
