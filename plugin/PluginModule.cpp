/*
 * Re-registers the resource of the linked archive under the loaded library's handle, then keeps
 * that handle for later lookups. Until a handle has been stored, lookups answer with the linked
 * module.
 */
#include "plugin/PluginModule.h"

#include <atomic>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"

namespace PluginModule {

namespace {
std::atomic<Win::ModuleHandle> attached{nullptr};

constexpr const char16_t* kType = u"QXRESEMBED";
constexpr const char16_t* kName = u"QxResEmbed";
}  // namespace

void Attach(Win::ModuleHandle handle)
{
    const Win::ModuleHandle linked = Util::LibraryModule();
    const Win::ResourceHandle resource = Win::FindResourceW(linked, kName, kType);
    if (resource != nullptr) {
        Win::RegisterResource(handle, kType, kName, Win::LockResource(Win::LoadResource(linked, resource)),
                              Win::SizeofResource(linked, resource));
    }
    // Stored last, so a thread that gets this handle from Handle finds the resource already
    // registered on it.
    attached.store(handle);
}

Win::ModuleHandle Handle()
{
    const Win::ModuleHandle handle = attached.load();
    return handle != nullptr ? handle : Util::LibraryModule();
}

}  // namespace PluginModule
