#include "lv2/ProductLibrary.h"

#include <map>
#include <memory>
#include <mutex>

#include "lv2/PortLayout.h"
#include "platform/host/PluginLibrary.h"

namespace Lv2Bridge {

std::string BundleFile(const std::string& bundlePath, const std::string& file)
{
    if (bundlePath.empty())
        return "./" + file;
    return bundlePath.back() == '/' ? bundlePath + file : bundlePath + "/" + file;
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
    std::unique_ptr<Host::PluginLibrary> library = Host::PluginLibrary::Load(path, error);
    if (!library)
        return nullptr;
    const Host::PluginLibrary& kept = Host::PluginLibrary::KeepUntilExit(std::move(library));
    loaded->emplace(path, &kept);
    return &kept;
}

}  // namespace Lv2Bridge
