#include "lv2/ProductLibrary.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

#include "lv2/PortLayout.h"
#include "host/PluginLibrary.h"
#include "platform/win/Window.h"

namespace Lv2Bridge {

std::string BundleFile(const std::string& bundlePath, const std::string& file)
{
    if (bundlePath.empty())
        return "./" + file;
    return bundlePath.back() == '/' ? bundlePath + file : bundlePath + "/" + file;
}

void ShareWindowSystem()
{
    static const bool shared = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&ShareWindowSystem), &info) == 0 || info.dli_fname == nullptr)
            return false;
        // Already loaded: this only widens the scope of its exported symbols (lv2_descriptor and
        // the window system's two), which are all it exports.
        return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL) != nullptr;
    }();
    (void)shared;
}

size_t PumpWindows()
{
    return Win::PumpMessages();
}

const Host::PluginLibrary* BundleLibrary(const std::string& bundlePath, std::string& error)
{
    static std::mutex mutex;
    // By file: a host may find the bundle in two places of its path.
    static auto* const loaded = new std::map<std::string, const Host::PluginLibrary*>();
    const std::string path = BundleFile(bundlePath, kProductLibraryFile);
    const std::lock_guard<std::mutex> lock(mutex);
    if (const auto found = loaded->find(path); found != loaded->end())
        return found->second;
    ShareWindowSystem();
    std::unique_ptr<Host::PluginLibrary> library = Host::PluginLibrary::Load(path, error);
    if (!library)
        return nullptr;
    const Host::PluginLibrary& kept = Host::PluginLibrary::KeepUntilExit(std::move(library));
    loaded->emplace(path, &kept);
    return &kept;
}

}  // namespace Lv2Bridge
