#pragma once

namespace UI {

// [ui-thread] Enters the editor core's process-wide types: the product's creator set
// (InstallProductControlFactories) and the lookup through which the FreeType renderers reach a
// canvas's fallback fonts. Call it once before the first editor canvas is prepared; a second call
// builds the same again. Window types are per canvas and go into its window factory instead.
void RegisterEditorTypes();

}  // namespace UI
