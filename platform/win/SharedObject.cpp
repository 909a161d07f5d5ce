/*
 * Finds an exported function by name among the process's loaded symbols, calls it, and passes on
 * the offered object only if version and size both match.
 */
#include "platform/win/SharedObject.h"

#include <dlfcn.h>

namespace Win {

void* AcceptOffer(const SharedObjectOffer* offer, uint32_t version, size_t size)
{
    if (offer == nullptr || offer->version != version || offer->size != size)
        return nullptr;
    return offer->object;
}

void* FindSharedObject(const char* symbol, uint32_t version, size_t size)
{
    const auto lookup = reinterpret_cast<SharedObjectExport>(dlsym(RTLD_DEFAULT, symbol));
    return lookup != nullptr ? AcceptOffer(lookup(), version, size) : nullptr;
}

}  // namespace Win
