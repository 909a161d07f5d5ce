#pragma once

#include <cstdint>

#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/String.h"

namespace Util {

// Sets the process error mode for its lifetime and puts the previous mode back when it ends.
class ScopedErrorMode {
public:
    // [any-thread]
    explicit ScopedErrorMode(uint32_t mode);
    ~ScopedErrorMode();
    ScopedErrorMode(const ScopedErrorMode&) = delete;
    ScopedErrorMode& operator=(const ScopedErrorMode&) = delete;

private:
    uint32_t saved_;
};

// A library loaded at run time, for resolving functions that another product installs. Freed when
// destroyed, unless told to stay loaded (function pointers handed out elsewhere stay valid then).
class DynamicLibrary {
public:
    explicit DynamicLibrary(const FilePath& path);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // [any-thread, its owner's] Loads the library once, with the system's error dialogs off; does nothing when
    // it is loaded already or the path is empty. A failed load leaves it unloaded.
    void Load();
    bool IsLoaded() const { return handle_ != nullptr; }

    // [any-thread] The exported function of that name, or null when the library is not loaded or
    // has no such export.
    void* GetProcAddress(const String& name) const;

    void SetKeepLoaded(bool keepLoaded) { keepLoaded_ = keepLoaded; }
    const FilePath& GetPath() const { return path_; }

private:
    FilePath path_;
    void* handle_ = nullptr;
    bool keepLoaded_ = false;
};

// [any-thread] The multimedia class scheduler's library, loaded on the first call and never
// freed; null when the system has none. Linux has no such scheduler, so this is always null here
// and threads asking for the multimedia class fall back to time-critical priority.
void* LoadAvrt();

}  // namespace Util
