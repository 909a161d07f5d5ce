/*
 * Loads the maths library and some paths that cannot load through DynamicLibrary, and checks that
 * lookups answer null unless a library is loaded. Loading must also leave the process's error mode
 * as the caller set it, whether it succeeds or fails.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>

#include "QxBase/Util/DynamicLibrary.h"
#include "platform/system/ErrorMode.h"

namespace Util {
namespace {

// Where this process found the maths library, whatever the machine's layout.
const char* MathLibraryPath()
{
    Dl_info info{};
    // The pointer's type picks the double overload of std::cos, giving dladdr one definite address
    // to look up.
    double (*cosine)(double) = &std::cos;
    return dladdr(reinterpret_cast<void*>(cosine), &info) != 0 ? info.dli_fname : "";
}

TEST(DynamicLibraryTest, ResolvesExportsOfALoadedLibrary)
{
    // Construction only names the library; nothing is opened until Load.
    DynamicLibrary library{FilePath(MathLibraryPath())};
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetProcAddress("cos"), nullptr);  // not loaded yet
    library.Load();
    ASSERT_TRUE(library.IsLoaded());
    const auto cosine = reinterpret_cast<double (*)(double)>(library.GetProcAddress("cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(library.GetProcAddress("no_such_export_anywhere"), nullptr);
}

TEST(DynamicLibraryTest, LibraryThatCannotLoadAnswersNull)
{
    for (const char* path : {"/no/such/folder/libnothing.so", ""}) {
        SCOPED_TRACE(path);
        DynamicLibrary library{FilePath(path)};
        library.Load();
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_EQ(library.GetProcAddress("cos"), nullptr);
    }
}

TEST(DynamicLibraryTest, LoadPutsTheErrorModeBack)
{
    constexpr uint32_t kCallersMode = 0x8003;
    // SetErrorMode returns the previous mode, which is put back at the end so that later tests are
    // not affected.
    const uint32_t original = Win::SetErrorMode(kCallersMode);
    for (const char* path : {MathLibraryPath(), "/no/such/libnothing.so"}) {
        SCOPED_TRACE(path);
        DynamicLibrary library{FilePath(path)};
        library.Load();
        EXPECT_EQ(Win::GetErrorMode(), kCallersMode);
    }
    LoadAvrt();
    EXPECT_EQ(Win::GetErrorMode(), kCallersMode);
    Win::SetErrorMode(original);
}

}  // namespace
}  // namespace Util
