#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/HostProtocol.h"

namespace Host {

// The plug-in library loaded the way a host loads it, and its exported entry.
class PluginLibrary {
public:
    using Entry = int32_t (*)(int32_t magic, uint32_t selector, uint32_t threadIndex, void* instance, void* args);

    // The protocol magic of every call.
    static constexpr int32_t kMagic = HostProtocol::kMagic;

    // [any-thread] Null with `error` set (one line) when the file cannot be loaded or does not
    // export the entry.
    static std::unique_ptr<PluginLibrary> Load(const std::string& path, std::string& error);

    // [any-thread] Keeps the library loaded until the process ends, as a host keeps a plug-in
    // whose editor or transport it has used: the libraries that came along with it keep
    // process-wide caches, which unloading them would strand. Kept libraries are never destroyed,
    // so the exit does not unload them either.
    static const PluginLibrary& KeepUntilExit(std::unique_ptr<PluginLibrary> library);

    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // [any-thread] One call of the entry.
    int32_t Call(uint32_t selector, uint32_t threadIndex, void* instance, void* args, int32_t magic = kMagic) const;
    int32_t Call(HostProtocol::Selector selector, uint32_t threadIndex, void* instance, void* args) const
    {
        return Call(HostProtocol::ToNumber(selector), threadIndex, instance, args);
    }

    Entry GetEntry() const { return entry_; }
    const std::string& GetPath() const { return path_; }

private:
    PluginLibrary(void* handle, Entry entry, std::string path);

    void* handle_;
    Entry entry_;
    std::string path_;
};

}  // namespace Host
