/*
 * Turns key-value-coding values into typed parameter pointers through one shared template, which
 * tries the generic pointer first and the exact class second.
 */
#include "controller/AnyToParam.h"

#include "controller/KeyValueCoding.h"

namespace Controller {

namespace {

template <class T>
T* AnyToParam(const boost::any& value)
{
    // any_cast matches the stored type exactly, so a FloatParam* is not found here and needs the
    // second test.
    if (KVCObject* const* object = boost::any_cast<KVCObject*>(&value))
        return *object == nullptr ? nullptr : dynamic_cast<T*>(*object);
    if (T* const* direct = boost::any_cast<T*>(&value))
        return *direct;
    return nullptr;
}

}  // namespace

BoolParam* AnyToBoolParam(const boost::any& value)
{
    return AnyToParam<BoolParam>(value);
}

FloatParam* AnyToFloatParam(const boost::any& value)
{
    return AnyToParam<FloatParam>(value);
}

EnumParam* AnyToEnumParam(const boost::any& value)
{
    return AnyToParam<EnumParam>(value);
}

Param<String>* AnyToStringParam(const boost::any& value)
{
    return AnyToParam<Param<String>>(value);
}

}  // namespace Controller
