/*
 * Checks where ImageView draws its image and how a change of image reaches the layout. Drawing
 * goes to a recording context, so the tests compare destination rectangles, not pixels. The layout
 * tests look at the Yoga dirty flag and the parent's flag before laying out again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <yoga/Yoga.h>

#include "flex/Flex.h"
#include "flex/PrimitiveImageView.h"
#include "flex/View.h"
#include "tests/flex/PrimitiveTestSupport.h"
#include "tests/flex/ViewTestSupport.h"

namespace {

using Brisvel::Primitive::ImageView;
using FlexTestSupport::MakeView;
using FlexTestSupport::Rect;
using FlexTestSupport::SolidImage;
using Size = ImageView::Size;

TEST(ImageView, DrawsCentredAtItsNaturalSizeOrStretchedAsANinePatch)
{
    struct Case {
        const char* what;
        Brisvel::Image image;
        Rect expected;
        // True for a plain image placed at its own size, false for a nine-patch stretched over a
        // rectangle.
        bool atPoint;
    };
    // The view is 60 x 40. A 20 x 10 image lands at ((60 - 20) / 2, (40 - 10) / 2) = (20, 15), an
    // 80 wide one starts at -10, and a 21 wide one at 19.5 without rounding.
    const Case cases[] = {
        {"smaller: centred", SolidImage(20, 10, 0xFFFF0000u), Rect{20, 15, 20, 10}, true},
        {"larger: equal overhang on both sides", SolidImage(80, 50, 0xFFFF0000u), Rect{-10, -5, 80, 50}, true},
        {"odd difference: half units", SolidImage(21, 11, 0xFFFF0000u), Rect{19.5f, 14.5f, 21, 11}, true},
        {"nine-patch larger than the view: the whole view", SolidImage(80, 50, 0xFF00FF00u, 4, 0xFF0000FFu),
         Rect{0, 0, 60, 40}, false},
        {"nine-patch smaller: the whole view", SolidImage(10, 10, 0xFF00FF00u, 2, 0xFF0000FFu), Rect{0, 0, 60, 40},
         false},
    };
    const auto view = ImageView::CreateAndSetup(Rect{3, 4, 60, 40});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->SetImage(c.image);
        FlexTestSupport::RecordingDrawContext context;
        // The bounds start at (0, 0), so the frame's offset of (3, 4) does not appear in the
        // expected rectangles.
        view->Draw(view->GetBounds(), context);
        ASSERT_EQ(context.images.size(), 1u);
        EXPECT_EQ(context.images[0].destination, c.expected);
        EXPECT_EQ(context.images[0].atPoint, c.atPoint);
        EXPECT_EQ(context.images[0].source, (Rect{0, 0, c.image.nominalWidth, c.image.nominalHeight}));
    }
    view->SetImage(std::nullopt);
    FlexTestSupport::RecordingDrawContext context;
    view->Draw(view->GetBounds(), context);
    EXPECT_TRUE(context.images.empty());
}

TEST(ImageView, InAParentTheLayoutTakesTheImageSizeAndClearingAsksForANewLayout)
{
    const auto parent = MakeView<Brisvel::View>(Rect{0, 0, 200, 100});
    // Without this, Yoga's default stretch would set the cross-axis size, and the frame would not
    // show the image's size alone.
    parent->GetFlex().SetAlignItems(Brisvel::FlexAlignment::FlexStart);
    const auto view = ImageView::CreateAndSetup(Rect{0, 0, 100, 100});
    EXPECT_EQ(view->GetIntrinsicSize(), Size{});
    parent->InsertChild(view);
    parent->Layout();
    // With no image the layout shrinks the 100 x 100 frame given at creation to nothing.
    EXPECT_EQ(view->GetFrame(), (Rect{0, 0, 0, 0}));

    view->SetImage(SolidImage(30, 12, 0xFFFF0000u));
    EXPECT_EQ(view->GetIntrinsicSize(), (Size{30, 12}));
    EXPECT_TRUE(YGNodeIsDirty(view->GetYogaNode()));
    EXPECT_TRUE(parent->NeedsLayout());
    parent->Layout();
    EXPECT_EQ(view->GetFrame(), (Rect{0, 0, 30, 12}));

    view->SetImage(std::nullopt);
    EXPECT_FALSE(view->GetImage());
    EXPECT_EQ(view->GetIntrinsicSize(), Size{});
    // Clearing has to mark the node just as setting does, or the next layout could keep the old 30
    // x 12.
    EXPECT_TRUE(YGNodeIsDirty(view->GetYogaNode()));
    EXPECT_TRUE(parent->NeedsLayout());
    parent->Layout();
    EXPECT_EQ(view->GetFrame(), (Rect{0, 0, 0, 0}));
}

TEST(ImageView, WithoutAParentOnlyStoresTheImageAndItsSize)
{
    const auto view = ImageView::CreateAndSetup(Rect{5, 6, 70, 80});
    const Brisvel::Image image = SolidImage(30, 12, 0xFFFF0000u);
    view->SetImage(image);
    ASSERT_TRUE(view->GetImage());
    EXPECT_EQ(view->GetImage()->bitmaps.at(1.0f), image.bitmaps.at(1.0f)) << "the pixels are shared";
    EXPECT_EQ(view->GetIntrinsicSize(), (Size{30, 12}));
    // Storing an image does not resize the view by itself; the frame follows the image when a
    // parent lays it out.
    EXPECT_EQ(view->GetFrame(), (Rect{5, 6, 70, 80}));
}

}  // namespace
