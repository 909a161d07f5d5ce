#pragma once

#include <vector>

#include "platform/registry/MachineStore.h"

// The machine's installed-fonts list as the editor reads it: the faces fontconfig knows, entered
// into the machine store.
namespace UI {

// [any-thread] Asks fontconfig: first each alias's four styles under its Windows name (a style
// only when the family has a face of that style of its own, never a synthesised one), then every
// regular, bold, italic and bold italic face under its own family name, by path. Empty when
// fontconfig cannot be started.
std::vector<Registry::InstalledFace> QueryInstalledFaces();

// [any-thread] Makes QueryInstalledFaces the source of the machine store's installed-fonts list
// (Registry::SetInstalledFaceQuery). Every canvas calls it when it is made, before its first
// font; a second call changes nothing, and the list is still made once, on first use.
void RegisterInstalledFonts();

}  // namespace UI
