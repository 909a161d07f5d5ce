#include "platform/system/LazyLibrary.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Platform {

namespace {

std::atomic<LazyLibrary*> registered{nullptr};

// One opening at a time: dlerror's message belongs to the thread that asked, and a library is
// opened once even when two threads make their first calls together.
std::mutex& OpenMutex()
{
    static std::mutex mutex;
    return mutex;
}

}  // namespace

bool LazyLibrary::Open(std::string& error)
{
    if (handle.load(std::memory_order_acquire) != nullptr)
        return true;
    const std::lock_guard<std::mutex> lock(OpenMutex());
    if (handle.load(std::memory_order_relaxed) != nullptr)
        return true;
    void* opened = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (opened == nullptr) {
        const char* message = dlerror();
        error = std::string(soname) + " cannot be loaded: " + (message != nullptr ? message : "unknown error");
        return false;
    }
    handle.store(opened, std::memory_order_release);
    return true;
}

void LazyLibrary::Register()
{
    LazyLibrary* head = registered.load(std::memory_order_relaxed);
    do {
        next = head;
    } while (!registered.compare_exchange_weak(head, this, std::memory_order_release, std::memory_order_relaxed));
}

bool LazyLibrary::OpenAll(std::string& error)
{
    for (LazyLibrary* library = registered.load(std::memory_order_acquire); library != nullptr;
         library = library->next) {
        if (!library->Open(error))
            return false;
    }
    return true;
}

LazyLibrary* LazyLibrary::Find(const char* name)
{
    for (LazyLibrary* library = registered.load(std::memory_order_acquire); library != nullptr;
         library = library->next) {
        if (std::strcmp(library->name, name) == 0)
            return library;
    }
    return nullptr;
}

bool LazyLibrary::Usable(const char* name)
{
    LazyLibrary* library = Find(name);
    if (library == nullptr || library->handle.load(std::memory_order_acquire) != nullptr)
        return true;
    std::string error;
    if (library->Open(error))
        return true;
    if (!library->told.exchange(true))
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
    return false;
}

}  // namespace Platform

extern "C" void* QxLazyBind(Platform::LazyLibrary* library, uint32_t index)
{
    const char* name = library->names + library->offsets[index];
    std::string error;
    if (!library->Open(error)) {
        std::fprintf(stderr, "%s: %s is needed for %s\n", program_invocation_short_name, error.c_str(), name);
        std::abort();
    }
    void* entry = dlsym(library->handle.load(std::memory_order_acquire), name);
    if (entry == nullptr) {
        std::fprintf(stderr, "%s: %s has no %s\n", program_invocation_short_name, library->soname, name);
        std::abort();
    }
    std::atomic_ref<void*>(library->slots[index]).store(entry, std::memory_order_release);
    return entry;
}
