#pragma once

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
};

}  // namespace Lv2Bridge
