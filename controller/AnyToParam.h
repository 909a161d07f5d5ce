#pragma once

#include <boost/any.hpp>

#include "QxBase/Util/String.h"
#include "controller/Param.h"
#include "controller/ParamTypes.h"

namespace Controller {

// The parameter of one class that a key-value-coding value refers to: the value holds a
// KVCObject* whose dynamic class is (or derives from) that class, or a pointer of exactly that
// class. Anything else, an empty value or a null pointer included, gives null. The pointer is not
// owned by the caller.
BoolParam* AnyToBoolParam(const boost::any& value);
FloatParam* AnyToFloatParam(const boost::any& value);
EnumParam* AnyToEnumParam(const boost::any& value);
Param<String>* AnyToStringParam(const boost::any& value);

}  // namespace Controller
