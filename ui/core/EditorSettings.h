#pragma once

namespace UI {

// Where the editor keeps the user's settings: a registry key under the current user. The canvas
// names it for its callers (Canvas::kSettingsKey); the fonts read their renderer choice there.
inline constexpr const char* kEditorSettingsKey = "SOFTWARE/Tavrion";
// The bool value there that sends every font to the system renderer, whatever its description
// asks for, and leaves the canvas without a text-width cache.
inline constexpr const char* kForceSystemFontRendererSetting = "ForceSystemFontRenderer";

}  // namespace UI
