#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/registry/MachineStore.h"
#include "tests/support/ScopedMachineStore.h"
#include "ui/canvas/Canvas.h"
#include "ui/graphics/FreeTypeFont.h"
#include "ui/graphics/InstalledFonts.h"

namespace UI {
namespace {

// The machine's own list, from the faces scripts/setup installs.
TEST(InstalledFontsTest, ListsTheStandInFamiliesThroughFontconfig)
{
    RegisterInstalledFonts();
    Registry::SetLocalMachine(nullptr);
    const auto store = Registry::LocalMachine();
    struct Case {
        const char* name;
        std::u16string file;
    };
    const Case cases[] = {
        {"ARIAL (TRUETYPE)", u"LiberationSans-Regular.ttf"},
        {"ARIAL BOLD (TRUETYPE)", u"LiberationSans-Bold.ttf"},
        {"ARIAL BOLD ITALIC (TRUETYPE)", u"LiberationSans-BoldItalic.ttf"},
        {"TIMES NEW ROMAN ITALIC (TRUETYPE)", u"LiberationSerif-Italic.ttf"},
        {"CONSOLAS (TRUETYPE)", u"LiberationMono-Regular.ttf"},
        {"ARIAL UNICODE MS (TRUETYPE)", u"DejaVuSans.ttf"},
        {"NEW GULIM (OPENTYPE)", u"NotoSansCJK-Regular.ttc"},
        {"DEJAVU SANS BOLD (TRUETYPE)", u"DejaVuSans-Bold.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto value = store->ReadValue(Registry::kInstalledFontsKey, c.name);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->bytes, TestSupport::RegistryText(c.file).bytes);
    }
    // Noto Sans CJK has no italic face of its own: no name for a synthesised one.
    EXPECT_FALSE(store->ReadValue(Registry::kInstalledFontsKey, "NEW GULIM ITALIC (OPENTYPE)").has_value());
    EXPECT_FALSE(store->ReadValue(Registry::kInstalledFontsKey, "NEW GULIM ITALIC (TRUETYPE)").has_value());
    const std::vector<std::string> folders = Registry::LocalMachineFontFolders();
    EXPECT_NE(std::find(folders.begin(), folders.end(), "/usr/share/fonts/truetype/liberation2/"), folders.end());
}

// Every font is made on a canvas: once one is made, a family resolves through the machine's own
// list with no other call.
TEST(InstalledFontsTest, AMadeCanvasGivesItsFontsTheMachinesList)
{
    Registry::SetInstalledFaceQuery(nullptr);
    Registry::SetLocalMachine(nullptr);
    EXPECT_TRUE(FindInstalledFont("Arial", false, false).IsNull());
    const Canvas canvas("UI/Layout");
    EXPECT_EQ(FindInstalledFont("Arial", false, false).Bytes(), TestSupport::kLiberationSansFile);
}

}  // namespace
}  // namespace UI
