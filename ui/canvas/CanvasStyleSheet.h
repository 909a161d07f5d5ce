#pragma once

#include "QxBase/Util/ResourceArchive.h"
#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"

namespace UI {

// The archive member the canvas's style sheet is read from.
inline constexpr const char* kStyleSheetPath = "UI/StyleSheet.json";

// [ui-thread] Empties the sheet and, when the archive has a non-empty member "UI/StyleSheet.json"
// (the override folder first while the override is on), adds its text with the serializer. The
// canvas ignores the answer: false when the member is missing, empty, or rejected part-way (what
// came before the error stays). Bringing the windows' properties up to date is the caller's.
bool FillStyleSheetFromArchive(Util::StyleSheet& sheet, Util::PropertySerializer& serializer,
                               Util::ResourceArchive& archive = Util::ResourceArchive::Instance());

}  // namespace UI
