#pragma once

#include <yoga/Yoga.h>

#include "QxBase/Util/EnumReflection.h"
#include "flex/EnumPropertyType.h"

// The flex framework's enumerated settings. Those that reach Yoga take its enum values unchanged, so
// a value passes to the layout engine by a plain cast.
namespace Brisvel {

QX_REFLECTED_ENUM(Orientation, int, vertical, horizontal)

// Declared in reading order, top first: the edge-values properties list their entries so, while the
// values stay Yoga's (Left is 0, and Horizontal comes after Vertical in the list).
QX_REFLECTED_ENUM(FlexEdge, int, Top = YGEdgeTop, Right = YGEdgeRight, Bottom = YGEdgeBottom, Left = YGEdgeLeft,
                  Start = YGEdgeStart, End = YGEdgeEnd, Vertical = YGEdgeVertical, Horizontal = YGEdgeHorizontal,
                  All = YGEdgeAll)

QX_REFLECTED_ENUM(FlexDirection, int, Column = YGFlexDirectionColumn, ColumnReverse = YGFlexDirectionColumnReverse,
                  Row = YGFlexDirectionRow, RowReverse = YGFlexDirectionRowReverse)

QX_REFLECTED_ENUM(JustifyContent, int, FlexStart = YGJustifyFlexStart, Center = YGJustifyCenter,
                  FlexEnd = YGJustifyFlexEnd, SpaceBetween = YGJustifySpaceBetween, SpaceAround = YGJustifySpaceAround,
                  SpaceEvenly = YGJustifySpaceEvenly)

// "Nowrap", not "NoWrap": stored layouts and style sheets spell it so.
QX_REFLECTED_ENUM(FlexWrap, int, Nowrap = YGWrapNoWrap, Wrap = YGWrapWrap, WrapReverse = YGWrapWrapReverse)

QX_REFLECTED_ENUM(FlexAlignment, int, Auto = YGAlignAuto, FlexStart = YGAlignFlexStart, Center = YGAlignCenter,
                  FlexEnd = YGAlignFlexEnd, Stretch = YGAlignStretch, Baseline = YGAlignBaseline,
                  SpaceBetween = YGAlignSpaceBetween, SpaceAround = YGAlignSpaceAround)

QX_REFLECTED_ENUM(FlexPosition, int, Relative = YGPositionTypeRelative, Absolute = YGPositionTypeAbsolute)

QX_REFLECTED_ENUM(Overflow, int, Visible = YGOverflowVisible, Hidden = YGOverflowHidden, Scroll = YGOverflowScroll)

QX_REFLECTED_ENUM(TextTruncationMode, int, EllipsizeBeginning, EllipsizeCenter, EllipsizeEnd)

namespace Primitive {
QX_REFLECTED_ENUM(ButtonTextPosition, int, Left, Right, Top, Bottom)
}  // namespace Primitive

QX_REFLECTED_ENUM(ButtonInteractionTime, int, MouseDown, MouseUp)

QX_REFLECTED_ENUM(ModifierKey, int, CAPS_LOCK, COMMAND, CONTROL, FUNCTION, OPTION, SHIFT)

// The slider keeps it as an integer property; the names serve the designer only.
QX_REFLECTED_ENUM(SliderFillDirection, int, Unipolar, Bipolar)

// The ruler view's settings as layouts and style sheets name them: how its unit texts are placed,
// which side of the ruled area it stands on, and how its background is filled.
QX_REFLECTED_ENUM(RulerViewUnitMode, int, PerLabel, Axis)
QX_REFLECTED_ENUM(RulerViewOrientation, int, Bottom, Top, Left, Right)
QX_REFLECTED_ENUM(RulerViewBackgroundMode, int, None, Solid, Gradient)

}  // namespace Brisvel
