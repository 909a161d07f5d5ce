/*
 * Checks how a plugin shell lays out and paints its header, main and I/O panes, how property
 * changes reach the screen, and that clicks and wheel turns on the panes are taken. The fixture
 * makes a fresh 720 by 370 shell the root view of a host window and presents it once, so a test
 * starts from a finished layout. Tests that change something present again before they read frames
 * or pixels. A frame's position is relative to its parent, while pixels and mouse points are in
 * window coordinates.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "flex/Color.h"
#include "flex/Flex.h"
#include "flex/Image.h"
#include "flex/Pane.h"
#include "flex/PrimitiveImageView.h"
#include "tests/views/shell/ShellHostFixture.h"
#include "ui/core/Frame.h"
#include "views/shell/PluginShell.h"

namespace {

using Brisvel::Color;
using Brisvel::PluginShell;
using Rect = Brisvel::View::Rect;

// Pixels compare as 0xAARRGGBB. The first three are the default background colours tested below:
// 0x31, 0x3A, 0x42 is 49, 58, 66, the header's. The other three are expected from the default
// images.
constexpr uint32_t kHeader = 0xFF313A42u;
constexpr uint32_t kMain = 0xFF13161Au;
constexpr uint32_t kIO = 0xFF434C54u;
constexpr uint32_t kBadge = 0xFFE07A2Eu;
constexpr uint32_t kTitle = 0xFFE6ECF2u;
constexpr uint32_t kLogo = 0xFF8FB4D9u;

class PluginShellTest : public ShellTest::FlexHost {
protected:
    PluginShellTest()
    {
        shell_ = std::make_shared<PluginShell>(Rect{0.0f, 0.0f, 720.0f, 370.0f});
        shell_->Setup();
        window_->SetRootView(shell_);
        // Frames are only valid after a layout, and the test with the empty name image reads the
        // slot's width before it presents anything itself.
        Present();
    }
    ~PluginShellTest() override { shell_.reset(); }

    // Something 100 wide in the I/O pane, which has no width of its own.
    void FillIOPane()
    {
        auto content = std::make_shared<Brisvel::View>(Rect{0.0f, 0.0f, 100.0f, 100.0f});
        content->Setup();
        // The pane takes its width from this child, which leaves 720 - 100 = 620 for the main
        // pane.
        content->GetFlex().SetWidth(100.0f);
        shell_->GetIOPane()->InsertChild(content);
        // The empty pane has nothing to repaint, and a view lays its children out when it paints:
        // the whole shell is repainted so that the body gives the pane its new width.
        shell_->Invalidate();
        Present();
    }

    std::shared_ptr<PluginShell> shell_;
};

TEST_F(PluginShellTest, TheSevenPropertiesHaveTheirTypesAndDefaults)
{
    const Util::PropertyHolder& holder = shell_->GetPropertyHolder();
    const struct {
        const char* name;
        const char* type;
    } cases[] = {
        {"Plugin Background Color", "Brisvel::Color"},
        {"Header Background Color", "Brisvel::Color"},
        {"IO Background Color", "Brisvel::Color"},
        {"Product Logo Image", "Optional: Brisvel::Image"},
        {"Product Name Image", "Optional: Brisvel::Image"},
        {"Tavrion Logo Image", "Optional: Brisvel::Image"},
        {"Header Margin", "Float"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing property must end the test here, because the next line dereferences the
        // lookup's result.
        ASSERT_NE(holder.FindProperty(c.name), nullptr);
        EXPECT_EQ(holder.FindProperty(c.name)->second.typeName.value, String(c.type));
    }
    EXPECT_EQ(holder.GetTypedProperty<Color>("Plugin Background Color"), Color::FromRgb(19, 22, 26));
    EXPECT_EQ(holder.GetTypedProperty<Color>("Header Background Color"), Color::FromRgb(49, 58, 66));
    EXPECT_EQ(holder.GetTypedProperty<Color>("IO Background Color"), Color::FromRgb(67, 76, 84));
    EXPECT_EQ(holder.GetFloatProperty("Header Margin"), 10.0f);
}

TEST_F(PluginShellTest, TheHeaderRowShowsTheDefaultImagesAboveTheColouredBody)
{
    FillIOPane();
    // The header is as tall as the badge; the slot takes what the images and margins leave.
    EXPECT_EQ(shell_->GetHeaderPane()->GetFrame().height, 36.0f);
    // From the left: badge 36, margin 10 and name 120, so the slot starts at 166. On the right,
    // the logo's 64 and its margin of 10 put that pane at 720 - 74 = 646, and the slot keeps 480.
    EXPECT_EQ(shell_->GetProductLogoPane()->GetFrame().x, 0.0f);
    EXPECT_EQ(shell_->GetProductLogoView()->GetFrame().width, 36.0f);
    EXPECT_EQ(shell_->GetProductNamePane()->GetFrame().x, 36.0f);
    EXPECT_EQ(shell_->GetProductNameView()->GetFrame().x, 10.0f);
    EXPECT_EQ(shell_->GetProductNameView()->GetFrame().width, 120.0f);
    EXPECT_EQ(shell_->GetHeaderContentView()->GetFrame().x, 166.0f);
    EXPECT_EQ(shell_->GetHeaderContentView()->GetFrame().height, 36.0f);
    EXPECT_EQ(shell_->GetCompanyLogoPane()->GetFrame().x, 646.0f);
    EXPECT_EQ(shell_->GetCompanyLogoPane()->GetFrame().width, 74.0f);
    EXPECT_EQ(shell_->GetBodyPane()->GetFrame().y, 36.0f);
    EXPECT_EQ(shell_->GetIOPane()->GetFrame().width, 100.0f);
    EXPECT_EQ(shell_->GetMainPane()->GetFrame().width, 620.0f);

    // The name spans 36 + 10 = 46 to 166 in the window, so x 106 is its middle and x 40 is still
    // margin.
    const struct {
        const char* what;
        int32_t x, y;
        uint32_t color;
    } probes[] = {
        {"header slot", 400, 18, kHeader},
        {"main pane", 300, 200, kMain},
        {"I/O pane", 670, 200, kIO},
        {"badge centre", 18, 18, kBadge},
        {"name's band", 106, 18, kTitle},
        {"logo's band", 678, 18, kLogo},
        {"margin before the name", 40, 18, kHeader},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(Presented(p.x, p.y), p.color) << std::hex << Presented(p.x, p.y);
    }
    Write("plugin-shell.png");
}

TEST_F(PluginShellTest, TheHeaderMarginStandsBeforeTheNameAndAfterTheLogo)
{
    // The images keep their widths: 20 + 120 = 140 for the name's pane, 64 + 20 = 84 for the
    // logo's, which moves to 720 - 84 = 636.
    shell_->SetProperty("Header Margin", 20.0f);
    Present();
    EXPECT_EQ(shell_->GetProductNameView()->GetFrame().x, 20.0f);
    EXPECT_EQ(shell_->GetProductNamePane()->GetFrame().width, 140.0f);
    EXPECT_EQ(shell_->GetCompanyLogoView()->GetFrame().x, 0.0f);
    EXPECT_EQ(shell_->GetCompanyLogoPane()->GetFrame().width, 84.0f);
    EXPECT_EQ(shell_->GetCompanyLogoPane()->GetFrame().x, 636.0f);
}

TEST_F(PluginShellTest, AnEmptyNameImageGivesItsWidthToTheHeaderSlot)
{
    // 480 at this point, and 600 once the name's 120 is free.
    const float slot = shell_->GetHeaderContentView()->GetFrame().width;
    shell_->SetProperty("Product Name Image", std::optional<Brisvel::Image>());
    Present();
    EXPECT_FALSE(shell_->GetProductNameView()->GetImage().has_value());
    EXPECT_EQ(shell_->GetProductNameView()->GetFrame().width, 0.0f);
    EXPECT_EQ(shell_->GetProductNamePane()->GetFrame().width, 10.0f) << "the margin stays";
    EXPECT_EQ(shell_->GetHeaderContentView()->GetFrame().width, slot + 120.0f);
    // The slot now starts at 36 + 10 = 46, so it covers the point where the name's band was.
    EXPECT_EQ(Presented(106, 18), kHeader);
}

TEST_F(PluginShellTest, ClicksAndWheelTurnsOnEmptyPanesAreTakenThere)
{
    FillIOPane();
    // Header slot, main pane and I/O pane in turn. Releases have to be reported as handled too,
    // not just presses.
    for (const UI::Point point : {UI::Point(400, 18), UI::Point(300, 200), UI::Point(670, 200)}) {
        SCOPED_TRACE(point.x);
        EXPECT_TRUE(frame().HandleMouseEvent(UI::Frame::kLeftDown, point, 0, 0.0f, 0.0f));
        EXPECT_TRUE(frame().HandleMouseEvent(UI::Frame::kLeftUp, point, 0, 0.0f, 0.0f));
        EXPECT_TRUE(frame().HandleMouseEvent(UI::Frame::kRightDown, point, 0, 0.0f, 0.0f));
        EXPECT_TRUE(frame().HandleMouseEvent(UI::Frame::kRightUp, point, 0, 0.0f, 0.0f));
        EXPECT_TRUE(frame().HandleMouseEvent(UI::Frame::kMouseWheel, point, 0, 0.0f, 1.0f));
    }
}

TEST_F(PluginShellTest, ANewIOBackgroundColourRepaintsTheIOPaneAtOnce)
{
    FillIOPane();
    // No Invalidate here, unlike in FillIOPane: setting the property has to cause the repaint.
    // 200, 30, 40 is C8, 1E, 28 in hex.
    shell_->SetProperty("IO Background Color", Color::FromRgb(200, 30, 40));
    Present();
    EXPECT_EQ(Presented(670, 200), 0xFFC81E28u);
    EXPECT_EQ(Presented(300, 200), kMain);
}

}  // namespace
