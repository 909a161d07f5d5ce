/*
 * Paints the dynamics curve and its images into off-screen bitmaps and saves them as PNG files in
 * the test picture folder. The first two tests bring the fixture's curve into a given state, paint
 * the whole panel and compare a few pixels with the known ground and fill colours; they also check
 * window and meter state. The last one draws the image files without any window, at two scales.
 * The saved pictures show the rest of the drawing, which no pixel check covers.
 */
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/PictureFolder.h"
#include "tests/views/modules/DynamicsCurveTestSupport.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/Text.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/PNGWriter.h"

// The dynamics curve as the dynamics panel shows it, painted headless into a PNG beside the test
// program: 209 x 209 with all eight parameters bound and the product's palette.
namespace UI {
namespace {

// Opaque, with alpha in the top byte. Pixel checks mask that byte off on both sides and compare
// only the colour.
constexpr uint32_t kPanel = 0xFF25282Cu;

struct DynamicsCurvePicture : ::testing::Test, DynamicsCurveTest::Fixture {
    DynamicsCurvePicture() : Fixture(true) {}

    // The panel around the curve, over the panel's dark ground, written to the file.
    std::unique_ptr<OffscreenMemoryDrawContext> Picture(const char* file)
    {
        auto dc = std::make_unique<OffscreenMemoryDrawContext>("Picture");
        // The context takes a width and height, while the rectangle takes inclusive edges as left,
        // right, top, bottom, so 0 to 289 and 0 to 269 fill it completely.
        dc->Resize(Size(290, 270), 1.0f);
        dc->FillRect(Rect(0, 289, 0, 269), DrawContext::kFill, kPanel, 255);
        panel.Paint(*dc);
        const std::filesystem::path path = TestSupport::PictureFolder() / file;
        // WritePNG returns no value on success. A fatal ASSERT cannot be used in a function that
        // returns a value, so a failed write is recorded and the context still goes back to the
        // caller.
        EXPECT_EQ(Native::WritePNG(*dc->GetDIBSection(), path.string().c_str()), std::nullopt);
        return dc;
    }
    static uint32_t At(const OffscreenMemoryDrawContext& dc, int32_t x, int32_t y)
    {
        const Native::DIBSection& s = *dc.GetDIBSection();
        // The stride counts pixels, since it offsets a pixel pointer. The row is widened before
        // the multiplication so that the product cannot overflow 32 bits. Coordinates are not
        // scaled, which suits the 1.0 scale that Picture uses.
        return s.pixels[static_cast<ptrdiff_t>(y) * s.stride + x] & 0xFFFFFFu;
    }
    // Panel coordinates of a curve point.
    Point OnPanel(Point inCurve) const { return inCurve + curve->GetBounds().TopLeft(); }
};

TEST_F(DynamicsCurvePicture, LevelZeroWithTheCompressorJointSelectedAndTheMeterAtMinus20)
{
    EXPECT_EQ(curve->GetCurveLineColor(), 0xFFEBEBEBu) << "the palette's readout colour";
    EXPECT_TRUE(curve->HasDisabledLineColor());
    BindAll();
    band.compKnee.SetValue(6.0f);
    band.limKnee.SetValue(2.0f);
    band.gain.SetValue(2.0f);
    StartLevels();
    // A linear level of 0.1 is 20 * log10(0.1) = -20 dB, the level whose column is checked below.
    DeliverLevel(0.1f);
    Enter();
    Select(JointCentre(1));
    // Moves the pointer off the joint after selecting it, so the knee handle checked next must be
    // visible because of the selection.
    Move(Point(120, 20));
    ASSERT_TRUE(curve->GetLeftKneeHandle()->IsVisible());
    const int32_t meter = curve->GetMeterColumn();
    ASSERT_EQ(meter, DynamicsCurveBase::Nearest(curve->ValueToX(-20.0f, 0, 209)));

    const auto dc = Picture("DynamicsCurve.png");
    const uint32_t fill = PelluxDynamicsCurveBase::kDefaultCurveFillColor & 0xFFFFFFu;
    // The fill ends in one opaque line at the metered column, well below the curve there.
    EXPECT_EQ(At(*dc, OnPanel(Point(meter - 2, 205)).x, OnPanel(Point(meter - 2, 205)).y), fill);
    // Left of the level the pixel must be neither the bare ground nor the pure fill colour, so it
    // has to be a blend of the two.
    const Point under = OnPanel(Point(60, 200));
    EXPECT_NE(At(*dc, under.x, under.y), kPanel & 0xFFFFFFu) << "translucent fill left of the level";
    EXPECT_NE(At(*dc, under.x, under.y), fill);
    // Eight columns past the level leaves a margin, so the line that closes the fill cannot touch
    // the sampled pixel.
    const Point right = OnPanel(Point(meter + 8, 205));
    EXPECT_EQ(At(*dc, right.x, right.y), kPanel & 0xFFFFFFu) << "no fill right of the level";
    // The vertical guide line through joint 1, from the top edge.
    const Point guide = OnPanel(Point(JointCentre(1).x, 3));
    EXPECT_NE(At(*dc, guide.x, guide.y), kPanel & 0xFFFFFFu);
    EXPECT_TRUE(curve->GetHorizontalScaleTextWindow(0, 0)->IsVisible());
}

TEST_F(DynamicsCurvePicture, LevelTwoDisabled)
{
    BindAll();
    StartLevels();
    DeliverLevel(0.1f);
    curve->SetZoom(2);
    // The level has arrived before the curve is disabled, so column 0 and the bare ground below
    // are not just those of a curve that never had a level.
    curve->SetEnabled(false);
    const auto dc = Picture("DynamicsCurveDisabled.png");
    EXPECT_EQ(curve->GetMeterColumn(), 0);
    const Point under = OnPanel(Point(60, 200));
    EXPECT_EQ(At(*dc, under.x, under.y), kPanel & 0xFFFFFFu) << "no meter fill";
    for (unsigned int j = 0; j < 4; ++j)
        EXPECT_EQ(std::string(curve->GetJointWindow(j)->GetImage()->GetName().CString()),
                  "UI/png/Panel/Dynamics/DynamicsCurve/dyn_small_node_disabled.png");
}

// Every image of the curve side by side, once from the 1x bitmaps and once from the @2x ones.
TEST(DynamicsCurveImagePicture, BothScales)
{
    // The order here is the order from left to right in the saved strip.
    const char* const images[] = {
        "dyn_small_node_band_1.png",
        "dyn_small_node_disabled.png",
        "dyn_curve_node_blank_band_1_available.png",
        "dyn_curve_node_blank_band_1_selected.png",
        "dyn_c_node_band_1_available.png",
        "dyn_c_node_band_1_selected.png",
        "dyn_l_node_band_1_available.png",
        "dyn_l_node_band_1_selected.png",
        "dyn_knee_left_band_1.png",
        "dyn_knee_right_band_1.png",
        "dyn_curve_zoom_background_normal.png",
    };
    for (const float scale : {1.0f, 2.0f}) {
        OffscreenMemoryDrawContext dc("Images");
        // The size is given in 1x units. Scale 2 gives the bitmap twice the pixels each way, while
        // the drawing calls below keep the same coordinates for both pictures.
        dc.Resize(Size(260, 24), scale);
        dc.FillRect(Rect(0, 259, 0, 23), DrawContext::kFill, kPanel, 255);
        int32_t x = 2;
        for (const char* file : images) {
            const std::shared_ptr<Image> image = Image::Create(String("UI/png/Panel/Dynamics/DynamicsCurve/") + file);
            dc.DrawImage(*image, Point(x, 3), 255);
            // Advances by the 1x width plus a gap of 4, whichever bitmap is drawn, so both
            // pictures have the same layout.
            x += image->GetSize1x().width + 4;
        }
        for (const char* file : {"UI/png/seq/Seq BTN Track Add.png", "UI/png/seq/Seq BTN Track Delete.png"}) {
            const std::shared_ptr<Image> image = Image::Create(file);
            dc.DrawImage(*image, Point(x, 3), 255);
            x += image->GetSize1x().width + 4;
        }
        // Here x is the last image's right end plus the gap, so staying within 260 means that no
        // image is cut off. Adding an image may require a wider strip above.
        EXPECT_LE(x, 260);
        const std::filesystem::path path =
            TestSupport::PictureFolder() / (scale == 1.0f ? "DynamicsCurveImages.png" : "DynamicsCurveImages@2x.png");
        EXPECT_EQ(Native::WritePNG(*dc.GetDIBSection(), path.string().c_str()), std::nullopt);
    }
}

}  // namespace
}  // namespace UI
