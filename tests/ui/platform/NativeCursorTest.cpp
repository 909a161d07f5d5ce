/*
 * Compares cursor pictures pixel by pixel with outlines written as coordinates, then checks how
 * shapes turn into native handles. PixelAt() decodes the two bit planes, and Drawn() and Runs()
 * bring a picture and its expected outline into the same list form, so that they compare as
 * vectors. The later tests cover the sharing of one native cursor between objects, the fallback to
 * the arrow, and the shown cursor and its position, which are global to the platform.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/win/Cursor.h"
#include "platform/win/Window.h"
#include "ui/core/Cursor.h"

namespace {

using UI::Cursor;

Win::HCURSOR Arrow()
{
    return Win::LoadCursorA(nullptr, Win::IDC_ARROW);
}

// The picture's pixel at (x, y): 't' transparent, 'b' black, 'w' white, 'i' inverted.
char PixelAt(const Cursor::Picture& picture, int x, int y)
{
    // A row is 32 pixels in 4 bytes, the leftmost pixel in the highest bit: (11, 15) is byte 15 *
    // 4 + 1 = 61, bit 7 - 3 = 4. x and y have to be 0 to 31, as nothing checks them here.
    const size_t at = static_cast<size_t>(y * 4 + x / 8);
    const int bit = 7 - x % 8;
    const bool andBit = (picture.andPlane[at] >> bit & 1) != 0;
    const bool xorBit = (picture.xorPlane[at] >> bit & 1) != 0;
    // The AND bit keeps the screen's pixel and the XOR bit flips the result: 1 and 1 invert, 1 and
    // 0 leave the screen, 0 and 1 give white, 0 and 0 black.
    return andBit ? (xorBit ? 'i' : 't') : (xorBit ? 'w' : 'b');
}

// Every pixel of the picture that is not transparent, as "x,y" in row order.
std::vector<std::string> Drawn(const Cursor::Picture& picture, char kind)
{
    // Collects the pixels of the one kind asked for, so 't' would list the transparent ones. Row
    // order makes back() the rightmost such pixel of the lowest row that has one.
    std::vector<std::string> drawn;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (PixelAt(picture, x, y) == kind)
                drawn.push_back(std::to_string(x) + "," + std::to_string(y));
        }
    }
    return drawn;
}

// Pixels named as runs: each (x1, x2, y1, y2) inclusive, in any order.
std::vector<std::string> Runs(std::initializer_list<std::array<int, 4>> runs)
{
    // Runs may overlap, like the arms of CustomCross at (6, 6). Marking a grid first lists such a
    // pixel once and gives the row order of Drawn(), whatever order the runs come in.
    std::vector<bool> set(32 * 32, false);
    for (const auto& [x1, x2, y1, y2] : runs) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                set[static_cast<size_t>(y * 32 + x)] = true;
    }
    std::vector<std::string> drawn;
    for (int at = 0; at < 32 * 32; ++at) {
        if (set[static_cast<size_t>(at)])
            drawn.push_back(std::to_string(at % 32) + "," + std::to_string(at / 32));
    }
    return drawn;
}

TEST(NativeCursorTest, TheGivenPicturesArePixelForPixelTheirOutlines)
{
    struct Case {
        Cursor::CursorShape shape;
        int hotX;
        int hotY;
        std::vector<std::string> inverted;
    };
    // Blank expects an empty list; with no black or white pixel either, that means a wholly
    // transparent picture.
    const Case cases[] = {
        {Cursor::Blank, 0, 0, {}},
        {Cursor::HBeam, 8, 3, Runs({{0, 0, 0, 2}, {0, 0, 4, 6}, {15, 15, 0, 2}, {15, 15, 4, 6}, {1, 14, 3, 3}})},
        {Cursor::CustomIBeam, 4, 7,
         Runs({{1, 2, 0, 0},
               {6, 7, 0, 0},
               {3, 3, 1, 1},
               {5, 5, 1, 1},
               {4, 4, 2, 12},
               {3, 5, 7, 7},
               {3, 3, 13, 13},
               {5, 5, 13, 13},
               {1, 2, 14, 14},
               {6, 7, 14, 14}})},
        {Cursor::CustomHBeam, 7, 3,
         Runs({{0, 0, 0, 1},
               {0, 0, 5, 6},
               {14, 14, 0, 1},
               {14, 14, 5, 6},
               {1, 1, 2, 2},
               {7, 7, 2, 2},
               {13, 13, 2, 2},
               {1, 1, 4, 4},
               {7, 7, 4, 4},
               {13, 13, 4, 4},
               {2, 12, 3, 3}})},
        {Cursor::CustomCross, 6, 6, Runs({{6, 6, 0, 12}, {0, 12, 6, 6}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Cursor::ShapeNames()[c.shape].CString());
        const std::optional<Cursor::Picture> picture = Cursor::PictureOf(c.shape);
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->hotX, c.hotX);
        EXPECT_EQ(picture->hotY, c.hotY);
        EXPECT_EQ(Drawn(*picture, 'i'), c.inverted);
        // Only inverted pixels and transparency.
        EXPECT_TRUE(Drawn(*picture, 'b').empty());
        EXPECT_TRUE(Drawn(*picture, 'w').empty());

        // The native cursor carries the same planes.
        const Cursor cursor(c.shape);
        const Win::HCURSOR handle = cursor.GetHandle();
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->andPlane, std::vector<uint8_t>(picture->andPlane.begin(), picture->andPlane.end()));
        EXPECT_EQ(handle->xorPlane, std::vector<uint8_t>(picture->xorPlane.begin(), picture->xorPlane.end()));
        EXPECT_EQ(handle->hotX, c.hotX);
        EXPECT_EQ(handle->hotY, c.hotY);
    }
}

TEST(NativeCursorTest, TheMagnifiersAndTheHandKeepToTheirOutlines)
{
    const Cursor::Picture in = *Cursor::PictureOf(Cursor::ZoomIn);
    const Cursor::Picture out = *Cursor::PictureOf(Cursor::ZoomOut);
    EXPECT_EQ(in.hotX, 5);
    EXPECT_EQ(in.hotY, 5);
    // The plus: both bars in Zoom In, the horizontal one alone in Zoom Out.
    for (int x = 3; x <= 8; ++x) {
        EXPECT_EQ(PixelAt(in, x, 5), 'b');
        EXPECT_EQ(PixelAt(out, x, 6), 'b');
    }
    EXPECT_EQ(PixelAt(in, 5, 3), 'b');
    // The vertical bar passes through (5, 3) in Zoom In; in Zoom Out the same pixel is lens.
    EXPECT_EQ(PixelAt(out, 5, 3), 'w');
    // Rim and handle black, the lens inside white, nothing outside 16 x 16.
    EXPECT_EQ(PixelAt(in, 0, 5), 'b');
    EXPECT_EQ(PixelAt(in, 2, 2), 'w');
    EXPECT_EQ(PixelAt(in, 14, 15), 'b');
    EXPECT_EQ(PixelAt(in, 12, 12), 'b');
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (x >= 16 || y >= 16) {
                EXPECT_EQ(PixelAt(in, x, y), 't') << x << "," << y;
            }
        }
    }
    const Cursor::Picture hand = *Cursor::PictureOf(Cursor::HandGrabOpen);
    EXPECT_EQ(hand.hotX, 8);
    EXPECT_EQ(hand.hotY, 3);
    // The wrist: 8 pixels across its bottom row.
    EXPECT_EQ(Drawn(hand, 'b').back(), "11,15");
    // With the last black pixel at (11, 15) this bounds the row: black at column 4, transparent at
    // 3, so the wrist runs from 4 to 11.
    EXPECT_EQ(PixelAt(hand, 4, 15), 'b');
    EXPECT_EQ(PixelAt(hand, 3, 15), 't');
}

TEST(NativeCursorTest, CustomShapesShareOneNativeCursorAndFailuresShowTheArrow)
{
    const Cursor first(Cursor::ZoomIn);
    const Cursor second(Cursor::ZoomIn);
    EXPECT_EQ(first.GetHandle(), second.GetHandle());
    // Two cursors that both fell back to the arrow would also be equal, so the arrow is ruled out.
    EXPECT_NE(first.GetHandle(), Arrow());
    EXPECT_EQ(Cursor(Cursor::HandGrabOpen).GetHandle(), Cursor(Cursor::HandGrabClosed).GetHandle());

    // GetShape() gives the shape asked for and GetShownShape() the one in effect; this custom name
    // and the value 99 below both end at the arrow.
    const Cursor custom(Cursor::Custom, "Pen");
    EXPECT_EQ(custom.GetShownShape(), Cursor::Arrow);
    EXPECT_EQ(custom.GetShape(), Cursor::Custom) << "the window core keeps what it asked for";
    EXPECT_EQ(custom.GetHandle(), Arrow());
    EXPECT_EQ(Cursor(static_cast<Cursor::CursorShape>(99)).GetShownShape(), Cursor::Arrow);

    // The library has no cursor resources: Lasso keeps its shape and shows the arrow, not owned.
    const Cursor lasso(Cursor::Lasso);
    EXPECT_EQ(lasso.GetShownShape(), Cursor::Lasso);
    EXPECT_EQ(lasso.GetHandle(), Arrow());
    ASSERT_NE(lasso.GetCustomResource(), nullptr);
    EXPECT_FALSE(lasso.GetCustomResource()->owned);

    // System shapes are the system's cursors.
    EXPECT_EQ(Cursor(Cursor::IBeam).GetHandle(), Win::LoadCursorA(nullptr, Win::IDC_IBEAM));
    EXPECT_EQ(Cursor(Cursor::IBeam).GetCustomResource(), nullptr);
    EXPECT_EQ(Cursor().GetHandle(), Arrow());
}

TEST(NativeCursorTest, TheLastCursorOfAShapeGoingLeavesTheSharedNativeCursor)
{
    // One cursor is made and dropped first, so the shape's shared native cursor exists before
    // counting and the baseline does not depend on which tests ran earlier.
    const size_t before = [] {
        const Cursor warm(Cursor::CustomCross);
        return Win::CountPictureCursors();
    }();
    Win::HCURSOR handle = nullptr;
    {
        std::vector<Cursor> cursors(3, Cursor(Cursor::CustomCross));
        handle = cursors[0].GetHandle();
    }
    EXPECT_EQ(Win::CountPictureCursors(), before);
    EXPECT_EQ(Cursor(Cursor::CustomCross).GetHandle(), handle);
}

TEST(NativeCursorTest, TheShownCursorAndThePositionComeFromThePlatform)
{
    Cursor::SetSystemCursor(Cursor(Cursor::Cross));
    EXPECT_EQ(Win::GetCursor(), Win::LoadCursorA(nullptr, Win::IDC_CROSS));
    Cursor::SetSystemCursor(Cursor());
    EXPECT_EQ(Win::GetCursor(), Arrow());
    // A negative coordinate has to come through unchanged, as on a screen left of the main one.
    Win::SetCursorPos(-20, 33);
    EXPECT_EQ(UI::GetCursorPosition(), UI::Point(-20, 33));
    // The position is global, so the platform's input state is reset for later tests.
    Win::ResetInputState();
}

}  // namespace
