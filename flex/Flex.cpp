/*
 * Routes every style setter of a view one of two ways: into the view's property holder, or
 * straight into its Yoga node. Each setter first offers the value to a helper that answers true
 * when the property path took the call, and writes Yoga only on false. The view's property-sync
 * depth joins the two ways: a property's handler raises it and calls the same setter again, which
 * then goes to Yoga. Length() is applied only on the Yoga way.
 */
#include "flex/Flex.h"

#include <cmath>

#include "flex/FlexContainerProperties.h"
#include "flex/FlexItemProperties.h"
#include "flex/FlexMarkers.h"
#include "flex/HasPropertiesBase.h"
#include "flex/StyleWrite.h"
#include "flex/View.h"

namespace Brisvel {
namespace {

// Yoga itself takes only NaN for undefined; the flex framework's lengths also use huge values.
float Length(float value)
{
    // The magnitude is tested, so both signs and the infinities count: 1e9f and -2e9f become
    // YGUndefined, while 250 or -12 pass unchanged.
    return std::isnan(value) || std::fabs(value) >= Flex::kUndefinedFrom ? YGUndefined : value;
}

YGEdge Edge(FlexEdge edge)
{
    // The cast holds because FlexEdge's enumerators are defined from the YGEdge constants; one
    // given a number of its own would style the wrong edge.
    return static_cast<YGEdge>(edge);
}

// The property path: a view with the marker keeps its style in properties, so code writes the
// property and the property's handler writes Yoga, raising the depth, under which every setter
// writes Yoga directly. Null for the direct path.
template <typename Marker>
Util::PropertyHolder* PropertyPath(View& view)
{
    // The depth test breaks the loop between setter and handler: without it the handler's call
    // would write the property again instead of reaching Yoga. The marker is asked for per setter
    // group, so a view that is only a container still takes the direct path for item style.
    if (view.GetPropertySyncDepth() != 0 || dynamic_cast<Marker*>(&view) == nullptr)
        return nullptr;
    // A view that carries the marker but has no HasPropertiesBase yields null here and is written
    // directly.
    auto* properties = dynamic_cast<HasPropertiesBase*>(&view);
    return properties != nullptr ? &properties->GetPropertyHolder() : nullptr;
}

// On the property path a missing property, or one holding another type, changes nothing at all.
template <typename Tag, typename Marker>
bool WriteProperty(View& view, typename Tag::ValueType value)
{
    Util::PropertyHolder* holder = PropertyPath<Marker>(view);
    if (holder == nullptr)
        return false;
    // The answer below means that the property path took the call, not that a value changed, so
    // the caller must not go on to Yoga.
    holder->ReplaceTypedProperty(String(Tag::kName), std::move(value));
    return true;
}

template <typename Tag>
bool WriteItemProperty(View& view, typename Tag::ValueType value)
{
    return WriteProperty<Tag, Private::FlexItem>(view, std::move(value));
}

template <typename Tag>
bool WriteContainerProperty(View& view, typename Tag::ValueType value)
{
    return WriteProperty<Tag, Private::FlexContainer>(view, std::move(value));
}

// Only the four sides have offset properties; the other edges take the direct path.
bool WriteOffsetProperty(View& view, FlexEdge edge, FlexFloat length)
{
    switch (edge) {
    case FlexEdge::Left:
        return WriteItemProperty<FlexItemProperties::Left>(view, length);
    case FlexEdge::Top:
        return WriteItemProperty<FlexItemProperties::Top>(view, length);
    case FlexEdge::Right:
        return WriteItemProperty<FlexItemProperties::Right>(view, length);
    case FlexEdge::Bottom:
        return WriteItemProperty<FlexItemProperties::Bottom>(view, length);
    default:
        // False sends the caller on to Yoga: an offset for Start or All lands on the node with no
        // property recording it.
        return false;
    }
}

// The whole nine-edge value is read, one entry replaced and written back.
template <typename Tag>
bool WriteEdgeProperty(View& view, FlexEdge edge, float points)
{
    Util::PropertyHolder* holder = PropertyPath<Private::FlexItem>(view);
    if (holder == nullptr)
        return false;
    const String name(Tag::kName);
    // Margin and padding each keep all their edges in one property, so the other entries must be
    // carried over. With Left 4 and Top 8, setting Left to 10 writes back Left 10 and Top 8.
    std::optional<FlexEdgeValues> values = holder->GetTypedProperty<FlexEdgeValues>(name);
    // True although nothing was written: with no value to edit the call ends here instead of
    // falling through to the node.
    if (!values)
        return true;
    (*values)[edge] = FlexFloat::Points(points);
    holder->ReplaceTypedProperty(name, *values);
    return true;
}

}  // namespace

// Can be defined here rather than in the header because it is private and only the setters below
// instantiate it.
template <typename F>
void Flex::Write(F write)
{
    WriteYogaStyle(*view_, write);
}

void Flex::SetFlexDirection(FlexDirection direction)
{
    // On a container at depth 0 the call ends here, and the property's handler calls this setter
    // again at depth 1; PropertyPath then gives null and the line below writes the node. The other
    // setters follow the same two passes.
    if (WriteContainerProperty<FlexContainerProperties::FlexDirection>(*view_, direction))
        return;
    Write([&](YGNodeRef node) { YGNodeStyleSetFlexDirection(node, static_cast<YGFlexDirection>(direction)); });
}

void Flex::SetJustifyContent(JustifyContent justify)
{
    if (WriteContainerProperty<FlexContainerProperties::JustifyContent>(*view_, justify))
        return;
    Write([&](YGNodeRef node) { YGNodeStyleSetJustifyContent(node, static_cast<YGJustify>(justify)); });
}

void Flex::SetAlignContent(FlexAlignment align)
{
    if (WriteContainerProperty<FlexContainerProperties::AlignContent>(*view_, align))
        return;
    Write([&](YGNodeRef node) { YGNodeStyleSetAlignContent(node, static_cast<YGAlign>(align)); });
}

void Flex::SetAlignItems(FlexAlignment align)
{
    if (WriteContainerProperty<FlexContainerProperties::AlignItems>(*view_, align))
        return;
    Write([&](YGNodeRef node) { YGNodeStyleSetAlignItems(node, static_cast<YGAlign>(align)); });
}

void Flex::SetAlignSelf(FlexAlignment align)
{
    if (WriteItemProperty<FlexItemProperties::AlignSelf>(*view_, align))
        return;
    Write([&](YGNodeRef node) { YGNodeStyleSetAlignSelf(node, static_cast<YGAlign>(align)); });
}

void Flex::SetFlexGrow(float grow)
{
    if (WriteItemProperty<FlexItemProperties::FlexGrow>(*view_, grow))
        return;
    // A growth factor is no length, so it skips Length(): 1e9 reaches Yoga as that number, not as
    // undefined. Shrink is treated alike.
    Write([&](YGNodeRef node) { YGNodeStyleSetFlexGrow(node, grow); });
}

void Flex::SetFlexShrink(float shrink)
{
    if (WriteItemProperty<FlexItemProperties::FlexShrink>(*view_, shrink))
        return;
    Write([&](YGNodeRef node) { YGNodeStyleSetFlexShrink(node, shrink); });
}

void Flex::SetPositionType(FlexPosition position)
{
    if (WriteItemProperty<FlexItemProperties::FlexPosition>(*view_, position))
        return;
    Write([&](YGNodeRef node) { YGNodeStyleSetPositionType(node, static_cast<YGPositionType>(position)); });
}

void Flex::SetPosition(FlexEdge edge, float points)
{
    if (WriteOffsetProperty(*view_, edge, FlexFloat::Points(points)))
        return;
    Write([&](YGNodeRef node) { YGNodeStyleSetPosition(node, Edge(edge), Length(points)); });
}

void Flex::SetPositionPercent(FlexEdge edge, float percent)
{
    // Points and percent share one property per side, told apart by the FlexFloat's unit, so the
    // later of the two calls replaces the earlier.
    if (WriteOffsetProperty(*view_, edge, FlexFloat::Percent(percent)))
        return;
    Write([&](YGNodeRef node) { YGNodeStyleSetPositionPercent(node, Edge(edge), Length(percent)); });
}

void Flex::SetMargin(FlexEdge edge, float points)
{
    if (WriteEdgeProperty<FlexItemProperties::Margin>(*view_, edge, points))
        return;
    Write([&](YGNodeRef node) { YGNodeStyleSetMargin(node, Edge(edge), Length(points)); });
}

void Flex::SetPadding(FlexEdge edge, float points)
{
    if (WriteEdgeProperty<FlexItemProperties::Padding>(*view_, edge, points))
        return;
    Write([&](YGNodeRef node) { YGNodeStyleSetPadding(node, Edge(edge), Length(points)); });
}

void Flex::SetWidth(float points)
{
    if (WriteItemProperty<FlexItemProperties::Width>(*view_, FlexFloat::Points(points)))
        return;
    Write([&](YGNodeRef node) { YGNodeStyleSetWidth(node, Length(points)); });
}

void Flex::SetHeight(float points)
{
    if (WriteItemProperty<FlexItemProperties::Height>(*view_, FlexFloat::Points(points)))
        return;
    Write([&](YGNodeRef node) { YGNodeStyleSetHeight(node, Length(points)); });
}

void Flex::SetMinWidth(float points)
{
    if (WriteItemProperty<FlexItemProperties::MinWidth>(*view_, FlexFloat::Points(points)))
        return;
    Write([&](YGNodeRef node) { YGNodeStyleSetMinWidth(node, Length(points)); });
}

void Flex::SetMinHeight(float points)
{
    if (WriteItemProperty<FlexItemProperties::MinHeight>(*view_, FlexFloat::Points(points)))
        return;
    Write([&](YGNodeRef node) { YGNodeStyleSetMinHeight(node, Length(points)); });
}

void Flex::SetMaxWidth(float points)
{
    if (WriteItemProperty<FlexItemProperties::MaxWidth>(*view_, FlexFloat::Points(points)))
        return;
    // On the node, NaN or a magnitude of 1e9 and more removes the limit, since Yoga reads an
    // undefined maximum as none.
    Write([&](YGNodeRef node) { YGNodeStyleSetMaxWidth(node, Length(points)); });
}

void Flex::SetMaxHeight(float points)
{
    if (WriteItemProperty<FlexItemProperties::MaxHeight>(*view_, FlexFloat::Points(points)))
        return;
    Write([&](YGNodeRef node) { YGNodeStyleSetMaxHeight(node, Length(points)); });
}

}  // namespace Brisvel
