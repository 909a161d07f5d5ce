#include "platform/system/LazyLibrary.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// The stand-ins' first call goes through the resolver, which must hand the entry every argument as
// the caller left it: a double in a vector register, and a variadic call's vector count in rax.
// Neither function is called anywhere else in this program, so each call here is the first.
TEST(LazyLibrary, FirstCallsReachTheEntryWithTheirArguments)
{
    FcPattern* pattern = FcPatternCreate();
    ASSERT_NE(pattern, nullptr);
    ASSERT_TRUE(FcPatternAddDouble(pattern, FC_SIZE, 12.75));
    double size = 0.0;
    EXPECT_EQ(FcPatternGetDouble(pattern, FC_SIZE, 0, &size), FcResultMatch);
    EXPECT_EQ(size, 12.75);
    FcPatternDestroy(pattern);

    FcPattern* built =
        FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, reinterpret_cast<const FcChar8*>("Serif"), FC_PIXEL_SIZE,
                       FcTypeDouble, 31.5, FC_WEIGHT, FcTypeInteger, 200, static_cast<char*>(nullptr));
    ASSERT_NE(built, nullptr);
    double pixels = 0.0;
    int weight = 0;
    FcChar8* family = nullptr;
    EXPECT_EQ(FcPatternGetDouble(built, FC_PIXEL_SIZE, 0, &pixels), FcResultMatch);
    EXPECT_EQ(pixels, 31.5);
    EXPECT_EQ(FcPatternGetInteger(built, FC_WEIGHT, 0, &weight), FcResultMatch);
    EXPECT_EQ(weight, 200);
    ASSERT_EQ(FcPatternGetString(built, FC_FAMILY, 0, &family), FcResultMatch);
    EXPECT_STREQ(reinterpret_cast<const char*>(family), "Serif");
    FcPatternDestroy(built);
}

// A library that the loader cannot find is refused with its message, and stays refused; names the
// module does not open at first call are usable as they are.
TEST(LazyLibrary, ALibraryThatCannotBeLoadedIsRefusedWithTheLoadersMessage)
{
    static const char names[] = "qx_missing_entry\0";
    static const uint32_t offsets[] = {0};
    static void* slots[1] = {};
    static Platform::LazyLibrary missing{"qx-missing", "libqx-missing-library.so.9", names, offsets, 1, slots};
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        std::string error;
        EXPECT_FALSE(missing.Open(error));
        EXPECT_EQ(error.rfind("libqx-missing-library.so.9 cannot be loaded: ", 0), 0u) << error;
    }
    EXPECT_EQ(Platform::LazyLibrary::Find("qx-missing"), nullptr);
    EXPECT_TRUE(Platform::LazyLibrary::Usable("qx-never-linked"));
    if (Platform::LazyLibrary* fontconfig = Platform::LazyLibrary::Find("fontconfig")) {
        std::string error;
        EXPECT_TRUE(fontconfig->Open(error)) << error;
        EXPECT_TRUE(Platform::LazyLibrary::Usable("fontconfig"));
    }
}

}  // namespace
