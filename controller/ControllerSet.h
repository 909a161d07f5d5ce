#pragma once

#include <boost/noncopyable.hpp>

#include "QxBase/Util/String.h"
#include "controller/ParamTypes.h"

namespace Controller {

// The editor's parameters of one owner (an element, an editor frame), asked for by name. The
// answers are owned by the set; null means the owner has no parameter of that name and type.
class ControllerSet : private boost::noncopyable {
public:
    // [ui-thread]
    virtual FloatParam* GetFloatController(const String& name) = 0;
    virtual BoolParam* GetBoolController(const String& name) = 0;
    virtual EnumParam* GetEnumController(const String& name) = 0;
    virtual ~ControllerSet() = default;
};

// [any-thread] The set of an owner without parameters: null for every name. Shared and stateless.
ControllerSet& GetEmptyControllerSet();

}  // namespace Controller
