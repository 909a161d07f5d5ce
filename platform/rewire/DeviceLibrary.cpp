#include "platform/rewire/DeviceLibrary.h"

#include <dlfcn.h>

namespace ReWire {

namespace {

template <typename Function>
bool Resolve(Function& function, const char* name)
{
    // The library belongs to the host, so it is looked up in the process's global scope and
    // never loaded from a path: nothing outside the process decides which code runs here.
    function = reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
    return function != nullptr;
}

}  // namespace

int32_t DeviceLibrary::Load()
{
    if (held_)
        return kRWDOk;
    decltype(&RWDOpenImp) openFunction = nullptr;
    const bool found = Resolve(openFunction, "RWDOpenImp") && Resolve(close, "RWDCloseImp") &&
                       Resolve(comCreate, "RWDComCreateImp") && Resolve(comDestroy, "RWDComDestroyImp") &&
                       Resolve(comCheckConnection, "RWDComCheckConnectionImp") &&
                       Resolve(comBytesAvailable, "RWDComBytesAvailableImp") && Resolve(comRead, "RWDComReadImp") &&
                       Resolve(comDoesMessageFit, "RWDComDoesMessageFitImp") && Resolve(comSend, "RWDComSendImp");
    if (!found) {
        Unload();
        return kLibraryNotFound;
    }
    const int32_t opened = openFunction(kRWDVersion);
    if (opened != kRWDOk) {
        Unload();
        return opened;
    }
    open = openFunction;
    held_ = true;
    return kRWDOk;
}

int32_t DeviceLibrary::Release()
{
    if (!held_)
        return kRWDOk;
    held_ = false;
    const int32_t closed = close();
    if (closed == kRWDOk)
        Unload();
    return closed;
}

void DeviceLibrary::Unload()
{
    open = nullptr;
    close = nullptr;
    comCreate = nullptr;
    comDestroy = nullptr;
    comCheckConnection = nullptr;
    comBytesAvailable = nullptr;
    comRead = nullptr;
    comDoesMessageFit = nullptr;
    comSend = nullptr;
}

}  // namespace ReWire
