#pragma once

#include <yoga/Yoga.h>

#include "flex/View.h"

namespace Brisvel {

// A write of the view's Yoga style beside the Flex setters (the percent and auto lengths, wrap,
// overflow, the optional factors). Yoga marks the node dirty only when the value changes; such a
// change asks for a paint, as the setters' do, since the frame lays out only in a paint pass.
template <typename F>
void WriteYogaStyle(View& view, F write)
{
    const YGNodeRef node = view.GetYogaNode();
    const bool wasDirty = YGNodeIsDirty(node);
    write(node);
    if (!wasDirty && YGNodeIsDirty(node))
        view.Invalidate();
}

}  // namespace Brisvel
