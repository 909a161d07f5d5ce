#include <gtest/gtest.h>

#include "ui/core/Geometry.h"

namespace {

using UI::Point;
using UI::Rect;

TEST(GeometryTest, RectanglesUnite)
{
    struct Case {
        Rect a, b, expected;
    };
    const Case cases[] = {
        {Rect(), Rect(0, 9, 0, 4), Rect(0, 9, 0, 4)},
        {Rect(0, 9, 0, 4), Rect(5, 4, 0, 0), Rect(0, 9, 0, 4)},
        {Rect(0, 9, 0, 4), Rect(-3, 2, 3, 8), Rect(-3, 9, 0, 8)},
        {Rect(), Rect(), Rect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.ToString().CString());
        EXPECT_EQ(c.a.Union(c.b), c.expected);
    }
}

TEST(GeometryTest, RectanglesScale)
{
    struct Case {
        Rect rect;
        float factor;
        Rect expected;
    };
    const Case cases[] = {
        {Rect(1, 2, 1, 2), 2.0f, Rect(2, 5, 2, 5)},
        {Rect(0, 9, 0, 9), 0.5f, Rect(0, 5, 0, 5)},
        {Rect(3, 7, -5, 4), 1.0f, Rect(3, 7, -5, 4)},
        {Rect(1, 1, 1, 1), 1.5f, Rect(2, 3, 2, 3)},     // 1.5 rounds away from zero
        {Rect(-3, -1, 0, 0), 0.5f, Rect(-2, 0, 0, 1)},  // covers every touched pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.ToString().CString() << " x " << c.factor);
        EXPECT_EQ(c.rect.Scale(c.factor), c.expected);
    }
}

TEST(GeometryTest, TextFormsAndPoints)
{
    EXPECT_EQ(Rect(0, 9, 0, 4).ToString(), String("[(0,0)-(9,4) 10x5]"));
    EXPECT_EQ(Rect().ToString(), String("[(0,0)-(-1,-1) 0x0]"));
    EXPECT_TRUE(Rect().IsEmpty());
    EXPECT_FALSE(Rect(0, 0, 0, 0).IsEmpty());
    EXPECT_EQ(Rect(INT32_MIN, INT32_MAX, 0, 0).Width(), int64_t{1} << 32) << "no overflow";
    EXPECT_EQ(Point(3, -3).Scale(0.5f), Point(2, -2));
}

TEST(GeometryTest, RectanglesIntersectToExactlyEmpty)
{
    struct Case {
        Rect a, b, expected;
    };
    const Case cases[] = {
        {Rect(0, 9, 0, 9), Rect(5, 14, -5, 4), Rect(5, 9, 0, 4)},
        {Rect(0, 9, 0, 9), Rect(20, 29, 0, 9), Rect(20, 19, 0, 9)},
        {Rect(0, 9, 0, 9), Rect(0, 9, 30, 39), Rect(0, 9, 30, 29)},
        {Rect(0, 9, 0, 9), Rect(10, 19, 0, 9), Rect(10, 9, 0, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b.ToString().CString());
        const Rect r = c.a.Intersect(c.b);
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(c.a.Overlaps(c.b), !r.IsEmpty());
        EXPECT_TRUE(r.Width() >= 0 && r.Height() >= 0);
    }
    EXPECT_EQ(Rect(0, 9, 0, 9).Translated(Point(3, -2)), Rect(3, 12, -2, 7));
    EXPECT_TRUE(Rect(0, 9, 0, 9).Contains(Point(9, 0)));
    EXPECT_FALSE(Rect(0, 9, 0, 9).Contains(Point(10, 0)));
    EXPECT_EQ(Point(1, 2) + Point(3, 4) - Point(1, 1), Point(3, 5));
}

}  // namespace

TEST(GeometryTest, RectanglesFromAPointAndASizeAndCentredOnAPoint)
{
    EXPECT_EQ(UI::Rect::FromPointAndSize(UI::Point(10, 20), UI::Size(5, 3)), UI::Rect(10, 14, 20, 22));
    EXPECT_TRUE(UI::Rect::FromPointAndSize(UI::Point(10, 20), UI::Size(0, 3)).IsEmpty());
    struct Case {
        UI::Rect rect;
        UI::Point centre;
        UI::Rect expected;
    };
    const Case cases[] = {
        {UI::Rect(0, 9, 0, 3), UI::Point(100, 50), UI::Rect(95, 104, 48, 51)},
        {UI::Rect(0, 4, 0, 2), UI::Point(0, 0), UI::Rect(-2, 2, -1, 1)},
        // An odd size leaves the extra pixel to the right and below; halves truncate toward zero.
        {UI::Rect(7, 7, 7, 7), UI::Point(-3, 3), UI::Rect(-3, -3, 3, 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rect.CenterAt(c.centre), c.expected) << c.rect.ToString().CString();
}
