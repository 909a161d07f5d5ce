/*
 * Checks that the archive holds the images and layouts that the shell asks for by name, so that a
 * renamed or forgotten resource fails here and not as a blank button. The images go through the
 * shell's own loader and are compared with the sizes in a table, while the layouts are read as
 * text and searched for their root element. The two tests share no state.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "QxBase/Util/ResourceArchive.h"
#include "flex/Image.h"
#include "tests/support/ArchivedLayout.h"
#include "views/shell/PluginShell.h"

namespace {

// Every image the header toolbar and the history window name comes from the archive at both
// scales, in the size their layouts give the buttons.
TEST(HeaderResources, EachImageOpensFromTheArchiveAtBothScales)
{
    const std::string toolbar = "UI/png/Global Toolbar Buttons/global_";
    const std::string presets = "UI/png/Preset Browser (Hardware)/";
    const std::string history = "UI/png/Dialog/History/";
    // One expected image: its archive path and its nominal size, which is the same for both
    // scales.
    struct Image {
        std::string path;
        float width, height;
    };
    std::vector<Image> images;
    // Names are put together from parts, such as global_ + undo + _active.png. Five buttons in two
    // states make 10 entries, and the whole table comes to 32.
    for (const char* button : {"options", "options_update", "history", "help", "undo"})
        for (const char* state : {"_inactive.png", "_active.png"})
            images.push_back({toolbar + button + state, 30.0f, 30.0f});
    for (const char* name : {"global_preset_previous_inactive.png", "global_preset_previous_active.png",
                             "global_preset_next_inactive.png", "global_preset_next_active.png"})
        images.push_back({presets + name, 30.0f, 30.0f});
    images.push_back({presets + "preset-split.png", 246.0f, 30.0f});
    images.push_back({presets + "preset-split-active.png", 246.0f, 30.0f});
    images.push_back({"UI/png/plugin-name-edit-enclosure.png", 160.0f, 30.0f});
    for (const char* name : {"close.png", "hist_cancel_button_active.png", "clear.png", "hist_clear_button_active.png"})
        images.push_back({history + name, 70.0f, 30.0f});
    // Gives names such as hist_a_button_inactive.png, eight in all for the four slots.
    for (const char* slot : {"a", "b", "c", "d"})
        for (const char* state : {"_button_inactive.png", "_button_active.png"})
            images.push_back({history + "hist_" + slot + state, 35.0f, 20.0f});
    images.push_back({history + "hist_set_button_inactive.png", 30.0f, 20.0f});
    images.push_back({history + "hist_set_button_active.png", 30.0f, 20.0f});
    images.push_back({history + "history_window_bg.png", 80.0f, 100.0f});

    for (const Image& image : images) {
        // Adds the path to each failure message, since the checks in the loop look alike for every
        // image.
        SCOPED_TRACE(image.path);
        const std::optional<Brisvel::Image> loaded = Brisvel::PluginShellProperties::LoadShellImage(image.path.c_str());
        // A missing image ends the test here, because the lines below read through the optional.
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->nominalWidth, image.width);
        EXPECT_EQ(loaded->nominalHeight, image.height);
        // The bitmaps are looked up by their scale as a float key. Both 1.0 and 2.0 have exact
        // float values, so the lookup does not depend on rounding.
        EXPECT_EQ(loaded->bitmaps.count(1.0f), 1u);
        EXPECT_EQ(loaded->bitmaps.count(2.0f), 1u);
    }
}

TEST(HeaderResources, EachLayoutIsInTheArchiveAsACanvasLayout)
{
    // The header's and the tool windows' layouts, then the I/O area's.
    for (const char* name : {"ShellControls_PelluxFree", "HeaderControls_Component", "Layout_HistoryWindow",
                             "Layout_IOPanel", "Layout_IOMainWindow_Top", "Layout_IOMainWindow_Middle",
                             "Layout_IOMainWindow_Bottom", "Layout_AuditioningViewContainer_Imager_Plugin",
                             "Layout_DitherFormatAudition_Components", "Layout_IOMeterOptionsDialog"}) {
        SCOPED_TRACE(name);
        const std::optional<std::string> layout = TestSupport::ArchivedLayoutText(name);
        // Must stay an ASSERT, since the text is dereferenced on the next line.
        ASSERT_TRUE(layout);
        const std::string& text = *layout;
        // The opening tag is searched without its closing bracket, so attributes may follow the
        // name. Finding the end tag as well shows that the text was not cut off before the root
        // element closes.
        EXPECT_NE(text.find("<QxCanvasLayout-1"), std::string::npos);
        EXPECT_NE(text.find("</QxCanvasLayout-1>"), std::string::npos);
    }
}

}  // namespace
