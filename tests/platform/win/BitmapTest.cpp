/*
 * Checks CreateDIBSection together with DeleteObject. A header builder supplies the one accepted
 * form, and the refusal cases each start from it and change one property. The live bitmap count
 * ties the tests together: a creation raises it by one, a deletion lowers it again, and a refusal
 * must leave it as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/system/LastError.h"
#include "platform/win/Bitmap.h"

namespace {

Win::BITMAPINFO TopDown32(int32_t width, int32_t height)
{
    Win::BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    // A negative height means that the first row in memory is the top one, so callers pass a
    // positive height here.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = Win::BI_RGB;
    return info;
}

TEST(Bitmap, MakesZeroedTopDownPixelsAndGivesThemBack)
{
    // Counts are compared with this start value rather than with zero, so bitmaps alive elsewhere
    // in the process do not disturb the test.
    const int before = Win::LiveBitmapCount();
    const Win::BITMAPINFO info = TopDown32(3, 2);
    void* bits = nullptr;
    Win::BitmapHandle bitmap = Win::CreateDIBSection(nullptr, &info, Win::DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bits, nullptr);
    const auto* pixels = static_cast<const uint32_t*>(bits);
    // Three by two pixels make six 32-bit values in one run, because rows of whole 32-bit pixels
    // need no padding.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pixels[i], 0u);
    static_cast<uint32_t*>(bits)[5] = 0xffffffffu;  // the whole block is writable
    EXPECT_EQ(Win::LiveBitmapCount(), before + 1);

    EXPECT_TRUE(Win::DeleteObject(bitmap));
    EXPECT_EQ(Win::LiveBitmapCount(), before);
    // A handle already deleted, a null handle and one that was never given out must each be
    // answered with false.
    EXPECT_FALSE(Win::DeleteObject(bitmap));
    EXPECT_FALSE(Win::DeleteObject(nullptr));
    EXPECT_FALSE(Win::DeleteObject(reinterpret_cast<Win::BitmapHandle>(intptr_t{-1})));
}

// Only the header the memory draw contexts fill is made; anything else answers null bitmap and
// pixels with the last error set, as a refused format would.
TEST(Bitmap, RefusesEveryOtherHeader)
{
    struct Case {
        const char* what;
        void (*change)(Win::BITMAPINFO&);
    };
    const Case cases[] = {
        {"header size", [](Win::BITMAPINFO& i) { i.bmiHeader.biSize = 44; }},
        {"bottom-up rows", [](Win::BITMAPINFO& i) { i.bmiHeader.biHeight = 2; }},
        {"zero height", [](Win::BITMAPINFO& i) { i.bmiHeader.biHeight = 0; }},
        {"zero width", [](Win::BITMAPINFO& i) { i.bmiHeader.biWidth = 0; }},
        {"negative width", [](Win::BITMAPINFO& i) { i.bmiHeader.biWidth = -4; }},
        {"24 bits", [](Win::BITMAPINFO& i) { i.bmiHeader.biBitCount = 24; }},
        {"compressed", [](Win::BITMAPINFO& i) { i.bmiHeader.biCompression = 3; }},
        {"two planes", [](Win::BITMAPINFO& i) { i.bmiHeader.biPlanes = 2; }},
        {"beyond memory",
         [](Win::BITMAPINFO& i) {
             // 2^20 by 2^20 pixels of four bytes come to 2^42 bytes, which also exceeds what a
             // 32-bit size can express.
             i.bmiHeader.biWidth = 1 << 20;
             i.bmiHeader.biHeight = -(1 << 20);
         }},
    };
    const int before = Win::LiveBitmapCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The header is rebuilt for each case, so changes do not add up and the one altered
        // property must cause the refusal.
        Win::BITMAPINFO info = TopDown32(4, 2);
        c.change(info);
        // The pointer starts at a real address, so finding null later proves that the call cleared
        // it; likewise the last error is zeroed so that an old one cannot satisfy the check.
        void* bits = &info;
        Win::SetLastError(0);
        EXPECT_EQ(Win::CreateDIBSection(nullptr, &info, Win::DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
        EXPECT_EQ(bits, nullptr);
        EXPECT_NE(Win::GetLastError(), 0u);
    }
    // Here the header is good, and the colour usage or the missing header is the only reason to
    // refuse.
    const Win::BITMAPINFO good = TopDown32(4, 2);
    void* bits = nullptr;
    EXPECT_EQ(Win::CreateDIBSection(nullptr, &good, 1, &bits, nullptr, 0), nullptr) << "palette colours";
    EXPECT_EQ(Win::CreateDIBSection(nullptr, nullptr, Win::DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(Win::LiveBitmapCount(), before);
}

TEST(Bitmap, FailureSwitchRefusesUntilItEnds)
{
    const Win::BITMAPINFO info = TopDown32(2, 2);
    void* bits = nullptr;
    {
        Win::ScopedBitmapFailure failing;
        EXPECT_EQ(Win::CreateDIBSection(nullptr, &info, Win::DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
        EXPECT_EQ(bits, nullptr);
    }
    // The same header succeeds once the switch has left its scope, which shows that the refusal
    // came from the switch alone.
    Win::BitmapHandle bitmap = Win::CreateDIBSection(nullptr, &info, Win::DIB_RGB_COLORS, &bits, nullptr, 0);
    EXPECT_NE(bitmap, nullptr);
    EXPECT_TRUE(Win::DeleteObject(bitmap));
}

}  // namespace
