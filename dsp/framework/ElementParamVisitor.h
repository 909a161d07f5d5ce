#pragma once

#include <map>

#include "QxBase/Util/String.h"
#include "dsp/framework/Element.h"

namespace DSP {

// Called once per parameter of an element, in name order, with the parameter's handle.
class Element::ParamVisitor {
public:
    virtual ~ParamVisitor() = default;
    virtual void VisitFloat(const String& name, ElementParam<float>& param) = 0;
    virtual void VisitBool(const String& name, ElementParam<bool>& param) = 0;
    virtual void VisitEnum(const String& name, ElementParamEnum& param) = 0;
};

// Collects the saved-state parameters (info kind 0) whose UI-side value differs from their
// default: floats and bools as they are, enumerations by their value's name (a null text when the
// parameter names none). Entries under the same names are overwritten, others stay.
class HumanReadableParamVisitor : public Element::ParamVisitor {
public:
    HumanReadableParamVisitor(std::map<String, float>& floats, std::map<String, bool>& bools,
                              std::map<String, String>& texts)
        : floats_(floats), bools_(bools), texts_(texts)
    {
    }

    // A NaN on either side counts as a difference.
    void VisitFloat(const String& name, ElementParam<float>& param) override;
    void VisitBool(const String& name, ElementParam<bool>& param) override;
    void VisitEnum(const String& name, ElementParamEnum& param) override;

private:
    std::map<String, float>& floats_;
    std::map<String, bool>& bools_;
    std::map<String, String>& texts_;
};

}  // namespace DSP
