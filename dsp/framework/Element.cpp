/*
 * Supplies the parameter side of an element that has no registry: an empty map, setters without
 * effect and default answers. The lookups and typed getters go through the virtual GetParams,
 * GetParamValue and GetControllerSet, so a class that overrides those gets working versions of the
 * rest.
 */
#include "dsp/framework/Element.h"

#include "controller/ControllerSet.h"

namespace DSP {

Element::~Element()
{
    // Derived parts are already destroyed here, so a listener may use the element's address to
    // forget it but must not call its pure virtual methods.
    destroyed_.Emit();
}

// ---- parameters ----

ElementParamValue Element::GetParamValue(unsigned int side, const String& name) const
{
    const ElementParamMap& params = GetParams();
    const auto found = params.find(name);
    if (found == params.end())
        return ElementParamValue();
    return boost::apply_visitor([side](const auto& handle) { return ElementParamValue(handle.GetValue(side)); },
                                found->second);
}

Controller::ControllerSet& Element::GetControllerSet()
{
    return Controller::GetEmptyControllerSet();
}

void Element::SetParamValue(unsigned int, const String&, const ElementParamValue&)
{
}

ElementParamInfo& Element::GetParamInfo(const String&)
{
    // Callers may write into the answer (a constructor adjusting a declaration); an element
    // without parameters hands out a fresh default each time, so such writes change nothing.
    thread_local ElementParamInfo scratch;
    // Resets the record that earlier calls on this thread handed out, so a reference from one call
    // doesn't keep its contents past the next.
    scratch = ElementParamInfo();
    return scratch;
}

void Element::UpgradeParams(ElementParamData&)
{
}

ElementParamVariant Element::FindParam(const String& name)
{
    ElementParamMap& params = GetParams();
    const auto found = params.find(name);
    return found != params.end() ? found->second : ElementParamVariant();
}

ElementParamVariant Element::FindParamConst(const String& name) const
{
    const ElementParamMap& params = GetParams();
    const auto found = params.find(name);
    return found != params.end() ? found->second : ElementParamVariant();
}

float Element::GetFloatValue(unsigned int side, const String& name) const
{
    // A zero is ambiguous: a bool parameter that is true, an unknown name and a float at 0 all
    // answer 0.
    return GetParamValue(side, name).Get<float>();
}

bool Element::GetBoolValue(unsigned int side, const String& name) const
{
    return GetParamValue(side, name).Get<bool>();
}

unsigned int Element::GetEnumValue(unsigned int side, const String& name) const
{
    return GetParamValue(side, name).Get<unsigned int>();
}

Controller::BoolParam* Element::GetBoolController(const String& name)
{
    return GetControllerSet().GetBoolController(name);
}

Controller::EnumParam* Element::GetEnumController(const String& name)
{
    return GetControllerSet().GetEnumController(name);
}

}  // namespace DSP
