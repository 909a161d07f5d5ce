/*
 * Wraps dlopen, dlsym and dlclose for one library: nothing is opened until Load, and lookups give
 * null before that.
 */
#include "QxBase/Util/DynamicLibrary.h"

#include <dlfcn.h>

#include "platform/system/ErrorMode.h"

namespace Util {

ScopedErrorMode::ScopedErrorMode(uint32_t mode) : saved_(Win::SetErrorMode(mode))
{
}

ScopedErrorMode::~ScopedErrorMode()
{
    Win::SetErrorMode(saved_);
}

DynamicLibrary::DynamicLibrary(const FilePath& path) : path_(path)
{
}

DynamicLibrary::~DynamicLibrary()
{
    if (handle_ != nullptr && !keepLoaded_)
        dlclose(handle_);
}

void DynamicLibrary::Load()
{
    // A failed load leaves the handle null, so a later call tries again.
    if (handle_ != nullptr || path_.IsEmpty())
        return;
    const ScopedErrorMode quiet(Win::SEM_FAILCRITICALERRORS);
    // RTLD_NOW makes unresolved symbols fail here instead of at a first call; RTLD_LOCAL keeps the
    // library's symbols from resolving references of libraries loaded later.
    handle_ = dlopen(path_.NativeText().CString(), RTLD_NOW | RTLD_LOCAL);
}

void* DynamicLibrary::GetProcAddress(const String& name) const
{
    if (handle_ == nullptr)
        return nullptr;
    return dlsym(handle_, name.CString());
}

void* LoadAvrt()
{
    const ScopedErrorMode quiet(Win::SEM_FAILCRITICALERRORS);
    // The one-time load of the target platform; there is nothing to load on this one.
    static void* const avrt = nullptr;
    return avrt;
}

}  // namespace Util
