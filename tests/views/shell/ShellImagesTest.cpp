/*
 * Loads every image in a table through LoadShellImage, compares nominal size and bitmap scales
 * with the expected ones, and checks that an unknown path yields an empty optional.
 */
#include <gtest/gtest.h>

#include <optional>

#include "flex/Image.h"
#include "views/shell/FlexMainPluginWindow.h"
#include "views/shell/PluginShell.h"

namespace {

// Every image the shell and the main window name comes from the archive with its double variant.
TEST(ShellImages, EachOpensFromTheArchiveAtBothScales)
{
    namespace Properties = Brisvel::PluginShellProperties;
    const struct {
        const char* path;
        float width, height;
    } images[] = {
        {Properties::ProductLogoImage::kDefaultPath, 36.0f, 36.0f},
        {Properties::ProductNameImage::kDefaultPath, 120.0f, 24.0f},
        {Properties::CompanyLogoImage::kDefaultPath, 64.0f, 20.0f},
        {Brisvel::MainPluginWindow::kResizeHandleImage, 16.0f, 16.0f},
        {Brisvel::MainPluginWindow::kResizeHandleHoverImage, 16.0f, 16.0f},
    };
    for (const auto& image : images) {
        SCOPED_TRACE(image.path);
        const std::optional<Brisvel::Image> loaded = Properties::LoadShellImage(image.path);
        // Stops the whole test at the first image that fails to load, because the lines below
        // dereference the optional.
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->nominalWidth, image.width);
        EXPECT_EQ(loaded->nominalHeight, image.height);
        // Bitmaps are keyed by scale, and 1 and 2 are exact as floats, so looking them up by
        // equality works.
        EXPECT_EQ(loaded->bitmaps.count(1.0f), 1u);
        EXPECT_EQ(loaded->bitmaps.count(2.0f), 1u);
    }
    EXPECT_FALSE(Properties::LoadShellImage("UI/png/no-such-image.png").has_value());
}

}  // namespace
