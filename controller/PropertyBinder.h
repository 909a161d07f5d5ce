#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include <boost/any.hpp>

#include "QxBase/Util/String.h"
#include "controller/AppliedFunctionValueReporter.h"
#include "controller/KeyValueCoding.h"
#include "controller/Object.h"
#include "controller/PropertyHolder.h"
#include "controller/ValueReporter.h"

// Binding a property to an observable value found by key path: a derived reporter over the source
// whose function writes every value of the source into the property with the holder's code set.
namespace Util::PropertyBinder {

// The result of the binder's function, which nothing reads: only the set matters, so the binder's
// own value never changes and its signal never fires.
inline constexpr int kBinderResult = 42;

// The source reporter of T that a key-path look-up gave: a KVCObject* whose object is a reporter
// of T, or exactly a reporter-of-T pointer. Null for anything else.
template <typename T>
Controller::ValueReporter<T>* SourceOf(const boost::any& found)
{
    if (Controller::KVCObject* const* object = boost::any_cast<Controller::KVCObject*>(&found))
        return *object != nullptr ? dynamic_cast<Controller::ValueReporter<T>*>(*object) : nullptr;
    if (Controller::ValueReporter<T>* const* reporter = boost::any_cast<Controller::ValueReporter<T>*>(&found))
        return *reporter;
    return nullptr;
}

template <typename T>
bool CanBind(const boost::any& found)
{
    return SourceOf<T>(found) != nullptr;
}

template <typename T>
struct PropertySetter {
    PropertyHolder* holder;
    String name;

    int operator()(const T& value) const
    {
        // A class list is applied as well as stored, so that its classes' values arrive too.
        if constexpr (std::is_same_v<T, PropertyHolder::ClassList>)
            holder->SetClassList(name, value);
        else
            holder->SetTypedProperty<T>(name, value);
        return kBinderResult;
    }
};

template <typename T>
using Binder =
    Controller::ValueReporter_detail::AppliedFunctionValueReporter<PropertySetter<T>, Controller::ValueReporter<T>>;

// [ui-thread] Sets the property to the source's value at once; null when found holds no source
// reporter of T.
template <typename T>
std::unique_ptr<Object> Bind(const boost::any& found, PropertyHolder& holder, const std::string& name)
{
    Controller::ValueReporter<T>* const source = SourceOf<T>(found);
    if (source == nullptr)
        return nullptr;
    return std::make_unique<Binder<T>>(PropertySetter<T>{&holder, String(std::string(name))}, *source);
}

}  // namespace Util::PropertyBinder
