#include "flex/PropertyDefinition.h"

namespace Brisvel {

PropertyDefinitionBase::~PropertyDefinitionBase() = default;

std::optional<std::function<void()>> PropertyDefinitionBase::Handler() const
{
    if (!handler)
        return std::nullopt;
    return handler;
}

}  // namespace Brisvel
