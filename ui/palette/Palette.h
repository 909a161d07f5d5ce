#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "QxBase/Util/String.h"

namespace UI {

// Named colours (0xAARRGGBB) that windows read through their canvas. UI thread only.
class Palette {
public:
    Palette() = default;
    Palette(const Palette&) = default;
    Palette& operator=(const Palette&) = default;

    // [ui-thread] Nothing for a name without entry.
    std::optional<uint32_t> GetColor(const String& name) const;
    // [ui-thread] Adds or replaces the entry.
    void SetColor(const String& name, uint32_t color);

    // [ui-thread] A product palette calls it last, once its entries are defined.
    void SetModifiedFlag() { modified_ = true; }
    bool IsModified() const { return modified_; }

private:
    std::map<String, uint32_t> colors_;
    bool modified_ = false;
};

}  // namespace UI
