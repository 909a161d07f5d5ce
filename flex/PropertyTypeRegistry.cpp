#include "flex/PropertyTypeRegistry.h"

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
