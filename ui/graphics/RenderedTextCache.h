#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "QxBase/Util/String.h"
#include "ui/graphics/DIBits.h"

namespace UI {

// Strings the FreeType renderer has drawn, kept per owner (a text-caching window) so that windows
// that animate only blit their labels: owner, then font key (scale and description), then text
// and colour. UI thread only.
class RenderedTextCache {
public:
    // [ui-thread] Add gives the owner an empty cache when it has none; otherwise the owner and all
    // it cached go.
    void AddOwner(const void* owner, bool add);
    bool HasOwner(const void* owner) const { return owners_.count(owner) != 0; }
    // [ui-thread] Null when any level is missing.
    std::shared_ptr<DIBits> Find(const void* owner, uint32_t fontKey, const String& text, uint32_t colour) const;
    // [ui-thread] Only a bitmap with pixels for a registered owner is kept; it replaces the one
    // stored under the same text and colour.
    void Insert(const void* owner, uint32_t fontKey, const String& text, uint32_t colour,
                std::shared_ptr<DIBits> bitmap);

private:
    using Strings = std::map<std::pair<String, uint32_t>, std::shared_ptr<DIBits>>;
    std::map<const void*, std::map<uint32_t, Strings>> owners_;
};

}  // namespace UI
