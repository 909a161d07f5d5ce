#pragma once

namespace UI {

class WindowFactory;

// [ui-thread] Makes the family's controls known to layouts by their display names ("Menu" ...).
// A name the factory holds already keeps its earlier creator, so a second call changes nothing.
void RegisterCorvelControlTypes(WindowFactory& factory);

}  // namespace UI
