#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "QxBase/Atomic/CriticalSection.h"
#include "QxBase/Atomic/LockOnAccess.h"

namespace UI {

// The process's one FreeType library; made with FT_Init_FreeType (a null library when that
// fails) and ended with FT_Done_FreeType.
class FTLibraryWrapper {
public:
    FTLibraryWrapper();
    virtual ~FTLibraryWrapper();
    FTLibraryWrapper(const FTLibraryWrapper&) = delete;
    FTLibraryWrapper& operator=(const FTLibraryWrapper&) = delete;

    FT_Library library = nullptr;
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
