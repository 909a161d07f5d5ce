#pragma once

#include <cstdint>

#include "platform/rewire/ComLibrary.h"

namespace ReWire {

// The loader of the ReWire library: finds its functions in the host's process, checks its
// version and forgets them again. While not loaded every function pointer is null, so nothing
// can call into a library that is absent or unloaded.
class DeviceLibrary {
public:
    // The answer of Load when the process carries no ReWire library.
    static constexpr int32_t kLibraryNotFound = 100;

    DeviceLibrary() = default;
    ~DeviceLibrary() = default;
    DeviceLibrary(const DeviceLibrary&) = delete;
    DeviceLibrary& operator=(const DeviceLibrary&) = delete;

    // [ui-thread] Resolves every function and opens the library with kRWDVersion: kRWDOk, or
    // kLibraryNotFound when a function is missing, or the library's refusal; not loaded then.
    // A second Load while the open is held answers kRWDOk and does nothing.
    int32_t Load();
    // [ui-thread] Gives the open back through the library's close, once however often it is
    // called, and unloads when the close answers kRWDOk. Any other answer says that the library
    // is still in use, so it stays loaded; it is not closed a second time, which would give back
    // another user's open. Answers the close's answer, kRWDOk when no open is held.
    int32_t Release();
    // [ui-thread] Forgets the functions (the library's own close is the caller's).
    void Unload();
    bool IsLoaded() const { return open != nullptr; }

    decltype(&RWDOpenImp) open = nullptr;
    decltype(&RWDCloseImp) close = nullptr;
    decltype(&RWDComCreateImp) comCreate = nullptr;
    decltype(&RWDComDestroyImp) comDestroy = nullptr;
    decltype(&RWDComCheckConnectionImp) comCheckConnection = nullptr;
    decltype(&RWDComBytesAvailableImp) comBytesAvailable = nullptr;
    decltype(&RWDComReadImp) comRead = nullptr;
    decltype(&RWDComDoesMessageFitImp) comDoesMessageFit = nullptr;
    decltype(&RWDComSendImp) comSend = nullptr;

private:
    // Set by a successful Load, cleared by Release: this loader's open of the library.
    bool held_ = false;
};

}  // namespace ReWire
