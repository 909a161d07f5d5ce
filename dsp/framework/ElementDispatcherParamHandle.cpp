/*
 * Lets a parameter declaration be extended through a chain of calls on its handle, adding links to
 * other parameters and filling in its description. The handle holds a dispatcher and an index into
 * the registry's declarations, and an index outside them makes a call do nothing while the chain
 * goes on. Links are not attached at once: AddLink stores a hook in the declaration, and the
 * listener is added to the source's dispatch table when that hook runs.
 */
#include "dsp/framework/ElementDispatcher.h"

#include "dsp/framework/ParamLink.h"

namespace DSP {

// T must match the kind of the source parameter's record. It is also the type that fn takes and
// returns, so a link does not convert between kinds.
template <typename T>
ElementDispatcher::ParamHandle& ElementDispatcher::ParamHandle::AddLink(ElementDispatcher* target, unsigned targetIndex,
                                                                        std::optional<boost::function<T(T)>> fn)
{
    std::vector<ParamDeclaration>& declarations = dispatcher_->registry_->declarations;
    if (index_ >= declarations.size())
        return *this;
    // The optional decides which constructor runs, not whether the function is empty: an empty
    // boost::function passed to one of the Fn variants still counts as given.
    ParamLink<T> link = fn ? ParamLink<T>(target, targetIndex, std::move(*fn)) : ParamLink<T>(target, targetIndex);
    // The hook captures copies of the dispatcher pointer and the index instead of this, since the
    // handle may be gone by the time it runs; the source dispatcher must still exist then.
    ElementDispatcher* const source = dispatcher_;
    const unsigned sourceIndex = index_;
    // Attached when the hook runs, once the parameter holds its record; a record of another kind
    // takes no link.
    declarations[index_].hooks.emplace_back(
        [source, sourceIndex, link] { source->GetDispatchTable().AddSetListener<T>(sourceIndex, link); });
    return *this;
}

ElementDispatcher::ParamHandle& ElementDispatcher::ParamHandle::AddFloatHandler(ElementDispatcher* target,
                                                                                unsigned targetIndex)
{
    return AddLink<float>(target, targetIndex, std::nullopt);
}

ElementDispatcher::ParamHandle& ElementDispatcher::ParamHandle::AddFloatHandlerFn(ElementDispatcher* target,
                                                                                  unsigned targetIndex,
                                                                                  boost::function<float(float)> fn)
{
    return AddLink<float>(target, targetIndex, std::move(fn));
}

ElementDispatcher::ParamHandle& ElementDispatcher::ParamHandle::AddEnumHandler(ElementDispatcher* target,
                                                                               unsigned targetIndex)
{
    // Enumeration values travel as unsigned, so this link fits records of that type.
    return AddLink<unsigned>(target, targetIndex, std::nullopt);
}

ElementDispatcher::ParamHandle& ElementDispatcher::ParamHandle::AddEnumHandlerFn(ElementDispatcher* target,
                                                                                 unsigned targetIndex,
                                                                                 boost::function<unsigned(unsigned)> fn)
{
    return AddLink<unsigned>(target, targetIndex, std::move(fn));
}

ElementDispatcher::ParamHandle& ElementDispatcher::ParamHandle::AddBoolHandler(ElementDispatcher* target,
                                                                               unsigned targetIndex)
{
    return AddLink<bool>(target, targetIndex, std::nullopt);
}

ElementDispatcher::ParamHandle& ElementDispatcher::ParamHandle::AddBoolHandlerFn(ElementDispatcher* target,
                                                                                 unsigned targetIndex,
                                                                                 boost::function<bool(bool)> fn)
{
    return AddLink<bool>(target, targetIndex, std::move(fn));
}

ElementDispatcher::ParamHandle& ElementDispatcher::ParamHandle::AddBoolHandlerByName(ElementDispatcher* target,
                                                                                     const String& targetName)
{
    // The name is resolved now and not when the hook runs, so the target must already know the
    // parameter; target is dereferenced here and must not be null.
    const unsigned targetIndex = target->GetParamIndex(targetName);
    if (targetIndex == kNoParamIndex) {
        // Reported through the dispatcher that owns the handle, not through the target.
        dispatcher_->ComposeParamDiagnostic(
            String("Parameter link to \"%1\" of element \"%2\" has been dropped: the element has no such parameter")
                .Arg(targetName)
                .Arg(target->GetName()));
        return *this;
    }
    return AddBoolHandler(target, targetIndex);
}

// The pointer leads into a vector and can dangle once another declaration is added, so the setters
// below fetch it anew on each call and do not keep it.
ElementParamInfo* ElementDispatcher::ParamHandle::Info()
{
    std::vector<ParamDeclaration>& declarations = dispatcher_->registry_->declarations;
    return index_ < declarations.size() ? &declarations[index_].info : nullptr;
}

ElementDispatcher::ParamHandle& ElementDispatcher::ParamHandle::SetAttribute(int kind)
{
    if (ElementParamInfo* info = Info())
        info->kind = kind;
    return *this;
}

ElementDispatcher::ParamHandle& ElementDispatcher::ParamHandle::SetName2(const String& text)
{
    // The same description field that a float controller returns as its units.
    if (ElementParamInfo* info = Info())
        info->text = text;
    return *this;
}

ElementDispatcher::ParamHandle& ElementDispatcher::ParamHandle::SetAttribute2(int code)
{
    if (ElementParamInfo* info = Info())
        info->code = code;
    return *this;
}

}  // namespace DSP
