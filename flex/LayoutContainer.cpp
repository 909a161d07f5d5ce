#include "flex/LayoutContainer.h"

namespace Brisvel {

LayoutContainer::LayoutContainer(const Rect& frame) : FlexView(frame)
{
    RegisterDefinitions<HasProperties<LayoutContainer, LayoutContainerProperties::List>>(*this);
}

LayoutContainer::~LayoutContainer() = default;

void LayoutContainer::ApplyProperty(const LayoutContainerProperties::FlexEnabled&)
{
    const bool enabled =
        GetPropertyHolder().GetBoolProperty(LayoutContainerProperties::FlexEnabled::kName).value_or(false);
    PropertySyncGuard guard(*this);
    SetFlexEnabled(enabled);
}

}  // namespace Brisvel
