#pragma once

#include "flex/FlexEnums.h"

namespace Brisvel {

class View;

// The one object through which code sets a view's flex-box style, reached by View::GetFlex.
//
// On a view that keeps its style in properties (a flex item for the item setters, a flex container
// for the container setters) and while no property handler runs (property-sync depth 0), a setter
// writes the property of the same name ("width" holds the points as a point length); that
// property's handler then calls the setter again with the depth raised. Otherwise the setter
// writes the style of the view's Yoga node; Yoga marks the node and its owners dirty when the
// value changes, so the next layout step recalculates. A length of magnitude 1e9 or more (or NaN)
// stands for "undefined".
class Flex {
public:
    // A length from this magnitude on is undefined.
    static constexpr float kUndefinedFrom = 1e9f;

    explicit Flex(View& view) : view_(&view) {}
    Flex(const Flex&) = delete;
    Flex& operator=(const Flex&) = delete;
    virtual ~Flex() = default;

    // [ui-thread] Container style.
    void SetFlexDirection(FlexDirection direction);
    void SetJustifyContent(JustifyContent justify);
    void SetAlignContent(FlexAlignment align);
    void SetAlignItems(FlexAlignment align);

    // [ui-thread] Item style; lengths in points unless the name says percent.
    void SetAlignSelf(FlexAlignment align);
    void SetFlexGrow(float grow);
    void SetFlexShrink(float shrink);
    void SetPositionType(FlexPosition position);
    void SetPosition(FlexEdge edge, float points);
    void SetPositionPercent(FlexEdge edge, float percent);
    void SetMargin(FlexEdge edge, float points);
    void SetPadding(FlexEdge edge, float points);
    void SetWidth(float points);
    void SetHeight(float points);
    void SetMinWidth(float points);
    void SetMinHeight(float points);
    void SetMaxWidth(float points);
    void SetMaxHeight(float points);

private:
    template <typename F>
    void Write(F write);

    View* view_;
};

}  // namespace Brisvel
