#include "ui/shell/EditorPlugin.h"

namespace UI {

EditorPlugin::~EditorPlugin() = default;

}  // namespace UI
