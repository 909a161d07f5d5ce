#pragma once

#include <functional>

#include "QxBase/Util/String.h"

namespace UI {

class Frame;
class Window;
class WindowFactory;

// Makes one control of the family as a child of the parent (null: none) under the name.
using CorvelControlCreator = std::function<Window*(Frame* frame, Window* parent, String& name)>;

// [ui-thread] Makes the family's controls known to layouts by their display names ("Menu" ...).
// A name the factory holds already keeps its earlier creator, so a second call changes nothing.
void RegisterCorvelControlTypes(WindowFactory& factory);

}  // namespace UI
