#pragma once

#include <optional>

#include "controller/PropertyHolder.h"
#include "flex/FlexMarkers.h"
#include "flex/FlexValues.h"
#include "flex/PropertyDefinition.h"
#include "flex/PropertyTypes.h"

namespace Brisvel {

class View;

// The nineteen properties that hold a flex item's place in its parent's layout. They are the
// stored truth of the item's style: each handler copies its property into the view's Yoga node
// through the Flex facade (with the view's property-sync depth raised, so the facade writes Yoga
// rather than the property again). None of these type names has a text form: code sets them.
namespace FlexItemProperties {

#define QX_FLEX_ITEM_PROPERTY(Tag, TypeClass, name, ...)                                    \
    struct Tag : PropertyDefinition<Tag, TypeClass> {                                       \
        static constexpr const char* kName = name;                                          \
        static TypeClass::ValueType Default() { return TypeClass::ValueType{__VA_ARGS__}; } \
    };

QX_FLEX_ITEM_PROPERTY(FlexPosition, PropertyType<Brisvel::FlexPosition>, "flex-position",
                      Brisvel::FlexPosition::Relative)
QX_FLEX_ITEM_PROPERTY(Top, FlexFloatPropertyType, "p-top")
QX_FLEX_ITEM_PROPERTY(Left, FlexFloatPropertyType, "p-left")
QX_FLEX_ITEM_PROPERTY(Right, FlexFloatPropertyType, "p-right")
QX_FLEX_ITEM_PROPERTY(Bottom, FlexFloatPropertyType, "p-bottom")
QX_FLEX_ITEM_PROPERTY(Margin, FlexEdgeValuesPropertyType, "margin")
QX_FLEX_ITEM_PROPERTY(Padding, FlexEdgeValuesPropertyType, "padding")
QX_FLEX_ITEM_PROPERTY(FlexBasis, OptionalProperty<FloatPropertyType>, "flex-basis")
QX_FLEX_ITEM_PROPERTY(FlexGrow, FloatPropertyType, "flex-grow", 0.0f)
QX_FLEX_ITEM_PROPERTY(FlexShrink, FloatPropertyType, "flex-shrink", 1.0f)
QX_FLEX_ITEM_PROPERTY(Flex, OptionalProperty<FloatPropertyType>, "flex")
QX_FLEX_ITEM_PROPERTY(AlignSelf, PropertyType<FlexAlignment>, "align-self", FlexAlignment::Auto)
QX_FLEX_ITEM_PROPERTY(Width, FlexFloatPropertyType, "width")
QX_FLEX_ITEM_PROPERTY(Height, FlexFloatPropertyType, "height")
QX_FLEX_ITEM_PROPERTY(MinWidth, FlexFloatPropertyType, "min-width")
QX_FLEX_ITEM_PROPERTY(MinHeight, FlexFloatPropertyType, "min-height")
QX_FLEX_ITEM_PROPERTY(MaxWidth, FlexFloatPropertyType, "max-width")
QX_FLEX_ITEM_PROPERTY(MaxHeight, FlexFloatPropertyType, "max-height")
QX_FLEX_ITEM_PROPERTY(AspectRatio, OptionalProperty<FloatPropertyType>, "aspect-ratio")

#undef QX_FLEX_ITEM_PROPERTY

// In declared order; they enter the holder from the last ("aspect-ratio") to the first.
using List = PropertyList<FlexPosition, Top, Left, Right, Bottom, Margin, Padding, FlexBasis, FlexGrow, FlexShrink,
                          Flex, AlignSelf, Width, Height, MinWidth, MinHeight, MaxWidth, MaxHeight, AspectRatio>;

// [ui-thread] The handlers: each reads its property back by name (a missing entry or one of
// another type reads as the fallback: undefined lengths, no value, 0 for grow and shrink, Auto,
// Relative) and writes it into the view's Yoga style.
void Apply(View& view, const Util::PropertyHolder& holder, const FlexPosition&);
void Apply(View& view, const Util::PropertyHolder& holder, const Top&);
void Apply(View& view, const Util::PropertyHolder& holder, const Left&);
void Apply(View& view, const Util::PropertyHolder& holder, const Right&);
void Apply(View& view, const Util::PropertyHolder& holder, const Bottom&);
void Apply(View& view, const Util::PropertyHolder& holder, const Margin&);
void Apply(View& view, const Util::PropertyHolder& holder, const Padding&);
void Apply(View& view, const Util::PropertyHolder& holder, const FlexBasis&);
void Apply(View& view, const Util::PropertyHolder& holder, const FlexGrow&);
void Apply(View& view, const Util::PropertyHolder& holder, const FlexShrink&);
void Apply(View& view, const Util::PropertyHolder& holder, const Flex&);
void Apply(View& view, const Util::PropertyHolder& holder, const AlignSelf&);
void Apply(View& view, const Util::PropertyHolder& holder, const Width&);
void Apply(View& view, const Util::PropertyHolder& holder, const Height&);
void Apply(View& view, const Util::PropertyHolder& holder, const MinWidth&);
void Apply(View& view, const Util::PropertyHolder& holder, const MinHeight&);
void Apply(View& view, const Util::PropertyHolder& holder, const MaxWidth&);
void Apply(View& view, const Util::PropertyHolder& holder, const MaxHeight&);
void Apply(View& view, const Util::PropertyHolder& holder, const AspectRatio&);

}  // namespace FlexItemProperties

// The flex-item level of a view class: Owner derives from View and HasPropertiesBase. The marker
// sends the item setters of the view's Flex through the properties.
template <typename Owner>
class HasFlexItemProperties : public HasProperties<Owner, FlexItemProperties::List>, public Private::FlexItem {
public:
    template <typename Tag>
    requires requires(View& view, const Util::PropertyHolder& holder, const Tag& tag)
    {
        FlexItemProperties::Apply(view, holder, tag);
    }
    void ApplyProperty(const Tag& tag)
    {
        Owner& owner = static_cast<Owner&>(*this);
        FlexItemProperties::Apply(owner, owner.GetPropertyHolder(), tag);
    }
};

}  // namespace Brisvel
