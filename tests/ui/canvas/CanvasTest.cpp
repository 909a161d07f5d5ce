#include <gtest/gtest.h>

#include <vector>

#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

namespace {

using UI::Canvas;
using UI::Frame;
using UI::Point;
using UI::Rect;

TEST(CanvasTest, KnowsTheCommonPropertyTypes)
{
    Canvas canvas("UI/Layouts");
    for (const char* type : {"UInt", "Color", "Checked Rect", "KeyPath", "Bool", "String"}) {
        SCOPED_TRACE(type);
        EXPECT_NE(canvas.GetPropertyTypeRegistry().FindType(type), nullptr);
    }
    EXPECT_EQ(canvas.GetLayoutFolder(), String("UI/Layouts"));
    EXPECT_NE(canvas.GetStyleSheet(), nullptr);
    EXPECT_EQ(canvas.GetPalette(), nullptr);
}

TEST(CanvasTest, FramesComeAndGo)
{
    Canvas canvas("UI/Layouts");
    auto first = std::make_unique<Frame>(&canvas, Point(0, 0), Rect(0, 9, 0, 9));
    Frame second(&canvas, Point(0, 0), Rect(0, 9, 0, 9));
    EXPECT_EQ(canvas.GetFrames(), (std::vector<Frame*>{first.get(), &second}));
    canvas.SetActiveFrame(&second);
    canvas.SetKeyFrame(first.get());
    first.reset();
    EXPECT_EQ(canvas.GetFrames(), std::vector<Frame*>{&second});
    EXPECT_EQ(canvas.GetActiveFrame(), &second);
    EXPECT_EQ(canvas.GetKeyFrame(), nullptr);
}

TEST(CanvasTest, ThePaintStackPopsOnlyItsTop)
{
    Canvas canvas("UI/Layouts");
    UI::Window a(nullptr, nullptr, "A");
    UI::Window b(nullptr, nullptr, "B");
    canvas.PushPaintWindow(&a);
    canvas.PushPaintWindow(&b);
    canvas.PopPaintWindow(&a);
    EXPECT_EQ(canvas.GetPaintStack(), (std::vector<UI::Window*>{&a, &b}));
    canvas.PopPaintWindow(&b);
    canvas.PopPaintWindow(&a);
    EXPECT_TRUE(canvas.GetPaintStack().empty());
    canvas.PopPaintWindow(&a);
    EXPECT_TRUE(canvas.GetPaintStack().empty());
}

}  // namespace
