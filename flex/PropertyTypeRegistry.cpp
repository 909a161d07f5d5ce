#include "flex/PropertyTypeRegistry.h"

#include "flex/ButtonInteraction.h"
#include "flex/EnumOrFloatController.h"
#include "flex/EnumPropertyType.h"
#include "flex/FlexEnums.h"

namespace Brisvel {

PropertyTypeRegistry& GetPropertyTypeRegistry()
{
    static PropertyTypeRegistry registry(8);
    return registry;
}

void RegisterFlexTypes()
{
    RegisterEnumOrFloatControllerType();
    RegisterButtonInteractionType();
    RegisterEnumPropertyType<JustifyContent>();
    RegisterEnumPropertyType<RulerViewUnitMode>();
    RegisterEnumPropertyType<RulerViewOrientation>();
    RegisterEnumPropertyType<RulerViewBackgroundMode>();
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
