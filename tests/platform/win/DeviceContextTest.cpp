/*
 * Exercises the headless device contexts by copying small bitmaps whose pixel values give away
 * their source position. Copies to a window end up in a recording surface, and copies to a memory
 * context end up in the pixels of the bitmap selected there. The fixture makes one window per test
 * and counts the live contexts before and after, so each test must give back every context it
 * takes. The last test holds on to handles whose window is gone, or that never named an object,
 * and checks which calls refuse them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/system/LastError.h"
#include "platform/win/Bitmap.h"
#include "platform/win/DeviceContext.h"
#include "platform/win/Window.h"

namespace {

using namespace Win;

constexpr const char* kClass = "QxDeviceContextTest";

LRESULT Procedure(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// Each put, with the first pixel of the block.
struct RecordingSurface final : WindowSurface {
    struct Put {
        int32_t x, y, width, height;
        uint32_t first;
    };
    // Reads the first pixel during the call and keeps no pointer, so the record stays valid
    // whatever becomes of the source bitmap. The block must hold at least one pixel.
    void PutPixels(int32_t x, int32_t y, const uint32_t* pixels, int32_t, int32_t width, int32_t height) override
    {
        puts.push_back({x, y, width, height, pixels[0]});
    }
    std::vector<Put> puts;
};

// A 4 x 3 section whose every pixel holds its own index.
struct NumberedBitmap {
    NumberedBitmap(int32_t width = 4, int32_t height = 3)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height puts the top row first in memory. With 32 bits a row needs no padding,
        // so the pixel at (x, y) has the index y * width + x.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<uint32_t*>(bits);
        for (int32_t i = 0; i < width * height; ++i)
            pixels[i] = static_cast<uint32_t>(i);
    }
    // The pixels belong to the section and go with it, so neither the handle nor the pointer may
    // be used after this. A copy of this struct would delete the same handle again.
    ~NumberedBitmap() { DeleteObject(handle); }
    BitmapHandle handle;
    uint32_t* pixels;
};

class DeviceContexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureWindowClass(kClass, &Procedure));
        window_ = CreateWindowExW(0, kClass, u"dc", 0, 0, 0, 50, 40, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
        // The baseline is taken before the test body gets any context, and TearDown compares
        // against it.
        contexts_ = LiveDeviceContextCount();
    }
    void TearDown() override
    {
        // A surface local to the test body is already destroyed by now, so the window lets go of
        // it before it is destroyed and messages run.
        SetWindowSurface(window_, nullptr);
        DestroyWindow(window_);
        PumpMessages();
        EXPECT_EQ(LiveDeviceContextCount(), contexts_) << "every context went back";
    }

    HWND window_ = nullptr;
    int contexts_ = 0;
};

TEST_F(DeviceContexts, AWindowsContextPutsTheSourcePartOnItsSurfaceClippedToTheBitmap)
{
    RecordingSurface surface;
    ASSERT_TRUE(SetWindowSurface(window_, &surface));
    NumberedBitmap bitmap;
    const HDC windowDC = GetDC(window_);
    const HDC memory = CreateCompatibleDC(windowDC);
    ASSERT_NE(memory, nullptr);
    // The object selected before is kept because putting it back later is how the bitmap leaves
    // the context.
    const HGDIOBJ stock = SelectObject(memory, bitmap.handle);
    ASSERT_NE(stock, nullptr);

    struct Case {
        const char* what;
        int32_t x, y, width, height, sourceX, sourceY;
        bool put;
        RecordingSurface::Put expected;
    };
    // The first pixel proves the source offset: (1, 1) in a bitmap 4 wide is 1 * 4 + 1 = 5. From
    // (2, 1) only 4 - 2 columns and 3 - 1 rows are left, starting at 6. From (-1, -2) one column
    // and two rows are cut, so the target moves by the same amount, from (5, 5) to (6, 7), and 2 x
    // 1 pixels remain.
    const Case cases[] = {
        {"inside", 10, 20, 2, 2, 1, 1, true, {10, 20, 2, 2, 5}},
        {"over the right and bottom edges", 0, 0, 10, 10, 2, 1, true, {0, 0, 2, 2, 6}},
        {"from left of and above the bitmap", 5, 5, 3, 3, -1, -2, true, {6, 7, 2, 1, 0}},
        {"missing the bitmap", 0, 0, 2, 2, 4, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        surface.puts.clear();
        // A copy that is clipped away completely still succeeds; it just puts nothing.
        EXPECT_TRUE(BitBlt(windowDC, c.x, c.y, c.width, c.height, memory, c.sourceX, c.sourceY, SRCCOPY));
        ASSERT_EQ(surface.puts.size(), c.put ? 1u : 0u);
        if (!c.put)
            continue;
        const auto& put = surface.puts[0];
        EXPECT_EQ(put.x, c.expected.x);
        EXPECT_EQ(put.y, c.expected.y);
        EXPECT_EQ(put.width, c.expected.width);
        EXPECT_EQ(put.height, c.expected.height);
        EXPECT_EQ(put.first, c.expected.first);
    }

    EXPECT_FALSE(BitBlt(windowDC, 0, 0, 1, 1, memory, 0, 0, 0x00EE0086u)) << "only SRCCOPY";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(BitBlt(memory, 0, 0, 1, 1, windowDC, 0, 0, SRCCOPY)) << "a window is no source";

    EXPECT_EQ(SelectObject(memory, stock), bitmap.handle);
    EXPECT_FALSE(BitBlt(windowDC, 0, 0, 1, 1, memory, 0, 0, SRCCOPY)) << "nothing selected to copy from";
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_FALSE(DeleteDC(memory));
    EXPECT_FALSE(DeleteDC(windowDC)) << "a window's context is released, not deleted";
    EXPECT_EQ(ReleaseDC(window_, windowDC), 1);
    // The first release ended the context, so a second one reports 0.
    EXPECT_EQ(ReleaseDC(window_, windowDC), 0);
}

TEST_F(DeviceContexts, AMemoryContextTakesTheCopyIntoItsBitmapClippedToIt)
{
    NumberedBitmap source;
    NumberedBitmap target(3, 3);
    // The filler differs from all the source's values, 0 to 11, so an untouched pixel can be told
    // from a copied one.
    std::fill_n(target.pixels, 9, 0xFFu);
    const HDC from = CreateCompatibleDC(nullptr);
    const HDC to = CreateCompatibleDC(nullptr);
    SelectObject(from, source.handle);
    SelectObject(to, target.handle);
    // Source (1, 1)-(3, 2) lands at (1, 2): one row and two columns of it fit.
    EXPECT_TRUE(BitBlt(to, 1, 2, 3, 2, from, 1, 1, SRCCOPY));
    // Target (1, 2) is index 2 * 3 + 1 = 7 and takes source pixel 1 * 4 + 1 = 5; its right
    // neighbour takes 6.
    const std::vector<uint32_t> expected = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 5, 6};
    EXPECT_EQ(std::vector<uint32_t>(target.pixels, target.pixels + 9), expected);
    DeleteDC(from);
    DeleteDC(to);
}

TEST_F(DeviceContexts, HandlesThatAreNotLiveAreRefused)
{
    const HWND gone = CreateWindowExW(0, kClass, u"gone", 0, 0, 0, 5, 5, nullptr, GetModuleHandleA(nullptr), nullptr);
    // Taken while the window lives, so that the context outlives it.
    const HDC stale = GetDC(gone);
    DestroyWindow(gone);
    EXPECT_EQ(GetDC(gone), nullptr);
    EXPECT_FALSE(SetWindowSurface(gone, nullptr));

    NumberedBitmap bitmap;
    const HDC memory = CreateCompatibleDC(nullptr);
    // The address of a local serves as a handle that no bitmap or context has.
    int junk = 0;
    EXPECT_EQ(SelectObject(memory, &junk), nullptr) << "not a bitmap";
    EXPECT_EQ(SelectObject(stale, bitmap.handle), nullptr) << "a window's context holds no bitmap";
    SelectObject(memory, bitmap.handle);
    EXPECT_FALSE(BitBlt(stale, 0, 0, 1, 1, memory, 0, 0, SRCCOPY)) << "its window is gone";
    EXPECT_EQ(CreateCompatibleDC(&junk), nullptr);
    const HDC screen = GetDC(nullptr);
    EXPECT_TRUE(BitBlt(screen, 0, 0, 1, 1, memory, 0, 0, SRCCOPY)) << "the screen shows nothing headless";
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    // A context can still be released after its window is gone, which the count in TearDown
    // depends on.
    EXPECT_EQ(ReleaseDC(gone, stale), 1);
    DeleteDC(memory);

    BITMAP description;
    EXPECT_EQ(GetObjectW(bitmap.handle, sizeof description, &description), static_cast<int>(sizeof description));
    EXPECT_EQ(description.bmWidth, 4);
    EXPECT_EQ(description.bmHeight, 3);
    EXPECT_EQ(GetObjectW(&junk, sizeof description, &description), 0);
}

}  // namespace
