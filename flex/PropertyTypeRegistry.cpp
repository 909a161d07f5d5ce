#include "flex/PropertyTypeRegistry.h"

// The controller type's initialiser runs in this unit too: every canvas that gets the flex types
// copies them here, so layouts can name controllers even before a control that edits one is linked.
#include "flex/EnumOrFloatController.h"

namespace Brisvel {

PropertyTypeRegistry& GetPropertyTypeRegistry()
{
    static PropertyTypeRegistry registry(8);
    return registry;
}

void RegisterPropertyTypesWithCanvas(Util::PropertySerializer& serializer)
{
    if (serializer.HasRegisteredBatch(kPropertyTypeBatchId))
        return;
    for (const auto& [name, factory] : GetPropertyTypeRegistry()) {
        if (factory)
            serializer.AddTypeRegistration(String(std::string(name)), factory());
    }
    serializer.AddRegisteredBatch(kPropertyTypeBatchId);
}

}  // namespace Brisvel
