#include <dlfcn.h>

#include <cstdint>

#include "plugin/PluginEntry.h"
#include "plugin/PluginModule.h"

class Plugin;

namespace {

// The load notification: keeps the library's own handle (its load address) for the archive.
__attribute__((constructor)) void OnLibraryLoad()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&OnLibraryLoad), &info) != 0 && info.dli_fbase != nullptr)
        PluginModule::Attach(info.dli_fbase);
}

}  // namespace

// The host's one way in. Nothing thrown inside reaches the host: a failed operation is logged
// and answered with an error code.
extern "C" __attribute__((visibility("default"))) int32_t PluginCoreCallback(int32_t magic, uint32_t selector,
                                                                             uint32_t threadIndex, Plugin* instance,
                                                                             void* args)
{
    return PluginEntry::GuardedDispatch(magic, selector, threadIndex, instance, args);
}
