#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "QxBase/Util/EnumReflection.h"
#include "QxBase/Util/String.h"
#include "controller/PropertyBinder.h"
#include "controller/PropertySerializer.h"
#include "flex/PropertyTypeRegistry.h"

namespace Brisvel {

// "Enum: " and the enumeration's declared name: the type name under which a property of E is
// written as text.
template <ReflectedEnum E>
std::string EnumPropertyTypeName()
{
    return std::string("Enum: ") + EnumReflection<E>::TypeName();
}

// The text form of a reflected enumeration: a name read without regard to ASCII letter case (the
// whole text, so "FlexStart " with its blank is no name), a value written as the name it was
// declared with first, and the name table offered to the designer's choice editor.
template <ReflectedEnum E>
Util::PropertySerializer::AdvancedTypeRegistrationInfo EnumPropertyType()
{
    Util::PropertySerializer::AdvancedTypeRegistrationInfo info;
    info.serializer = [](const boost::any& value, const boost::any&) -> std::optional<std::string> {
        const E* held = boost::any_cast<E>(&value);
        if (held == nullptr)
            return std::nullopt;
        const String name = EnumReflection<E>::NameOf(*held);
        if (name.IsNull())
            return std::nullopt;
        return name.Bytes();
    };
    info.deserializer = [](const std::string& text,
                           const boost::any&) -> std::optional<Util::PropertyDeserializationResult> {
        const std::optional<E> value = EnumReflection<E>::FromName(String(std::string(text)));
        if (!value)
            return std::nullopt;
        return Util::PropertyDeserializationResult{boost::any(), boost::any(*value)};
    };
    info.binder = &Util::PropertyBinder::Bind<E>;
    info.bindTest = &Util::PropertyBinder::CanBind<E>;
    std::vector<String> names;
    for (const char* name : EnumReflection<E>::Names())
        names.emplace_back(name);
    info.designAid = Util::PropertySerializer::DesignAidEnumInfo{std::move(names)};
    return info;
}

// [ui-thread] Enters E's text form into the flex type table unless its name is there already.
template <ReflectedEnum E>
bool RegisterEnumPropertyType()
{
    return GetPropertyTypeRegistry().try_emplace(EnumPropertyTypeName<E>(), &EnumPropertyType<E>).second;
}

}  // namespace Brisvel
