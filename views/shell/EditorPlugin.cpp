#include "views/shell/EditorPlugin.h"

namespace UI {

EditorPlugin::~EditorPlugin() = default;

bool EditorPlugin::NotifyParameterGroup(uint32_t, uint32_t, const std::vector<ControllerRecord>&)
{
    return false;
}

}  // namespace UI
