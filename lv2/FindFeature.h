#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

namespace Lv2Bridge {

// The data of the host's feature of that URI; null when the host offers none. An entry without a
// URI (some command-line hosts leave one in their array) names no feature and is passed over.
inline const void* FindFeature(const LV2_Feature* const* features, const char* uri)
{
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f) {
        if ((*f)->URI != nullptr && std::strcmp((*f)->URI, uri) == 0)
            return (*f)->data;
    }
    return nullptr;
}

}  // namespace Lv2Bridge
