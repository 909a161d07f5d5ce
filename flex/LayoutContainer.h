#pragma once

#include "flex/FlexView.h"
#include "flex/PropertyDefinition.h"
#include "flex/PropertyTypes.h"

namespace Brisvel {

namespace LayoutContainerProperties {

// Off, the children leave the container's flex layout and keep the frames their owner gives them.
struct FlexEnabled : PropertyDefinition<FlexEnabled, BoolPropertyType> {
    static constexpr const char* kName = "FlexEnabled";
    static bool Default() { return true; }
};

using List = PropertyList<FlexEnabled>;

}  // namespace LayoutContainerProperties

// A flex view whose flex layout can be switched off by its "FlexEnabled" property.
class LayoutContainer : public FlexView, public HasProperties<LayoutContainer, LayoutContainerProperties::List> {
public:
    // [ui-thread] The flex-item, container and "FlexEnabled" properties, in that order.
    explicit LayoutContainer(const Rect& frame);
    ~LayoutContainer() override;

    // [ui-thread] The handler of "FlexEnabled" (a missing or mistyped entry reads as false).
    void ApplyProperty(const LayoutContainerProperties::FlexEnabled&);
};

}  // namespace Brisvel
