#include <vector>

#include <gtest/gtest.h>

#include "ui/core/Cursor.h"
#include "ui/core/Geometry.h"
#include "ui/graphics/DrawContext.h"

namespace {

TEST(Orientation, CoordinatesAlongEachOrientation)
{
    const UI::Rect rect(10, 19, 0, 4);
    EXPECT_EQ(rect.GetStart(false), 10);
    EXPECT_EQ(rect.GetEnd(false), 19);
    EXPECT_EQ(rect.GetExtent(false), 10);
    EXPECT_EQ(rect.GetStart(true), 0);
    EXPECT_EQ(rect.GetEnd(true), 4);
    EXPECT_EQ(rect.GetExtent(true), 5);
    // The empty default rectangle has no extent either way.
    EXPECT_EQ(UI::Rect().GetExtent(false), 0);
    EXPECT_EQ(UI::Rect().GetExtent(true), 0);

    const UI::Point point(-3, 7);
    EXPECT_EQ(point.Get(false), -3);
    EXPECT_EQ(point.Get(true), 7);
}

TEST(Orientation, ResizeHandlesPickTheirCursors)
{
    struct Case {
        int32_t index;
        const char* shape;
    };
    const Case cases[] = {
        {0, "Arrow All"}, {1, "Arrow NW-SE"}, {2, "Arrow W-E"}, {3, "Arrow NE-SW"},
        {4, "Arrow N-S"}, {5, "Arrow NW-SE"}, {6, "Arrow W-E"}, {7, "Arrow NE-SW"},
        {8, "Arrow N-S"}, {9, "Arrow"},       {-1, "Arrow"},    {1000, "Arrow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(UI::Cursor::ShapeNames()[UI::Cursor::ForResizeHandle(c.index).GetShape()], c.shape);
    }
}

struct Line {
    UI::Point from;
    UI::Point to;
    uint32_t colour;
    bool antialias;
    uint8_t alpha;
    float width;
};

class LineRecorder : public UI::DrawContext {
public:
    using UI::DrawContext::DrawLine;
    void DrawLine(const UI::Point& from, const UI::Point& to, uint32_t colour, bool antialias, uint8_t alpha,
                  float width) override
    {
        lines.push_back({from, to, colour, antialias, alpha, width});
    }
    std::vector<Line> lines;
};

TEST(Orientation, TheIntegerLineIsOnePixelWide)
{
    LineRecorder dc;
    dc.DrawLine(1, 2, 30, 40, 0xFF102030u, true, 128);
    ASSERT_EQ(dc.lines.size(), 1u);
    EXPECT_EQ(dc.lines[0].from, UI::Point(1, 2));
    EXPECT_EQ(dc.lines[0].to, UI::Point(30, 40));
    EXPECT_EQ(dc.lines[0].colour, 0xFF102030u);
    EXPECT_TRUE(dc.lines[0].antialias);
    EXPECT_EQ(dc.lines[0].alpha, 128);
    EXPECT_EQ(dc.lines[0].width, 1.0f);
}

}  // namespace
