#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "lv2/Adapter.h"

namespace Lv2Bridge {

// What the plug-in's LV2_Handle points to; the editor reaches it through instance-access.
struct PluginHandle {
    std::unique_ptr<Adapter> adapter;
    // The URIDs of the state's property.
    uint32_t chunkType = 0;
    uint32_t chunkKey = 0;
    // The plug-in module's pump of the host thread's windows and timers (PumpWindows): the
    // editor module calls it, so that one window system serves both and the library.
    size_t (*pumpWindows)() = nullptr;
};

}  // namespace Lv2Bridge
