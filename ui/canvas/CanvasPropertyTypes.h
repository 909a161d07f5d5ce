#pragma once

#include "controller/PropertySerializer.h"

namespace UI {

// [ui-thread] Registers the twenty property types that every canvas knows, in this order: "Int",
// "UInt", "Point", "Size", "Rect", "Checked Rect", "String", "KeyPath", "Image", "Float",
// "Checked UInt", "Checked Int", "Checked Point", "Checked Float", "Bool", "Float Range",
// "UInt Range", "Color", "Checked Color", "CommandID". A name registered before keeps its first
// registration.
void AddCanvasTypes(Util::PropertySerializer& serializer);

}  // namespace UI
