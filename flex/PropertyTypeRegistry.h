#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "controller/PropertySerializer.h"

namespace Brisvel {

using PropertyTypeFactory = std::function<Util::PropertySerializer::AdvancedTypeRegistrationInfo()>;
using PropertyTypeRegistry = std::unordered_map<std::string, PropertyTypeFactory>;

// The identifier of the flex views' batch of types in a serializer's registered-batch set.
inline constexpr Util::PropertySerializer::BatchId kPropertyTypeBatchId{};

// [ui-thread] The process-wide table of the flex views' property types, made on first use. Start-up
// initialisers fill it, each adding its type name only when the name is not there yet.
PropertyTypeRegistry& GetPropertyTypeRegistry();

// [ui-thread] Copies every type of the table into the serializer, once per serializer: a second
// call finds the batch identifier there and returns at once. A name the serializer knows already
// keeps its first registration.
void RegisterPropertyTypesWithCanvas(Util::PropertySerializer& serializer);

}  // namespace Brisvel
