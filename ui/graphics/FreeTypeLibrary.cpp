#include "ui/graphics/FreeTypeLibrary.h"

#include "platform/system/LazyLibrary.h"

namespace UI {
namespace {

// Members are made in order and destroyed in reverse: the library goes before its lock.
struct ProcessFreeType {
    Atomic::CriticalSection lock{"FreeType Critical Section"};
    FreeTypeLibraryInstance library{&lock};
};

ProcessFreeType& Process()
{
    static ProcessFreeType process;
    return process;
}

// Made at module load, as the fonts expect, rather than by whichever font comes first.
[[maybe_unused]] const ProcessFreeType& madeAtLoad = Process();

}  // namespace

FT_Library FTLibraryWrapper::Library()
{
    if (!made_) {
        made_ = true;
        if (!Platform::LazyLibrary::Usable("freetype") || FT_Init_FreeType(&library) != 0)
            library = nullptr;
    }
    return library;
}

FTLibraryWrapper::~FTLibraryWrapper()
{
    if (library != nullptr)
        FT_Done_FreeType(library);
}

Atomic::CriticalSection& FreeTypeCriticalSection()
{
    return Process().lock;
}

FreeTypeLibraryInstance& FreeTypeLibrary()
{
    return Process().library;
}

}  // namespace UI
