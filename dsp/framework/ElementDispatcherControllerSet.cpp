/*
 * Turns a parameter name into a typed controller, going from the cache to the element's parameter
 * map, then to the registered parameter object behind the handle. The three public getters differ
 * just in the types they hand to GetController, which does the lookup, the creation and the
 * caching.
 */
#include "dsp/framework/ElementDispatcherControllerSet.h"

#include "dsp/framework/Element.h"

namespace Controller {

namespace {

// The registered parameter object behind a handle; null for another implementation.
DSP::ElementDispatcherParam<float>* ParamObject(const DSP::ElementParam<float>& handle)
{
    return dynamic_cast<DSP::ElementDispatcherParam<float>*>(handle.GetImpl());
}

DSP::ElementDispatcherParam<bool>* ParamObject(const DSP::ElementParam<bool>& handle)
{
    return dynamic_cast<DSP::ElementDispatcherParam<bool>*>(handle.GetImpl());
}

// An enumeration's object is reached through the handle's value names, not through GetImpl() as
// for the other two; the raw pointer returned carries no ownership.
DSP::ElementDispatcherParamEnum* ParamObject(const DSP::ElementParamEnum& handle)
{
    return dynamic_cast<DSP::ElementDispatcherParamEnum*>(handle.GetValueNames().get());
}

}  // namespace

template <typename ControllerType, typename Param, typename Handle>
ControllerType* ElementDispatcherControllerSet::GetController(const String& name)
{
    using Shared = std::shared_ptr<ControllerType>;
    // A cached name is answered here without consulting the parameter map again.
    if (const auto cached = cache_.find(name); cached != cache_.end()) {
        // get_if yields null for another alternative: after a name was cached as float, a bool
        // request returns null and leaves the float entry in place.
        const Shared* controller = std::get_if<Shared>(&cached->second);
        return controller != nullptr ? controller->get() : nullptr;
    }
    DSP::ElementParamMap& params = element_->GetParams();
    const auto found = params.find(name);
    if (found == params.end())
        return nullptr;
    // The pointer form of boost::get gives null on a type mismatch, where the reference form would
    // throw.
    const Handle* handle = boost::get<Handle>(&found->second);
    Param* param = handle != nullptr ? ParamObject(*handle) : nullptr;
    if (param == nullptr)
        return nullptr;
    // Made with its range from the parameter and following the parameter's value signal.
    Shared controller = ControllerType::Create(param);
    // Taken before the move below, which empties the local shared_ptr; the controller itself stays
    // where it is, so the pointer holds for as long as the cache entry does.
    ControllerType* const answer = controller.get();
    // Reached after every failure return, so a failed request leaves no entry behind.
    cache_.emplace(name, std::move(controller));
    return answer;
}

FloatParam* ElementDispatcherControllerSet::GetFloatController(const String& name)
{
    return GetController<ElementDispatcherFloatController, DSP::ElementDispatcherParam<float>,
                         DSP::ElementParam<float>>(name);
}

BoolParam* ElementDispatcherControllerSet::GetBoolController(const String& name)
{
    return GetController<ElementDispatcherBoolController, DSP::ElementDispatcherParam<bool>, DSP::ElementParam<bool>>(
        name);
}

EnumParam* ElementDispatcherControllerSet::GetEnumController(const String& name)
{
    return GetController<ElementDispatcherEnumController, DSP::ElementDispatcherParamEnum, DSP::ElementParamEnum>(name);
}

}  // namespace Controller
