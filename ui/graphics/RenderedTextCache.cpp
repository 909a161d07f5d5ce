/*
 * Keeps drawn text bitmaps in nested maps that fill on demand: registering an owner creates its
 * outer entry alone, and the font and string levels appear with the first bitmap stored under
 * them. Looking up creates nothing.
 */
#include "ui/graphics/RenderedTextCache.h"

namespace UI {

void RenderedTextCache::AddOwner(const void* owner, bool add)
{
    if (add)
        owners_.try_emplace(owner);
    else
        owners_.erase(owner);
}

std::shared_ptr<DIBits> RenderedTextCache::Find(const void* owner, uint32_t fontKey, const String& text,
                                                uint32_t colour) const
{
    const auto fonts = owners_.find(owner);
    if (fonts == owners_.end())
        return nullptr;
    const auto strings = fonts->second.find(fontKey);
    if (strings == fonts->second.end())
        return nullptr;
    const auto found = strings->second.find({text, colour});
    return found == strings->second.end() ? nullptr : found->second;
}

void RenderedTextCache::Insert(const void* owner, uint32_t fontKey, const String& text, uint32_t colour,
                               std::shared_ptr<DIBits> bitmap)
{
    const auto fonts = owners_.find(owner);
    // Tested before the operator[] chain below, which would otherwise leave empty levels behind
    // for a bitmap that is refused.
    if (!bitmap || !bitmap->pixels || fonts == owners_.end())
        return;
    fonts->second[fontKey][{text, colour}] = std::move(bitmap);
}

}  // namespace UI
