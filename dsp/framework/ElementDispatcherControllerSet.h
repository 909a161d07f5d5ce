#pragma once

#include <map>
#include <memory>
#include <variant>

#include "controller/ControllerSet.h"
#include "dsp/framework/ElementDispatcherControllers.h"

namespace DSP {
class Element;
}

namespace Controller {

// The controllers of one element's registered parameters, made on first request and kept for the
// element's life, so that asking again for a name gives the same controller. Each controller
// reads and writes its parameter's UI copy and follows every change of it through the
// parameter's value signal. No lock: UI thread only.
class ElementDispatcherControllerSet : public ControllerSet {
public:
    // The element is not owned; its registry owns this set.
    explicit ElementDispatcherControllerSet(DSP::Element* element) : element_(element) {}

    // [ui-thread] Null when the element has no such parameter of this type (nothing is then
    // cached, so a request of the right type still works later), or when the name is cached
    // under another type.
    FloatParam* GetFloatController(const String& name) override;
    BoolParam* GetBoolController(const String& name) override;
    EnumParam* GetEnumController(const String& name) override;

private:
    using Entry = std::variant<std::shared_ptr<ElementDispatcherFloatController>,
                               std::shared_ptr<ElementDispatcherBoolController>,
                               std::shared_ptr<ElementDispatcherEnumController>>;

    template <typename ControllerType, typename Param, typename Handle>
    ControllerType* GetController(const String& name);

    DSP::Element* element_;
    std::map<String, Entry> cache_;
};

}  // namespace Controller
