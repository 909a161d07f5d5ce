#include "host/PluginLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

namespace Host {

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string& error)
{
    // A name without a slash would be searched for along the library path, which can pick up a
    // file the caller never meant; the library is always named by its path.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    dlerror();
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = std::string("cannot load the plug-in library: ") + (reason ? reason : path.c_str());
        return nullptr;
    }
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "PluginCoreCallback"));
    if (entry == nullptr) {
        error = path + " does not export PluginCoreCallback";
        dlclose(handle);
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary>(new PluginLibrary(handle, entry, path));
}

const PluginLibrary& PluginLibrary::KeepUntilExit(std::unique_ptr<PluginLibrary> library)
{
    static std::mutex mutex;
    static auto* const kept = new std::vector<std::unique_ptr<PluginLibrary>>();
    const std::lock_guard<std::mutex> lock(mutex);
    kept->push_back(std::move(library));
    return *kept->back();
}

PluginLibrary::PluginLibrary(void* handle, Entry entry, std::string path)
    : handle_(handle), entry_(entry), path_(std::move(path))
{
}

PluginLibrary::~PluginLibrary()
{
    dlclose(handle_);
}

int32_t PluginLibrary::Call(uint32_t selector, uint32_t threadIndex, void* instance, void* args, int32_t magic) const
{
    return entry_(magic, selector, threadIndex, instance, args);
}

}  // namespace Host
