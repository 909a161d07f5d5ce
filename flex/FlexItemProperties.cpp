/*
 * Turns stored flex-item properties into Yoga style, with one Apply overload per property tag.
 * Each overload fetches its typed value with Read and then writes it, either through the view's
 * Flex facade or straight to the Yoga node through WriteYogaStyle. Offsets, edges, sizes and
 * optional numbers each share a helper that picks the write by unit or by presence. A
 * PropertySyncGuard is alive around each write, and it must be constructed before the facade is
 * called, or the setter would go back to the property.
 */
#include "flex/FlexItemProperties.h"

#include <cmath>

#include "flex/Flex.h"
#include "flex/StyleWrite.h"
#include "flex/View.h"

namespace Brisvel::FlexItemProperties {
namespace {

// Without an explicit fallback the value type is value-initialised: a FlexFloat of 0 with an
// undefined unit, nine undefined edges, or an empty optional. The tag's Default() is not consulted
// here.
template <typename Tag>
typename Tag::ValueType Read(const Util::PropertyHolder& holder, typename Tag::ValueType fallback = {})
{
    return holder.GetTypedProperty<typename Tag::ValueType>(String(Tag::kName)).value_or(std::move(fallback));
}

// YGUndefined is NaN, Yoga's mark for an unset number, so an empty optional clears the style while
// a stored 0 stays a real 0.
float OptionalLength(const std::optional<float>& value)
{
    return value ? *value : YGUndefined;
}

// Yoga's auto has no counterpart here and becomes offset 0. The last branch also takes the
// undefined unit, whose number is written as points.
void ApplyOffset(View& view, FlexEdge edge, const FlexFloat& length)
{
    View::PropertySyncGuard guard(view);
    Brisvel::Flex& flex = view.GetFlex();
    if (length.unit == YGUnitPercent)
        flex.SetPositionPercent(edge, length.value);
    else if (length.unit == YGUnitAuto)
        flex.SetPosition(edge, 0.0f);
    else
        flex.SetPosition(edge, length.value);
}

// Every edge is written, so an undefined entry clears what an earlier value left on its edge.
// Auto lengths differ between the two: a margin can be auto, a padding cannot (it becomes 0).
enum class EdgeStyle { Margin, Padding };

void ApplyEdges(View& view, const FlexEdgeValues& values, EdgeStyle style)
{
    // One guard spans the whole loop, so all edges are written at the same raised depth.
    View::PropertySyncGuard guard(view);
    Brisvel::Flex& flex = view.GetFlex();
    const auto setPoints = [&](FlexEdge edge, float points) {
        if (style == EdgeStyle::Margin)
            flex.SetMargin(edge, points);
        else
            flex.SetPadding(edge, points);
    };
    for (const FlexEdge edge : EnumReflection<FlexEdge>::Values()) {
        const FlexFloat& entry = values[edge];
        // The cast relies on FlexEdge sharing Yoga's edge numbers, as the indexing of
        // FlexEdgeValues does.
        const auto yogaEdge = static_cast<YGEdge>(edge);
        // Auto is exempt from the NaN test because its number carries no meaning: {NaN, auto}
        // still gives an auto margin, while {NaN, point} and {NaN, percent} clear the edge.
        if (entry.unit == YGUnitUndefined || (entry.unit != YGUnitAuto && std::isnan(entry.value))) {
            setPoints(edge, YGUndefined);
        } else if (entry.unit == YGUnitPercent) {
            WriteYogaStyle(view, [&](YGNodeRef node) {
                if (style == EdgeStyle::Margin)
                    YGNodeStyleSetMarginPercent(node, yogaEdge, entry.value);
                else
                    YGNodeStyleSetPaddingPercent(node, yogaEdge, entry.value);
            });
        } else if (entry.unit == YGUnitAuto) {
            if (style == EdgeStyle::Margin)
                WriteYogaStyle(view, [&](YGNodeRef node) { YGNodeStyleSetMarginAuto(node, yogaEdge); });
            else
                setPoints(edge, 0.0f);
        } else {
            setPoints(edge, entry.value);
        }
    }
}

// A size: percent and auto straight into Yoga, points (or an undefined unit, whose number is
// taken as points) through the facade, which reads a huge number as undefined.
struct SizeWriters {
    void (Brisvel::Flex::*points)(float);
    void (*percent)(YGNodeRef, float);
    // Null for the minimum and maximum limits; ApplySize tests for that before calling.
    void (*automatic)(YGNodeRef);
};

// The null test must come before the plain auto branch. Auto on a width calls the Yoga auto
// setter, while auto on a min-width finds no such writer and calls SetMinWidth(0).
void ApplySize(View& view, const FlexFloat& length, const SizeWriters& writers)
{
    View::PropertySyncGuard guard(view);
    if (length.unit == YGUnitPercent)
        WriteYogaStyle(view, [&](YGNodeRef node) { writers.percent(node, length.value); });
    else if (length.unit == YGUnitAuto && writers.automatic != nullptr)
        WriteYogaStyle(view, [&](YGNodeRef node) { writers.automatic(node); });
    else if (length.unit == YGUnitAuto)
        (view.GetFlex().*writers.points)(0.0f);
    else
        (view.GetFlex().*writers.points)(length.value);
}

// Takes a bare Yoga setter, so the value skips the facade and its handling of huge numbers.
void ApplyOptional(View& view, const std::optional<float>& value, void (*write)(YGNodeRef, float))
{
    View::PropertySyncGuard guard(view);
    WriteYogaStyle(view, [&](YGNodeRef node) { write(node, OptionalLength(value)); });
}

}  // namespace

void Apply(View& view, const Util::PropertyHolder& holder, const FlexPosition&)
{
    // Inside this namespace the bare name is the property tag; the enum, like the facade class
    // Flex, needs the Brisvel qualifier.
    const Brisvel::FlexPosition position = Read<FlexPosition>(holder, Brisvel::FlexPosition::Relative);
    View::PropertySyncGuard guard(view);
    view.GetFlex().SetPositionType(position);
}

void Apply(View& view, const Util::PropertyHolder& holder, const Top&)
{
    ApplyOffset(view, FlexEdge::Top, Read<Top>(holder));
}

void Apply(View& view, const Util::PropertyHolder& holder, const Left&)
{
    ApplyOffset(view, FlexEdge::Left, Read<Left>(holder));
}

void Apply(View& view, const Util::PropertyHolder& holder, const Right&)
{
    ApplyOffset(view, FlexEdge::Right, Read<Right>(holder));
}

void Apply(View& view, const Util::PropertyHolder& holder, const Bottom&)
{
    ApplyOffset(view, FlexEdge::Bottom, Read<Bottom>(holder));
}

// A missing property reads as nine undefined edges, so the loop clears every margin.
void Apply(View& view, const Util::PropertyHolder& holder, const Margin&)
{
    ApplyEdges(view, Read<Margin>(holder), EdgeStyle::Margin);
}

void Apply(View& view, const Util::PropertyHolder& holder, const Padding&)
{
    ApplyEdges(view, Read<Padding>(holder), EdgeStyle::Padding);
}

// The property is a plain optional number, so a basis is in points or unset, never percent or
// auto.
void Apply(View& view, const Util::PropertyHolder& holder, const FlexBasis&)
{
    ApplyOptional(view, Read<FlexBasis>(holder), &YGNodeStyleSetFlexBasis);
}

void Apply(View& view, const Util::PropertyHolder& holder, const FlexGrow&)
{
    const float grow = Read<FlexGrow>(holder, 0.0f);
    View::PropertySyncGuard guard(view);
    view.GetFlex().SetFlexGrow(grow);
}

// The fallback is 0, not the property's default of 1: it stands for a missing property only.
void Apply(View& view, const Util::PropertyHolder& holder, const FlexShrink&)
{
    const float shrink = Read<FlexShrink>(holder, 0.0f);
    View::PropertySyncGuard guard(view);
    view.GetFlex().SetFlexShrink(shrink);
}

void Apply(View& view, const Util::PropertyHolder& holder, const Flex&)
{
    ApplyOptional(view, Read<Flex>(holder), &YGNodeStyleSetFlex);
}

// Auto leaves the choice to the parent's align-items.
void Apply(View& view, const Util::PropertyHolder& holder, const AlignSelf&)
{
    const FlexAlignment align = Read<AlignSelf>(holder, FlexAlignment::Auto);
    View::PropertySyncGuard guard(view);
    view.GetFlex().SetAlignSelf(align);
}

// Width and height pass an auto writer, so auto stays auto in Yoga instead of turning into 0.
void Apply(View& view, const Util::PropertyHolder& holder, const Width&)
{
    ApplySize(view, Read<Width>(holder),
              {&Brisvel::Flex::SetWidth, &YGNodeStyleSetWidthPercent, &YGNodeStyleSetWidthAuto});
}

void Apply(View& view, const Util::PropertyHolder& holder, const Height&)
{
    ApplySize(view, Read<Height>(holder),
              {&Brisvel::Flex::SetHeight, &YGNodeStyleSetHeightPercent, &YGNodeStyleSetHeightAuto});
}

// The limits have no auto in Yoga: auto means 0.
void Apply(View& view, const Util::PropertyHolder& holder, const MinWidth&)
{
    ApplySize(view, Read<MinWidth>(holder), {&Brisvel::Flex::SetMinWidth, &YGNodeStyleSetMinWidthPercent, nullptr});
}

void Apply(View& view, const Util::PropertyHolder& holder, const MinHeight&)
{
    ApplySize(view, Read<MinHeight>(holder), {&Brisvel::Flex::SetMinHeight, &YGNodeStyleSetMinHeightPercent, nullptr});
}

void Apply(View& view, const Util::PropertyHolder& holder, const MaxWidth&)
{
    ApplySize(view, Read<MaxWidth>(holder), {&Brisvel::Flex::SetMaxWidth, &YGNodeStyleSetMaxWidthPercent, nullptr});
}

void Apply(View& view, const Util::PropertyHolder& holder, const MaxHeight&)
{
    ApplySize(view, Read<MaxHeight>(holder), {&Brisvel::Flex::SetMaxHeight, &YGNodeStyleSetMaxHeightPercent, nullptr});
}

// The ratio is width over height: with 2, a width of 100 gives a height of 50. An empty value
// lifts the constraint.
void Apply(View& view, const Util::PropertyHolder& holder, const AspectRatio&)
{
    ApplyOptional(view, Read<AspectRatio>(holder), &YGNodeStyleSetAspectRatio);
}

}  // namespace Brisvel::FlexItemProperties
