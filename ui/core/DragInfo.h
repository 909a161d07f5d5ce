#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "QxBase/Util/String.h"

namespace UI::Native {

// An incoming drag as the windows under the pointer see it, whatever platform carries it.
class DragInfo {
public:
    virtual ~DragInfo() = default;
    // The effects the source allows: DROPEFFECT_COPY (1), _MOVE (2) and _LINK (4), nothing else.
    virtual uint32_t GetAllowedEffects() = 0;
    // The types the drag offers among those the target accepts.
    virtual const std::set<String>& GetTypeNames() = 0;
    virtual bool GetString(const String& typeName, String& text) = 0;
    // Only a block of exactly `size` bytes fills the buffer.
    virtual bool GetBytes(const String& typeName, void* buffer, size_t size) = 0;
    virtual bool GetBytes(const String& typeName, std::vector<uint8_t>& bytes) = 0;
    // 0 when the type is not there or its block is malformed.
    virtual uint64_t GetDataSize(const String& typeName) = 0;
};

}  // namespace UI::Native
