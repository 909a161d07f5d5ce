#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

namespace Lv2Bridge {

// The data of the host's feature of that URI; null when the host offers none.
inline const void* FindFeature(const LV2_Feature* const* features, const char* uri)
{
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f) {
        if (std::strcmp((*f)->URI, uri) == 0)
            return (*f)->data;
    }
    return nullptr;
}

}  // namespace Lv2Bridge
