#pragma once

#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "controller/PropertySerializer.h"

namespace Controller {
class KeyValueCoding;
}

namespace Brisvel {

using PropertyTypeFactory = std::function<Util::PropertySerializer::AdvancedTypeRegistrationInfo()>;
using PropertyTypeRegistry = std::unordered_map<std::string, PropertyTypeFactory>;

// The identifier of the flex views' batch of types in a serializer's registered-batch set.
inline constexpr Util::PropertySerializer::BatchId kPropertyTypeBatchId{};

// [ui-thread] The process-wide table of the flex views' property types, made on first use and empty
// until RegisterFlexTypes fills it; each entry keeps the first factory given under its name.
PropertyTypeRegistry& GetPropertyTypeRegistry();

// [ui-thread] Enters the flex layer's own types into the table: the enum-or-float controller, the
// button interaction (plain and optional) and the enumerations layouts and style sheets write as
// names (JustifyContent and the ruler view's three). Call it before the first serializer copies the
// table (RegisterPropertyTypesWithCanvas); a name already there keeps its entry, so calling it
// again changes nothing.
void RegisterFlexTypes();

// The registration record of a property type whose texts name key paths in the canvas's key-value
// tree: the type's ToText, FromText, Bind and CanBind, with the canvas as the context its texts are
// read in (it stores itself under this identity, so key paths resolve from it).
template <class PropertyType>
Util::PropertySerializer::AdvancedTypeRegistrationInfo KeyPathTypeRegistration()
{
    Util::PropertySerializer::AdvancedTypeRegistrationInfo info;
    info.contextType = std::type_index(typeid(Controller::KeyValueCoding*));
    info.serializer = &PropertyType::ToText;
    info.deserializer = &PropertyType::FromText;
    info.binder = &PropertyType::Bind;
    info.bindTest = &PropertyType::CanBind;
    return info;
}

// [ui-thread] Copies every type of the table into the serializer, once per serializer: a second
// call finds the batch identifier there and returns at once. A name the serializer knows already
// keeps its first registration.
void RegisterPropertyTypesWithCanvas(Util::PropertySerializer& serializer);

}  // namespace Brisvel
