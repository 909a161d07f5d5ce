#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "QxBase/Util/CriticalSection.h"
#include "QxBase/Atomic/LockOnAccess.h"

namespace UI {

// The process's one FreeType library; made with FT_Init_FreeType (a null library when that
// fails) and ended with FT_Done_FreeType. The wrapper is made when the module loads, its library
// at the first Library(): FreeType itself is opened at its first call, and a process that never
// draws text (a host that only processes audio) never loads it.
class FTLibraryWrapper {
public:
    FTLibraryWrapper() = default;
    virtual ~FTLibraryWrapper();
    FTLibraryWrapper(const FTLibraryWrapper&) = delete;
    FTLibraryWrapper& operator=(const FTLibraryWrapper&) = delete;

    // [any-thread, holding the instance's lock] The library, made at the first call; null when
    // FreeType cannot be loaded or initialised (then every later call is null too).
    FT_Library Library();

    FT_Library library = nullptr;

private:
    bool made_ = false;
};

using FreeTypeLibraryInstance = Atomic::LockOnAccessInstance<FTLibraryWrapper>;
using FreeTypeLibraryHandle = Atomic::LockOnAccessHandle<FTLibraryWrapper>;
using FreeTypeFaceInstance = Atomic::LockOnAccessInstance<FT_FaceRec_*>;
using FreeTypeFaceHandle = Atomic::LockOnAccessHandle<FT_FaceRec_*>;

// [any-thread] "FreeType Critical Section": the one lock of all locked FreeType work of the
// process, the library's and every face's. Made when the module loads, before the library.
Atomic::CriticalSection& FreeTypeCriticalSection();
// [any-thread] Reach the library only through a FreeTypeLibraryHandle on this instance.
FreeTypeLibraryInstance& FreeTypeLibrary();

}  // namespace UI
