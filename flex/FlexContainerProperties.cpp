/*
 * Carries container properties into the view's Yoga style. The tag argument only selects the
 * overload; the value is read from the holder by the tag's name, then written with the
 * property-sync depth raised. Four handlers go through the view's Flex, while wrap and overflow,
 * which have no setter there, write the node themselves.
 */
#include "flex/FlexContainerProperties.h"

#include "flex/Flex.h"
#include "flex/StyleWrite.h"
#include "flex/View.h"

namespace Brisvel::FlexContainerProperties {
namespace {

template <typename Tag>
typename Tag::ValueType Read(const Util::PropertyHolder& holder)
{
    using Value = typename Tag::ValueType;
    // Zero is not the property's default: a missing "flex-direction" reads as Column, though its
    // default is Row.
    return holder.GetTypedProperty<Value>(String(Tag::kName)).value_or(static_cast<Value>(0));
}

}  // namespace

void Apply(View& view, const Util::PropertyHolder& holder, const FlexDirection&)
{
    // The enumeration needs its Brisvel:: prefix because the tag of the same name hides it in this
    // namespace.
    const Brisvel::FlexDirection direction = Read<FlexDirection>(holder);
    // Must precede the setter: at depth 0 it would write the property again and never reach Yoga.
    View::PropertySyncGuard guard(view);
    view.GetFlex().SetFlexDirection(direction);
}

void Apply(View& view, const Util::PropertyHolder& holder, const FlexWrap&)
{
    const Brisvel::FlexWrap wrap = Read<FlexWrap>(holder);
    View::PropertySyncGuard guard(view);
    WriteYogaStyle(view, [wrap](YGNodeRef node) { YGNodeStyleSetFlexWrap(node, static_cast<YGWrap>(wrap)); });
}

void Apply(View& view, const Util::PropertyHolder& holder, const JustifyContent&)
{
    const Brisvel::JustifyContent justify = Read<JustifyContent>(holder);
    View::PropertySyncGuard guard(view);
    view.GetFlex().SetJustifyContent(justify);
}

void Apply(View& view, const Util::PropertyHolder& holder, const AlignItems&)
{
    const FlexAlignment align = Read<AlignItems>(holder);
    View::PropertySyncGuard guard(view);
    view.GetFlex().SetAlignItems(align);
}

void Apply(View& view, const Util::PropertyHolder& holder, const AlignContent&)
{
    const FlexAlignment align = Read<AlignContent>(holder);
    View::PropertySyncGuard guard(view);
    view.GetFlex().SetAlignContent(align);
}

void Apply(View& view, const Util::PropertyHolder& holder, const Overflow&)
{
    const Brisvel::Overflow overflow = Read<Overflow>(holder);
    View::PropertySyncGuard guard(view);
    WriteYogaStyle(view,
                   [overflow](YGNodeRef node) { YGNodeStyleSetOverflow(node, static_cast<YGOverflow>(overflow)); });
}

}  // namespace Brisvel::FlexContainerProperties
