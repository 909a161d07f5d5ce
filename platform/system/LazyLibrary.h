#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// A shared library whose entries this module calls through stand-ins, opened at the first call
// instead of by the dynamic linker when the module loads. The editor's libraries (the X11 client
// libraries, cairo, fontconfig, FreeType, libpng, ICU) and the libraries they bring are most of
// what a process loads, yet a host that only processes audio never calls them.
//
// cmake/LazyLibraries.cmake writes one stand-in per function that the library exports: a jump
// through the entry's slot, which is empty until the first call looks the entry up (LazyBind).
// Its data, if any, cannot be reached that way: a library whose data the code uses is linked as
// usual. A call that finds no library (missing, or not loadable) has nothing to run: it says so on
// the standard error stream and aborts. So code that starts using such a library asks first
// (Open, OpenAll) and refuses its feature with the loader's message instead.
namespace Platform {

struct LazyLibrary {
    // The build's name of it ("cairo", "X11": cmake/LazyLibraries.cmake's QxLazy::<name>).
    const char* name;
    // The library's file name as the dynamic linker looks it up ("libcairo.so.2").
    const char* soname;
    // The names of its functions, each ended by a NUL, in slot order, and where each starts.
    const char* names;
    const uint32_t* offsets;
    uint32_t count;
    // One entry per function, null until looked up; the stand-ins read them.
    void** slots;
    // The opened library; the list of the module's libraries.
    std::atomic<void*> handle{nullptr};
    // Whether Usable has told why it cannot be opened.
    std::atomic<bool> told{false};
    LazyLibrary* next = nullptr;

    // [any-thread] Opens the library once and keeps it (its libraries keep process-wide state);
    // false with the dynamic linker's message when it cannot be loaded.
    bool Open(std::string& error);

    // [any-thread, while the module starts] Adds the library to the module's list (OpenAll).
    void Register();

    // [any-thread] Opens every library of the module's list; false with the first failure's
    // message. A module that links a library as usual has no entry for it, so nothing to open.
    static bool OpenAll(std::string& error);

    // [any-thread] The module's library of that name ("freetype"), or null when it is linked as
    // usual.
    static LazyLibrary* Find(const char* name);

    // [any-thread] Whether the module can call the library of that name: it is linked as usual, or
    // it opens (on the standard error stream, once, why not).
    static bool Usable(const char* name);
};

}  // namespace Platform

// [any-thread] The stand-ins' first call: the entry `index` of `library`, stored in its slot.
// Never returns without one (it aborts with a message instead).
extern "C" void* QxLazyBind(Platform::LazyLibrary* library, uint32_t index);
