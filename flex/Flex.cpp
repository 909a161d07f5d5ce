#include "flex/Flex.h"

#include <cmath>

#include "flex/View.h"

namespace Brisvel {
namespace {

// Yoga itself takes only NaN for undefined; the flex framework's lengths also use huge values.
float Length(float value)
{
    return std::isnan(value) || std::fabs(value) >= Flex::kUndefinedFrom ? YGUndefined : value;
}

YGEdge Edge(FlexEdge edge)
{
    return static_cast<YGEdge>(edge);
}

}  // namespace

template <typename F>
void Flex::Write(F write)
{
    const YGNodeRef node = view_->GetYogaNode();
    const bool wasDirty = YGNodeIsDirty(node);
    write(node);
    // The frame runs the layout steps only in a paint pass, and paints only when something is
    // dirty: a style change asks for one.
    if (!wasDirty && YGNodeIsDirty(node))
        view_->Invalidate();
}

void Flex::SetFlexDirection(FlexDirection direction)
{
    Write([&](YGNodeRef node) { YGNodeStyleSetFlexDirection(node, static_cast<YGFlexDirection>(direction)); });
}

void Flex::SetJustifyContent(JustifyContent justify)
{
    Write([&](YGNodeRef node) { YGNodeStyleSetJustifyContent(node, static_cast<YGJustify>(justify)); });
}

void Flex::SetAlignContent(FlexAlignment align)
{
    Write([&](YGNodeRef node) { YGNodeStyleSetAlignContent(node, static_cast<YGAlign>(align)); });
}

void Flex::SetAlignItems(FlexAlignment align)
{
    Write([&](YGNodeRef node) { YGNodeStyleSetAlignItems(node, static_cast<YGAlign>(align)); });
}

void Flex::SetAlignSelf(FlexAlignment align)
{
    Write([&](YGNodeRef node) { YGNodeStyleSetAlignSelf(node, static_cast<YGAlign>(align)); });
}

void Flex::SetFlexGrow(float grow)
{
    Write([&](YGNodeRef node) { YGNodeStyleSetFlexGrow(node, grow); });
}

void Flex::SetFlexShrink(float shrink)
{
    Write([&](YGNodeRef node) { YGNodeStyleSetFlexShrink(node, shrink); });
}

void Flex::SetPositionType(FlexPosition position)
{
    Write([&](YGNodeRef node) { YGNodeStyleSetPositionType(node, static_cast<YGPositionType>(position)); });
}

void Flex::SetPosition(FlexEdge edge, float points)
{
    Write([&](YGNodeRef node) { YGNodeStyleSetPosition(node, Edge(edge), Length(points)); });
}

void Flex::SetPositionPercent(FlexEdge edge, float percent)
{
    Write([&](YGNodeRef node) { YGNodeStyleSetPositionPercent(node, Edge(edge), Length(percent)); });
}

void Flex::SetMargin(FlexEdge edge, float points)
{
    Write([&](YGNodeRef node) { YGNodeStyleSetMargin(node, Edge(edge), Length(points)); });
}

void Flex::SetPadding(FlexEdge edge, float points)
{
    Write([&](YGNodeRef node) { YGNodeStyleSetPadding(node, Edge(edge), Length(points)); });
}

void Flex::SetWidth(float points)
{
    Write([&](YGNodeRef node) { YGNodeStyleSetWidth(node, Length(points)); });
}

void Flex::SetHeight(float points)
{
    Write([&](YGNodeRef node) { YGNodeStyleSetHeight(node, Length(points)); });
}

void Flex::SetMinWidth(float points)
{
    Write([&](YGNodeRef node) { YGNodeStyleSetMinWidth(node, Length(points)); });
}

void Flex::SetMinHeight(float points)
{
    Write([&](YGNodeRef node) { YGNodeStyleSetMinHeight(node, Length(points)); });
}

void Flex::SetMaxWidth(float points)
{
    Write([&](YGNodeRef node) { YGNodeStyleSetMaxWidth(node, Length(points)); });
}

void Flex::SetMaxHeight(float points)
{
    Write([&](YGNodeRef node) { YGNodeStyleSetMaxHeight(node, Length(points)); });
}

}  // namespace Brisvel
