#pragma once

#include "controller/PropertyHolder.h"
#include "flex/FlexMarkers.h"
#include "flex/PropertyDefinition.h"
#include "flex/PropertyTypes.h"

namespace Brisvel {

class View;

// The six properties by which a flex container lays out its children. Their defaults are the
// initial style of every layout node, so a container lays out as its properties say before any of
// them changes. Only "justify-content" has a text form (the style sheet may set it); the others
// are set by code.
namespace FlexContainerProperties {

#define QX_FLEX_CONTAINER_PROPERTY(Tag, Enum, name, initial)   \
    struct Tag : PropertyDefinition<Tag, PropertyType<Enum>> { \
        static constexpr const char* kName = name;             \
        static Enum Default() { return initial; }              \
    };

QX_FLEX_CONTAINER_PROPERTY(FlexDirection, Brisvel::FlexDirection, "flex-direction", Brisvel::FlexDirection::Row)
QX_FLEX_CONTAINER_PROPERTY(FlexWrap, Brisvel::FlexWrap, "flex-wrap", Brisvel::FlexWrap::Nowrap)
QX_FLEX_CONTAINER_PROPERTY(JustifyContent, Brisvel::JustifyContent, "justify-content",
                           Brisvel::JustifyContent::FlexStart)
QX_FLEX_CONTAINER_PROPERTY(AlignItems, FlexAlignment, "align-items", FlexAlignment::Stretch)
QX_FLEX_CONTAINER_PROPERTY(AlignContent, FlexAlignment, "align-content", FlexAlignment::Stretch)
QX_FLEX_CONTAINER_PROPERTY(Overflow, Brisvel::Overflow, "overflow", Brisvel::Overflow::Visible)

#undef QX_FLEX_CONTAINER_PROPERTY

// In declared order; they enter the holder from "overflow" to "flex-direction".
using List = PropertyList<FlexDirection, FlexWrap, JustifyContent, AlignItems, AlignContent, Overflow>;

// [ui-thread] The handlers: each reads its property back by name (a missing entry or one of
// another type reads as the enumeration's value 0) and writes the view's layout style, which
// dirties the layout only when the value differs.
void Apply(View& view, const Util::PropertyHolder& holder, const FlexDirection&);
void Apply(View& view, const Util::PropertyHolder& holder, const FlexWrap&);
void Apply(View& view, const Util::PropertyHolder& holder, const JustifyContent&);
void Apply(View& view, const Util::PropertyHolder& holder, const AlignItems&);
void Apply(View& view, const Util::PropertyHolder& holder, const AlignContent&);
void Apply(View& view, const Util::PropertyHolder& holder, const Overflow&);

}  // namespace FlexContainerProperties

// The container level of a view class: Owner derives from View and HasPropertiesBase. The marker
// sends the container setters of the view's Flex through the properties.
template <typename Owner>
class HasFlexContainerProperties : public HasProperties<Owner, FlexContainerProperties::List>,
                                   public Private::FlexContainer {
public:
    template <typename Tag>
    requires requires(View& view, const Util::PropertyHolder& holder, const Tag& tag)
    {
        FlexContainerProperties::Apply(view, holder, tag);
    }
    void ApplyProperty(const Tag& tag)
    {
        Owner& owner = static_cast<Owner&>(*this);
        FlexContainerProperties::Apply(owner, owner.GetPropertyHolder(), tag);
    }
};

}  // namespace Brisvel
