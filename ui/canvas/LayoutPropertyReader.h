#pragma once

#include <vector>

#include "QxBase/Util/String.h"
#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"

namespace UI {

// [ui-thread] Sets one property of a window from a layout's property element (name, type name,
// value text as written). The text is resolved through the sheet first and taken even when a
// reference does not resolve (a null text then); a written text that differs from the resolved
// one is kept as the property's source text, so that the layout is written back with it and a
// reload of the sheet re-resolves it. For "Class" the listed classes are applied as well, whether
// or not the value was taken. The change signal comes back armed (unarmed on failure).
DeferredSignalEmit ReadLayoutProperty(Util::PropertyHolder& holder, const Util::PropertySerializer& serializer,
                                      const Util::StyleSheet* sheet, const String& name, const String& typeName,
                                      const String& writtenText);

// [ui-thread] Emits the signals of one window in the order in which it declared its properties.
void EmitInDeclarationOrder(std::vector<DeferredSignalEmit>& emits);

}  // namespace UI
