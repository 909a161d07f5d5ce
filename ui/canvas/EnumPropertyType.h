#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>

#include "QxBase/Util/String.h"
#include "controller/PropertyBinder.h"
#include "controller/PropertySerializer.h"

namespace UI {

// Lower-cases the ASCII letters only: value names are compared byte-wise beyond them.
inline std::string AsciiLowered(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// [ui-thread] Registers an enumeration property type whose texts are its value names in value
// order, read without regard to ASCII letter case ("center" names Center). A "$react(" value binds
// the property to a Controller::ValueReporter<T>. False, and nothing changes, when the type name is
// registered already.
template <typename T>
bool RegisterCaselessEnumType(Util::PropertySerializer& registry, const String& typeName,
                              std::vector<String> valueNames)
{
    if (registry.FindType(typeName) != nullptr)
        return false;
    Util::PropertySerializer::AdvancedTypeRegistrationInfo info;
    info.serializer = [valueNames](const boost::any& value, const boost::any&) -> std::optional<std::string> {
        const T* held = boost::any_cast<T>(&value);
        if (held == nullptr)
            return std::nullopt;
        const auto index = static_cast<std::size_t>(*held);
        return index < valueNames.size() ? valueNames[index].Bytes() : std::string();
    };
    info.deserializer = [valueNames](const std::string& text,
                                     const boost::any&) -> std::optional<Util::PropertyDeserializationResult> {
        const std::string wanted = AsciiLowered(text);
        for (std::size_t index = 0; index < valueNames.size(); ++index) {
            if (AsciiLowered(valueNames[index].Bytes()) == wanted)
                return Util::PropertyDeserializationResult{boost::any(), boost::any(static_cast<T>(index))};
        }
        return std::nullopt;
    };
    info.binder = &Util::PropertyBinder::Bind<T>;
    info.bindTest = &Util::PropertyBinder::CanBind<T>;
    info.designAid = Util::PropertySerializer::DesignAidEnumInfo{std::move(valueNames)};
    return registry.AddTypeRegistration(typeName, std::move(info));
}

}  // namespace UI
